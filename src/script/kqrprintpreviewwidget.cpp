/*
 * Shows a print run as a series of recorded page files, one at a time, each on a scaled A4 sheet.
 * KQRPrintPreviewWidget keeps the file list and current index, and passes the chosen path to the
 * page widget. The page widget loads it into a QPicture and paints it into a 21000 x 29700 logical
 * window. The previous and next buttons reach their slots through connectSlotsByName by object
 * name.
 */
#include "script/kqrprintpreviewwidget.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSpacerItem>
#include <QVBoxLayout>

KQRPrintPreviewA4PageWidget::KQRPrintPreviewA4PageWidget(QWidget *parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    // 630 x 891 keeps the 210 : 297 ratio of A4 at 3 pixels per millimetre.
    setMinimumSize(630, 891);
    resize(630, 891);
}

QSize KQRPrintPreviewA4PageWidget::sizeHint() const
{
    return minimumSize();
}

// A null path clears the sheet on purpose; setPreviewFiles uses that to blank it before showing
// the first page.
void KQRPrintPreviewA4PageWidget::setDisplayPicFile(const QString &path)
{
    picture = QPicture();
    // A file that cannot be read leaves the sheet white.
    if (!path.isNull() && !picture.load(path))
        picture = QPicture();
    update();
}

void KQRPrintPreviewA4PageWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The logical window is in hundredths of a millimetre on A4, so a picture recorded in those
    // units fills the sheet whatever the widget's pixel size.
    const QRect a4(0, 0, 21000, 29700);
    painter.setWindow(a4);
    painter.fillRect(a4, Qt::white);
    if (!picture.isNull())
        painter.drawPicture(0, 0, picture);
}

KQRPrintPreviewWidget::KQRPrintPreviewWidget(QWidget *parent) : QWidget(parent)
{
    auto text = [](const char *s) { return QCoreApplication::translate("KQRPrintPreviewWidgetClass", s); };
    setObjectName("KQRPrintPreviewWidgetClass");
    setWindowTitle(text("Druckvorschau"));
    resize(800, 800);
    setMinimumSize(680, 600);

    auto *vbox = new QVBoxLayout(this);
    vbox->setObjectName("vboxLayout");
    vbox->setSpacing(6);
    vbox->setContentsMargins(11, 11, 11, 11);
    auto *hbox = new QHBoxLayout();
    hbox->setObjectName("hboxLayout");
    hbox->setSpacing(6);

    // The previous button shows the backward arrow and the next button the forward one.
    auto *prev = new QPushButton(this);
    prev->setObjectName("pushButtonPrev");
    prev->setIcon(QIcon(":/KQRMainWindow/Resources/icon-navigation-vor.png"));
    prev->setFixedHeight(32);
    prev->setAccessibleName(tr("Vorige Seite"));
    prev->setToolTip(prev->accessibleName());
    labelPage = new QLabel(text("<b>Seite 0/0</b>"), this);
    labelPage->setObjectName("labelPage");
    auto *next = new QPushButton(this);
    next->setObjectName("pushButtonNext");
    next->setIcon(QIcon(":/KQRMainWindow/Resources/icon-navigation-zurueck.png"));
    next->setFixedHeight(32);
    next->setAccessibleName(tr("Nächste Seite"));
    next->setToolTip(next->accessibleName());
    hbox->addWidget(prev);
    hbox->addWidget(labelPage);
    hbox->addWidget(next);
    hbox->addItem(new QSpacerItem(351, 22, QSizePolicy::Expanding, QSizePolicy::Minimum));
    vbox->addLayout(hbox);

    scrollArea = new QScrollArea(this);
    scrollArea->setObjectName("scrollArea");
    scrollArea->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    scrollArea->setFrameShape(QFrame::StyledPanel);
    scrollArea->setFrameShadow(QFrame::Raised);
    // The sheet keeps its own size instead of stretching with the scroll area; scroll bars appear
    // when the window is smaller.
    scrollArea->setWidgetResizable(false);
    vbox->addWidget(scrollArea);

    pageWidget = new KQRPrintPreviewA4PageWidget();
    scrollArea->setWidget(pageWidget);
    // Must come after the buttons have their object names, or the on_pushButton..._clicked slots
    // stay unconnected.
    QMetaObject::connectSlotsByName(this);
}

// With an empty list, displayPage(0) returns at once: the sheet stays blank, currentPage stays -1
// and the label keeps its old text.
void KQRPrintPreviewWidget::setPreviewFiles(const QList<QString> &list)
{
    currentPage = -1;
    files = list;
    pageWidget->setDisplayPicFile(QString());
    displayPage(0);
}

void KQRPrintPreviewWidget::displayPage(int index)
{
    // Out-of-range indices are ignored and change nothing.
    if (index < 0 || index >= files.size())
        return;
    currentPage = index;
    pageWidget->setDisplayPicFile(files.at(index));
    labelPage->setText(QCoreApplication::translate("KQRPrintPreviewWidgetClass", "<b>Seite %1/%2</b>")
                           .arg(index + 1)
                           .arg(files.size()));
}

void KQRPrintPreviewWidget::on_pushButtonNext_clicked()
{
    // At the last page, or with no pages (-1 < -1 is false), nothing happens.
    if (currentPage < files.size() - 1)
        displayPage(currentPage + 1);
}

void KQRPrintPreviewWidget::on_pushButtonPrev_clicked()
{
    if (currentPage > 0)
        displayPage(currentPage - 1);
}
