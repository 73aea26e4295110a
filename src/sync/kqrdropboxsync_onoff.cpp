// Switching synchronisation on and off for the open document.
#include "sync/kqrdropboxsync.h"

#include "sync/kqrsynchost.h"
#include "sync/syncfileops.h"

#include "document/documenthost.h"
#include "document/kqrdocument.h"
#include "platform/busycursor.h"
#include "platform/kqrfiledialoghelper.h"
#include "platform/prompter.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace
{
// Every path shown to the user passes through here, so messages use the platform's separators, for
// example backslashes on Windows.
QString native(const QString &p)
{
    return QDir::toNativeSeparators(p);
}

// Shows a notice only when show is true and otherwise returns nullptr. processEvents lets the
// notice paint before the caller starts blocking file work, and callers reset the handle once that
// work ends.
std::unique_ptr<Prompter::NoticeHandle> note(bool show, QWidget *parent, const QString &text)
{
    if (!show)
        return nullptr;
    auto n = Prompter::instance()->showNotice(parent, KQRDropboxSync::tr("Dropbox Synchronisation"), text);
    QCoreApplication::processEvents();
    return n;
}
} // namespace

// Critical message used both when switching on here and when taking over a new mobile document. It
// names the document being refused and the listed document whose file name it shares.
void KQRDropboxSync::refuseSameName(const QString &path, const QString &other)
{
    Prompter::critical(
        parentWidget(), tr("Dropbox Synchronisation"),
        tr("Die Synchronisation über Dropbox kann für das Dokument") + QLatin1Char('\n') + native(path) +
            QLatin1Char('\n') + tr("nicht eingeschaltet werden.") + QLatin1Char('\n') +
            tr("Sie haben die Synchronisation bereits für ein anderes Dokument gleichen Namens "
               "eingeschaltet") +
            QLatin1Char('\n') + QStringLiteral("( ") + native(other) + QStringLiteral(" )") +
            QLatin1Char('\n') +
            tr("Schalten Sie die vorhandene Synchronisation aus und versuchen Sie es erneut."));
}

// Returns true when synchronisation is on afterwards, including when it already was, and false on
// every refusal, cancel or failure. Checks run before anything is written, so nothing is saved or
// copied until the user has confirmed and the document has a file path.
bool KQRDropboxSync::startDropboxSync()
{
    KQRDocument *doc = host ? host->getDocument() : nullptr;
    // Without a host, a document or a valid state, nothing is shown at all.
    if (!doc || !doc->isStateValid())
        return false;
    QWidget *parent = parentWidget();
    const QString title = tr("Dropbox Synchronisation");
    if (doc->isDemoProject()) {
        Prompter::warning(parent, title,
                          tr("Die Dropbox Synchronisation ist für das Musterprojekt nicht möglich."));
        return false;
    }
    // A new document has no file yet, so the write check applies only to documents already on
    // disk.
    if (!doc->isStateNew() && !QFileInfo(doc->getFilepath()).isWritable()) {
        Prompter::warning(
            parent, title,
            tr("Die Synchronisation kann für dieses Dokument nicht eingeschaltet werden,\nda die "
               "Datei %1 schreibgeschützt ist.")
                .arg(native(doc->getFilepath())));
        return false;
    }
    if (Prompter::information(parent, title,
                              tr("Mit dem Einschalten der Synchronisation über Dropbox stellen Sie das "
                                 "Dokument zur Bearbeitung auf "
                                 "einem Mobilgerät (Smartphone, Tablet-PC, Notebook) zur Verfügung.\nDie "
                                 "Synchronisation erfolgt "
                                 "automatisch über ihren Dropbox-Ordner.\nStellen Sie sicher, dass das "
                                 "Dokument nie gleichzeitig auf "
                                 "beiden Geräten bearbeitet wird, da sonst ein Konflikt auftritt.\nWenn die "
                                 "mobile Bearbeitung des "
                                 "Dokuments dauerhaft nicht mehr erforderlich ist, schalten Sie die "
                                 "Synchronisation aus, um den "
                                 "Speicherplatz in Ihrer Dropbox freizugeben.\n\nVorgang fortsetzen?"),
                              QMessageBox::Ok | QMessageBox::Cancel) != QMessageBox::Ok)
        return false;
    // A document in an older format is saved in the current one before any copy is made, and the
    // user must agree because older program versions cannot read it afterwards.
    if (doc->isFormatUpgraded()) {
        if (Prompter::warning(
                parent, title,
                tr("Das Dokument wurde mit einer früheren Programmversion erstellt.\nUm das Dokument "
                   "synchronisieren zu können, muss es jetzt im aktuellen Dateiformat gespeichert "
                   "werden.\nSie können das Dokument dann nicht mehr mit früheren Programmversionen "
                   "bearbeiten.\n\nVorgang fortsetzen?"),
                QMessageBox::Ok | QMessageBox::Cancel) != QMessageBox::Ok)
            return false;
        // Cleared so the save does not ask the same question again.
        doc->setFormatUpgraded(false);
        const int r = doc->saveDocument();
        // Only result 2 gets an error message; any other nonzero result ends silently.
        if (r != 0) {
            if (r == 2)
                Prompter::critical(parent, tr("Fehler"),
                                   tr("Beim Speichern des Dokuments ist ein Fehler aufgetreten!"));
            // The flag goes back on, so a failed save leaves the document still marked as
            // upgraded.
            doc->setFormatUpgraded(true);
            return false;
        }
    }
    // An unsaved document gets its first file name from the save dialog, and an empty name means
    // the dialog was cancelled.
    if (doc->isStateNew()) {
        if (Prompter::question(
                parent, tr("neues Dokument"),
                tr("Das Dokument wurde noch nicht gespeichert.\nSie müssen das Dokument speichern, "
                   "um es zur Synchronisation freizugeben."),
                QMessageBox::Save | QMessageBox::Cancel) != QMessageBox::Save)
            return false;
        const QString name = KQRFileDialogHelper::getSaveFileName(
            parent, tr("Datei speichern"), doc->getFilepath(), tr("Werkolog (*.wl2)"), nullptr, {},
            KQRFileDialogHelper::FD_DB_SAVE);
        if (name.isEmpty())
            return false;
        const int r = doc->saveDocument(name);
        if (r == 2)
            Prompter::critical(parent, tr("Fehler"),
                               tr("Beim Speichern des Dokuments ist ein Fehler aufgetreten!"));
        if (r != 0)
            return false;
        // The path is read after saving, so it is the name chosen in the dialog.
        host->addRecentFile(doc->getFilepath());
    }
    const QString path = doc->getFilepath();
    if (path.isEmpty()) {
        Prompter::critical(parent, tr("Fehler"), tr("Die Dokument-Datei wurde nicht gefunden!"));
        return false;
    }
    // The list holds local document paths, so finding this one means synchronisation is already
    // on, which counts as success.
    if (syncList.isInSyncFilelist(path)) {
        Prompter::information(parent, title,
                              tr("Synchronisation ist für dieses Dokument bereits eingeschaltet."));
        return true;
    }
    QString folder;
    // A nonzero result aborts without a message here.
    if (getDropboxFolder(folder) != 0)
        return false;
    const QString exchange = exchangeFolderOf(folder);
    // A missing exchange folder is first handed to authorizeDropbox, and the start is refused only
    // if that fails.
    if (!QDir(exchange).exists() && !authorizeDropbox(QDir(exchange)))
        return false;
    const QString fileName = QFileInfo(path).fileName();
    const QString copy = native(exchange + QLatin1Char('/') + fileName);
    // A listed document of that name whose exchange copy is gone just now would take this
    // document's copy for its own and be replaced by it at its next synchronisation.
    const QString bound = syncList.syncFileWithName(fileName);
    if (!bound.isNull()) {
        refuseSameName(path, bound);
        return false;
    }
    // For a name collision in the exchange folder, the same-name message is shown if a listed
    // document claims that copy. Otherwise the copy came from elsewhere and is never overwritten.
    if (QFileInfo::exists(copy)) {
        const QString other = syncList.checkSyncFileList4DropboxFile(fileName);
        if (!other.isNull())
            refuseSameName(path, other);
        else
            Prompter::critical(
                parent, tr("Dropbox Fehler"),
                tr("Die Synchronisation über Dropbox kann für das Dokument\n%1\nnicht eingeschaltet "
                   "werden.\nEs existiert bereits ein Dokument gleichen Namens im Dropbox Ordner, "
                   "das aus anderer Quelle stammt.")
                    .arg(native(path)));
        return false;
    }
    // The size is measured before any save below and only decides whether progress notices appear
    // and how the final message reads.
    const qint64 size = QFileInfo(path).size();
    const bool large = size >= largeFileSize;
    // Cancel here does not abort: the file as last saved is what gets copied, and doc_modified
    // stays set.
    if (doc_modified) {
        const auto answer =
            Prompter::question(parent, tr("Dokument geändert"),
                               tr("Das Dokument wurde geändert. Möchten Sie die Änderungen speichern?"),
                               QMessageBox::Save | QMessageBox::Cancel);
        if (answer == QMessageBox::Save) {
            auto saving = note(large, parent, tr("Das Dokument wird gespeichert."));
            host->askForSubmit();
            const int r = doc->saveDocument();
            if (r != 0) {
                // The notice is dropped before the error dialog so the two do not overlap.
                saving.reset();
                if (r == 2)
                    Prompter::critical(parent, title,
                                       tr("Beim Speichern des Dokuments ist ein Fehler aufgetreten!\nDie "
                                          "Synchronisation über Dropbox konnte für das Dokument\n%1\nnicht "
                                          "eingeschaltet werden.\n")
                                           .arg(native(path)));
                return false;
            }
            doc_modified = false;
            host->addRecentFile(path);
        }
    }
    BusyCursor::set();
    auto copying = note(large, parent, tr("Das Dokument wird in den Dropbox-Ordner kopiert."));
    SyncFileOps::Error e;
    const bool ok = SyncFileOps::instance()->copy(path, copy, &e);
    // The notice and busy cursor end before any result dialog, on success and on failure alike.
    copying.reset();
    BusyCursor::restore();
    if (!ok) {
        Prompter::critical(parent, tr("Dateifehler"),
                           tr("Kopieren des Dokuments %1 in den Ordner\n %2\n fehlgeschlagen.\n\n")
                                   .arg(fileName, native(exchange)) +
                               QStringLiteral("Fehler %1\n%2").arg(e.code).arg(e.text));
        return false;
    }
    // Stores the local and the copy's modification times, which stopDropboxSync reads back as
    // index 1 and 2 to tell which side has changed since.
    syncList.addSyncFile2List(path,
                              syncTimes{QFileInfo(path).lastModified(), QFileInfo(copy).lastModified()});
    // Sizes are shown in decimal megabytes by integer division, so 25,400,000 bytes shows as 25
    // MB.
    if (large)
        Prompter::information(
            parent, title,
            tr("Das Dokument wird jetzt im Hintergrund von der Dropbox-Software hochgeladen.\nDieser "
               "Vorgang kann mehrere Minuten dauern (Dateigröße: %1 MB)\nAnschließend steht das "
               "Dokument zur Bearbeitung auf dem Mobilgerät zur Verfügung.\n")
                .arg(size / 1000000));
    else
        Prompter::information(
            parent, title,
            tr("Das Dokument wird jetzt im Hintergrund von der Dropbox-Software hochgeladen.\n"
               "Anschließend steht das Dokument zur Bearbeitung auf dem Mobilgerät zur "
               "Verfügung.\n"));
    return true;
}

// Returns true when the document is no longer listed afterwards, including when it never was, and
// false when the user cancels or a step fails. The confirmation comes before any check, so it
// appears even without a document.
bool KQRDropboxSync::stopDropboxSync()
{
    KQRDocument *doc = host ? host->getDocument() : nullptr;
    QWidget *parent = parentWidget();
    const QString title = tr("Dropbox Synchronisation");
    if (Prompter::information(
            parent, title,
            tr("Mit dem Ausschalten der Synchronisation über Dropbox steht das Dokument nicht mehr "
               "zur Bearbeitung auf einem Mobilgerät (Smartphone, Tablet-PC, Notebook) zur "
               "Verfügung.\n\nVorgang fortsetzen?"),
            QMessageBox::Ok | QMessageBox::Cancel) != QMessageBox::Ok)
        return false;
    // The list is searched by the absolute path, so a relative document path still matches its
    // entry.
    const QString path = doc ? QFileInfo(doc->getFilepath()).absoluteFilePath() : QString();
    if (!doc || doc->getFilepath().isEmpty() || !syncList.isInSyncFilelist(path)) {
        Prompter::information(parent, title,
                              tr("Synchronisation ist für dieses Dokument nicht eingeschaltet."));
        return true;
    }
    // The list entry is removed only here, after every other step has succeeded or the user has
    // chosen to switch off anyway.
    auto finish = [&]() {
        syncList.removeFromSyncFilelist(path);
        Prompter::information(
            parent, title,
            tr("Die Synchronisation über Dropbox wurde ausgeschaltet.\nDas Dokument steht nicht "
               "mehr zur Bearbeitung auf einem Mobilgerät (Smartphone, Tablet-PC, Notebook) zur "
               "Verfügung."));
        return true;
    };
    // Offered when the exchange folder or copy is missing. The default button is Cancel (index 1),
    // and only the first button drops the list entry, without touching any file.
    auto offAnyway = [&](const QString &text) {
        const int answer =
            Prompter::instance()->choose(Prompter::Critical, parent, tr("Dropbox Fehler"), text, QString(),
                                         {tr("Synchronisation ausschalten"), tr("Abbrechen")}, 1);
        return answer == 0 ? finish() : false;
    };

    QString folder;
    if (getDropboxFolder(folder) != 0)
        return false;
    const QString exchange = exchangeFolderOf(folder);
    if (!QDir(exchange).exists())
        return offAnyway(
            tr("Fehler im Dropbox-Ordner:\nDer Unterordner '%1' existiert nicht im Dropbox-Ordner\n "
               "%2.\n\nSynchronisation trotzdem ausschalten?")
                .arg(nativeSub(), native(folder)));
    const QString fileName = QFileInfo(path).fileName();
    const QString copy = native(exchange + QLatin1Char('/') + fileName);
    if (!QFileInfo::exists(copy))
        return offAnyway(tr("Fehler im Dropbox-Ordner:\nDie Datei %1 existiert nicht im Dropbox-Ordner\n "
                            "%2.\n\nSynchronisation trotzdem ausschalten?")
                             .arg(fileName, native(exchange)));

    // The document changed here too since the last synchronisation (a save whose copy did not
    // reach the exchange folder): the conflict rule keeps both, the local document wins and the
    // mobile version goes beside it, instead of one side replacing the other unseen.
    const QDateTime storedLocal = syncList.getDatefromSyncFile(path, 1);
    // Index 1 is the local time and index 2 the copy's time stored when synchronisation was
    // switched on or last run. The conflict handler runs only when both times are stored and both
    // sides differ from them, and any result but 2 aborts.
    const QDateTime storedCopy = syncList.getDatefromSyncFile(path, 2);
    if (storedLocal.isValid() && storedCopy.isValid() && storedLocal != QFileInfo(path).lastModified() &&
        storedCopy != QFileInfo(copy).lastModified() && dropboxSyncConflictHandler(path, exchange) != 2)
        return false;
    // Any change of the exchange copy counts, also one whose time went backwards.
    const QDateTime stored = syncList.getDatefromSyncFile(path, 2);
    // When mobile changes are pending, the exchange copy by default replaces the local file before
    // the copy is deleted, so those changes are not lost.
    if (stored != QFileInfo(copy).lastModified()) {
        bool takeOver = true;
        if (doc_modified) {
            // The default button is Cancel (index 2). Answer 0 discards local edits and takes over
            // the copy, 1 keeps the local document and drops the mobile changes, and anything else
            // aborts.
            const int answer = Prompter::instance()->choose(
                Prompter::Critical, parent, tr("Dropbox Konflikt"),
                tr("Sie haben Änderungen am Dokument vorgenommen, obwohl Änderungen vom Mobilgerät zur "
                   "Synchronisation anstehen.\n\nVorgang fortsetzen?"),
                QString(),
                {tr("aktuelle Änderungen verwerfen"), tr("Änderungen des Mobilgeräts verwerfen"),
                 tr("Abbrechen")},
                2);
            if (answer == 1) {
                takeOver = false;
                const int save = Prompter::instance()->choose(
                    Prompter::Question, parent, tr("Dokument geändert"),
                    tr("Möchten Sie die Änderungen jetzt speichern?"), QString(),
                    {tr("Änderungen jetzt speichern"), tr("Änderungen später speichern")}, 0);
                // Saving later keeps doc_modified set, and the exchange copy is still deleted
                // below.
                if (save == 0) {
                    host->askForSubmit();
                    const int r = doc->saveDocument();
                    if (r == 2)
                        Prompter::critical(
                            parent, title,
                            tr("Beim Speichern des Dokuments ist ein Fehler aufgetreten!\nDie "
                               "Synchronisation über Dropbox konnte für das Dokument\n%1\nnicht "
                               "ausgeschaltet werden.\n")
                                .arg(native(path)));
                    if (r != 0)
                        return false;
                    doc_modified = false;
                }
            } else if (answer != 0) {
                return false;
            }
        }
        if (takeOver) {
            // The document is closed without its own save, since its contents are about to be
            // replaced by the exchange copy.
            if (!host->closeDocument(false)) {
                Prompter::critical(
                    parent, title,
                    tr("Fehler beim Schließen des Dokuments.\nDie Synchronisation über Dropbox konnte "
                       "für das Dokument\n%1\nnicht ausgeschaltet werden.\n")
                        .arg(native(path)));
                return false;
            }
            if (copyDropboxFile2LocalFolder(copy, path, false) != 0)
                return false;
            // The local file now holds the mobile version and is reopened from the same path.
            if (doc->openDocument(path) != 0) {
                Prompter::critical(
                    parent, tr("Fehler"),
                    tr("Beim Öffnen des Dokuments ist ein Fehler aufgetreten!\nDie Synchronisation über "
                       "Dropbox konnte für das Dokument\n%1\nnicht ausgeschaltet werden.\n")
                        .arg(native(path)));
                return false;
            }
            doc_modified = false;
        }
    }
    {
        // The override cursor lasts only for this block, so it is gone before the final message.
        KQROverrideCursor busy;
        SyncFileOps::Error e;
        // A failed delete is reported but does not stop the switch-off, and the list entry is
        // still removed.
        if (!SyncFileOps::instance()->remove(copy, &e))
            Prompter::critical(
                parent, tr("Dropbox Fehler"),
                tr("Die Datei\n%1\nkonnte nicht gelöscht werden.\nSie müssen die Datei manuell "
                   "löschen.")
                    .arg(copy));
    }
    return finish();
}
