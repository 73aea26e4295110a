/*
 * Pages through the picture files given at construction. display loads one file, scales it to the
 * scroll area's width, replaces the scroll area's widget and shows the 1-based position in the
 * page label. previous and next step current and wrap around at both ends, and both the resize and
 * show events redisplay current, so the picture follows the dialog's width. The destructor deletes
 * every listed file from disk.
 */
#include "printing/cwkprintpreview.h"

#include "printing/cwkshared.h"

#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace
{
const QString ResourceDir = QStringLiteral(":/KQRMainWindow/Resources/");
}

CWkPrintPreview::CWkPrintPreview(QWidget *parent, const QStringList &files)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint), files(files)
{
    setWindowTitle(tr("Druck-Ansicht"));

    scrollArea = new QScrollArea(this);
    scrollArea->setObjectName(QStringLiteral("scrollArea"));
    scrollArea->setBackgroundRole(QPalette::Dark);
    scrollArea->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);

    // The label shows 0/0 until display first runs, which the show event triggers.
    pageLabel = new QLabel(tr("Seite %1/%2").arg(0).arg(0), this);
    pageLabel->setObjectName(QStringLiteral("pageLabel"));
    QFont bold = pageLabel->font();
    bold.setWeight(75);
    pageLabel->setFont(bold);

    previousButton =
        new QPushButton(QIcon(ResourceDir + QStringLiteral("icon-navigation-vor.png")), QString(), this);
    nextButton =
        new QPushButton(QIcon(ResourceDir + QStringLiteral("icon-navigation-zurueck.png")), QString(), this);
    previousButton->setObjectName(QStringLiteral("previousButton"));
    nextButton->setObjectName(QStringLiteral("nextButton"));
    // Picture-only buttons say what they do.
    previousButton->setAccessibleName(tr("Vorherige Seite"));
    nextButton->setAccessibleName(tr("Nächste Seite"));
    previousButton->setToolTip(previousButton->accessibleName());
    nextButton->setToolTip(nextButton->accessibleName());
    previousButton->setFlat(true);
    nextButton->setFlat(true);
    // Both buttons are sized to the icon plus 2 pixels on each side, so a 16x16 icon size gives
    // 20x20.
    const QSize buttonSize = nextButton->iconSize() + QSize(4, 4);
    previousButton->setFixedSize(buttonSize);
    nextButton->setFixedSize(buttonSize);

    okButton = new QPushButton(QIcon(ResourceDir + QStringLiteral("icon-allgemein-ok.png")), tr("OK"), this);
    okButton->setObjectName(QStringLiteral("okButton"));

    auto *top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(2);
    top->addWidget(previousButton);
    top->addWidget(pageLabel);
    top->addWidget(nextButton);
    top->addStretch();
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(okButton);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(scrollArea);
    layout->addLayout(bottom);

    connect(nextButton, &QPushButton::clicked, this, &CWkPrintPreview::next);
    connect(previousButton, &QPushButton::clicked, this, &CWkPrintPreview::previous);
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
}

CWkPrintPreview::~CWkPrintPreview()
{
    // Every file passed in is deleted, whether it was ever displayed or not.
    for (const QString &file : qAsConst(files))
        QFile::remove(file);
}

void CWkPrintPreview::display(int i)
{
    // An index out of range changes nothing, and with no files that is every index.
    if (i < 0 || i >= files.size())
        return;
    // Updates are off while the old label is replaced, so the swap paints once.
    setUpdatesEnabled(false);
    // setWidget gives this label to the scroll area, which deletes the label shown before.
    auto *picture = new QLabel;
    const QPixmap pixmap(files.at(i));
    // The picture is made 32 pixels narrower than the scroll area and never narrower than 1: an
    // 800-pixel area gives 768.
    const int width = qMax(1, scrollArea->width() - 32);
    // A file that does not load leaves an empty label, while the page label still moves on.
    if (!pixmap.isNull())
        picture->setPixmap(pixmap.scaledToWidth(width, Qt::SmoothTransformation));
    scrollArea->setWidget(picture);
    pageLabel->setText(tr("Seite %1/%2").arg(i + 1).arg(files.size()));
    setUpdatesEnabled(true);
}

void CWkPrintPreview::previous()
{
    if (files.isEmpty())
        return;
    // Going back from page 0 wraps to the last page.
    current = current > 0 ? current - 1 : files.size() - 1;
    display(current);
}

void CWkPrintPreview::next()
{
    if (files.isEmpty())
        return;
    // Going forward from the last page wraps to the first.
    current = current + 1 < files.size() ? current + 1 : 0;
    display(current);
}

void CWkPrintPreview::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // Every resize reloads the file from disk and scales it again.
    display(current);
}

void CWkPrintPreview::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // CWkShared::resize runs before display, so the first picture is scaled to the width it
    // leaves.
    CWkShared::resize(this, 70, 70, true);
    display(current);
}
