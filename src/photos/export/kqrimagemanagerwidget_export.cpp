// Saving the selected photos of a photo window: one photo to a file, several into a folder.
#include "document/kqrdocument.h"
#include "document/kqrsqltablemodel.h"
#include "photos/export/imageexportnames.h"
#include "photos/export/imageexportrun.h"
#include "photos/export/kqrimagefileformatdialog.h"
#include "photos/kqrimagemanagerwidget.h"
#include "platform/kqrfiledialoghelper.h"
#include "platform/prompter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace
{

// One entry of the save dialog's filter list: the filter text, left untranslated, and the suffix
// that filter stands for.
struct SaveFilter {
    const char *filter;
    const char *suffix;
};

// The order is shared by two methods. exportSinglePhoto joins the texts in this order to build its
// filter list, and checkFilepath4ImageExport finds the chosen entry again by comparing translated
// texts.
const SaveFilter saveFilters[] = {
    {QT_TRANSLATE_NOOP("KQRImageManagerWidget", "Portable Network Graphics (*.png)"), "png"},
    {QT_TRANSLATE_NOOP("KQRImageManagerWidget", "Joint Photographic Experts Group (*.jpg)"), "jpg"},
    {QT_TRANSLATE_NOOP("KQRImageManagerWidget", "Tagged Image File (*.tif)"), "tif"},
    {QT_TRANSLATE_NOOP("KQRImageManagerWidget", "Windows Bitmap (*.bmp)"), "bmp"},
};

// Translates in the same context that QT_TRANSLATE_NOOP marked, so the text the dialog shows and
// the text compared afterwards are the same string.
QString filterText(const SaveFilter &f)
{
    return QCoreApplication::translate("KQRImageManagerWidget", f.filter);
}

// The report number as stored: a leading blank gives an empty number part.
QString storedNumber(KQRDocument *document, int reportId)
{
    // With no document, or no all-reports model, the number is empty instead of the call failing.
    KQRSqlTableModel *reports = document ? document->modelEntryAll() : nullptr;
    return reports ? reports->dataById(reportId, QStringLiteral("number"), Qt::EditRole).toString()
                   : QString();
}

} // namespace

void KQRImageManagerWidget::saveImageExportPathToSettings(const QString &folder)
{
    ImageExportNames::saveImageExportPathToSettings(folder);
}

QString KQRImageManagerWidget::readImageExportPathFromSettings(const QString &defaultFolder)
{
    return ImageExportNames::readImageExportPathFromSettings(defaultFolder);
}

QString KQRImageManagerWidget::createDefaultFilename4ImageExport(const QString &documentPath, int row) const
{
    // With no photo model bound, the photo id part of the name is 0.
    const int photoId =
        m_photoModel ? m_photoModel->data(row, QStringLiteral("id"), Qt::EditRole).toInt() : 0;
    return ImageExportNames::createFilename4ImageExport(documentPath, storedNumber(document, m_reportId),
                                                        photoId, m_kind);
}

// Returns the path to write, or an empty string when the user declines to replace a file. Example:
// with the JPEG filter, "a.png" becomes "a.png.jpg", while "a.jpg" comes back unchanged without
// any check for an existing file. If the filter text matches no entry, the name is returned as
// given.
QString KQRImageManagerWidget::checkFilepath4ImageExport(const QString &selectedFilter,
                                                         const QString &fileName)
{
    for (const SaveFilter &f : saveFilters) {
        if (filterText(f) != selectedFilter)
            continue;
        const QString suffix = QLatin1String(f.suffix);
        if (QFileInfo(fileName).suffix() == suffix)
            return fileName;
        const QString path = fileName + QLatin1Char('.') + suffix;
        if (!QFileInfo::exists(path))
            return path;
        // Only answer 0, the first button "Datei ersetzen", returns the extended path; any other
        // answer cancels the export.
        const int answer = Prompter::instance()->choose(
            Prompter::Warning, this, tr("Bilder Export"), tr("Die Datei\n%1\nexistiert bereits.\n").arg(path),
            QString(), {tr("Datei ersetzen"), tr("Abbrechen")}, 1);
        return answer == 0 ? path : QString();
    }
    return fileName;
}

void KQRImageManagerWidget::on_toolButtonExportImages_clicked()
{
    // Needs both an open document and a bound photo model; otherwise the button does nothing.
    if (!document || !m_photoModel)
        return;
    const QList<int> rows = selectedRows();
    if (rows.isEmpty()) {
        Prompter::warning(this, tr("Bilder Export"), tr("Sie haben kein Bild ausgewählt!"));
        return;
    }
    // The model is fetched completely before either path reads rows by their number.
    m_photoModel->fetch_all();
    if (rows.size() == 1)
        exportSinglePhoto(rows.first());
    else
        exportPhotos(rows);
}

void KQRImageManagerWidget::exportSinglePhoto(int row)
{
    const QString documentPath = document->getFilepath();
    const QString start = ImageExportNames::exportStartFolder(documentPath) + QLatin1Char('/') +
                          createDefaultFilename4ImageExport(documentPath, row);
    QStringList filters;
    for (const SaveFilter &f : saveFilters)
        filters << filterText(f);
    QString selectedFilter;
    const QString answer = KQRFileDialogHelper::getSaveFileName(
        this, tr("Bild exportieren"), start, filters.join(QStringLiteral(";;")), &selectedFilter, {},
        KQRFileDialogHelper::FD_NONE);
    // An empty answer means the save dialog was cancelled.
    if (answer.isEmpty())
        return;
    const QString path = checkFilepath4ImageExport(selectedFilter, answer);
    if (path.isEmpty())
        return;
    // The folder is stored only once a path is settled, so a cancelled or declined export leaves
    // the stored folder as it was.
    saveImageExportPathToSettings(QFileInfo(path).absolutePath());
    const int imageId = m_photoModel->data(row, QStringLiteral("photo_image_id"), Qt::EditRole).toInt();
    // Any nonzero result from exportImage counts as a failure.
    if (document->exportImage(imageId, path) != 0)
        Prompter::critical(this, tr("Bilder Export"), tr("Fehler beim Export der Datei\n%1").arg(path));
}

void KQRImageManagerWidget::exportPhotos(const QList<int> &rows)
{
    KQRImageFileFormatDialog formatDialog(this);
    // Escape is no cancel here: the export goes on as PNG.
    formatDialog.exec();
    // The format uses the dialog's numbering: 1 PNG, 2 JPEG, 3 TIFF, 4 BMP.
    const int format = formatDialog.getSelectedFileFormat();

    const QString documentPath = document->getFilepath();
    const QString chosen = KQRFileDialogHelper::getExistingDirectory(
        this, tr("Export-Ordner wählen"), ImageExportNames::exportStartFolder(documentPath),
        QFileDialog::ShowDirsOnly, KQRFileDialogHelper::FD_NONE);
    if (chosen.isEmpty())
        return;
    // Separators are turned into '/' before the folder is stored or passed to the run.
    const QString folder = QDir::fromNativeSeparators(chosen);
    saveImageExportPathToSettings(folder);

    // Read once, because every row of this window belongs to the same report.
    const QString number = storedNumber(document, m_reportId);
    // Highest row first, as the rows were always written.
    QList<ImageExportItem> items;
    for (auto it = rows.crbegin(); it != rows.crend(); ++it) {
        ImageExportItem item;
        item.photoId = m_photoModel->data(*it, QStringLiteral("id"), Qt::EditRole).toInt();
        item.reportNumber = number;
        item.kind = m_kind;
        item.imageId = m_photoModel->data(*it, QStringLiteral("photo_image_id"), Qt::EditRole).toInt();
        items << item;
    }
    ImageExportRun run(document, this);
    run.run(items, folder, format);
    // true tells the message there were photos to export; rows cannot be empty here, because the
    // caller returns on an empty selection.
    ImageExportRun::showClosingMessage(this, true, run.exportedCount());
}
