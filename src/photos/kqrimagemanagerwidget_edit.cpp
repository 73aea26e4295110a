// Removing and turning photos, and the table sizes.
#include "document/documenthost.h"
#include "document/kqrdocument.h"
#include "document/kqrsqltablemodel.h"
#include "editor/tableview/kqrtableview.h"
#include "photos/editor/kqrimageeditorwidget.h"
#include "photos/kqrimagemanagerwidget.h"
#include "platform/busycursor.h"
#include "platform/prompter.h"

#include <QGraphicsScene>
#include <QGraphicsView>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QSet>
#include <QSettings>
#include <QTransform>

#include <algorithm>

QList<int> KQRImageManagerWidget::selectedRows() const
{
    QList<int> rows;
    if (!tableViewImages->selectionModel())
        return rows;
    for (const QModelIndex &index : tableViewImages->selectionModel()->selectedIndexes())
        if (!rows.contains(index.row()))
            rows << index.row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Returns false with nothing changed when no document or model is bound, the list is empty or the
// report is locked.
bool KQRImageManagerWidget::removeRows(const QList<int> &rowList)
{
    if (!document || !m_photoModel || rowList.isEmpty() || reportLocked())
        return false;
    KQRSqlTableModel *photos = m_photoModel;
    // Captions typed into the table are written first: a refused removal is taken back whole,
    // and must not take them with it.
    if (photos->isDirty() && !photos->submitAll())
        return false;
    // Loads every row so that rows past the first fetched batch can be read, removed and
    // renumbered.
    photos->fetch_all();
    QList<int> rows = rowList;
    // Removes from the bottom up so that each removal leaves the numbers of the rows still to go
    // unchanged: [2, 5] is removed as 5, then 2.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    QList<int> images;
    QList<int> deficiencies;
    // The picture and deficiency ids are read before the rows go, because the rows can no longer
    // be read afterwards.
    for (int row : rows) {
        images << photos->data(row, QStringLiteral("photo_image_id"), Qt::EditRole).toInt();
        deficiencies << photos->data(row, QStringLiteral("relation_id"), Qt::EditRole).toInt();
    }

    // Rows, renumbering and pictures together, or nothing: a picture goes only once the
    // rows that used it are gone for good.
    bool ok = document->beginTransaction();
    // Once one step fails, the && skips every later call, so nothing more is attempted inside the
    // transaction.
    for (int row : rows)
        ok = ok && photos->removeRow(row);
    ok = ok && photos->submitAll();
    if (ok) {
        photos->fetch_all();
        // Renumbers pos without gaps from 1, writing only rows that differ: after removing row 2
        // of four, pos 1, 3, 4 becomes 1, 2, 3.
        for (int row = 0; row < photos->rowCount(); ++row)
            if (photos->data(row, QStringLiteral("pos"), Qt::EditRole).toInt() != row + 1)
                ok = ok && photos->setData(row, QStringLiteral("pos"), row + 1, Qt::EditRole);
        ok = ok && photos->submitAll();
    }
    QSet<int> done;
    // Each picture id is checked once; ids of 0 or less are skipped. A picture is deleted only
    // when no reference to it is left, and a negative count is taken as a failure.
    for (int id : images) {
        if (!ok || id <= 0 || done.contains(id))
            continue;
        done.insert(id);
        const int refs = document->countImageAccess(id);
        if (refs < 0)
            ok = false;
        else if (refs == 0)
            ok = document->deleteImage(id);
    }
    if (!ok)
        document->rollbackTransaction();
    // A failed commit fails the whole call, even when every step inside it succeeded.
    ok = document->endTransaction() && ok;
    if (!ok) {
        // Drops the model's pending removals and reloads it from the database, so the table shows
        // what is actually stored.
        photos->revertAll();
        photos->select();
        return false;
    }
    // The linked deficiencies count one photo less; stored with the report's other changes.
    if (KQRSqlTableModel *dfcy = document->modelEntryDfcy(m_reportId)) {
        // Each removed photo lowers its deficiency's image_cnt by one, never below 0 (3 becomes 2;
        // 1 or 0 becomes 0). Two removed photos of one deficiency lower it by two. Ids of 0 or
        // less and deficiencies not in the model are skipped.
        for (int id : deficiencies) {
            if (id <= 0)
                continue;
            const int row = dfcy->rowById(id);
            if (row < 0)
                continue;
            const int count = dfcy->data(row, QStringLiteral("image_cnt"), Qt::EditRole).toInt();
            dfcy->setData(row, QStringLiteral("image_cnt"), count < 2 ? 0 : count - 1, Qt::EditRole);
        }
    }
    doc_modified = true;
    return true;
}

void KQRImageManagerWidget::on_toolButtonRemoveImages_clicked()
{
    if (!m_photoModel || reportLocked())
        return;
    const int current = tableViewImages->currentIndex().row();
    const QList<int> rows = selectedRows();
    const int n = rows.size();
    if (n == 0)
        return;
    const QString text =
        n == 1 ? tr("Sie haben 1 Bild zum Löschen ausgewählt.\nSoll dieses Bild tatsächlich gelöscht werden?")
               : tr("Sie haben %1 Bilder zum Löschen ausgewählt.\nSollen diese Bilder tatsächlich gelöscht "
                    "werden?")
                     .arg(n);
    if (Prompter::question(nullptr, tr("Bild löschen"), text, QMessageBox::Ok | QMessageBox::Abort,
                           QMessageBox::NoButton) != QMessageBox::Ok)
        return;
    KQROverrideCursor busy;
    if (!removeRows(rows)) {
        Prompter::critical(this, tr("Bild löschen"), tr("Die Bilder konnten nicht gelöscht werden."));
        return;
    }
    // The row to select after removal: current 7 with 2 removed gives 5; current 2 with 3 removed
    // gives 1.
    const int next = current - n > 0 ? current - n : 1;
    clearGraphicsScene();
    lastImageId = 0;
    tableViewImages->set_current_row(next);
    const QModelIndex index = tableViewImages->currentIndex();
    // The view scrolls only when the new current row is past the first.
    if (index.row() > 0)
        tableViewImages->scrollTo(index, QAbstractItemView::PositionAtCenter);
}

void KQRImageManagerWidget::on_toolButtonRemoveAll_clicked()
{
    if (!m_photoModel || reportLocked())
        return;
    if (Prompter::question(nullptr, tr("Alle Bilder löschen"),
                           tr("Sollen tatsächlich ALLE Bilder gelöscht werden?"),
                           QMessageBox::Ok | QMessageBox::Abort, QMessageBox::NoButton) != QMessageBox::Ok)
        return;
    // The submit's result is ignored. fetch_all makes rowCount cover every row, so every row is
    // passed on for removal.
    m_photoModel->submitAll();
    m_photoModel->fetch_all();
    QList<int> rows;
    for (int row = 0; row < m_photoModel->rowCount(); ++row)
        rows << row;
    KQROverrideCursor busy;
    // An empty table removes nothing and shows no error; the scene is still cleared.
    if (!rows.isEmpty() && !removeRows(rows))
        Prompter::critical(this, tr("Alle Bilder löschen"), tr("Die Bilder konnten nicht gelöscht werden."));
    clearGraphicsScene();
}

bool KQRImageManagerWidget::rotatePreview(int degrees)
{
    // Only a shown, stored picture of an unlocked report is turned; 90 turns right, 270 left, 180
    // upside down.
    if (!document || preview.isNull() || previewImageId == -1 || reportLocked())
        return false;
    const int id = previewImageId;
    const QPixmap turned = preview.transformed(QTransform().rotate(degrees));
    // The exchange counts as done only when it returns 0.
    const bool ok = document->exchangeImage(id, turned, false) == 0;
    if (ok)
        doc_modified = true;
    clearGraphicsScene();
    // The picture is reloaded from the document whether or not the exchange worked, so the preview
    // shows what is stored. The id is kept only if a picture was loaded.
    showImage(id);
    previewImageId = preview.isNull() ? -1 : id;
    return ok;
}

void KQRImageManagerWidget::on_pushButtonStartPhotoEditor_clicked()
{
    if (!document || preview.isNull() || previewImageId == -1 || reportLocked())
        return;
    const int id = previewImageId;
    // The editor works on a copy of the preview. Only when the editor is accepted is the picture
    // reloaded from the document.
    KQRImageEditorWidget editor(document, id, 0, preview.copy(), 0, this);
    if (editor.exec() != QDialog::Accepted)
        return;
    clearGraphicsScene();
    showImage(id);
}

// --- Table sizes

void KQRImageManagerWidget::save_current_sizes()
{
    // Hidden columns are recorded with width 0. A model with no columns or no rows leaves the
    // matching stored list as it was.
    QAbstractItemModel *model = tableViewImages->model();
    if (!model)
        return;
    if (model->columnCount() > 0) {
        QList<int> widths;
        for (int c = 0; c < model->columnCount(); ++c)
            widths << (tableViewImages->isColumnHidden(c) ? 0 : tableViewImages->columnWidth(c));
        // columnList and rowList choose between the lists for kind 2 and those for the other
        // kinds, so each kind keeps its own sizes.
        columnList() = widths;
    }
    if (model->rowCount() > 0) {
        QList<int> heights;
        for (int r = 0; r < model->rowCount(); ++r)
            heights << tableViewImages->rowHeight(r);
        rowList() = heights;
    }
}

void KQRImageManagerWidget::restore_current_sizes()
{
    QAbstractItemModel *model = tableViewImages->model();
    if (!model)
        return;
    const QList<int> widths = columnList();
    const QList<int> heights = rowList();
    // Header signals are blocked while widths are set, so nothing connected to them sees the
    // widths half applied. The qualified call uses QTableView's own setColumnWidth.
    QSignalBlocker block(tableViewImages->horizontalHeader());
    // Only as many columns and rows as both the model and the list have are set.
    for (int c = 0; c < qMin(model->columnCount(), widths.size()); ++c)
        tableViewImages->QTableView::setColumnWidth(c, widths[c]);
    for (int r = 0; r < qMin(model->rowCount(), heights.size()); ++r)
        tableViewImages->setRowHeight(r, heights[r]);
}

void KQRImageManagerWidget::sizes_from_settings()
{
    QSettings settings;
    // A missing key leaves the current list untouched. Entries that are not numbers become 0.
    const auto read = [&settings](const QString &key, QList<int> &into) {
        if (!settings.contains(key))
            return;
        into.clear();
        for (const QString &s : settings.value(key).toStringList())
            into << s.toInt();
    };
    read(m_kind == 2 ? ImageManagerColumnsDfcyKey : ImageManagerColumnsKey, columnList());
    read(m_kind == 2 ? ImageManagerRowsDfcyKey : ImageManagerRowsKey, rowList());
    restore_current_sizes();
}

void KQRImageManagerWidget::sizes_to_settings()
{
    // Takes the table's current sizes first, so the values written are the ones on screen.
    save_current_sizes();
    const auto strings = [](const QList<int> &list) {
        QStringList out;
        for (int v : list)
            out << QString::number(v);
        return out;
    };
    QSettings settings;
    settings.setValue(m_kind == 2 ? ImageManagerColumnsDfcyKey : ImageManagerColumnsKey,
                      strings(columnList()));
    settings.setValue(m_kind == 2 ? ImageManagerRowsDfcyKey : ImageManagerRowsKey, strings(rowList()));
}

void KQRImageManagerWidget::saveResizedSizes(int, int, int)
{
    // Which column changed and its sizes are ignored; all sizes are taken again.
    if (m_photoModel)
        save_current_sizes();
}

void KQRImageManagerWidget::resizeTable()
{
    QAbstractItemModel *model = tableViewImages->model();
    if (!model || !m_photoModel)
        return;
    QList<int> &widths = columnList();
    // The kind 2 date column is set to 70 before scaling, so it is scaled like the rest.
    if (m_kind == 2) {
        // By name: upgraded documents append columns after the date.
        const int date = m_photoModel->fieldIndex(QStringLiteral("date"));
        if (date >= 0 && date < widths.size())
            widths[date] = 70;
    } else {
        tableViewImages->horizontalHeader()->setStretchLastSection(false);
    }
    // With no list yet, the current widths become the base.
    if (widths.isEmpty())
        save_current_sizes();
    const int n = qMin(model->columnCount(), widths.size());
    qint64 sum = 0;
    for (int i = 0; i < n; ++i)
        sum += widths[i];
    // A zero total would divide by zero, so nothing is scaled then.
    if (model->columnCount() < 1 || widths.isEmpty() || sum == 0)
        return;
    const int w = tableViewImages->width() - tableViewImages->verticalScrollBar()->sizeHint().width() -
                  tableViewImages->verticalHeader()->width() - 2;
    // Widths are scaled to fill the usable width: widths 100 and 200 with w = 600 give a factor of
    // 2, hence 200 and 400, each rounded to the nearest pixel.
    const double factor = double(w) / double(sum);
    const QList<int> base = widths;
    {
        QSignalBlocker block(tableViewImages->horizontalHeader());
        for (int i = 0; i < n; ++i)
            tableViewImages->QTableView::setColumnWidth(i, int(base[i] * factor + 0.5));
    }
    // The scaled widths become the new base, so later resizes keep the same proportions.
    save_current_sizes();
    // With no picture, the hint label covers the view centered; otherwise the picture is fitted
    // into the view with its aspect kept.
    if (preview.isNull()) {
        hintLabel->setAlignment(Qt::AlignCenter);
        hintLabel->resize(graphicsViewImage->size());
    } else {
        graphicsViewImage->fitInView(scene->sceneRect(), Qt::KeepAspectRatio);
    }
}

void KQRImageManagerWidget::moveDeficiencyColumn()
{
    if (!m_photoModel || tableViewImages->model() == nullptr || tableViewImages->model()->columnCount() == 0)
        return;
    QHeaderView *header = tableViewImages->horizontalHeader();
    const int caption = m_photoModel->fieldIndex(QStringLiteral("caption"));
    const int relation = m_photoModel->fieldIndex(QStringLiteral("relation_id"));
    // Only the header's visual order changes: relation_id is shown right after caption, and the
    // model's columns stay as they are.
    if (caption >= 0 && relation >= 0)
        header->moveSection(header->visualIndex(relation), header->visualIndex(caption) + 1);
    tableViewImages->resizeColumns();
    // Marks the move as done.
    columnMovePending = false;
    save_current_sizes();
}
