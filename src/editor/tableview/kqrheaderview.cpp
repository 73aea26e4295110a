#include "editor/tableview/kqrheaderview.h"

#include <QEvent>

namespace
{
constexpr int MostKept = 1000;
} // namespace

KQRHeaderView::KQRHeaderView(Qt::Orientation orientation, QWidget *parent) : QHeaderView(orientation, parent)
{
    // As the table view's own headers are made.
    setSectionsClickable(true);
    setHighlightSections(true);
}

QSize KQRHeaderView::sectionSizeFromContents(int logicalIndex) const
{
    const QAbstractItemModel *m = model();
    if (!m)
        return QHeaderView::sectionSizeFromContents(logicalIndex);
    const Qt::Orientation o = orientation();
    // A size, font or picture of the model's own is measured as the base class does.
    for (const int role : {int(Qt::SizeHintRole), int(Qt::FontRole), int(Qt::DecorationRole)}) {
        if (m->headerData(logicalIndex, o, role).isValid())
            return QHeaderView::sectionSizeFromContents(logicalIndex);
    }
    // The title and whether room is kept for the sort arrow are all that differ between the
    // sections; the font and the style clear what was remembered when they change.
    const QString title = m->headerData(logicalIndex, o, Qt::DisplayRole).toString();
    // A missing title takes no margin, an empty one does.
    QString key(title.isNull() ? QLatin1Char('0') : QLatin1Char('1'));
    key += isSortIndicatorShown() ? QLatin1Char('s') : QLatin1Char('-');
    key += title;
    const auto known = m_sizes.constFind(key);
    if (known != m_sizes.constEnd())
        return *known;
    const QSize size = QHeaderView::sectionSizeFromContents(logicalIndex);
    // A size hint measures at most 200 sections; a header fitted to its contents would measure
    // every row number of years of reports, and keep them all.
    if (m_sizes.size() >= MostKept)
        m_sizes.clear();
    m_sizes.insert(key, size);
    return size;
}

void KQRHeaderView::forgetOn(const QEvent *e) const
{
    switch (e->type()) {
    case QEvent::FontChange:
    case QEvent::ApplicationFontChange:
    case QEvent::StyleChange:
    case QEvent::Polish:
    case QEvent::LayoutDirectionChange:
        m_sizes.clear();
        break;
    default:
        break;
    }
}

bool KQRHeaderView::event(QEvent *e)
{
    forgetOn(e);
    return QHeaderView::event(e);
}

// A new font reaches the viewport first, and the header measures again from there.
bool KQRHeaderView::viewportEvent(QEvent *e)
{
    forgetOn(e);
    return QHeaderView::viewportEvent(e);
}
