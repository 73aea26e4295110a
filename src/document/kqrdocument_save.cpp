// Saving the working copy into the document file, and the settings backup after each save.
#include "document/documenthost.h"
#include "document/kqrallentrytablemodel.h"
#include "document/kqrdocument.h"
#include "document/kqrdocumentschema.h"
#include "document/kqrsqltablemodel.h"
#include "document/lifecycle/backuprotation.h"
#include "document/lifecycle/databasecheck.h"
#include "document/lifecycle/documentfilewriter.h"
#include "document/lifecycle/durablefile.h"
#include "document/lifecycle/filedigest.h"
#include "document/lifecycle/settingsbackupfiles.h"
#include "document/lifecycle/trackeddatabase.h"
#include "platform/busycursor.h"
#include "platform/prompter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

#include <cstdio>
#include <utility>

namespace
{

// Deletes the queued files that really lie inside the attachment folder. Names come from
// document rows, which may have been written by anyone: "../" or links never reach out.
void removeAttachments(const QStringList &paths, const QString &documentPath, const QStringList &inUse)
{
    const QString folder = QFileInfo(KQRDocument::attachmentFolder(documentPath)).canonicalFilePath();
    if (folder.isEmpty())
        return;
    for (const QString &path : paths) {
        const QFileInfo info(path);
        if (!info.isFile() || info.isSymLink())
            continue;
        // A cell that names the file again (a reverted edit, a copied row) keeps it.
        if (inUse.contains(info.fileName()))
            continue;
        if (QFileInfo(info.canonicalPath()).canonicalFilePath() != folder)
            continue;
        QFile::remove(info.canonicalFilePath());
    }
}

// Moves the working copy beside a new file. From a folder that refuses changes (one that
// turned read-only) it is copied instead, and the old one stays where it is.
bool moveWorkingCopy(const QString &from, const QString &to)
{
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    QString error;
    const QString temp = DurableFile::copyToTemporary(from, to, &error);
    if (temp.isEmpty() || !DurableFile::replace(temp, to, &error)) {
        if (!temp.isEmpty())
            QFile::remove(temp);
        return false;
    }
    QFile::remove(from);
    return true;
}

// Two spellings of one path, whether a file is there or not.
bool samePath(const QString &a, const QString &b)
{
    return QDir::cleanPath(QFileInfo(a).absoluteFilePath()) ==
           QDir::cleanPath(QFileInfo(b).absoluteFilePath());
}

} // namespace

QString KQRDocument::targetRefusal(const QString &target) const
{
    const QString native = QDir::toNativeSeparators(target);
    // Written over, a working copy would go into its document's file at the next save, and a
    // lock file would be removed with the lock.
    if (samePath(target, filepath_working_copy) || WorkingCopyLock::isInUse(target))
        return tr("Die Datei\n%1\ngehört zu einem geöffneten Dokument und kann nicht überschrieben werden.")
            .arg(native);
    // A name the open would refuse is not written: the document could not be opened again.
    const QFileInfo info(target);
    const int nameLength = QFile::encodeName(info.fileName()).size();
    const int longestName = DurableFile::longestDocumentName(info.absolutePath());
    if (nameLength > longestName)
        return tr("Die Datei\n%1\nkann nicht gespeichert werden: ihr Name ist zu lang (%2 Bytes, "
                  "erlaubt sind höchstens %3 Bytes).\nWählen Sie einen kürzeren Namen.")
            .arg(native)
            .arg(nameLength)
            .arg(longestName);
    return QString();
}

QString KQRDocument::attachmentFolder(const QString &documentPath)
{
    const QFileInfo info(documentPath);
    return info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral("_files");
}

QStringList KQRDocument::attachmentNamesInUse() const
{
    QStringList names;
    QSqlQuery query(db);
    for (const char *table : {"entry_scheduleddelivery", "entry_constructionmaterial"}) {
        if (!query.exec(QStringLiteral(
                            "SELECT DISTINCT document FROM %1 WHERE document IS NOT NULL AND document <> ''")
                            .arg(QLatin1String(table))))
            continue;
        while (query.next())
            names.append(query.value(0).toString());
    }
    return names;
}

QList<KQRSqlTableModel *> KQRDocument::heldModels()
{
    QList<KQRSqlTableModel *> models = {model_meta,     model_kqr,      model_addresslist,
                                        model_company1, model_company2, model_external_entry_number,
                                        model_entry_all};
    models += model_addresslist_item.values();
    for (QMap<int, KQRSqlTableModel *> *cache : entryModelCaches())
        models += cache->values();
    return models;
}

void KQRDocument::readAllModelRows()
{
    for (KQRSqlTableModel *model : heldModels()) {
        if (model)
            model->fetch_all();
    }
}

bool KQRDocument::submitAllModels(QString *error)
{
    const QList<KQRSqlTableModel *> models = heldModels();
    for (KQRSqlTableModel *model : models) {
        if (!model || !model->isDirty())
            continue;
        if (!model->submitAll()) {
            const QString words = DatabaseCheck::inWords(model->lastError().databaseText());
            *error = words.trimmed().isEmpty() ? model->lastError().text() : words;
            if (error->trimmed().isEmpty())
                *error = db.lastError().text();
            // A folder that turned read-only refuses the journal: say so.
            const QString refusal =
                DurableFile::writeRefusal(QFileInfo(filepath_working_copy).absolutePath());
            if (!refusal.isEmpty())
                *error += QStringLiteral("\n") + refusal;
            return false;
        }
    }
    return true;
}

bool KQRDocument::reopenWorkingCopy(bool holdsFile)
{
    if (!openConnection(filepath_working_copy)) {
        Prompter::critical(DocumentHost::instance()->messageParent(), tr("Datenbankfehler"),
                           db.lastError().text());
        releaseDatabase();
        working_copy_lock.unlock();
        real_name_lock.unlock();
        return false;
    }
    state_valid = true;
    createModels();
    noteFileState(holdsFile, FileIdentity::of(filepath));
    emit documentOpened(this);
    return true;
}

int KQRDocument::saveDocument(const QString &requestedTarget)
{
    if (!state_valid)
        return 2;
    // The last save's backups and settings are in place before this one moves them.
    work_behind_save.wait();
    // A working copy still being copied is whole before anything is written to it.
    if (!awaitWorkingCopy()) {
        Prompter::critical(DocumentHost::instance()->messageParent(),
                           damage_title.isEmpty() ? tr("Datenbankfehler") : damage_title,
                           damage_found + QStringLiteral("\n") + tr("Das Dokument wurde nicht gespeichert."));
        return 2;
    }
    // The saved file takes every index along: its next open makes none.
    finishIndexes();
    QWidget *parent = DocumentHost::instance()->messageParent();
    if (demo_project) {
        Prompter::warning(parent, tr("Speichern"), tr("Das Musterprojekt kann nicht gespeichert werden."));
        return 1;
    }

    // A large document's file may still be read for damage; the answer decides whether the
    // working copy may be written over any file.
    if (!awaitWholeness()) {
        Prompter::critical(parent, tr("Datenbankfehler"),
                           damage_found + QStringLiteral("\n") + tr("Das Dokument wurde nicht gespeichert."));
        return 2;
    }

    // Saving as the document's own file is saving in place.
    QString target = requestedTarget;
    if (!target.isEmpty() && !filepath.isEmpty()) {
        const QString canonicalTarget = QFileInfo(target).canonicalFilePath();
        if (!canonicalTarget.isEmpty() && canonicalTarget == QFileInfo(filepath).canonicalFilePath())
            target.clear();
    }
    const bool inPlace = target.isEmpty();

    // A refused write has been reported; the document stays open as it is.
    if (!setFileVersion(KQRDocumentSchema::FileVersion))
        return 2;

    // A leftover working copy of the target, removed before the file is written.
    QString staleCopy;
    if (inPlace) {
        const QFileInfo file(filepath);
        // The new file is renamed into place, so its folder must be writable too. The
        // system's reason comes with the message, as it does for a full disk.
        QString refusal;
        if (!filepath.isEmpty()) {
            refusal = DurableFile::writeRefusal(filepath);
            if (refusal.isEmpty())
                refusal = DurableFile::writeRefusal(file.absolutePath());
        }
        if (filepath.isEmpty() || !refusal.isEmpty()) {
            Prompter::warning(
                parent, tr("Speicher-Fehler"),
                tr("Sie können die Datei %1 nicht speichern, da sie keine Schreibrechte "
                   "besitzen.\nWählen Sie im Menü 'Datei' den Menüpunkt 'Speichern unter',\num die "
                   "Datei unter einem anderen Namen oder in einen anderen Ordner zu speichern.\n")
                        .arg(QDir::toNativeSeparators(filepath)) +
                    refusal);
            return 1;
        }
    } else if (const QString refusal = targetRefusal(target); !refusal.isEmpty()) {
        Prompter::warning(parent, tr("Speicher-Fehler"), refusal);
        return 1;
    } else if (!samePath(target + QStringLiteral(".workingcopy"), filepath_working_copy)) {
        // The target's working copy: refused while another process works on the target,
        // otherwise a leftover that would later be opened instead of the file we write. Our
        // own stays: the document's file was removed while it was open and is written again.
        staleCopy = target + QStringLiteral(".workingcopy");
        if (WorkingCopyLock::isHeld(staleCopy)) {
            Prompter::warning(parent, tr("Dateifehler"),
                              tr("Die Datei\n%1\nist in einem anderen Werkolog-Programmfenster geöffnet und "
                                 "kann nicht überschrieben werden.")
                                  .arg(QDir::toNativeSeparators(target)));
            return 1;
        }
    }

    if (format_upgraded &&
        Prompter::warning(parent, tr("Datei-Warnung"),
                          tr("Das Dokument wurde mit einer früheren Programmversion erstellt.\nWenn Sie das "
                             "Dokument jetzt speichern, wird es im aktuellen Dateiformat gespeichert.\nSie "
                             "können das Dokument dann nicht mehr mit früheren Programmversionen "
                             "bearbeiten.\n\nVorgang fortsetzen?"),
                          QMessageBox::Ok | QMessageBox::Cancel) != QMessageBox::Ok)
        return 1;

    // Pending edits reach the working copy before the models go; one the database refuses
    // stops the save with the document open and every edit still there.
    QString submitError;
    if (!submitAllModels(&submitError)) {
        Prompter::critical(parent, tr("Datenbankfehler"), submitError);
        return 2;
    }
    // The leftover goes only once nothing can stop the save any more; its journals go too: our
    // working copy moves there and must never meet them.
    if (!staleCopy.isEmpty()) {
        QString error;
        QFile stale(staleCopy);
        if (!DatabaseCheck::removeJournals(staleCopy, &error) || (stale.exists() && !stale.remove())) {
            if (error.isEmpty())
                error = stale.errorString();
            Prompter::critical(parent, tr("Dateifehler"),
                               tr("Fehler beim Kopieren der Working Copy Datei.") + QStringLiteral("\n") +
                                   error);
            return 1;
        }
    }
    // Asked only when there is something to remove: it reads two whole sections.
    const QStringList attachmentsInUse = files_to_remove.isEmpty() ? QStringList() : attachmentNamesInUse();

    // The working copy was checked whole when it was opened (or made new by us). Written since
    // by this connection alone, it is whole after every finished transaction, as SQLite makes
    // it: it is copied while the connection stays open, and the models stay as they are. When
    // anything else may have changed it, it is closed, checked whole and reopened.
    // Saved under another name, it is closed and reopened there, but needs no check either.
    const bool knownWhole = !wholeness_unknown && transaction_depth == 0 && TrackedDatabase::isIdle(db) &&
                            TrackedDatabase::unchangedByOthers(filepath_working_copy);
    kept_models_on_save = inPlace && knownWhole;
    saved_state = FileIdentity();
    if (kept_models_on_save) {
        BusyCursor::set();
        const bool written = DocumentFileWriter::saveInPlace(
            filepath_working_copy, filepath, BackupRotation::numberOfBackups(),
            TrackedDatabase::readHandle(filepath_working_copy), &saved_state, &retired_backup);
        BusyCursor::restore();
        if (!written)
            return 2;
        noteFileState(true, FileIdentity::of(filepath));
    } else if (!writeClosed(target, knownWhole)) {
        return 2;
    } else {
        // Whole when it was written: checked then, or known whole.
        wholeness_unknown = false;
    }

    rememberSavedFile();
    structure_extended = false;
    // The user need not wait for the settings backup or for the oldest backup's space.
    if (const DocumentHost::SettingsExporter exporter = DocumentHost::instance()->settingsExporter()) {
        const QString folder = SettingsBackupFiles::folder();
        if (SettingsBackupFiles::makeFolder(folder))
            work_behind_save.add([folder, exporter] { SettingsBackupFiles::writeInto(folder, exporter); });
    } else {
        saveSettings();
    }
    if (!retired_backup.isEmpty())
        work_behind_save.add(
            [retired = std::exchange(retired_backup, QString())] { QFile::remove(retired); });
    removeAttachments(files_to_remove, filepath, attachmentsInUse);
    files_to_remove.clear();

    if (!kept_models_on_save && !reopenWorkingCopy(true))
        return 2;
    state_new = false;
    doc_modified = false;
    emit documentSaved(this);
    return 0;
}

bool KQRDocument::writeClosed(const QString &target, bool knownWhole)
{
    QWidget *parent = DocumentHost::instance()->messageParent();
    // Close for writing: the working copy is a complete database file once the connection
    // has let go of it.
    emit documentClosed(this);
    state_valid = false;
    destroyModels();
    // A transaction still open here is ended as its own rules say: committed, or rolled
    // back when an inner level failed.
    while (transaction_depth > 0)
        endTransaction();
    releaseDatabase();

    // A damaged working copy is never written over a file.
    QString damage;
    if (!knownWhole && !DatabaseCheck::quickCheck(filepath_working_copy, &damage)) {
        Prompter::critical(
            parent, tr("Datenbankfehler"),
            tr("Die Arbeitskopie\n%1\nist beschädigt:\n%2\nDas Dokument wurde nicht gespeichert.")
                .arg(QDir::toNativeSeparators(filepath_working_copy), damage));
        reopenWorkingCopy();
        return false;
    }

    if (target.isEmpty()) {
        BusyCursor::set();
        const bool written = DocumentFileWriter::saveInPlace(filepath_working_copy, filepath,
                                                             BackupRotation::numberOfBackups(), -1,
                                                             &saved_state, &retired_backup);
        BusyCursor::restore();
        if (!written) {
            reopenWorkingCopy();
            return false;
        }
        return true;
    }
    const QString newCopy = target + QStringLiteral(".workingcopy");
    WorkingCopyLock newLock;
    bool moved = DocumentFileWriter::saveAs(filepath_working_copy, target, &saved_state);
    // The document's own file written again: its working copy is the one beside it already.
    if (moved && samePath(newCopy, filepath_working_copy)) {
        filepath = target;
        return true;
    }
    if (moved) {
        moved = newLock.lock(newCopy) == WorkingCopyLock::Acquired &&
                moveWorkingCopy(filepath_working_copy, newCopy);
        if (!moved)
            Prompter::critical(parent, tr("Dateifehler"), tr("Fehler beim Kopieren der Working Copy Datei."));
    }
    if (!moved) {
        newLock.unlock();
        reopenWorkingCopy();
        return false;
    }
    working_copy_lock.swap(newLock);
    newLock.unlock();
    // The document now lives under the name it was saved as.
    real_name_lock.unlock();
    filepath = target;
    filepath_working_copy = newCopy;
    return true;
}

void KQRDocument::saveSettings()
{
    SettingsBackupFiles::write(SettingsBackupFiles::folder(), [](const QString &path) {
        return DocumentHost::instance()->exportSettings(path);
    });
}

void KQRDocument::rememberSavedFile()
{
    // Up to this size the saved bytes' digest is taken behind the save, so the next open needs
    // the digest only, not the whole check; reading a larger file once more after every save
    // would cost more than the check it spares.
    // Read as it was written only: a file replaced since by someone else is not ours to vouch for.
    constexpr qint64 RememberedUpTo = 32 * 1024 * 1024;
    if (!saved_state.isValid() || saved_state.size >= RememberedUpTo)
        return;
    work_behind_save.add([path = filepath, state = saved_state] {
        FileDigest::rememberWhole(FileDigest::of(path, state, nullptr, false));
    });
}
