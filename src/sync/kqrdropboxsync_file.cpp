// Bringing one listed document and its exchange copy into step.
#include "sync/kqrdropboxsync.h"

#include "sync/kqrsynchost.h"
#include "sync/syncfileops.h"

#include "document/kqrdocument.h"
#include "document/lifecycle/backuprotation.h"
#include "document/lifecycle/databasecheck.h"
#include "document/lifecycle/leftoverworkingcopy.h"
#include "document/lifecycle/workingcopylock.h"
#include "platform/busycursor.h"
#include "platform/prompter.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

// Enabled from info level by default, so the qCDebug output in the conflict handler stays silent
// unless the category is switched on.
Q_LOGGING_CATEGORY(lcSyncFile, "werkolog.sync.file", QtInfoMsg)

namespace
{
QString native(const QString &p)
{
    return QDir::toNativeSeparators(p);
}

// The exchange copy has the document's file name directly in the exchange folder, so two documents
// with the same name in different folders map to the same copy.
QString copyOf(const QString &localPath, const QString &exchangeFolder)
{
    return native(exchangeFolder + QLatin1Char('/') + QFileInfo(localPath).fileName());
}

QDateTime modified(const QString &path)
{
    return QFileInfo(path).lastModified();
}

// A database file, and for one that is, whether it has the whole length its header declares.
struct DatabaseShape {
    bool database = false;
    bool whole = false;
};

// Reads the SQLite header: the page size from bytes 16 and 17, where 1 stands for 65536, the page
// count from bytes 28 to 31, and the change counter at 24, checked against the version-valid-for
// number at 92. With a page size of 4096 and 10 pages, the file needs at least 40960 bytes; a
// count of 0, or one not marked valid, is not held against the file.
DatabaseShape shapeOf(const QString &path)
{
    DatabaseShape shape;
    const QByteArray h = DatabaseCheck::header(path);
    if (h.isEmpty())
        return shape;
    shape.database = true;
    auto at = [&h](int i) { return quint32(uchar(h.at(i))); };
    auto be32 = [&at](int i) { return at(i) << 24 | at(i + 1) << 16 | at(i + 2) << 8 | at(i + 3); };
    const quint32 pageSize = at(16) << 8 | at(17);
    const quint32 pages = be32(28);
    // The page count in the header holds only where SQLite marked it valid for this version.
    shape.whole = pages == 0 || be32(92) != be32(24) ||
                  QFileInfo(path).size() >= qint64(pageSize == 1 ? 65536 : pageSize) * qint64(pages);
    return shape;
}

QString errorTail(const SyncFileOps::Error &e)
{
    return QStringLiteral("Fehler %1\n%2").arg(e.code).arg(e.text);
}

// A note without buttons while a large file is copied.
std::unique_ptr<Prompter::NoticeHandle> noteFor(bool show, QWidget *parent, const QString &text)
{
    if (!show)
        return nullptr;
    auto note = Prompter::instance()->showNotice(parent, KQRDropboxSync::tr("Dropbox Synchronisation"), text);
    QCoreApplication::processEvents();
    return note;
}

void hide(std::unique_ptr<Prompter::NoticeHandle> &note)
{
    if (!note)
        return;
    note.reset();
    QCoreApplication::processEvents();
}
} // namespace

// Every ".wl2" in the name is removed. diary.wl2 becomes diary.dropbox_backup.wl2, then
// diary.dropbox_backup.01.wl2 and so on up to .09, then .10 without padding; the loop runs until a
// free name is found.
QString KQRDropboxSync::getDropboxFileBackupPath(const QString &folder, const QString &fileName)
{
    QString base = fileName;
    base.remove(QStringLiteral(".wl2"));
    base += QStringLiteral(".dropbox_backup");
    const QString suffix = QStringLiteral(".wl2");
    QString candidate = native(folder + QLatin1Char('/') + base + suffix);
    for (int n = 1; QFileInfo::exists(candidate); ++n) {
        const QString name = n < 10 ? QStringLiteral("%1.0%2%3").arg(base).arg(n).arg(suffix)
                                    : QStringLiteral("%1.%2%3").arg(base).arg(n).arg(suffix);
        candidate = native(folder + QLatin1Char('/') + name);
    }
    return candidate;
}

bool KQRDropboxSync::isDocumentOpen(const QString &path) const
{
    // Removing an open file succeeds here, so a failed removal cannot tell that a
    // document is open: ask this window's document and the working-copy lock instead.
    const QString absolute = QFileInfo(path).absoluteFilePath();
    if (host) {
        const KQRDocument *doc = host->getDocument();
        if (doc && doc->isStateValid() && !doc->getFilepath().isEmpty() &&
            QFileInfo(doc->getFilepath()).absoluteFilePath() == absolute)
            return true;
    }
    return WorkingCopyLock::isHeld(absolute + QStringLiteral(".workingcopy"));
}

// Returns 0 when both files exist or the path is empty, 1 when only the document exists (the
// host's sync actions are turned off), 2 when only the exchange copy exists, and 3 when neither
// does.
int KQRDropboxSync::dropboxSyncFileErrorHandler(const QString &localPath, const QString &exchangeFolder)
{
    if (localPath.isEmpty())
        return 0;
    const QString copy = copyOf(localPath, exchangeFolder);
    const bool local = QFileInfo::exists(localPath);
    const bool remote = QFileInfo::exists(copy);
    if (local && remote)
        return 0;
    const QString head =
        tr("Für die Datei\n%1\nist die Dropbox-Synchronisation eingeschaltet.\n").arg(native(localPath));
    if (!local && !remote) {
        Prompter::critical(parentWidget(), tr("Dropbox Synchronisation"),
                           head +
                               tr("Da die Datei nicht existiert, wird die Dropbox-Synchronisation für diese "
                                  "Datei ausgeschaltet."));
        return 3;
    }
    if (local) {
        Prompter::critical(
            parentWidget(), tr("Dropbox Synchronisation"),
            head + tr("Da die Dropbox-Datei nicht existiert, wird die Dropbox-Synchronisation für "
                      "diese Datei ausgeschaltet."));
        if (host)
            host->setSyncActions(false);
        return 1;
    }
    // Default button index 1 keeps the exchange copy.
    const int answer = Prompter::instance()->choose(
        Prompter::Warning, parentWidget(), tr("Dropbox Synchronisation"),
        head + tr("Da die Datei nicht existiert, wird die Dropbox-Synchronisation für diese Datei "
                  "ausgeschaltet.\n\nSoll die zugehörige Dropbox-Datei gelöscht werden?"),
        QString(), {tr("Dropbox-Datei löschen"), tr("Dropbox-Datei behalten")}, 1);
    if (answer == 0) {
        SyncFileOps::Error e;
        // A failed deletion is only reported; the result is still 2.
        if (!SyncFileOps::instance()->remove(copy, &e))
            Prompter::critical(
                parentWidget(), tr("Dropbox Fehler"),
                tr("Die Datei\n%1\nkonnte nicht gelöscht werden.\nSie müssen die Datei manuell "
                   "löschen.")
                    .arg(copy));
    }
    return 2;
}

// Returns -1 for an empty path, -4, -3 or 1 from the error handler, -7 without recorded times, 0
// when there is no conflict, 2 once the document has replaced the exchange copy, -5 when the
// backup fails and -6 when the replacing copy fails.
int KQRDropboxSync::dropboxSyncConflictHandler(const QString &localPath, const QString &exchangeFolder)
{
    if (localPath.isEmpty())
        return -1;
    switch (dropboxSyncFileErrorHandler(localPath, exchangeFolder)) {
    case 3:
        return -4;
    case 2:
        return -3;
    case 1:
        return 1;
    default:
        break;
    }
    const QString copy = copyOf(localPath, exchangeFolder);
    const QDateTime l = modified(localPath);
    const QDateTime d = modified(copy);
    // Selector 1 reads the document's time and 2 the exchange copy's time, both as recorded by
    // setDate4SyncFile at the last synchronisation.
    const QDateTime sl = syncList.getDatefromSyncFile(localPath, 1);
    const QDateTime sd = syncList.getDatefromSyncFile(localPath, 2);
    if (!sl.isValid() || !sd.isValid()) {
        Prompter::critical(parentWidget(), tr("Fehler Dropbox Synchronisation"),
                           tr("Die Datei\n%1\nkonnte nicht synchronisiert werden, da kein Datum der letzten "
                              "Synchronisation existiert.\nDie Dropbox-Synchronisation wird für diese Datei "
                              "ausgeschaltet.")
                               .arg(native(localPath)));
        return -7;
    }
    qCDebug(lcSyncFile) << " Datum lokal: " << l << " Sync lokal: " << sl << " Datum Dropbox: " << d
                        << " Sync Dropbox: " << sd;
    QString reason;
    // There are two conflicts: a document older than its recorded time, for example a restored
    // backup, or both sides changed. With document 10:00 against a recorded 09:00 and exchange
    // copy 11:00 against a recorded 08:00, both changed. A change on one side only is left to
    // syncDropboxFile.
    if (l < sl)
        reason =
            tr("Das Datum der Datei\n%1\nist älter als bei der letzten Synchronisation.\n(Mögliche Ursache: "
               "eine Backup-Datei wurde wiederhergestellt.)\n")
                .arg(native(localPath));
    else if (l != sl && d != sd)
        reason = tr("Sowohl die lokale Datei\n%1\nals auch die Dropbox-Datei\n%2\nwurden seit der letzten "
                    "Synchronisation geändert.\n")
                     .arg(native(localPath), copy);
    if (reason.isEmpty())
        return 0;

    const QFileInfo info(localPath);
    // The backup of the exchange copy goes beside the document, not into the exchange folder.
    const QString backup = getDropboxFileBackupPath(info.absolutePath(), info.fileName());
    Prompter::critical(parentWidget(), tr("Fehler Dropbox Synchronisation"),
                       tr("Es ist ein Datei-Konflikt entstanden:\n\n") + reason +
                           tr("\nDie Dropbox-Datei wird durch die lokale Datei ersetzt.\nEin Backup der "
                              "Dropbox-Datei finden Sie unter\n%1")
                               .arg(backup));
    SyncFileOps::Error e;
    // If the backup fails, the exchange copy is left untouched.
    if (!SyncFileOps::instance()->copy(copy, backup, &e)) {
        Prompter::critical(parentWidget(), tr("Fehler Dropbox Synchronisation"),
                           tr("Dateifehler!\nBackup der Dropbox-Datei ist fehlgeschlagen.\nDie Dropbox "
                              "Synchronisation wurde abgebrochen."));
        return -5;
    }
    return copyLocalFile2DropboxFolder(localPath, copy, false) == 0 ? 2 : -6;
}

// Returns 0 when there is nothing to do or the user cancelled, 1 when the document went out or won
// a conflict, and 2 when the exchange copy came in. Errors: -1 the outgoing copy failed, -2 only
// the document exists, -3 only the exchange copy exists, -4 neither exists, -5 the backup or copy
// in a conflict failed, -6 no recorded times, -7 the incoming copy failed.
int KQRDropboxSync::syncDropboxFile(const QString &path, const QString &exchangeFolder)
{
    if (path.isEmpty())
        return 0;
    // Times are kept under the absolute path; a relative one must find them.
    const QString localPath = QFileInfo(path).absoluteFilePath();
    switch (dropboxSyncConflictHandler(localPath, exchangeFolder)) {
    case -1:
        return 0;
    case 1:
        return -2;
    case 2:
        return 1;
    case -3:
        return -3;
    case -4:
        return -4;
    case -5:
    case -6:
        return -5;
    case -7:
        return -6;
    default:
        break;
    }
    const QString copy = copyOf(localPath, exchangeFolder);
    const QDateTime l = modified(localPath);
    const QDateTime d = modified(copy);
    const QDateTime sl = syncList.getDatefromSyncFile(localPath, 1);
    const QDateTime sd = syncList.getDatefromSyncFile(localPath, 2);
    // Both times still match their recorded values: nothing changed on either side.
    if (l == sl && d == sd)
        return 0;
    // The document is unchanged, so only the exchange copy moved on and it is taken in, but not
    // before a leftover working copy has been settled with the user.
    if (l == sl) {
        switch (settleLeftoverWork(localPath, copy)) {
        case LeftoverSettled:
            break;
        case LeftoverKept:
            return 1;
        case LeftoverKeepFailed:
            return -5;
        case LeftoverCancelled:
            return 0;
        }
        return copyDropboxFile2LocalFolder(copy, localPath, false) == 0 ? 2 : -7;
    }
    // Remaining case: the document changed and the exchange copy did not, since the conflicting
    // cases were handled above.
    return copyLocalFile2DropboxFolder(localPath, copy, false) == 0 ? 1 : -1;
}

// Returns 0 or 2. quiet suppresses the note and the error message, but not the busy cursor.
int KQRDropboxSync::copyLocalFile2DropboxFolder(const QString &localPath, const QString &exchangeCopyPath,
                                                bool quiet)
{
    BusyCursor::set();
    const QFileInfo info(localPath);
    auto note = noteFor(!quiet && info.size() >= largeFileSize, parentWidget(),
                        tr("Das Dokument %1 wird in den Dropbox Ordner\n%2\nkopiert.")
                            .arg(info.fileName(), native(exchangeCopyPath)));
    // The copy replaces the old exchange copy in one rename, so the other side never
    // sees it missing, and a failed copy leaves it as it was.
    SyncFileOps::Error e;
    if (!SyncFileOps::instance()->copy(localPath, exchangeCopyPath, &e)) {
        BusyCursor::restore();
        if (!quiet) {
            hide(note);
            Prompter::critical(parentWidget(), tr("Dateifehler"),
                               tr("Kopieren des Dokuments %1 in den Dropbox Ordner\n%2\nfehlgeschlagen.\n\n")
                                       .arg(info.fileName(), native(exchangeCopyPath)) +
                                   errorTail(e));
        }
        return 2;
    }
    // Both times are taken after the copy, so the next run finds them unchanged.
    syncList.setDate4SyncFile(localPath, modified(localPath), modified(exchangeCopyPath));
    BusyCursor::restore();
    hide(note);
    return 0;
}

// Returns 0 on success, 1 when the document is open or a leftover working copy is in the way, 2 or
// 3 for backup failures, and 4 for an unacceptable exchange copy or a failed copy. The checks run
// before the backups rotate, so a refusal changes nothing.
int KQRDropboxSync::copyDropboxFile2LocalFolder(const QString &exchangeCopyPath, const QString &localPath,
                                                bool quiet)
{
    BusyCursor::set();
    const QFileInfo source(exchangeCopyPath);
    auto note = noteFor(
        !quiet && source.size() >= largeFileSize, parentWidget(),
        tr("Das Dokument %1 wird in den Ordner\n%2\nkopiert.").arg(source.fileName(), native(localPath)));
    const QString failed = tr("Kopieren des Dokuments %1 in den Ordner\n%2\nfehlgeschlagen.\n\n")
                               .arg(source.fileName(), native(localPath));
    // Restores the cursor and hides the note before any message, so the note never stays up behind
    // a dialog.
    auto fail = [&](const QString &text, const QString &what, int result) {
        BusyCursor::restore();
        if (!quiet) {
            hide(note);
            Prompter::critical(parentWidget(), tr("Dateifehler"), text + what);
        }
        return result;
    };

    const QString workingCopy = localPath + QStringLiteral(".workingcopy");
    SyncFileOps::Error e;
    // A leftover working copy goes only when it holds nothing the document does not: work in
    // it is settled with the user first (settleLeftoverWork).
    if (isDocumentOpen(localPath) ||
        (QFileInfo::exists(workingCopy) && (!DatabaseCheck::sameContent(workingCopy, localPath) ||
                                            !SyncFileOps::instance()->remove(workingCopy, &e))))
        return fail(failed, tr("Die Zieldatei ist momentan zur Bearbeitung geöffnet."), 1);

    // A diary is only ever replaced by a whole database file: one cut short on its way into the
    // exchange folder, or something else under the document's name, would take its place and
    // count as synchronised.
    if (shapeOf(localPath).database) {
        const DatabaseShape incoming = shapeOf(exchangeCopyPath);
        if (!incoming.database || !incoming.whole)
            return fail(failed, tr("Die Dropbox-Datei ist kein vollständiges Werkolog-Dokument."), 4);
    }

    // Backups are numbered 0 to n-1. The oldest is removed, and the others are shifted from the
    // top down so none is overwritten; with n = 3, backup 1 goes to 2 and 0 to 1, and the document
    // is then copied to 0. Rename failures, for example on missing backups, are ignored.
    const int n = BackupRotation::numberOfBackups();
    if (n > 0) {
        const QString oldest = BackupRotation::backupName(localPath, n - 1);
        // A failed removal counts only when the oldest backup is still there afterwards.
        if (QFileInfo::exists(oldest) && !SyncFileOps::instance()->remove(oldest, &e) &&
            QFileInfo::exists(oldest))
            return fail(tr("Löschen der Backup-Datei\n%1\n fehlgeschlagen.\n\n").arg(native(oldest)),
                        errorTail(e), 2);
        for (int k = n - 1; k >= 1; --k)
            SyncFileOps::instance()->rename(BackupRotation::backupName(localPath, k - 1),
                                            BackupRotation::backupName(localPath, k));
        const QString newest = BackupRotation::backupName(localPath, 0);
        if (!SyncFileOps::instance()->copy(localPath, newest, &e))
            return fail(tr("Erstellen der Backup-Datei\n%1\n fehlgeschlagen.\n\n").arg(native(newest)),
                        errorTail(e), 3);
    }
    // The time of the version about to be copied: one the Dropbox client puts in place while
    // the copy runs is still a change to take.
    const QDateTime copiedTime = modified(exchangeCopyPath);
    // Written beside the document and renamed over it: a failed copy never costs the
    // local document, whatever the number of backups.
    if (!SyncFileOps::instance()->copy(exchangeCopyPath, localPath, &e))
        return fail(failed, errorTail(e), 4);
    // The document's time is read after the copy, and the exchange time is the one taken before
    // it.
    syncList.setDate4SyncFile(localPath, modified(localPath), copiedTime);
    BusyCursor::restore();
    hide(note);
    return 0;
}

// Settled means that nothing is in the way and the exchange copy may come in. Kept means the work
// was kept under the conflict rule, KeepFailed that this failed, and Cancelled that nothing is
// synchronised now. inspect sorts the working copy into four cases, and both the Damaged and the
// UnsavedWork cases wait for the user's answer.
KQRDropboxSync::LeftoverOutcome KQRDropboxSync::settleLeftoverWork(const QString &localPath,
                                                                   const QString &exchangeCopy)
{
    const QString workingCopy = localPath + QStringLiteral(".workingcopy");
    // A document open anywhere is refused by the copy itself.
    if (!QFileInfo::exists(workingCopy) || isDocumentOpen(localPath))
        return LeftoverSettled;
    const QString title = tr("Dropbox Synchronisation");
    QString reason;
    QString error;
    switch (LeftoverWorkingCopy::inspect(workingCopy, localPath, &reason)) {
    case LeftoverWorkingCopy::SameAsDocument:
        return LeftoverSettled;
    case LeftoverWorkingCopy::NoDiary: {
        const QString aside = LeftoverWorkingCopy::moveAside(workingCopy, &error);
        if (aside.isEmpty()) {
            Prompter::critical(parentWidget(), tr("Dateifehler"),
                               tr("Die Arbeitskopie\n%1\nkonnte nicht umbenannt werden.\n%2")
                                   .arg(native(workingCopy), error));
            return LeftoverCancelled;
        }
        Prompter::information(parentWidget(), title,
                              tr("Zum Dokument\n%1\nwurde eine Arbeitskopie gefunden, die keine Daten eines "
                                 "Werkolog-Dokuments enthält (%2). Sie wurde umbenannt in\n%3")
                                  .arg(native(localPath), reason, native(aside)));
        return LeftoverSettled;
    }
    case LeftoverWorkingCopy::Damaged: {
        const auto answer = Prompter::question(
            parentWidget(), title,
            tr("Zum Dokument\n%1\nwurde eine Arbeitskopie gefunden, die beschädigt ist:\n%2\n"
               "Im Dropbox-Ordner liegt eine neuere Version des Dokuments.\n\n"
               "Nein: die Arbeitskopie verwerfen und die Dropbox-Version übernehmen\n"
               "Abbrechen: jetzt nicht synchronisieren; die Arbeitskopie bleibt erhalten")
                .arg(native(localPath), reason),
            QMessageBox::No | QMessageBox::Cancel, QMessageBox::Cancel);
        // Any answer other than No, including closing the dialog, keeps the working copy and
        // cancels.
        if (answer != QMessageBox::No)
            return LeftoverCancelled;
        break;
    }
    case LeftoverWorkingCopy::UnsavedWork: {
        const QLocale german(QLocale::German);
        auto when = [&german](const QString &path) {
            return german.toString(modified(path), QStringLiteral("dd.MM.yyyy HH:mm:ss"));
        };
        const auto answer = Prompter::question(
            parentWidget(), title,
            tr("Zum Dokument\n%1\nwurde eine Arbeitskopie mit nicht gespeicherten Änderungen gefunden "
               "(Stand der Arbeitskopie: %2, Stand des Dokuments: %3).\n"
               "Das Programm wurde vermutlich nicht regulär beendet.\n"
               "Im Dropbox-Ordner liegt außerdem eine neuere Version des Dokuments (Stand: %4).\n\n"
               "Ja: die Änderungen der Arbeitskopie behalten; die Dropbox-Version wird gesichert\n"
               "Nein: die Arbeitskopie verwerfen und die Dropbox-Version übernehmen\n"
               "Abbrechen: jetzt nicht synchronisieren")
                .arg(native(localPath), when(workingCopy), when(localPath), when(exchangeCopy)),
            QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
        if (answer == QMessageBox::Cancel)
            return LeftoverCancelled;
        // Yes is also the default button.
        if (answer == QMessageBox::Yes)
            return keepLeftoverWork(localPath, exchangeCopy) ? LeftoverKept : LeftoverKeepFailed;
        break;
    }
    }
    // The user's word: the copy goes, the exchange copy comes in.
    if (!LeftoverWorkingCopy::discard(workingCopy, &error)) {
        Prompter::critical(parentWidget(), tr("Dateifehler"),
                           tr("Löschen der Datei\n%1\n fehlgeschlagen.").arg(native(workingCopy)) +
                               QStringLiteral("\n") + error);
        return LeftoverCancelled;
    }
    return LeftoverSettled;
}

// Backs up the exchange copy, then overwrites it with the document, which also records new times.
// If the backup fails, the exchange copy stays untouched. A false result becomes
// LeftoverKeepFailed, and syncDropboxFile then returns -5.
bool KQRDropboxSync::keepLeftoverWork(const QString &localPath, const QString &exchangeCopy)
{
    // The conflict rule: both versions are kept, the local one wins and the exchange copy
    // goes beside the document first. The work stays in the working copy, which the next
    // open of the document takes up.
    const QFileInfo info(localPath);
    const QString workingCopy = localPath + QStringLiteral(".workingcopy");
    const QString backup = getDropboxFileBackupPath(info.absolutePath(), info.fileName());
    Prompter::critical(
        parentWidget(), tr("Fehler Dropbox Synchronisation"),
        tr("Es ist ein Datei-Konflikt entstanden:\n\n") +
            tr("Zum Dokument\n%1\ngibt es nicht gespeicherte Änderungen, und die Dropbox-Datei\n%2\nwurde "
               "seit "
               "der letzten Synchronisation geändert.\n")
                .arg(native(localPath), native(exchangeCopy)) +
            tr("\nDie Dropbox-Datei wird durch die lokale Datei ersetzt.\nEin Backup der Dropbox-Datei "
               "finden "
               "Sie unter\n%1")
                .arg(backup) +
            tr("\n\nIhre nicht gespeicherten Änderungen liegen in der Arbeitskopie\n%1\nÖffnen Sie das "
               "Dokument und speichern Sie es, um sie in das Dokument zu übernehmen.")
                .arg(native(workingCopy)));
    SyncFileOps::Error e;
    if (!SyncFileOps::instance()->copy(exchangeCopy, backup, &e)) {
        Prompter::critical(parentWidget(), tr("Fehler Dropbox Synchronisation"),
                           tr("Dateifehler!\nBackup der Dropbox-Datei ist fehlgeschlagen.\nDie Dropbox "
                              "Synchronisation wurde abgebrochen."));
        return false;
    }
    if (copyLocalFile2DropboxFolder(localPath, exchangeCopy, false) != 0)
        return false;
    // keepAgreed runs only after the exchange copy has been replaced.
    LeftoverWorkingCopy::keepAgreed(workingCopy);
    return true;
}
