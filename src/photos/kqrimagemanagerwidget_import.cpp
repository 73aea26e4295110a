// Adding picture files and folders as photos.
#include "document/documenthost.h"
#include "document/images/kqrimagecodec.h"
#include "document/images/kqrimageexif.h"
#include "document/kqrdocument.h"
#include "document/kqrsqltablemodel.h"
#include "document/lifecycle/fileidentity.h"
#include "editor/tableview/kqrtableview.h"
#include "photos/kqrimagemanagerwidget.h"
#include "platform/kqrfiledialoghelper.h"
#include "platform/offthread.h"
#include "platform/prompter.h"

#include <QFileInfo>
#include <QGraphicsScene>
#include <QProgressDialog>
#include <QSqlError>

namespace
{
// What the worker makes of one file.
struct Prepared {
    bool ok = false;
    KQRDocument::PreparedImage image;
    QDate date;
    QString refusal;
    bool unreadable = true;
};

// Decoding, turning, scaling and encoding run off the GUI thread; the event loop keeps the
// window and the progress dialog alive meanwhile.
Prepared prepareOffThread(const QString &path, const QString &title, int limit)
{
    Prepared result;
    OffThread::runWhileWindowPaints([&result, path, title, limit] {
        result.ok =
            KQRDocument::prepareImage(path, limit, &result.image, &result.refusal, title, &result.unreadable);
        if (result.ok)
            result.date = KQRImageExif::dateTimeOriginal(path).date();
    });
    return result;
}

int appendPhoto(KQRDocument *doc, int kind, int entryId, const QDate &date, const QString &title, int imageId)
{
    switch (kind) {
    case 1:
        return doc->appendEntryPhoto1(entryId, date, title, imageId);
    case 2:
        return doc->appendEntryPhoto2(entryId, date, title, imageId);
    case 3:
        return doc->appendEntryPhoto3(entryId, date, title, imageId);
    case 4:
        return doc->appendEntryPhoto4(entryId, date, title, imageId);
    case 5:
        return doc->appendEntryPhoto5(entryId, date, title, imageId);
    default:
        return -1;
    }
}

// A list of names for a message, cut after a screenful.
QString nameList(const QStringList &names)
{
    constexpr int Shown = 20;
    if (names.size() <= Shown)
        return names.join(QLatin1Char('\n'));
    return QStringList(names.mid(0, Shown)).join(QLatin1Char('\n')) + QLatin1Char('\n') +
           KQRImageManagerWidget::tr("… und %1 weitere").arg(names.size() - Shown);
}
} // namespace

QString KQRImageManagerWidget::ImportReport::text() const
{
    QStringList parts;
    if (!unreadable.isEmpty())
        parts << tr("Diese Dateien sind keine lesbaren Bilder und wurden nicht hinzugefügt:\n%1")
                     .arg(nameList(unreadable));
    if (!refused.isEmpty())
        parts << tr("Diese Bilder wurden nicht hinzugefügt:\n%1").arg(nameList(refused));
    if (!notStored.isEmpty())
        parts << tr("Diese Bilder konnten nicht im Dokument gespeichert werden und wurden nicht "
                    "hinzugefügt:\n%1\n\nGrund: %2")
                     .arg(nameList(notStored), storeFailure);
    if (!otherFiles.isEmpty())
        parts << tr("Diese Dateien im Ordner sind keine Bilder in einem der Formate JPEG, PNG, BMP, GIF, "
                    "TIFF oder WebP und wurden übergangen:\n%1")
                     .arg(nameList(otherFiles));
    return parts.join(QStringLiteral("\n\n"));
}

PictureFiles::Listing KQRImageManagerWidget::folderPictures(const QString &folder)
{
    return PictureFiles::inFolder(folder);
}

std::function<void(const QString &)> KQRImageManagerWidget::afterReading;

int KQRImageManagerWidget::importFiles(const QStringList &paths)
{
    return importPictures(PictureFiles::fromPaths(paths), QStringList());
}

int KQRImageManagerWidget::importFolder(const QString &folder)
{
    const PictureFiles::Listing listing = folderPictures(folder);
    return importPictures(listing.pictures, listing.others);
}

bool KQRImageManagerWidget::storePhoto(const KQRDocument::PreparedImage &image, const QDate &date,
                                       const QString &title, QString *failure)
{
    // The picture and its row are stored together or not at all: a killed import leaves no
    // picture without its row.
    QString error;
    document->beginTransaction();
    const int imageId = document->insertPreparedImage(image, &error);
    bool ok = imageId > 0 && appendPhoto(document, m_kind, m_reportId, date, title, imageId) >= 0;
    if (ok && !m_photoModel->submitAll()) {
        ok = false;
        error = m_photoModel->lastError().text();
    }
    if (!ok)
        document->rollbackTransaction();
    if (document->endTransaction() && ok)
        return true;
    // The model may hold a row the database gave back.
    m_photoModel->revertAll();
    m_photoModel->select();
    *failure = document->storageFailure(image.image.size() + image.thumbnail.size(), error.trimmed());
    if (failure->isEmpty())
        *failure = tr("Die Datenbank hat das Speichern abgelehnt.");
    return false;
}

int KQRImageManagerWidget::importPictures(const QList<PictureFile> &files, const QStringList &otherFiles)
{
    if (!document || !m_photoModel || m_reportId <= 0 || reportLocked())
        return 0;
    // Captions typed into the table are written first: a picture the working copy refuses is
    // taken back, and must not take them with it.
    if (m_photoModel->isDirty() && !m_photoModel->submitAllReported())
        return 0;
    const int limit = KQRImageCodec::imageSizeLimit();
    QProgressDialog progress(tr("Bilder werden hinzugefügt ..."), tr("Abbrechen"), 0, files.size(), this);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500);
    ImportReport report;
    report.otherFiles = otherFiles;
    int added = 0;
    for (int i = 0; i < files.size(); ++i) {
        // A cancel stops before the next file; what is stored stays. The shown dialog
        // handles clicks made during the last file in setValue, so look again after it.
        if (progress.wasCanceled())
            break;
        progress.setValue(i);
        if (progress.wasCanceled())
            break;
        const PictureFile &file = files[i];
        const OpenedPicture opened(file);
        const FileIdentity before = FileIdentity::of(opened.path());
        const Prepared prepared =
            opened.path().isEmpty() ? Prepared() : prepareOffThread(opened.path(), file.title, limit);
        if (afterReading)
            afterReading(opened.path());
        // Picture, orientation and date are read one after another: a file still being written
        // or replaced meanwhile gives a picture cut short or turned by another file's data.
        if (prepared.ok && FileIdentity::of(opened.path()) != before) {
            report.refused << tr("Die Datei %1 wurde geändert, während sie gelesen wurde. Fügen Sie sie "
                                 "erneut hinzu, wenn sie vollständig ist.")
                                  .arg(file.title);
            continue;
        }
        if (!prepared.ok) {
            if (prepared.unreadable)
                report.unreadable << file.title;
            else
                report.refused << prepared.refusal;
            continue;
        }
        const QDate date =
            prepared.date.isValid() ? prepared.date : QFileInfo(opened.path()).lastModified().date();
        if (!storePhoto(prepared.image, date, file.title, &report.storeFailure)) {
            // The next file would meet the same full disk: what is stored stays, the rest is named.
            for (int rest = i; rest < files.size(); ++rest)
                report.notStored << files[rest].title;
            break;
        }
        ++added;
        doc_modified = true;
    }
    progress.setValue(files.size());

    m_photoModel->fetch_all();
    const int count = m_photoModel->rowCount();
    clearGraphicsScene();
    lastImageId = 0;
    if (added > 0)
        tableViewImages->set_current_row(count - added);
    const QString text = report.text();
    if (!text.isEmpty())
        Prompter::warning(this, tr("Bilder hinzufügen"), text);
    return added;
}

void KQRImageManagerWidget::on_toolButtonAddImages_clicked()
{
    if (reportLocked())
        return;
    // The formats of a folder import (KQRImageLoader::fileNamePatterns).
    const QStringList files = KQRFileDialogHelper::getOpenFileNames(
        this, tr("Fotos auswählen"), QString(),
        tr("Fotos (*.png *.jpg  *.jpeg *.bmp *.gif *.tif *.tiff *.webp)"), nullptr, {},
        KQRFileDialogHelper::FD_IMAGE_ADD);
    importFiles(files);
}

void KQRImageManagerWidget::on_toolButtonAddFolder_clicked()
{
    if (reportLocked())
        return;
    const QString folder = KQRFileDialogHelper::getExistingDirectory(
        this, tr("Fotos-Ordner wählen"), QString(), QFileDialog::ShowDirsOnly,
        KQRFileDialogHelper::FD_IMAGE_ADD_DIRECTORY);
    if (folder.isEmpty())
        return;
    importFolder(folder);
}
