/*
 * Runs the master-data export command from start to finish. run checks the document for the demo
 * project, a writable file and the current format, asks about an earlier export and unsaved
 * changes, and gets a target name, refusing the source itself or a target the document rejects.
 * buildFollowUp then creates the follow-up in a temporary file through KQRFollowUpBuilder on a
 * named connection, and placeAtTarget copies it over the chosen path. Only then does the source
 * record the target and get saved. The window then switches from the source to the follow-up,
 * moving Dropbox sync when the user agrees.
 */
#include "document/maintenance/kqrmasterdataexport.h"

#include "document/documenthost.h"
#include "document/kqrdocument.h"
#include "document/lifecycle/databasecheck.h"
#include "document/lifecycle/durablefile.h"
#include "document/lifecycle/workingcopylock.h"
#include "document/maintenance/kqrfollowupbuilder.h"
#include "platform/kqrfiledialoghelper.h"
#include "platform/prompter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>

// buildFollowUp adds and removes this connection on each run, so it exists only while a follow-up
// is being built.
const QString KQRMasterDataExport::ConnectionName = QStringLiteral("EXPORTDOC");

namespace
{
QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

bool sameFile(const QString &a, const QString &b)
{
    // Identical strings match at once. Otherwise canonicalFilePath resolves links and relative
    // parts, but it is empty for a file that does not exist.
    if (a == b)
        return true;
    const QString canonicalA = QFileInfo(a).canonicalFilePath();
    // The empty check keeps two nonexistent paths, both canonical "", from counting as the same
    // file.
    return !canonicalA.isEmpty() && canonicalA == QFileInfo(b).canonicalFilePath();
}
} // namespace

KQRMasterDataExport::KQRMasterDataExport(KQRDocument *document) : document(document)
{
}

QString KQRMasterDataExport::check4ExportedMasterData(bool &found)
{
    return KQRFollowUpBuilder::exportedToValue(found);
}

QString KQRMasterDataExport::buildFollowUp()
{
    const QString file = document->getFreeTempFile();
    // With no free temporary name, nothing is built.
    if (file.isEmpty()) {
        Prompter::critical(DocumentHost::instance()->messageParent(), tr("Fehler"),
                           tr("Export-Datenbank konnte nicht erstellt werden!"));
        return QString();
    }
    bool built = false;
    {
        QSqlDatabase target = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), ConnectionName);
        target.setDatabaseName(file);
        built = KQRFollowUpBuilder(document).ExportMasterData(target);
        target.close();
    }
    QSqlDatabase::removeDatabase(ConnectionName);
    if (!built) {
        // A failed build can leave a schema-only file, which is removed here.
        QFile::remove(file);
        return QString();
    }
    return file;
}

bool KQRMasterDataExport::placeAtTarget(const QString &built, const QString &target)
{
    QWidget *parent = DocumentHost::instance()->messageParent();
    const QString failed = tr("Export-Datenbank konnte nicht erstellt werden!");
    // A working copy beside the target would be opened instead of the new file: refuse it
    // while another program works on it, drop it when it is a leftover.
    const QString targetCopy = target + QStringLiteral(".workingcopy");
    // A lock that is held means another window uses that copy; an unheld one is treated as a
    // leftover and deleted.
    if (WorkingCopyLock::isHeld(targetCopy)) {
        Prompter::critical(
            parent, tr("Fehler"),
            tr("Die Datei\n%1\nist in einem anderen Werkolog-Programmfenster geöffnet und kann nicht "
               "überschrieben werden.")
                .arg(native(target)));
        return false;
    }
    if (QFile::exists(targetCopy) && !QFile::remove(targetCopy)) {
        Prompter::critical(parent, tr("Fehler"), failed);
        return false;
    }
    QString error;
    // The built file is first copied to a temporary file beside the target and then swapped in, so
    // a failure here leaves the old target in place.
    const QString temporary = DurableFile::copyToTemporary(built, target, &error);
    if (temporary.isEmpty() || !DurableFile::replace(temporary, target, &error)) {
        // A copy that was made but could not replace the target is removed.
        if (!temporary.isEmpty())
            QFile::remove(temporary);
        Prompter::critical(parent, tr("Fehler"), failed);
        return false;
    }
    // A journal the replaced file left would be rolled into the follow-up when it is opened.
    if (!DatabaseCheck::removeJournals(target, &error)) {
        Prompter::critical(parent, tr("Fehler"), failed + QStringLiteral("\n") + error);
        return false;
    }
    return true;
}

bool KQRMasterDataExport::run()
{
    if (!document || !document->isStateValid())
        return false;
    DocumentHost *host = DocumentHost::instance();
    QWidget *parent = host->messageParent();
    const QString title = tr("Stammdaten Export");

    if (document->isDemoProject()) {
        Prompter::warning(parent, title,
                          tr("Ein Stammdaten-Export ist für das Musterprojekt nicht möglich."));
        return false;
    }
    const QString source = document->getFilepath();
    // A document that was never saved has an empty path and ends up here too.
    if (source.isEmpty() || !QFileInfo(source).isWritable()) {
        Prompter::warning(
            parent, title,
            tr("Der Stammdaten Export kann für dieses Dokument nicht durchgeführt werden,\nda die "
               "Datei %1 schreibgeschützt ist.")
                .arg(native(source)));
        return false;
    }
    if (document->isFormatUpgraded()) {
        if (Prompter::warning(
                parent, title,
                tr("Das Dokument wurde mit einer früheren Programmversion erstellt.\nUm den Stammdaten "
                   "Export durchführen zu können, muss es jetzt im aktuellen Dateiformat "
                   "gespeichert werden.\nSie können das Dokument dann nicht mehr mit füheren "
                   "Programmversionen bearbeiten.\n\nVorgang fortsetzen?"),
                QMessageBox::Ok | QMessageBox::Cancel) != QMessageBox::Ok)
            return false;
        // The flag is cleared so that the save writes the current format; it is set again when the
        // save fails.
        document->setFormatUpgraded(false);
        const int saved = document->saveDocument();
        if (saved != 0) {
            // Only result 2 gets an error message here; any other nonzero result returns without a
            // further message.
            if (saved == 2)
                Prompter::critical(parent, tr("Fehler"),
                                   tr("Beim Speichern des Dokuments ist ein Fehler aufgetreten!"));
            document->setFormatUpgraded(true);
            return false;
        }
    }

    bool found = false;
    const QString earlier = check4ExportedMasterData(found);
    if (found &&
        Prompter::question(parent, tr("Hinweis"),
                           tr("Die Stammdaten dieser Datei wurden bereits exportiert nach %0.\nExport der "
                              "Stammdaten fortsetzen?")
                               .arg(native(earlier)),
                           QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return false;
    // Only asks here; the actual save of the source happens after the follow-up is in place.
    if (doc_modified &&
        Prompter::question(
            parent, tr("Hinweis"),
            tr("Die Datei wird vor dem Exportieren der Stammdaten gespeichert!\nExport der Stammdaten "
               "fortsetzen?"),
            QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return false;

    // The export folder is remembered apart from the one of ordinary saves.
    QString target =
        KQRFileDialogHelper::getSaveFileName(parent, title, QString(), tr("Werkolog (*.wl2)"), nullptr, {},
                                             KQRFileDialogHelper::FD_MASTERDATA_EXPORT);
    if (target.isEmpty())
        return false;
    // Dialogs on Linux do not add the suffix themselves.
    const QString chosen = target;
    if (QFileInfo(target).suffix().isEmpty())
        target += QStringLiteral(".wl2");
    if (!KQRFileDialogHelper::mayReplaceCompleted(parent, title, chosen, target))
        return false;
    // This is checked after the suffix is added, so typing the source's name without ".wl2" is
    // still caught.
    if (sameFile(target, source)) {
        Prompter::critical(parent, tr("Fehler"), tr("Sie können nicht in die Originaldatei exportieren!"));
        return false;
    }
    // Nor over a working copy in use, where the source's next save would write the follow-up into
    // its file; and under a name the follow-up's open accepts, or the window is left without one.
    if (const QString refusal = document->targetRefusal(target); !refusal.isEmpty()) {
        Prompter::critical(parent, tr("Fehler"), refusal);
        return false;
    }

    const QString built = buildFollowUp();
    if (built.isEmpty())
        return false;
    const bool placed = placeAtTarget(built, target);
    // The temporary build is deleted whether or not it could be placed.
    QFile::remove(built);
    if (!placed)
        return false;

    // Only now that the follow-up exists does the source say where its data went.
    KQRFollowUpBuilder(document).recordExportedTo(target);
    // If the save fails, the follow-up stays at the target but the source stays open.
    if (host->saveDocument(false, true) != 0)
        return false;

    bool moveSync = false;
    if (host->isInSyncFilelist(source) &&
        Prompter::question(parent, tr("Dropbox Synchronisation"),
                           tr("Für die Datei\n%1\nist die Dropbox Synchronisation eingeschaltet.\n\nDropbox "
                              "Synchronisation jetzt ausschalten und für Datei \n%2\neinschalten?")
                               .arg(native(source), native(target)),
                           QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes) {
        host->stopDropboxSync();
        moveSync = true;
    }

    host->closeDocument(false);
    // The source is closed first. If the follow-up fails to open, the source is opened again only
    // when no valid document is left.
    if (host->openDocument(target, true, true) != 0) {
        // The open has said why; the window does not stand without a document: the source,
        // saved a moment ago, is open again.
        if (!document->isStateValid())
            host->openDocument(source, true, true);
        return false;
    }
    // Sync is started for the follow-up only when the user agreed above and it was stopped for the
    // source.
    if (moveSync && host->startDropboxSync())
        host->setSyncActions(true);
    return true;
}
