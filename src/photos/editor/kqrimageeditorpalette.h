#pragma once

#include <QColor>
#include <QList>
#include <QObject>
#include <QString>

class KQRTextEditor;
class QMenu;
class QPushButton;
class QToolButton;
class QWidget;

// What the tool palette needs of the editor dialog, its view and its scene. The dialog
// implements it and hands itself to the palette.
class KQRPaletteHost
{
public:
    virtual ~KQRPaletteHost() = default;

    // The view drops the marker being created (type 0, unfinished shape and pending text gone).
    virtual void paletteAbortDrawing() = 0;
    virtual void paletteSetMarkerType(int type) = 0;
    virtual void paletteSetRubberbandingType(int state) = 0;
    virtual double paletteScaleFactor() const = 0;
    virtual QColor paletteMarkerColor() const = 0;
    // Width for later shapes and the selected unfilled items (below 1 becomes 1).
    virtual void setLineWidth(int width) = 0;
    // The scene forgets its pending text document.
    virtual void paletteResetText() = 0;
    // The scene's style for the next text: not bold, italic or underlined, and these.
    virtual void paletteSetTextStyle(const QColor &colour, const QString &family, int size) = 0;
    // Connects the text dialog's signals to the dialog's slotTextDocumentChanged and to the
    // scene's style slots.
    virtual void paletteConnectTextEditor(KQRTextEditor *editor) = 0;
};

// The editor's tool strip: arms the view with a marker type, opens the ten pop-up boxes
// beside their buttons, runs the text dialog for an own symbol or a text, and offers the
// line-width menu. Finds the strip's tool buttons among the dialog's children by object
// name, gives them their faces and connects them; builds the boxes and the menu as
// children of the dialog.
class KQRImageEditorPalette : public QObject
{
    Q_OBJECT
public:
    static constexpr int defaultSymbolFontSize = 36;
    static constexpr int defaultFontSize = 16;

    // The ten boxes.
    enum Box {
        BoxArrow1,
        BoxArrow2,
        BoxArrow3,
        BoxArrow4,
        BoxArrow5,
        BoxArrow6,
        BoxArrow7,
        BoxTriangle,
        BoxNumberSymbols,
        BoxTextSymbols,
        BoxCount
    };

    KQRImageEditorPalette(QWidget *dialog, KQRPaletteHost *host);

    // Hides every open box; true when one was open.
    bool hideButtonboxes();
    // The view drops the marker being created, then every box closes.
    void abortMarkerCreation();
    // Runs the text dialog for a new text (mode 1) or an own symbol (mode 3); on OK arms
    // the text (65) or own symbol (64) tool and returns true.
    bool runTextEditor(int mode);

    QWidget *box(Box which) const { return boxes[which]; }
    QList<QPushButton *> boxButtons(Box which) const { return buttons[which]; }
    QMenu *lineWidthMenu() const { return widthMenu; }

    // Line width for entry n of the menu: n times the scale factor, halves rounded up.
    static int lineWidthFor(int n, double scaleFactor);

    void showArrowButtonBox(QToolButton *button, QWidget *box, int buttonCount);
    void showTextSymbolsButtonBox();
    void showNumberSymbolsButtonBox();

private:
    void create4ButtonBox(QWidget *box, QPushButton *b1, QPushButton *b2, QPushButton *b3, QPushButton *b4,
                          int iconSize);
    void create2ButtonBox(QWidget *box, QPushButton *b1, QPushButton *b2);
    void createArrow7ButtonBox();
    void createNumberSymbolsButtonBox();
    void createTextSymbolsButtonBox();
    void createLineWidthMenu();
    void dressStrip();

    QToolButton *tool(const char *name) const;
    QPushButton *newBoxButton(Box which, const QString &icon = QString());
    void armDirect(int type, int rubberband);
    void armFromBox(int type);
    void toggleBox(Box which, QToolButton *button);
    void openBox(QWidget *box, QToolButton *button, int minWidth, int minHeight);

    QWidget *dialog;
    KQRPaletteHost *host;
    QWidget *boxes[BoxCount] = {};
    QList<QPushButton *> buttons[BoxCount];
    QMenu *widthMenu = nullptr;
};
