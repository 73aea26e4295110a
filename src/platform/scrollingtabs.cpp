/*
 * Re-parents each tab page into a frameless scroll area while keeping the tab's title, icon, tool
 * tip, enabled state and position. PageScrollArea makes the scroll area ask for its page's minimum
 * room.
 */
#include "platform/scrollingtabs.h"

#include <QScrollArea>
#include <QSignalBlocker>
#include <QTabWidget>

namespace
{
// Asks for the room its page cannot do without, so a window sized by its hint opens without
// scrolling.
class PageScrollArea : public QScrollArea
{
public:
    QSize sizeHint() const override
    {
        if (!widget())
            return QScrollArea::sizeHint();
        // expandedTo takes the larger value per dimension: a hint of 300x200 and a minimum of
        // 250x260 give 300x260.
        return widget()->minimumSizeHint().expandedTo(widget()->minimumSize());
    }
};
} // namespace

void makeTabPagesScroll(QTabWidget *tabs)
{
    // Stops the currentChanged signals that each removeTab and insertTab would emit.
    const QSignalBlocker quiet(tabs);
    const int current = tabs->currentIndex();
    for (int i = 0; i < tabs->count(); ++i) {
        QWidget *page = tabs->widget(i);
        // Skipping pages that already scroll keeps a second call from nesting scroll areas.
        if (qobject_cast<QScrollArea *>(page))
            continue;
        const QString title = tabs->tabText(i);
        const QString tip = tabs->tabToolTip(i);
        const QIcon icon = tabs->tabIcon(i);
        const bool enabled = tabs->isTabEnabled(i);
        auto *area = new PageScrollArea;
        area->setObjectName(page->objectName() + QStringLiteral("Scroll"));
        area->setFrameShape(QFrame::NoFrame);
        area->setWidgetResizable(true);
        area->viewport()->setAutoFillBackground(false);
        // The tab's title, tip, icon and state were read above because removeTab drops them.
        // removeTab does not delete the page, so setWidget can adopt it.
        tabs->removeTab(i);
        area->setWidget(page);
        page->setAutoFillBackground(false);
        tabs->insertTab(i, area, icon, title);
        tabs->setTabToolTip(i, tip);
        tabs->setTabEnabled(i, enabled);
    }
    // Restores the page that the removals and insertions may have moved the current index away
    // from.
    tabs->setCurrentIndex(current);
}
