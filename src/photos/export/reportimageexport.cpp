/*
 * Collects the photos of the chosen reports and photo kinds with one database query and hands them
 * to an ImageExportRun. exportImagesOfReports runs the selector dialog, and photosOfReports turns
 * the chosen report ids and kind bits into export items. A cancelled dialog, an empty selection or
 * a failed query ends the command before any file is written.
 */
#include "photos/export/reportimageexport.h"

#include "document/kqrdocument.h"
#include "photos/export/kqrimageexportselectordialog.h"
#include "platform/prompter.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

namespace ReportImageExport
{

QList<ImageExportItem> photosOfReports(const QList<int> &entryIds, const QBitArray &kinds, bool *ok)
{
    QList<ImageExportItem> items;
    *ok = true;
    // Both lists are built from integers only, never from outside text.
    QStringList ids;
    for (int id : entryIds)
        ids << QString::number(id);
    QStringList types;
    // Only bits 0 to 4 count, as kinds 1 to 5. Example: bits 0 and 2 set give "1,3".
    for (int bit = 0; bit < 5 && bit < kinds.size(); ++bit) {
        if (kinds.testBit(bit))
            types << QString::number(bit + 1);
    }
    // With no ids or no kinds, an empty list comes back and *ok stays true.
    if (ids.isEmpty() || types.isEmpty())
        return items;

    QSqlQuery query(*KQRDocument::database());
    const QString sql = QStringLiteral("SELECT entry.number, entry_photo.id, entry_photo.type, "
                                       "entry_photo.photo_image_id FROM entry JOIN entry_photo "
                                       "ON entry.id = entry_photo.entry_id WHERE entry.id IN (%1) "
                                       "AND entry_photo.type IN (%2);")
                            .arg(ids.join(QLatin1Char(',')), types.join(QLatin1Char(',')));
    if (!query.exec(sql)) {
        *ok = false;
        Prompter::critical(nullptr, QCoreApplication::translate("KQRMainWindow", "Bilder Export"),
                           query.lastError().text());
        return items;
    }
    while (query.next()) {
        ImageExportItem item;
        // Trimmed, since the stored number may carry blanks.
        item.reportNumber = query.value(0).toString().trimmed();
        item.photoId = query.value(1).toInt();
        item.kind = query.value(2).toInt();
        item.imageId = query.value(3).toInt();
        items << item;
    }
    return items;
}

void exportImagesOfReports(KQRDocument *document, QWidget *parent, std::function<int()> currentRow)
{
    if (!document)
        return;
    KQRImageExportSelectorDialog dialog(parent);
    dialog.setCurrentRowProvider(std::move(currentRow));
    dialog.setDocument(document);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QList<int> entries = dialog.selectedEntries();
    const QBitArray kinds = dialog.selectedPhotoCategories();
    const QString folder = dialog.selectedExportFolder();
    // A selection missing reports, kinds or a folder ends the command silently.
    if (entries.isEmpty() || kinds.count(true) == 0 || folder.isEmpty())
        return;
    bool ok = false;
    const QList<ImageExportItem> items = photosOfReports(entries, kinds, &ok);
    if (!ok)
        return;
    ImageExportRun run(document, parent);
    run.run(items, folder, dialog.selectedFileFormat());
    // The message is told whether any photo was found at all.
    ImageExportRun::showClosingMessage(parent, !items.isEmpty(), run.exportedCount());
}

} // namespace ReportImageExport
