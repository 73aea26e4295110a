/*
 * Runs the drawing dialog for a stored photo or a new sketch. The constructor puts the picture
 * into the scene as a pixmap item, sets the scene's marker scale from the picture's longer side
 * and builds the tool palette with the dialog as its host. The palette then drives drawing through
 * the palette overrides, which forward to the view and the scene, while the dialog's own buttons
 * recolour, scale and turn the selected items or turn the picture itself. Escape, Cancel and
 * closing the window all go through confirmDiscard, and every change of the picture or the window
 * size refits the view to the picture.
 */
#include "photos/editor/kqrimageeditorwidget.h"

#include "photos/editor/kqrgraphicstextitem.h"
#include "photos/editor/kqrimageeditorgraphicsview.h"
#include "photos/editor/kqrtexteditor.h"
#include "platform/prompter.h"

#include <QCloseEvent>
#include <QColorDialog>
#include <QGraphicsEllipseItem>
#include <QGraphicsLineItem>
#include <QGraphicsPathItem>
#include <QGraphicsPixmapItem>
#include <QGraphicsPolygonItem>
#include <QGraphicsRectItem>
#include <QKeyEvent>
#include <QLabel>
#include <QTextCursor>

#include <algorithm>

using View = KQRImageEditorGraphicsView;
using Scene = KQRImageEditorGraphicsScene;
namespace Marker = KQRMarkerShapes;

namespace
{

const QString Resources = QStringLiteral(":/KQRMainWindow/Resources/");

// Message shown by the scaling and turning buttons when the selection is empty.
QString nothingSelectedText()
{
    return KQRImageEditorWidget::tr(
        "Sie haben kein Objekt ausgewählt.\nSie wählen ein Objekt aus, indem Sie es "
        "anklicken.\nSie wählen mehrere Objekte aus, indem Sie sie bei gedrückter "
        "Strg-Taste anklicken.\n");
}

// pen() hands back a value, so the pen is changed on a copy and set back; its width and style stay
// as they were.
template <class Item> void setPenColor(Item *item, const QColor &color)
{
    QPen pen = item->pen();
    pen.setColor(color);
    item->setPen(pen);
}

template <class Item> void setPenWidth(Item *item, int width)
{
    QPen pen = item->pen();
    pen.setWidth(width);
    item->setPen(pen);
}

} // namespace

KQRImageEditorWidget::KQRImageEditorWidget(KQRDocument *document, int imageId, int entryId, QPixmap picture,
                                           int photoKind, QWidget *parent)
    : QDialog(parent,
              Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint),
      editorDocument(document), photoKind(photoKind), imageId(imageId), entryId(entryId),
      picture(std::move(picture))
{
    ui.setupUi(this);
    // Return must never store the picture by accident while a line is being drawn.
    ui.pushButtonOk->setAutoDefault(false);
    ui.pushButtonCancel->setAutoDefault(false);

    // -1 marks a new sketch: a grey view background, the sketch title and the sketch label instead
    // of the photo icon alone.
    if (imageId == -1) {
        setWindowTitle(tr("Skizze erstellen"));
        setWindowIcon(QIcon(Resources + QStringLiteral("icon-skizze.png")));
        ui.graphicsViewImageEditor->setBackgroundBrush(QBrush(Qt::gray));
        ui.lbl_Foto->setText(tr("Skizze"));
    } else {
        setWindowIcon(QIcon(Resources + QStringLiteral("icon-fotos.png")));
    }
    // An empty widget takes the place of the dock's title bar, so no title bar is drawn.
    ui.dockWidget->setTitleBarWidget(new QWidget(ui.dockWidget));
    // The group labels were laid out for 12 pixels; in points they outgrow the strip.
    for (QLabel *label : ui.dockWidgetContents->findChildren<QLabel *>()) {
        QFont font = label->font();
        // Tries 12, 11, 10 and 9 pixels and keeps the first size whose text fits the dock width;
        // when even 9 is too wide, 9 stays.
        for (int pixels = 12; pixels >= 9; --pixels) {
            font.setPixelSize(pixels);
            if (QFontMetrics(font).horizontalAdvance(label->text()) <= ui.dockWidget->width())
                break;
        }
        label->setFont(font);
        label->resize(ui.dockWidget->width(), label->height());
    }

    View *view = ui.graphicsViewImageEditor;
    view->setScene(&editorScene);
    pictureItem = editorScene.addPixmap(this->picture);
    // The scene rectangle is exactly the picture, so scrolling and fitting never show space around
    // it; the zoom itself comes later from fitPicture.
    view->setSceneRect(this->picture.rect());
    view->resetTransform();
    view->setActScene(&editorScene);

    // The size unit of the editor: markers, line widths and texts grow with the picture.
    const double factor = std::max(this->picture.width(), this->picture.height()) / 600.0;
    editorScene.setDefaultMarkerScaleFactor(factor);
    // int() cuts off the fraction: a 1800-pixel side gives factor 3 and width 15, a 300-pixel side
    // gives 0.5 and width 2. The border width stays 3 whatever the factor.
    editorScene.setMarkerLineWidth(int(factor * 5));
    editorScene.setMarkerBorderWidth(3);

    // The tool strip connects its own buttons; the dialog keeps the text, colour, scaling
    // and turning buttons.
    palette = new KQRImageEditorPalette(this, this);
}

// Members are destroyed before the QDialog base deletes the view, so editorScene would be gone
// while the view still pointed at it.
KQRImageEditorWidget::~KQRImageEditorWidget()
{
    // The view must not reach into the scene while the scene goes first.
    ui.graphicsViewImageEditor->setScene(nullptr);
}

// False while the palette does not exist yet, that is before the constructor's last step.
bool KQRImageEditorWidget::hideButtonboxes()
{
    return palette && palette->hideButtonboxes();
}

// Disarms the view first, then closes the boxes, so nothing half drawn survives a box closing.
void KQRImageEditorWidget::abortMarkerCreation()
{
    ui.graphicsViewImageEditor->abortMarkerCreation();
    hideButtonboxes();
}

// Unlike abortMarkerCreation, this leaves the pop-up boxes as they are.
void KQRImageEditorWidget::paletteAbortDrawing()
{
    ui.graphicsViewImageEditor->abortMarkerCreation();
}

void KQRImageEditorWidget::paletteSetMarkerType(int type)
{
    ui.graphicsViewImageEditor->setMarkerType(type);
}

void KQRImageEditorWidget::paletteSetRubberbandingType(int state)
{
    editorScene.setRubberbandingType(state);
}

void KQRImageEditorWidget::paletteSetTextStyle(const QColor &colour, const QString &family, int size)
{
    // Bold, italic and underline are cleared so each new text starts plain, whatever the previous
    // one used.
    editorScene.setTextBold(false);
    editorScene.setTextItalic(false);
    editorScene.setTextUnderline(false);
    editorScene.setTextColor(colour);
    editorScene.setFontFamily(family);
    editorScene.setFontSize(size);
}

void KQRImageEditorWidget::paletteConnectTextEditor(KQRTextEditor *editor)
{
    // Each text dialog is connected afresh, so its changes reach the scene while it is still open.
    connect(editor, &KQRTextEditor::textDocumentChanged, this,
            &KQRImageEditorWidget::slotTextDocumentChanged);
    connect(editor, &KQRTextEditor::textBold, &editorScene, &Scene::slotTextBold);
    connect(editor, &KQRTextEditor::textItalic, &editorScene, &Scene::slotTextItalic);
    connect(editor, &KQRTextEditor::textUnderline, &editorScene, &Scene::slotTextUnderline);
    connect(editor, &KQRTextEditor::colorChanged, &editorScene, &Scene::slotTextColor);
    connect(editor, &KQRTextEditor::fontFamilyChanged, &editorScene, &Scene::slotFontFamily);
    connect(editor, &KQRTextEditor::fontSizeChanged, &editorScene, &Scene::slotFontSize);
}

void KQRImageEditorWidget::slotTextDocumentChanged(QTextDocument *document)
{
    editorScene.cloneActualTextDocument(document);
}

void KQRImageEditorWidget::on_toolButtonColor_clicked()
{
    abortMarkerCreation();
    // Disarms first, so no unfinished marker takes the new colour; a cancelled dialog returns an
    // invalid colour and nothing changes.
    const QColor color = QColorDialog::getColor(editorScene.markerColor(), this, tr("Objektfarbe wählen"),
                                                QColorDialog::DontUseNativeDialog);
    if (!color.isValid())
        return;
    recolorSelected(color);
}

void KQRImageEditorWidget::recolorSelected(const QColor &color)
{
    // Set before the loop, so items drawn next get the colour even when nothing is selected.
    editorScene.setMarkerColor(color);
    for (QGraphicsItem *item : editorScene.selectedItems()) {
        auto *shape = dynamic_cast<QAbstractGraphicsShapeItem *>(item);
        const bool ellipseOrPolygon =
            dynamic_cast<QGraphicsEllipseItem *>(item) || dynamic_cast<QGraphicsPolygonItem *>(item);
        // Unfilled ellipses and polygons show only their outline, so the pen carries the colour;
        // filled ones take it in the brush.
        if (ellipseOrPolygon && shape->brush().style() == Qt::NoBrush) {
            setPenColor(shape, color);
        } else if (ellipseOrPolygon) {
            // A hairline border in the fill colour belongs to the fill; a white border stays.
            if (shape->pen().color() == shape->brush().color() && shape->pen().widthF() == 0)
                setPenColor(shape, color);
            QBrush brush = shape->brush();
            brush.setColor(color);
            shape->setBrush(brush);
        } else if (auto *text = dynamic_cast<KQRGraphicsTextItem *>(item)) {
            // Merging only the foreground over the whole document keeps bold, italic, underline
            // and font of each character.
            QTextCharFormat format;
            format.setForeground(QBrush(color));
            QTextCursor cursor(text->document());
            cursor.select(QTextCursor::Document);
            cursor.mergeCharFormat(format);
            text->setColor(color);
        } else if (auto *line = dynamic_cast<QGraphicsLineItem *>(item)) {
            setPenColor(line, color);
        } else if (dynamic_cast<QGraphicsRectItem *>(item) || dynamic_cast<QGraphicsPathItem *>(item)) {
            // Other items, such as the picture, keep their colours.
            setPenColor(shape, color);
        }
    }
}

void KQRImageEditorWidget::setLineWidth(int width)
{
    // Below 1 becomes 1, so 0 or a negative width gives a one-pixel pen.
    width = std::max(width, 1);
    editorScene.setMarkerLineWidth(width);
    for (QGraphicsItem *item : editorScene.selectedItems()) {
        if (auto *line = dynamic_cast<QGraphicsLineItem *>(item)) {
            setPenWidth(line, width);
            continue;
        }
        auto *shape = dynamic_cast<QAbstractGraphicsShapeItem *>(item);
        if (!shape)
            continue;
        const bool filledKind =
            dynamic_cast<QGraphicsEllipseItem *>(item) || dynamic_cast<QGraphicsPolygonItem *>(item);
        // Filled ellipses and polygons, texts and the picture keep their pens.
        if (dynamic_cast<QGraphicsRectItem *>(item) || dynamic_cast<QGraphicsPathItem *>(item) ||
            (filledKind && shape->brush().style() == Qt::NoBrush))
            setPenWidth(shape, width);
    }
}

void KQRImageEditorWidget::scaleSelected(bool up)
{
    abortMarkerCreation();
    const QList<QGraphicsItem *> items = editorScene.selectedItems();
    if (items.isEmpty()) {
        Prompter::information(this, up ? tr("Objekt vergrößern") : tr("Objekt verkleinern"),
                              nothingSelectedText());
        return;
    }
    for (QGraphicsItem *item : items) {
        // Ellipses change their rectangle instead of their scale. setSize keeps the top left
        // corner, so a 100x60 rectangle at 0,0 grows to 110x66, its centre moves from 50,30 to
        // 55,33, and pos shifts by -5,-3 to put the centre back.
        if (auto *ellipse = dynamic_cast<QGraphicsEllipseItem *>(item)) {
            const double f = up ? 1.1 : 0.9;
            const QPointF before = ellipse->boundingRect().center();
            QRectF rect = ellipse->rect();
            rect.setSize(rect.size() * f);
            ellipse->setRect(rect);
            const QPointF after = ellipse->boundingRect().center();
            ellipse->setPos(ellipse->pos() - (after - before));
            // Later turns then go around the new centre.
            ellipse->setTransformOriginPoint(after);
        } else {
            // 0.9091 is about 1/1.1, so up then down returns other items to almost their size,
            // while an ellipse shrinks by 1 percent (1.1 times 0.9 is 0.99).
            item->setScale(item->scale() * (up ? 1.1 : 0.9091));
        }
    }
}

void KQRImageEditorWidget::on_toolButtonUpscale_clicked()
{
    scaleSelected(true);
}

void KQRImageEditorWidget::on_toolButtonDownscale_clicked()
{
    scaleSelected(false);
}

void KQRImageEditorWidget::rotateSelected(double degrees)
{
    abortMarkerCreation();
    const QList<QGraphicsItem *> items = editorScene.selectedItems();
    if (items.isEmpty()) {
        Prompter::information(this, tr("Objekte drehen"), nothingSelectedText());
        return;
    }
    for (QGraphicsItem *item : items) {
        // The picture is never turned here; the picture buttons turn the pixmap itself.
        if (!dynamic_cast<QGraphicsPixmapItem *>(item))
            item->setRotation(item->rotation() + degrees);
    }
}

void KQRImageEditorWidget::on_toolButtonRotateLeft_clicked()
{
    rotateSelected(-15);
}

void KQRImageEditorWidget::on_toolButtonRotateRight_clicked()
{
    rotateSelected(15);
}

void KQRImageEditorWidget::rotatePicture(int degrees)
{
    // Turns of 90 and 270 degrees swap width and height exactly, so the scene rectangle must
    // follow; drawn items keep their scene positions.
    picture = picture.transformed(QTransform().rotate(degrees), Qt::FastTransformation);
    pictureItem->setPixmap(picture);
    pictureRotated = true;
    ui.graphicsViewImageEditor->setSceneRect(picture.rect());
    fitPicture();
}

void KQRImageEditorWidget::on_toolButtonImageRotateLeft_clicked()
{
    rotatePicture(270);
}

void KQRImageEditorWidget::on_toolButtonImageRotateRight_clicked()
{
    rotatePicture(90);
}

void KQRImageEditorWidget::on_toolButtonText_clicked()
{
    // On OK the next click places the text.
    palette->runTextEditor(KQRTextEditor::EnterText);
}

void KQRImageEditorWidget::fitPicture()
{
    // Called on showing, on each resize and after the picture turns, so the whole picture stays
    // visible with its aspect ratio.
    ui.graphicsViewImageEditor->fitInView(QRectF(picture.rect()), Qt::KeepAspectRatio);
}

void KQRImageEditorWidget::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    fitPicture();
}

void KQRImageEditorWidget::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    fitPicture();
}

void KQRImageEditorWidget::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        // Escape works in steps: an armed tool is dropped first, a second press closes an open
        // box, a third asks whether to cancel.
        if (ui.graphicsViewImageEditor->markerType() != Marker::NoMarker) {
            abortMarkerCreation();
            return;
        }
        if (hideButtonboxes())
            return;
        // Escape throws nothing away without the question Cancel asks.
        on_pushButtonCancel_clicked();
        return;
    case Qt::Key_Delete: {
        // A copy of the selection, since removing items changes what is selected.
        const QList<QGraphicsItem *> selected = editorScene.selectedItems();
        for (QGraphicsItem *item : selected) {
            // The picture stays, and so does a shape still being drawn.
            if (item == pictureItem || item == editorScene.rubberbandingLineItem() ||
                item == editorScene.rubberbandingRectItem() ||
                item == editorScene.rubberbandingEllipseItem() || item == editorScene.rubberbandingPathItem())
                continue;
            // Removed from the scene before it is deleted.
            editorScene.removeItem(item);
            delete item;
        }
        return;
    }
    default:
        QDialog::keyPressEvent(event);
    }
}

bool KQRImageEditorWidget::confirmDiscard()
{
    // A line being drawn corner by corner is on the screen already: it counts as drawn, and
    // Abort keeps it.
    ui.graphicsViewImageEditor->finishLineBeingDrawn();
    abortMarkerCreation();
    // The picture item counts as one, so fewer than two items means nothing was drawn; the picture
    // plus one arrow already makes the question appear.
    if (editorScene.items().size() < 2)
        return true;
    return Prompter::question(this, tr("Änderungen verwerfen"), tr("Sollen die Änderungen verworfen werden?"),
                              QMessageBox::Ok | QMessageBox::Abort) == QMessageBox::Ok;
}

void KQRImageEditorWidget::on_pushButtonCancel_clicked()
{
    // Rejects only after the user agreed, or when nothing was drawn.
    if (confirmDiscard())
        reject();
}

void KQRImageEditorWidget::closeEvent(QCloseEvent *event)
{
    if (!confirmDiscard()) {
        // An ignored event keeps the window open with its drawing.
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}
