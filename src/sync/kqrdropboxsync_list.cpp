// The whole list at start and close, and the main window's open and save hooks.
#include "sync/kqrdropboxsync.h"

#include "sync/kqrsynchost.h"
#include "sync/syncfileops.h"

#include "document/kqrdocument.h"
#include "document/lifecycle/backuprotation.h"
#include "platform/prompter.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace
{
QString native(const QString &p)
{
    return QDir::toNativeSeparators(p);
}

// Results of syncDropboxFile that take a document off the sync list; every other result keeps it.
bool leavesList(int result)
{
    return result == -2 || result == -3 || result == -4 || result == -6;
}
} // namespace

void KQRDropboxSync::syncDropboxSyncFileList()
{
    // With an empty list nothing happens, not even the folder lookup, which could prompt the user.
    if (syncList.countSyncFiles() == 0)
        return;
    QString folder;
    if (getDropboxFolder(folder) != 0) {
        Prompter::critical(parentWidget(), tr("Fehler Dropbox Synchronisation"),
                           tr("Die Dropbox Synchronisation wurde abgebrochen."));
        return;
    }
    const QString exchange = exchangeFolderOf(folder);
    // Without the exchange folder no document can be synced, so the user is offered to switch off
    // the whole list.
    if (!QDir(exchange).exists()) {
        Prompter::critical(
            parentWidget(), tr("Dropbox Fehler"),
            tr("Fehler im Dropbox-Ordner:\nDer Unterordner '%1' existiert nicht im Dropbox-Ordner\n "
               "%2.\n")
                .arg(nativeSub(), native(folder)));
        clearSyncFilelist(true);
        return;
    }
    auto note = Prompter::instance()->showNotice(parentWidget(), tr("Dropbox Synchronisation"),
                                                 tr("Dropbox-Synchronisation läuft."));
    // Lets the notice paint before the loop, which runs without returning to the event loop.
    QCoreApplication::processEvents();
    QStringList gone;
    // Paths are only collected here and removed after the loop, so the indices stay aligned with
    // the list while it is walked.
    for (int i = 0; i < syncList.countSyncFiles(); ++i) {
        const QString path = syncList.getSyncFilePathList().value(i);
        if (leavesList(syncDropboxFile(path, exchange)))
            gone.append(path);
    }
    // The notice is closed before any result message appears.
    note.reset();
    QCoreApplication::processEvents();
    if (gone.isEmpty())
        return;
    QString text = tr("Für folgende Dokumente wurde die Synchronisation über Dropbox ausgeschaltet:\n");
    for (const QString &path : qAsConst(gone)) {
        syncList.removeFromSyncFilelist(path);
        text += native(path) + QLatin1Char('\n');
    }
    Prompter::information(parentWidget(), tr("Dropbox Synchronisation"), text);
}

bool KQRDropboxSync::checkDropboxSyncFile4Sync(const QString &path)
{
    // Empty paths, paths not on the list and files missing locally are never reported as changed.
    if (path.isEmpty() || !syncList.isInSyncFilelist(path) || !QFileInfo::exists(path))
        return false;
    QString folder;
    if (getDropboxFolder(folder) != 0)
        return false;
    const QString exchange = exchangeFolderOf(folder);
    const QString copy = native(exchange + QLatin1Char('/') + QFileInfo(path).fileName());
    // Without an exchange copy there is nothing to compare, so the file is not reported.
    if (!QDir(exchange).exists() || !QFileInfo::exists(copy))
        return false;
    // Date 1 is compared with the local file and date 2 with the exchange copy; if either recorded
    // date is invalid, the file is not reported.
    const QDateTime sl = syncList.getDatefromSyncFile(path, 1);
    const QDateTime sd = syncList.getDatefromSyncFile(path, 2);
    if (!sl.isValid() || !sd.isValid())
        return false;
    // The file is reported when either side's modification time differs from its recorded time,
    // e.g. a local edit made after the last sync.
    return QFileInfo(path).lastModified() != sl || QFileInfo(copy).lastModified() != sd;
}

QList<QString> KQRDropboxSync::checkDropboxSyncFileList4Sync()
{
    QList<QString> changed;
    for (const QString &path : syncList.getSyncFilePathList())
        if (checkDropboxSyncFile4Sync(path))
            changed.append(path);
    return changed;
}

void KQRDropboxSync::askSyncAtClose()
{
    // Nothing is asked when no file has changes.
    const QList<QString> changed = checkDropboxSyncFileList4Sync();
    if (changed.isEmpty())
        return;
    QString text = tr("Für folgende Dateien liegen neue Versionen vor:\n\n");
    for (const QString &p : changed)
        text += p + QLatin1Char('\n');
    text += tr("\nDropbox-Synchronisation jetzt starten?\n");
    const int answer =
        Prompter::instance()->choose(Prompter::Question, parentWidget(), tr("Dropbox Synchronisation"), text,
                                     QString(), {tr("Dropbox-Synchronisation starten"), tr("Abbrechen")}, 0);
    // Synchronises the whole list, not only the files shown as changed.
    if (answer == 0)
        syncDropboxSyncFileList();
}

void KQRDropboxSync::syncBeforeOpen(const QString &path)
{
    // Documents not on the list open without any synchronisation.
    if (!syncList.isInSyncFilelist(path))
        return;
    QString folder;
    if (getDropboxFolder(folder) != 0) {
        Prompter::critical(parentWidget(), tr("Fehler Dropbox Synchronisation"),
                           tr("Die Synchronisation der Datei %1 konnte nicht durchgeführt werden.")
                               .arg(native(QFileInfo(path).absoluteFilePath())));
        return;
    }
    const QString exchange = exchangeFolderOf(folder);
    if (!QDir(exchange).exists()) {
        Prompter::critical(parentWidget(), tr("Fehler Dropbox Synchronisation"),
                           tr("Der Unterordner '%1' exisitiert nicht in Ihrem Dropbox-Ordner %2.\nDie "
                              "Synchronisation konnte nicht durchgeführt werden.")
                               .arg(nativeSub(), native(folder)));
        return;
    }
    const int r = syncDropboxFile(path, exchange);
    // Besides leaving the list, the document being opened also has the host's sync actions turned
    // off.
    if (leavesList(r)) {
        syncList.removeFromSyncFilelist(path);
        if (host)
            host->setSyncActions(false);
    }
}

KQRDropboxSync::SavePlan KQRDropboxSync::prepareSave(const QString &oldPath)
{
    // The default plan has copy false, so finishSave does nothing with it.
    SavePlan plan;
    if (oldPath.isEmpty() || !syncList.isInSyncFilelist(oldPath))
        return plan;
    KQRDocument *doc = host ? host->getDocument() : nullptr;
    const QString title = tr("Dropbox Synchronisation");
    // Only a warning; the save goes ahead.
    if (doc && doc->isStructureExtended())
        Prompter::warning(
            parentWidget(), title,
            tr("Sie speichern ein Dokument, dessen Struktur erweitert wurde.\nFür dieses Dokument ist "
               "die Synchronisation mit einem mobilen Endgerät eingeschaltet.\nUm eine fehlerfreie "
               "Synchronisation zu gewährleisten, müssen Sie auf dem mobilen Endgerät die neueste "
               "Version der Werkolog-App installieren!\n"));
    const QFileInfo info(oldPath);
    const QString fileName = info.fileName();
    QString folder;
    // On failure the plan still has copy false, so the document is saved locally only.
    if (getDropboxFolder(folder) != 0) {
        Prompter::critical(
            parentWidget(), tr("Fehler Dropbox Synchronisation"),
            tr("Die Synchronisation der Datei %1 konnte nicht durchgeführt werden.").arg(fileName));
        return plan;
    }
    const QString exchange = exchangeFolderOf(folder);
    if (!QDir(exchange).exists()) {
        Prompter::critical(parentWidget(), tr("Fehler Dropbox Synchronisation"),
                           tr("Der Unterordner '%1' exisitiert nicht in Ihrem Dropbox-Ordner %2.\nDie "
                              "Synchronisation konnte nicht durchgeführt werden.")
                               .arg(nativeSub(), native(folder)));
        return plan;
    }
    // From here on finishSave copies to the exchange folder.
    plan.copy = true;
    plan.exchangeFile = native(exchange + QLatin1Char('/') + fileName);
    const QDateTime stored = syncList.getDatefromSyncFile(oldPath, 2);
    // A conflict exists when the exchange copy's time differs from the one recorded at the last
    // sync. With no valid recorded date, no conflict is checked.
    if (stored.isValid() && stored != QFileInfo(plan.exchangeFile).lastModified()) {
        const int answer = Prompter::instance()->choose(
            Prompter::Warning, parentWidget(), title,
            tr("Die Datei im Dropbox-Ordner wurde während der Bearbeitung der lokalen Datei geändert.\n") +
                tr("Dadurch ist ein Konflikt entstanden. Sie haben folgende Möglichkeiten, den Konflikt zu "
                   "beheben:\n- Das von Ihnen geänderte Dokument wird zur aktuellen Dokument-Version.\n  Die "
                   "Dropbox-Version wird dann unter \n  %1\n  gesichert.\n- Die Dropbox-Version des "
                   "Dokuments wird "
                   "zur aktuellen Dokument-Version.\n  Ihre Änderungen werden dann unter \n  %2\n  "
                   "gesichert.\n\n")
                    .arg(getDropboxFileBackupPath(info.absolutePath(), fileName),
                         native(oldPath + QStringLiteral(".bak"))),
            QString(), {tr("Aktuelle Änderungen behalten"), tr("Dropbox-Version behalten")}, 0);
        // The first button (keep local changes) gives choice 1 and the second (keep the Dropbox
        // version) gives 2; without a conflict choice is left unchanged, which finishSave handles
        // as case 0.
        plan.choice = answer == 1 ? 2 : 1;
    }
    return plan;
}

int KQRDropboxSync::finishSave(const QString &oldPath, const SavePlan &plan)
{
    // Expects the plan that prepareSave returned for the same oldPath.
    if (!plan.copy)
        return 0;
    const QString title = tr("Fehler Dropbox Synchronisation");
    const QFileInfo info(oldPath);
    auto copyFailed = [&]() {
        Prompter::critical(
            parentWidget(), title,
            tr("Die Dropbox Synchronisation ist fehlgeschlagen.\nDas Dokument %1 konnte nicht in den "
               "Dropbox Ordner\n%2\nkopiert werden.")
                .arg(info.fileName(), plan.exchangeFile));
    };
    int choice = plan.choice;
    // A version the mobile device put in place while the document was being saved is a
    // conflict the question before the save could not see: kept beside, as the local one wins.
    const QDateTime stored = syncList.getDatefromSyncFile(oldPath, 2);
    // Checked only when no conflict was found before the save; a change made during the save turns
    // choice 0 into 1, so the exchange copy is backed up rather than overwritten.
    const bool arrived = choice == 0 && stored.isValid() && QFileInfo::exists(plan.exchangeFile) &&
                         stored != QFileInfo(plan.exchangeFile).lastModified();
    if (arrived)
        choice = 1;
    // Choice 0: the saved local file overwrites the exchange copy.
    if (choice == 0) {
        if (copyLocalFile2DropboxFolder(oldPath, plan.exchangeFile, false) != 0)
            copyFailed();
        return 0;
    }
    // Choice 1: the exchange copy is backed up first and then overwritten with the local file.
    if (choice == 1) {
        const QString backup = getDropboxFileBackupPath(info.absolutePath(), info.fileName());
        SyncFileOps::Error e;
        if (SyncFileOps::instance()->copy(plan.exchangeFile, backup, &e)) {
            Prompter::information(
                parentWidget(), tr("Backup der Dropbox-Datei"),
                (arrived ? tr("Die Datei im Dropbox-Ordner wurde während des Speicherns geändert.\n")
                         : QString()) +
                    tr("Von der Dropbox-Datei\n%1\nwurde eine Sicherungskopie erstellt unter\n%2.")
                        .arg(plan.exchangeFile, backup));
        } else {
            Prompter::critical(
                parentWidget(), tr("Backup der Dropbox-Datei"),
                tr("Das Backup der Dropbox-Datei ist fehlgeschlagen.\nDie Datei\n%1\nkonnte nicht "
                   "nach\n%2\nkopiert werden.")
                    .arg(plan.exchangeFile, backup));
            // The mobile changes are nowhere else: the exchange copy stays, and the conflict
            // comes up again at the next synchronisation.
            if (QFileInfo::exists(plan.exchangeFile))
                return 0;
        }
        // Reached after a successful backup, or after a failed backup when the exchange file no
        // longer exists.
        if (copyLocalFile2DropboxFolder(oldPath, plan.exchangeFile, false) != 0)
            copyFailed();
        return 0;
    }
    // Without backup generations the replacing copy keeps none: the version just saved is
    // put where the message below says it is, or the Dropbox version is not taken.
    if (BackupRotation::numberOfBackups() <= 0) {
        // Choice 2 from here on: the Dropbox version replaces the local document.
        const QString kept = BackupRotation::backupName(oldPath, 0);
        SyncFileOps::Error e;
        if (!SyncFileOps::instance()->copy(oldPath, kept, &e)) {
            Prompter::critical(parentWidget(), tr("Dateifehler"),
                               tr("Erstellen der Backup-Datei\n%1\n fehlgeschlagen.\n\n").arg(native(kept)) +
                                   QStringLiteral("Fehler %1\n%2").arg(e.code).arg(e.text));
            return 0;
        }
    }
    Prompter::information(
        parentWidget(), tr("Datei Backup"),
        tr("Ihre Änderungen finden Sie in der Datei\n%1.").arg(info.fileName() + QStringLiteral(".bak")));
    // The document must be closed before its file is replaced by the exchange copy; return 1 means
    // nothing was copied.
    if (!host->closeDocument(false)) {
        Prompter::critical(
            parentWidget(), title,
            tr("Fehler beim Schließen des Dokuments.\nDie Dropbox-Datei %1 konnte nicht in den "
               "Ordner\n%2\nkopiert werden.")
                .arg(info.fileName(), native(info.absolutePath())));
        return 1;
    }
    // A failed copy is reported, but the local file is still reopened below.
    if (copyDropboxFile2LocalFolder(plan.exchangeFile, oldPath, false) != 0)
        Prompter::critical(
            parentWidget(), title,
            tr("Die Dropbox Synchronisation ist fehlgeschlagen.\nDie Dropbox-Datei %1 konnte nicht in "
               "den Ordner\n%2\nkopiert werden.")
                .arg(info.fileName(), native(oldPath)));
    // Return 2 means the replacement was attempted but the document could not be reopened.
    if (host->getDocument()->openDocument(oldPath) != 0) {
        Prompter::critical(parentWidget(), tr("Dateifehler"),
                           tr("Beim Öffnen des Dokuments ist ein Fehler aufgetreten!"));
        return 2;
    }
    return 0;
}
