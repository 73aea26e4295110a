// OK: the drawing flattened into the picture and stored in the document.
#include "photos/editor/kqrimageeditorwidget.h"

#include "document/documenthost.h"
#include "document/kqrdocument.h"
#include "document/kqrsqltablemodel.h"
#include "photos/editor/kqrimageeditorgraphicsview.h"
#include "platform/clock.h"
#include "platform/prompter.h"

#include <QAbstractTextDocumentLayout>
#include <QGraphicsEllipseItem>
#include <QGraphicsLineItem>
#include <QGraphicsPathItem>
#include <QGraphicsPolygonItem>
#include <QGraphicsRectItem>
#include <QGraphicsTextItem>
#include <QPainter>
#include <QTextDocument>

// Paints each item of items onto target in list order, so an item later in the list covers earlier
// ones; the OK handler passes the scene's items in ascending stacking order. skip and hidden items
// are left out, and an item of a type not matched below is passed over unpainted. Rectangles and
// paths are drawn as outlines only, whatever brush the item holds.
void KQRImageEditorWidget::flattenItems(QPaintDevice *target, const QList<QGraphicsItem *> &items,
                                        const QGraphicsItem *skip)
{
    QPainter painter(target);
    for (QGraphicsItem *item : items) {
        if (item == skip || !item->isVisible())
            continue;
        // save and restore keep each item's pen, brush, render hints and transform from carrying
        // into the next item, such as the antialiasing switched on for a polygon.
        painter.save();
        // Every item with its whole transformation, so the picture shows what the screen shows
        // (turned ellipses included).
        painter.setTransform(item->sceneTransform());
        if (auto *polygon = dynamic_cast<QGraphicsPolygonItem *>(item)) {
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(polygon->pen());
            painter.setBrush(polygon->brush());
            painter.drawPolygon(polygon->polygon(), Qt::WindingFill);
        } else if (auto *ellipse = dynamic_cast<QGraphicsEllipseItem *>(item)) {
            painter.setPen(ellipse->pen());
            painter.setBrush(ellipse->brush());
            painter.drawEllipse(ellipse->rect());
        } else if (auto *text = dynamic_cast<QGraphicsTextItem *>(item)) {
            painter.setRenderHint(QPainter::TextAntialiasing);
            // A default PaintContext draws no cursor or selection; the text appears in the colours
            // of the document's own character formats.
            QAbstractTextDocumentLayout::PaintContext context;
            text->document()->documentLayout()->draw(&painter, context);
        } else if (auto *line = dynamic_cast<QGraphicsLineItem *>(item)) {
            painter.setPen(line->pen());
            painter.drawLine(line->line());
        } else if (auto *rect = dynamic_cast<QGraphicsRectItem *>(item)) {
            painter.setPen(rect->pen());
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(rect->rect());
        } else if (auto *path = dynamic_cast<QGraphicsPathItem *>(item)) {
            painter.setPen(path->pen());
            painter.setBrush(Qt::NoBrush);
            painter.drawPath(path->path());
        }
        painter.restore();
    }
}

// Runs a modal editor for a new sketch of entryId and reports whether it was accepted. photoId is
// read after exec from the values storeNewSketch records on success.
bool KQRImageEditorWidget::runSketch(QWidget *parent, KQRDocument *document, int entryId,
                                     const QImage &picture, int kind, int *photoId)
{
    KQRImageEditorWidget sketch(document, -1, entryId, QPixmap::fromImage(picture), kind, parent);
    const bool accepted = sketch.exec() == QDialog::Accepted;
    if (photoId)
        *photoId = sketch.newImageId == -1 ? -1 : sketch.newPhotoId;
    return accepted;
}

// Finishing the line and dropping a half-placed marker come first, so the item list read next
// holds exactly what gets flattened. With one item or none and no rotation there is nothing to
// store, and the dialog simply closes. Otherwise the items are painted into a copy and stored; on
// failure the old pixmap is put back and the dialog stays open.
void KQRImageEditorWidget::on_pushButtonOk_clicked()
{
    // A polyline or freehand line not yet finished with Return is stored as the screen shows
    // it; only what has no segment yet (and the unplaced shapes of the other tools) is dropped.
    ui.graphicsViewImageEditor->finishLineBeingDrawn();
    abortMarkerCreation();
    const QList<QGraphicsItem *> items = editorScene.items(Qt::AscendingOrder);
    if (items.size() <= 1 && !pictureRotated) {
        accept();
        return;
    }
    // Only an existing image (imageId set) is asked about, since it gets overwritten; a new sketch
    // is stored without asking. Abort keeps the dialog open with the drawing intact.
    if (imageId != -1 &&
        Prompter::question(
            this, tr("Änderungen übernehmen"),
            tr("Ihre Änderungen werden jetzt in das Bild übernommen.\nDieser Vorgang lässt sich "
               "nicht rückgängig machen."),
            QMessageBox::Ok | QMessageBox::Abort) != QMessageBox::Ok)
        return;

    // The drawing goes into a copy, so a failed store leaves the picture and its items as they were.
    QPixmap flattened = picture.copy();
    // pictureItem is skipped because the copy already holds the base picture.
    flattenItems(&flattened, items, pictureItem);
    const QPixmap previous = picture;
    // storePicture reads the member picture, so it must hold the flattened pixmap before the call.
    picture = flattened;
    if (!storePicture()) {
        picture = previous;
        return;
    }
    pictureItem->setPixmap(picture);
    pictureItem->update();
    accept();
}

// Replaces the stored image when imageId is set (exchangeImage returns 0 on success), otherwise
// creates a new sketch with its photo row. doc_modified is set only on success, and every failure
// has already been reported to the user before false is returned.
bool KQRImageEditorWidget::storePicture()
{
    if (!editorDocument) {
        Prompter::critical(this, tr("Bild speichern"), tr("Es ist kein Dokument geöffnet."));
        return false;
    }
    if (imageId != -1) {
        if (editorDocument->exchangeImage(imageId, picture, false) != 0) {
            Prompter::critical(
                this, tr("Bild speichern"),
                tr("Das Bild konnte nicht gespeichert werden.\nIhre Zeichnung bleibt erhalten."));
            return false;
        }
        doc_modified = true;
        return true;
    }
    return storeNewSketch();
}

bool KQRImageEditorWidget::storeNewSketch()
{
    // createImage gives -1 on failure; then no model is fetched, row stays -1 and the failure
    // branch below runs.
    const int id = editorDocument->createImage(picture);
    KQRSqlTableModel *model = id == -1 ? nullptr : editorDocument->modelEntryPhoto(entryId, photoKind);
    int row = -1;
    if (model) {
        const QDate today = Clock::today();
        const QString caption = tr("Zeichnung");
        // photoKind picks one of the photo tables 1, 2 or 3. Any other value leaves row at -1, so
        // kind 4, for example, deletes the just-created image again and shows the error.
        switch (photoKind) {
        case 3:
            row = editorDocument->appendEntryPhoto3(entryId, today, caption, id);
            break;
        case 2:
            row = editorDocument->appendEntryPhoto2(entryId, today, caption, id);
            break;
        case 1:
            row = editorDocument->appendEntryPhoto1(entryId, today, caption, id);
            break;
        default:
            break;
        }
    }
    // The row's id is drawn when the row is made; the submit may reorder the rows.
    const int photoId = row < 0 ? -1 : model->data(row, QStringLiteral("id"), Qt::EditRole).toInt();
    // When row is below 0 the submit is skipped, which also keeps a null model from being used; a
    // row of 0 or more implies the model is set.
    if (row < 0 || !model->submitAll()) {
        // No picture without its photo row, and no half-written row left pending.
        if (model)
            model->revertAll();
        // Only an image this call created is deleted.
        if (id != -1)
            editorDocument->deleteImage(id);
        Prompter::critical(
            this, tr("Skizze speichern"),
            tr("Die Skizze konnte nicht gespeichert werden.\nIhre Zeichnung bleibt erhalten."));
        return false;
    }
    // Recorded only after the row is submitted.
    newImageId = id;
    newPhotoId = photoId;
    doc_modified = true;
    return true;
}
