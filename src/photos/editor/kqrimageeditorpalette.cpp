/*
 * Builds and wires the editor dialog's tool palette: the tool strip that the dialog already has,
 * hidden pop-up boxes of extra marker buttons, and a line-width menu. The constructor gives the
 * strip's tool buttons icons or symbol texts, creates each box's buttons through newBoxButton,
 * lays them out with frameRows, and connects every button to one of three actions. Those actions
 * are arming a marker type directly, arming one from a box, or toggling a box. Each action first
 * calls abortMarkerCreation, which tells the host to drop any unfinished drawing and hides every
 * box, so only one tool and at most one box are ever active. All effects on the drawing go through
 * the KQRPaletteHost that the palette was given.
 */
#include "kqrimageeditorpalette.h"

#include "kqrmarkershapes.h"
#include "kqrtexteditor.h"

#include <QAction>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <memory>

namespace
{
QString resource(const QString &name)
{
    // Names files in the application's compiled Qt resources; the colon prefix selects the
    // resource system.
    return QStringLiteral(":/KQRMainWindow/Resources/") + name;
}

QString character(char32_t code)
{
    // QString::fromUcs4 takes UCS-4 code units, so a code above 0xFFFF becomes a surrogate pair in
    // the result.
    const uint c = code;
    return QString::fromUcs4(&c, 1);
}

QFont faceFont(const QString &family, int size, bool bold)
{
    QFont f;
    // An empty family keeps the default font's family, so only size and weight change.
    if (!family.isEmpty())
        f.setFamily(family);
    f.setPointSize(size);
    f.setWeight(bold ? QFont::Bold : QFont::Normal);
    return f;
}

// Qt::Dialog makes each box a separate top-level window that keeps the dialog as its parent. This
// is why openBox places boxes in global screen coordinates.
const Qt::WindowFlags boxFlags = Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint;

// A frame (rows of buttons without spacing) in a grid with a one-pixel margin.
void frameRows(QWidget *box, const QList<QList<QPushButton *>> &rows)
{
    // setWindowFlags re-parents the widget, and the box stays hidden afterwards; a box appears
    // only through openBox.
    box->setWindowFlags(boxFlags);
    auto *frame = new QFrame(box);
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Plain);
    QLayout *inner = nullptr;
    // A single row goes straight into the frame. Several rows are stacked in a vertical layout of
    // horizontal rows, all without spacing or margins, so the buttons touch.
    if (rows.size() == 1) {
        auto *row = new QHBoxLayout;
        row->setSpacing(0);
        row->setContentsMargins(0, 0, 0, 0);
        for (QPushButton *b : rows.first())
            row->addWidget(b);
        inner = row;
    } else {
        auto *column = new QVBoxLayout;
        column->setSpacing(0);
        column->setContentsMargins(0, 0, 0, 0);
        for (const auto &buttons : rows) {
            auto *row = new QHBoxLayout;
            row->setSpacing(0);
            row->setContentsMargins(0, 0, 0, 0);
            for (QPushButton *b : buttons)
                row->addWidget(b);
            column->addLayout(row);
        }
        inner = column;
    }
    frame->setLayout(inner);
    auto *grid = new QGridLayout;
    grid->setSpacing(0);
    grid->setContentsMargins(1, 1, 1, 1);
    grid->addWidget(frame, 0, 0);
    box->setLayout(grid);
}

// One row of the strip's icon table. Buttons that the dialog lacks are skipped when the table is
// applied.
struct Face {
    const char *name;
    const char *icon; // empty: a text face
    int iconSize;     // 0: the style's default
    const char *tip;
};

const Face iconFaces[] = {
    {"toolButtonFreehand", "icon-fotoeditor-pencil.png", 18, "Freihand zeichnen"},
    {"toolButtonLine", "icon-fotoeditor-line.png", 0, "Linie einfügen"},
    {"toolButtonPolygon", "icon-fotoeditor-polygon.png", 0, "Linienzug einfügen"},
    {"toolButtonCircle", "icon-fotoeditor-circle.png", 0, "Kreis einfügen"},
    {"toolButtonEllipse", "icon-fotoeditor-ellipse.png", 0, "Ellipse einfügen"},
    {"toolButtonSquare", "icon-fotoeditor-square.png", 0, "Quadrat  einfügen"},
    {"toolButtonRect", "icon-fotoeditor-rectangle.png", 0, "Rechteck einfügen"},
    {"toolButtonArrow1", "icon-fotoeditor-arrow-1-left.png", 24, "Pfeil einfügen"},
    {"toolButtonArrow2", "icon-fotoeditor-arrow-2-left.png", 24, "Pfeil einfügen"},
    {"toolButtonArrow3", "icon-fotoeditor-arrow-3-left.png", 20, "Pfeil einfügen"},
    {"toolButtonArrow4", "icon-fotoeditor-arrow-4-left.png", 18, "Pfeil einfügen"},
    {"toolButtonArrow5", "icon-fotoeditor-arrow-5-left.png", 18, "Pfeil einfügen"},
    {"toolButtonArrow6", "icon-fotoeditor-arrow-6-up.png", 20, "Doppelpfeil einfügen"},
    {"toolButtonTriangle", "icon-fotoeditor-triangle-left.png", 18, "Dreieck einfügen"},
    {"toolButtonSymbolX", "icon-fotoeditor-symbol-x.png", 20, "Symbol einfügen"},
    {"toolButtonSymbolFilledCircle", "icon-fotoeditor-symbol-kreis.png", 18, "Symbol einfügen"},
    {"toolButtonSymbolAsterisk", "icon-fotoeditor-symbol-asterisk.png", 20, "Symbol einfügen"},
    {"toolButtonSymbolDiamond", "icon-fotoeditor-symbol-raute.png", 18, "Symbol einfügen"},
    {"toolButtonTextSymbol4", "icon-fotoeditor-checkmark.png", 18, "Symbol einfügen"},
    {"toolButtonLineWidth", "icon-fotoeditor-linewidth.png", 24, "Linienstärke ändern"},
};
} // namespace

KQRImageEditorPalette::KQRImageEditorPalette(QWidget *dialogArg, KQRPaletteHost *hostArg)
    : QObject(dialogArg), dialog(dialogArg), host(hostArg)
{
    // The strip's tool buttons must get their faces before the boxes are built, because the
    // constructor only looks them up afterwards to connect them.
    dressStrip();

    // Arrow styles 1 to 5: left, right, up, down.
    const char *dirs[] = {"left", "right", "up", "down"};
    for (int style = 1; style <= 5; ++style) {
        // The cast steps through the Box values that follow BoxArrow1, one per arrow style.
        const Box which = Box(BoxArrow1 + style - 1);
        QList<QPushButton *> four;
        for (const char *dir : dirs)
            four << newBoxButton(
                which, QStringLiteral("icon-fotoeditor-arrow-%1-%2.png").arg(style).arg(QLatin1String(dir)));
        create4ButtonBox(boxes[which], four[0], four[1], four[2], four[3], 20);
        for (int i = 0; i < 4; ++i)
            connect(four[i], &QPushButton::clicked, this,
                    [this, style, i] { armFromBox((style - 1) * 4 + i + 1); });
    }
    // Double arrows: vertical first.
    QPushButton *up = newBoxButton(BoxArrow6, QStringLiteral("icon-fotoeditor-arrow-6-up.png"));
    QPushButton *left = newBoxButton(BoxArrow6, QStringLiteral("icon-fotoeditor-arrow-6-left.png"));
    create2ButtonBox(boxes[BoxArrow6], up, left);
    connect(up, &QPushButton::clicked, this, [this] { armFromBox(22); });
    connect(left, &QPushButton::clicked, this, [this] { armFromBox(21); });

    // The hand buttons are created without icons; createArrow7ButtonBox gives them text faces
    // afterwards, in the order they were appended.
    for (int i = 0; i < 4; ++i)
        newBoxButton(BoxArrow7);
    createArrow7ButtonBox();
    for (int i = 0; i < 4; ++i)
        connect(buttons[BoxArrow7][i], &QPushButton::clicked, this, [this, i] { armFromBox(23 + i); });

    QList<QPushButton *> triangles;
    for (const char *dir : dirs)
        triangles << newBoxButton(BoxTriangle,
                                  QStringLiteral("icon-fotoeditor-triangle-%1.png").arg(QLatin1String(dir)));
    create4ButtonBox(boxes[BoxTriangle], triangles[0], triangles[1], triangles[2], triangles[3], 20);
    for (int i = 0; i < 4; ++i)
        connect(triangles[i], &QPushButton::clicked, this, [this, i] { armFromBox(27 + i); });

    // The ten number buttons arm types 39 to 48. Button order follows the append order in
    // newBoxButton, which createNumberSymbolsButtonBox also reads.
    for (int i = 0; i < 10; ++i)
        newBoxButton(BoxNumberSymbols);
    createNumberSymbolsButtonBox();
    for (int i = 0; i < 10; ++i)
        connect(buttons[BoxNumberSymbols][i], &QPushButton::clicked, this, [this, i] { armFromBox(39 + i); });

    // There are sixteen buttons, but only the first fifteen arm a fixed type (49 to 63). The
    // sixteenth opens the text editor so the user can make a symbol.
    for (int i = 0; i < 16; ++i)
        newBoxButton(BoxTextSymbols);
    createTextSymbolsButtonBox();
    for (int i = 0; i < 15; ++i)
        connect(buttons[BoxTextSymbols][i], &QPushButton::clicked, this, [this, i] { armFromBox(49 + i); });
    connect(buttons[BoxTextSymbols][15], &QPushButton::clicked, this,
            [this] { runTextEditor(KQRTextEditor::CreateSymbol); });

    createLineWidthMenu();

    // Direct tools.
    const struct {
        const char *name;
        int type;
        int rubberband;
    } direct[] = {
        {"toolButtonFreehand", KQRMarkerShapes::Freehand, 13},
        {"toolButtonLine", KQRMarkerShapes::Line, 1},
        {"toolButtonPolygon", KQRMarkerShapes::Polygon, 11},
        {"toolButtonCircle", KQRMarkerShapes::Circle, 7},
        {"toolButtonEllipse", KQRMarkerShapes::Ellipse, 9},
        {"toolButtonSquare", KQRMarkerShapes::Square, 3},
        {"toolButtonRect", KQRMarkerShapes::Rect, 5},
        {"toolButtonSymbolX", 31, 0},
        {"toolButtonSymbolFilledCircle", 32, 0},
        {"toolButtonSymbolAsterisk", 33, 0},
        {"toolButtonSymbolDiamond", 34, 0},
        {"toolButtonTextSymbol1", 35, 0},
        {"toolButtonTextSymbol2", 36, 0},
        {"toolButtonTextSymbol3", 37, 0},
        {"toolButtonTextSymbol4", 38, 0},
    };
    for (const auto &d : direct)
        if (QToolButton *b = tool(d.name))
            connect(b, &QToolButton::clicked, this,
                    [this, type = d.type, rb = d.rubberband] { armDirect(type, rb); });

    // Buttons that open a box.
    const struct {
        const char *name;
        Box box;
    } opening[] = {
        {"toolButtonArrow1", BoxArrow1},
        {"toolButtonArrow2", BoxArrow2},
        {"toolButtonArrow3", BoxArrow3},
        {"toolButtonArrow4", BoxArrow4},
        {"toolButtonArrow5", BoxArrow5},
        {"toolButtonArrow6", BoxArrow6},
        {"toolButtonArrow7", BoxArrow7},
        {"toolButtonTriangle", BoxTriangle},
        {"toolButtonNumberSymbols", BoxNumberSymbols},
        {"toolButtonOtherTextSymbols", BoxTextSymbols},
    };
    for (const auto &o : opening)
        if (QToolButton *b = tool(o.name))
            connect(b, &QToolButton::clicked, this, [this, which = o.box, b] { toggleBox(which, b); });
}

QToolButton *KQRImageEditorPalette::tool(const char *name) const
{
    return dialog->findChild<QToolButton *>(QLatin1String(name));
}

void KQRImageEditorPalette::dressStrip()
{
    for (const Face &f : iconFaces) {
        QToolButton *b = tool(f.name);
        if (!b)
            continue;
        // Clearing the text leaves only the icon on the button.
        b->setText(QString());
        b->setIcon(QIcon(resource(QLatin1String(f.icon))));
        // An icon size of 0 keeps the style's default size.
        if (f.iconSize)
            b->setIconSize(QSize(f.iconSize, f.iconSize));
        b->setToolTip(QString::fromUtf8(f.tip));
        b->setAccessibleName(QString::fromUtf8(f.tip));
    }
    // These buttons show a character in a chosen font instead of an icon.
    const struct {
        const char *name;
        QString text;
        const char *family;
        int size;
        bool bold;
        const char *tip;
    } textFaces[] = {
        {"toolButtonArrow7", character(0x261C), "Wingdings", 24, true, "Pfeil einfügen"},
        {"toolButtonTextSymbol1", QStringLiteral("?"), "Arial Unicode MS", 22, false, "Symbol einfügen"},
        {"toolButtonTextSymbol2", QStringLiteral("!"), "Arial Unicode MS", 22, false, "Symbol einfügen"},
        {"toolButtonTextSymbol3", character(0x2717), "Wingdings", 24, false, "Symbol einfügen"},
        {"toolButtonNumberSymbols", character(0x2460), "Arial", 18, true, "Zahlensymbol einfügen"},
        // The dots at 24 points are wider than their button.
        {"toolButtonOtherTextSymbols", QStringLiteral("..."), "Apple Symbols", 22, false,
         "weiteres Symbol einfügen"},
    };
    for (const auto &f : textFaces) {
        QToolButton *b = tool(f.name);
        if (!b)
            continue;
        // Any icon from the form is removed so that only the text shows.
        b->setIcon(QIcon());
        b->setText(f.text);
        b->setFont(faceFont(QLatin1String(f.family), f.size, f.bold));
        b->setToolTip(QString::fromUtf8(f.tip));
        b->setAccessibleName(QString::fromUtf8(f.tip));
    }
}

QPushButton *KQRImageEditorPalette::newBoxButton(Box which, const QString &icon)
{
    // The first button for a box creates its hidden container widget, so a box exists only once it
    // has buttons.
    if (!boxes[which]) {
        boxes[which] = new QWidget(dialog);
        boxes[which]->hide();
    }
    auto *b = new QPushButton(boxes[which]);
    if (!icon.isEmpty())
        b->setIcon(QIcon(resource(icon)));
    // Buttons are kept in creation order. Later code indexes buttons[which] by that order to give
    // each button its face and marker type.
    buttons[which] << b;
    return b;
}

void KQRImageEditorPalette::create4ButtonBox(QWidget *box, QPushButton *b1, QPushButton *b2, QPushButton *b3,
                                             QPushButton *b4, int iconSize)
{
    for (QPushButton *b : {b1, b2, b3, b4}) {
        b->setMinimumSize(28, 28);
        b->setIconSize(QSize(iconSize, iconSize));
        b->setFlat(true);
    }
    // One row of four flat buttons, each at least 28 pixels square.
    frameRows(box, {{b1, b2, b3, b4}});
}

void KQRImageEditorPalette::create2ButtonBox(QWidget *box, QPushButton *b1, QPushButton *b2)
{
    for (QPushButton *b : {b1, b2}) {
        b->setMinimumSize(28, 28);
        b->setIconSize(QSize(20, 20));
        b->setFlat(true);
    }
    frameRows(box, {{b1, b2}});
}

void KQRImageEditorPalette::createArrow7ButtonBox()
{
    const QString names[] = {QStringLiteral("Hand nach links"), QStringLiteral("Hand nach oben"),
                             QStringLiteral("Hand nach rechts"), QStringLiteral("Hand nach unten")};
    // The four buttons must already exist from the constructor; indexing assumes exactly four.
    const QList<QPushButton *> &four = buttons[BoxArrow7];
    for (int i = 0; i < 4; ++i) {
        QPushButton *b = four[i];
        b->setFixedSize(60, 30);
        // An empty family keeps the default font at 26 points.
        b->setFont(faceFont(QString(), 26, false));
        // The second button shows the hand pointing up, the third the one pointing right.
        b->setText(character(0x261C + i));
        b->setAccessibleName(names[i]);
        b->setFlat(true);
    }
    frameRows(boxes[BoxArrow7], {four});
}

void KQRImageEditorPalette::createNumberSymbolsButtonBox()
{
    const QList<QPushButton *> &ten = buttons[BoxNumberSymbols];
    for (int i = 0; i < 10; ++i) {
        QPushButton *b = ten[i];
        b->setFixedSize(30, 30);
        b->setFont(faceFont(QString(), 22, false));
        // Ten consecutive code points starting at 0x2460, one per button, with accessible names
        // numbered 1 to 10.
        b->setText(character(0x2460 + i));
        b->setAccessibleName(QStringLiteral("Zahl %1").arg(i + 1));
        b->setFlat(true);
    }
    // Two rows of five buttons.
    frameRows(boxes[BoxNumberSymbols], {ten.mid(0, 5), ten.mid(5, 5)});
}

void KQRImageEditorPalette::createTextSymbolsButtonBox()
{
    const struct {
        // A face with an icon file uses that icon and ignores the code except in its accessible
        // name. An empty icon string makes the button show the code in the given point size.
        char32_t code; // 0: an icon face
        const char *icon;
        int size;
    } faces[] = {
        {0x00B1, "", 32},
        {0x2299, "", 32},
        {0x22A1, "", 32},
        {0x2205, "", 32},
        {0x22BE, "icon-fotoeditor-symbol-rechter-winkel.png", 0},
        {0x2222, "icon-fotoeditor-symbol-winkel.png", 0},
        {0x2298, "", 32},
        {0x25CC, "", 40},
        {0x25EC, "", 44},
        {0x22BC, "", 32},
        {0x2316, "icon-fotoeditor-symbol-fadenkreuz.png", 0},
        {0x2318, "", 24},
        {0x2690, "", 32},
        {0x263A, "", 28},
        {0x2639, "", 28},
    };
    const QList<QPushButton *> &all = buttons[BoxTextSymbols];
    // One font object for the faces; from button 13 on it is bold.
    QFont font(QStringLiteral("Arial"));
    for (int i = 0; i < 15; ++i) {
        QPushButton *b = all[i];
        b->setFixedSize(30, 30);
        b->setFlat(true);
        b->setAccessibleName(QStringLiteral("Symbol %1").arg(character(faces[i].code)));
        // Icon faces skip the font setup entirely, so they do not touch the shared font.
        if (*faces[i].icon) {
            b->setIcon(QIcon(resource(QLatin1String(faces[i].icon))));
            b->setIconSize(QSize(24, 24));
            continue;
        }
        // The weight is never reset, so once index 12 is reached, every later text face stays
        // bold.
        if (i >= 12)
            font.setWeight(QFont::Bold);
        font.setPointSize(faces[i].size);
        b->setFont(font);
        b->setText(character(faces[i].code));
    }
    QPushButton *own = all[15];
    own->setFixedSize(30, 30);
    own->setFlat(true);
    own->setFont(faceFont(QStringLiteral("Arial"), 22, true));
    own->setText(QStringLiteral("..."));
    own->setToolTip(QStringLiteral("Eigenes Symbol erstellen"));
    own->setAccessibleName(QStringLiteral("Eigenes Symbol erstellen"));
    // Two rows of eight: the fifteen symbols followed by the button that opens the symbol editor.
    frameRows(boxes[BoxTextSymbols], {all.mid(0, 8), all.mid(8, 8)});
}

void KQRImageEditorPalette::createLineWidthMenu()
{
    widthMenu = new QMenu(dialog);
    widthMenu->setObjectName(QStringLiteral("lineWidthMenu"));
    for (int n = 1; n <= 16; ++n) {
        // Widths below 10 get two leading spaces, so "  5pt" sits beside "12pt".
        const QString text = n < 10 ? QStringLiteral("  %1pt").arg(n) : QStringLiteral("%1pt").arg(n);
        QAction *a = widthMenu->addAction(
            QIcon(resource(QStringLiteral("icon-fotoeditor-linewidth%1.png").arg(n))), text);
        connect(a, &QAction::triggered, this, [this, n] {
            // Choosing a width first drops any unfinished drawing and closes the boxes, then sends
            // the scaled width to the host.
            abortMarkerCreation();
            host->setLineWidth(lineWidthFor(n, host->paletteScaleFactor()));
        });
    }
    widthMenu->adjustSize();
    if (QToolButton *b = tool("toolButtonLineWidth")) {
        b->setMenu(widthMenu);
        // InstantPopup opens the menu on any click. The style sheet hides the arrow that would
        // otherwise mark the button as a menu button.
        b->setPopupMode(QToolButton::InstantPopup);
        b->setStyleSheet(QStringLiteral("QToolButton::menu-indicator{ image: none; }"));
    }
}

int KQRImageEditorPalette::lineWidthFor(int n, double scaleFactor)
{
    // Rounds half up. A width of 5 at scale 1.5 gives floor(8.0) = 8, and 3 at scale 0.8 gives
    // floor(2.9) = 2.
    return int(std::floor(scaleFactor * n + 0.5));
}

bool KQRImageEditorPalette::hideButtonboxes()
{
    // Every box is hidden. The result only tells the caller whether one was open, and Escape
    // handling uses it to decide whether the key was consumed.
    bool wasOpen = false;
    for (QWidget *b : boxes) {
        if (b && b->isVisible()) {
            b->hide();
            wasOpen = true;
        }
    }
    return wasOpen;
}

void KQRImageEditorPalette::abortMarkerCreation()
{
    host->paletteAbortDrawing();
    hideButtonboxes();
}

void KQRImageEditorPalette::armDirect(int type, int rubberband)
{
    // Disarming comes before arming, so the new type never mixes with a half-built shape.
    abortMarkerCreation();
    host->paletteSetMarkerType(type);
    // One-click markers pass 0 here and leave the scene's rubber-band state as the abort left it.
    if (rubberband)
        host->paletteSetRubberbandingType(rubberband);
}

void KQRImageEditorPalette::armFromBox(int type)
{
    abortMarkerCreation();
    host->paletteSetMarkerType(type);
}

void KQRImageEditorPalette::toggleBox(Box which, QToolButton *button)
{
    // Read before the abort, because the abort hides every box. An open box therefore closes on a
    // second click, and opening one box closes any other.
    const bool wasOpen = boxes[which]->isVisible();
    abortMarkerCreation();
    if (wasOpen)
        return;
    if (which == BoxTextSymbols)
        showTextSymbolsButtonBox();
    else if (which == BoxNumberSymbols)
        showNumberSymbolsButtonBox();
    else
        showArrowButtonBox(button, boxes[which], buttons[which].size());
}

void KQRImageEditorPalette::openBox(QWidget *box, QToolButton *button, int minWidth, int minHeight)
{
    // The fallback of 6 is used when the dialog has no layout named "gridLayout".
    int hSpacing = 6, vSpacing = 6;
    if (auto *grid = dialog->findChild<QGridLayout *>(QStringLiteral("gridLayout"))) {
        hSpacing = grid->horizontalSpacing();
        vSpacing = grid->verticalSpacing();
    }
    // Right of the button by the layout spacing plus 2, and slightly below its top. A button at x
    // 10 and 30 wide, with spacing 6, gives x 48 in its parent.
    QPoint at(button->x() + button->width() + hSpacing + 2, button->y() + vSpacing + 1);
    // Mapped through the button's own parent, so the box opens beside the button
    // wherever the tool strip sits in the dialog.
    QWidget *parent = button->parentWidget() ? button->parentWidget() : dialog;
    at = parent->mapToGlobal(at);
    box->setMinimumSize(minWidth, minHeight);
    // The box is shown first and then moved to the global point, since it is a separate window.
    box->show();
    box->move(at);
}

void KQRImageEditorPalette::showArrowButtonBox(QToolButton *button, QWidget *box, int buttonCount)
{
    box->setEnabled(true);
    // The double-arrow box has two buttons and gets 60 pixels; every other arrow box gets 120.
    openBox(box, button, buttonCount == 2 ? 60 : 120, 30);
}

void KQRImageEditorPalette::showTextSymbolsButtonBox()
{
    if (QToolButton *b = tool("toolButtonOtherTextSymbols"))
        openBox(boxes[BoxTextSymbols], b, 240, 60);
}

void KQRImageEditorPalette::showNumberSymbolsButtonBox()
{
    if (QToolButton *b = tool("toolButtonNumberSymbols"))
        openBox(boxes[BoxNumberSymbols], b, 180, 60);
}

bool KQRImageEditorPalette::runTextEditor(int mode)
{
    // Symbol mode starts in the marker colour with the symbol font and size. Text mode starts in
    // black with the default text font and size.
    abortMarkerCreation();
    const bool symbol = mode == KQRTextEditor::CreateSymbol;
    const QColor colour = symbol ? host->paletteMarkerColor() : QColor(Qt::black);
    const QString family = symbol ? QStringLiteral("Wingdings") : QStringLiteral("Arial");
    const int size = symbol ? defaultSymbolFontSize : defaultFontSize;

    // The host's pending text is cleared and its style set before the dialog opens, so the
    // editor's result starts from this style.
    host->paletteResetText();
    host->paletteSetTextStyle(colour, family, size);

    auto editor = std::make_unique<KQRTextEditor>(QColor(Qt::black), mode, dialog);
    host->paletteConnectTextEditor(editor.get());
    editor->setTextBold(false);
    editor->setTextItalic(false);
    editor->setTextUnderline(false);
    editor->setFontScaleFactor(host->paletteScaleFactor());
    editor->setTextFontSize(size);
    editor->setTextFontFamily(family);
    if (symbol)
        editor->setTextColor(colour);
    // The editor runs modally and is deleted before the result is acted on.
    const bool accepted = editor->exec() == QDialog::Accepted;
    editor.reset();

    if (accepted) {
        // Only an accepted editor arms a tool. The text or symbol then waits for the next click in
        // the view, and a rejected one leaves no pending text behind.
        host->paletteSetMarkerType(symbol ? KQRMarkerShapes::OwnSymbol : KQRMarkerShapes::Text);
        return true;
    }
    host->paletteResetText();
    return false;
}
