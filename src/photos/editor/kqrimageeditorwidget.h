#pragma once

#include "photos/editor/kqrimageeditorgraphicsscene.h"
#include "photos/editor/kqrimageeditorpalette.h"
#include "ui_kqrimageeditorwidget.h"

#include <QDialog>
#include <QPixmap>

class KQRDocument;
class QGraphicsPixmapItem;
class QPushButton;
class QTextDocument;
class QToolButton;

// Draws on a stored photo or on a new blank sketch; OK flattens the drawing into the picture
// and stores it in the document.
class KQRImageEditorWidget : public QDialog, public KQRPaletteHost
{
    Q_OBJECT

public:
    // imageId -1 opens a new sketch on picture (blank) for the report entryId and photo kind
    // photoKind (1 to 3); otherwise picture is the stored picture imageId.
    KQRImageEditorWidget(KQRDocument *document, int imageId, int entryId, QPixmap picture, int photoKind,
                         QWidget *parent = nullptr);
    ~KQRImageEditorWidget() override;

    // Starting style of a text and of an own symbol, in pixels before scaling.
    static constexpr int defaultFontSize = KQRImageEditorPalette::defaultFontSize;
    static constexpr int defaultSymbolFontSize = KQRImageEditorPalette::defaultSymbolFontSize;

    // The picture id stored for a new sketch; -1 until OK stored one.
    int newImageId = -1;
    // The photo row made for a new sketch; -1 until OK stored one.
    int newPhotoId = -1;

    // Runs the editor modally on a new sketch for the report entryId; true when it was accepted,
    // with the new photo row's id in photoId (-1 when nothing was stored). The report editor's
    // sketch buttons use it.
    static bool runSketch(QWidget *parent, KQRDocument *document, int entryId, const QImage &picture,
                          int kind, int *photoId);

    // Gives the selected items and the items drawn next a new colour.
    void recolorSelected(const QColor &color);
    // Gives the selected items and the items drawn next a new line width.
    void setLineWidth(int width) override;
    // Hides every open pop-up box; true when one was open.
    bool hideButtonboxes();
    // Disarms the view (dropping what is unfinished) and hides the pop-up boxes.
    void abortMarkerCreation();

    // For tests and the callers: what the dialog works on.
    KQRImageEditorGraphicsScene *scene() { return &editorScene; }
    KQRImageEditorGraphicsView *view() const { return ui.graphicsViewImageEditor; }
    KQRImageEditorPalette *toolPalette() const { return palette; }
    const QPixmap &workingPicture() const { return picture; }
    QGraphicsPixmapItem *pictureGraphicsItem() const { return pictureItem; }
    bool isPictureRotated() const { return pictureRotated; }
    // Paints every drawn item into target, whose pixels are the scene's coordinates.
    static void flattenItems(QPaintDevice *target, const QList<QGraphicsItem *> &items,
                             const QGraphicsItem *skip);

public slots:
    void slotTextDocumentChanged(QTextDocument *document);

protected:
    // What the tool palette asks of the dialog, its view and its scene.
    void paletteAbortDrawing() override;
    void paletteSetMarkerType(int type) override;
    void paletteSetRubberbandingType(int state) override;
    double paletteScaleFactor() const override { return editorScene.defaultMarkerScaleFactor(); }
    QColor paletteMarkerColor() const override { return editorScene.markerColor(); }
    void paletteResetText() override { editorScene.resetActualTextDocument(); }
    void paletteSetTextStyle(const QColor &colour, const QString &family, int size) override;
    void paletteConnectTextEditor(KQRTextEditor *editor) override;

    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private slots:
    void on_pushButtonOk_clicked();
    void on_pushButtonCancel_clicked();
    void on_toolButtonText_clicked();
    void on_toolButtonColor_clicked();
    void on_toolButtonUpscale_clicked();
    void on_toolButtonDownscale_clicked();
    void on_toolButtonRotateLeft_clicked();
    void on_toolButtonRotateRight_clicked();
    void on_toolButtonImageRotateLeft_clicked();
    void on_toolButtonImageRotateRight_clicked();

private:
    // Asks before drawn items are thrown away; true when they may go.
    bool confirmDiscard();
    void scaleSelected(bool up);
    void rotateSelected(double degrees);
    void rotatePicture(int degrees);
    void fitPicture();
    // Writes the flattened picture; false (after telling the user) when it could not be stored.
    bool storePicture();
    bool storeNewSketch();

    Ui_KQRImageEditorWidgetClass ui;
    KQRImageEditorGraphicsScene editorScene;
    KQRDocument *editorDocument = nullptr;
    int photoKind = 0;
    int imageId = -1;
    int entryId = 0;
    QPixmap picture;
    QGraphicsPixmapItem *pictureItem = nullptr;
    bool pictureRotated = false;
    // The tool strip with its pop-up boxes and line-width menu.
    KQRImageEditorPalette *palette = nullptr;
};
