// Taking over a document that another device put into the exchange folder.
#include "sync/kqrdropboxsync.h"

#include "sync/kqrsynchost.h"
#include "sync/syncfileops.h"

#include "platform/busycursor.h"
#include "platform/kqrfiledialoghelper.h"
#include "platform/prompter.h"

#include <QCoreApplication>
#include <QFileInfo>

// Binds a document created on the mobile device to a new local copy. The user picks the file
// inside the exchange folder, then a local folder, and the file is copied there and listed with
// both times. Unlike switching on, a missing exchange folder is not authorised here but ends the
// process.
void KQRDropboxSync::newDropboxFile()
{
    QWidget *parent = parentWidget();
    const QString title = tr("Dropbox Synchronisation");
    if (Prompter::information(
            parent, title,
            tr("Um die Dropbox-Synchronisation für ein auf dem Mobilgerät neu erstelltes Dokument "
               "einzuschalten, muss "
               "das Dokument in Ihrem Dropbox-Ordner (Unterordner %1) liegen.\nDas Dokument wird in einen "
               "lokalen "
               "Ordner kopiert und steht dort zur Bearbeitung zur Verfügung.\nBearbeiten Sie immer die Datei "
               "in "
               "diesem Ordner und nie im Dropbox-Ordner!\nStellen Sie sicher, dass das Dokument nie "
               "gleichzeitig auf "
               "beiden Geräten bearbeitet wird, da sonst ein Konflikt auftritt.\n\nVorgang fortsetzen?")
                .arg(nativeSub()),
            QMessageBox::Ok | QMessageBox::Cancel) != QMessageBox::Ok)
        return;
    QString folder;
    // A nonzero result ends without a message.
    if (getDropboxFolder(folder) != 0)
        return;
    const QString exchange = exchangeFolderOf(folder);
    if (!QDir(exchange).exists()) {
        Prompter::critical(
            parent, tr("Dropbox Fehler"),
            tr("Fehler im Dropbox-Ordner:\nDer Unterordner '%1' existiert nicht im Dropbox-Ordner\n "
               "%2.\nDer Vorgang wird abgebrochen.")
                .arg(nativeSub(), QDir::toNativeSeparators(folder)));
        return;
    }
    Prompter::information(parent, title,
                          tr("Wählen Sie im folgenden Dialog die neue Datei in Ihrem Dropbox-Ordner aus.\n"));
    const QString source = Prompter::instance()->getOpenFileName(parent, tr("Dokument auswählen"), exchange,
                                                                 tr("Werkolog (*.wl2 *.wkb)"));
    // An empty result means the file dialog was cancelled.
    if (source.isEmpty())
        return;
    const QString fileName = QFileInfo(source).fileName();
    // A copy that already belongs to a listed document would be bound to two local files.
    if (syncList.isInSyncFilelist(source)) {
        Prompter::information(parent, title,
                              tr("Synchronisation ist für dieses Dokument bereits eingeschaltet."));
        return;
    }
    // Refused when any listed document has the same file name, because both would share one
    // exchange copy.
    const QString other = syncList.syncFileWithName(fileName);
    if (!other.isNull()) {
        refuseSameName(source, other);
        return;
    }
    Prompter::information(
        parent, title,
        tr("Wählen Sie im folgenden Dialog den Ordner, in dem Sie das Dokument bearbeiten und "
           "speichern wollen.\n"));
    auto chooseFolder = [&]() {
        return KQRFileDialogHelper::getExistingDirectory(parent, tr("Dropbox Synchronisation"),
                                                         QFileDialog::ShowDirsOnly,
                                                         KQRFileDialogHelper::FD_DB_OPEN);
    };
    QString targetFolder = chooseFolder();
    if (targetFolder.isEmpty())
        return;
    // The target keeps the source's file name, and only the folder changes on each retry.
    QString target = QDir::toNativeSeparators(targetFolder + QLatin1Char('/') + fileName);
    const QString sourceFile = QFileInfo(source).canonicalFilePath();
    bool replace = false;
    // Loops until the target does not exist or the user agrees to replace it. Cancelling a folder
    // dialog or the choice leaves without copying.
    while (QFileInfo::exists(target)) {
        // The exchange copy itself would become the local document, and switching
        // synchronisation off deletes the exchange copy.
        if (QFileInfo(target).canonicalFilePath() == sourceFile) {
            Prompter::warning(parent, title,
                              tr("Das Dokument %1 liegt bereits in diesem Ordner.\nWählen Sie einen Ordner "
                                 "außerhalb des Dropbox-Ordners.")
                                  .arg(fileName));
        } else {
            // The default button is Cancel (index 2); 0 replaces the file and 1 asks for another
            // folder.
            const int answer = Prompter::instance()->choose(
                Prompter::Warning, parent, title, tr("%1 besteht bereits.\n").arg(target), QString(),
                {tr("Datei ersetzen"), tr("Anderen Ordner wählen"), tr("Abbrechen")}, 2);
            if (answer == 0) {
                replace = true;
                break;
            }
            if (answer != 1)
                return;
        }
        targetFolder = chooseFolder();
        if (targetFolder.isEmpty())
            return;
        target = QDir::toNativeSeparators(targetFolder + QLatin1Char('/') + fileName);
    }
    const QString failed = tr("Kopieren des Dokuments %1 in den Ordner\n %2\n fehlgeschlagen.\n\n")
                               .arg(fileName, QDir::toNativeSeparators(targetFolder));
    // Only a replaced target can be the document open right now, and it is not overwritten while
    // being edited.
    if (replace && isDocumentOpen(target)) {
        Prompter::critical(parent, tr("Fehler"),
                           failed + tr("Das Dokument ist momentan zur Bearbeitung geöffnet."));
        return;
    }
    // The same threshold as switching on decides whether a progress notice is shown.
    const bool large = QFileInfo(source).size() >= largeFileSize;
    BusyCursor::set();
    std::unique_ptr<Prompter::NoticeHandle> note;
    if (large) {
        note = Prompter::instance()->showNotice(parent, title,
                                                tr("Das Dokument %1 wird in den Ordner\n %2\n kopiert.")
                                                    .arg(fileName, QDir::toNativeSeparators(targetFolder)));
        QCoreApplication::processEvents();
    }
    // As in every copy from the exchange folder, the time of the version copied.
    const QDateTime sourceTime = QFileInfo(source).lastModified();
    // A replaced target is renamed over only once the copy is whole.
    SyncFileOps::Error e;
    const bool ok = SyncFileOps::instance()->copy(source, target, &e);
    note.reset();
    BusyCursor::restore();
    if (!ok) {
        Prompter::critical(parent, tr("Dateifehler"),
                           failed + QStringLiteral("Fehler %1\n%2").arg(e.code).arg(e.text));
        return;
    }
    // The local time is read after the copy and the copy's time from before it, forming the same
    // pair that switching on stores.
    syncList.addSyncFile2List(target, syncTimes{QFileInfo(target).lastModified(), sourceTime});
    const auto open = Prompter::information(
        parent, title,
        tr("Das Dokument %1 steht jetzt zur Bearbeitung im Ordner %2 zur Verfügung.\nDie Synchronisation "
           "über Dropbox "
           "wurde für das Dokument eingeschaltet.\nWenn die mobile Bearbeitung des Dokuments dauerhaft nicht "
           "mehr "
           "erforderlich ist, schalten Sie die Synchronisation aus, um den Speicherplatz in Ihrer Dropbox "
           "freizugeben.\n\nStellen Sie sicher, dass das Dokument nie gleichzeitig auf beiden Geräten "
           "bearbeitet "
           "wird, da sonst ein Konflikt auftritt.\n\nDokument zur Bearbeitung öffnen?")
            .arg(fileName, QDir::toNativeSeparators(targetFolder)),
        QMessageBox::Yes | QMessageBox::No);
    // Without a host, the document stays listed but is not opened.
    if (open != QMessageBox::Yes || !host)
        return;
    const int r = host->openDocument(target, true, false);
    // Result 2 from opening falls back to creating a new document, and other failures leave things
    // as they are.
    if (r == 0)
        host->addRecentFile(target);
    else if (r == 2)
        host->createDocument();
}
