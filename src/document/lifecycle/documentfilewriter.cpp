#include "document/lifecycle/documentfilewriter.h"

#include "document/documenthost.h"
#include "document/lifecycle/backuprotation.h"
#include "document/lifecycle/databasecheck.h"
#include "document/lifecycle/durablefile.h"
#include "platform/prompter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace
{
// A document reached through a symbolic link is written where the link points, so the
// link stays a link.
QString resolved(const QString &path)
{
    const QFileInfo info(path);
    return info.isSymLink() ? info.symLinkTarget() : path;
}

// A journal SQLite left beside the replaced file holds pages of that file: beside the new one it
// would be rolled into it at the next open, which then finds the document damaged.
void dropJournalsOfReplaced(const QString &path)
{
    QString error;
    if (!DatabaseCheck::removeJournals(path, &error))
        qWarning("Journal beside %s stays: %s", qPrintable(path), qPrintable(error));
}

// The system's own reason on a line of its own, so a full disk says so.
QString withReason(const QString &error)
{
    return error.isEmpty() ? QString() : QStringLiteral("\n") + error;
}
} // namespace

QString DocumentFileWriter::writeTemporary(const QString &workingCopy, int sourceHandle,
                                           const QString &target, QString *error, FileIdentity *written)
{
    // The document is ours while we save it: copies of it left by an interrupted save are stale.
    DurableFile::removeLeftovers(target);
    const QString temp = sourceHandle >= 0 ? DurableFile::copyToTemporary(sourceHandle, target, error)
                                           : DurableFile::copyToTemporary(workingCopy, target, error);
    if (temp.isEmpty())
        qWarning("Copy of %s beside %s failed: %s", qPrintable(workingCopy), qPrintable(target),
                 qPrintable(*error));
    // Renaming keeps the file's identity: this is the document's state once it is in place.
    else if (written)
        *written = FileIdentity::of(temp);
    return temp;
}

bool DocumentFileWriter::saveInPlace(const QString &workingCopy, const QString &documentPath, int n,
                                     int sourceHandle, FileIdentity *written, QString *retired)
{
    QWidget *parent = DocumentHost::instance()->messageParent();
    const QString target = resolved(documentPath);
    // The new contents are complete on disk before any old file is moved.
    QString error;
    const QString temp = writeTemporary(workingCopy, sourceHandle, target, &error, written);
    if (temp.isEmpty()) {
        Prompter::warning(
            parent, tr("Dateifehler"),
            tr("Kopieren der Datei\n%1\n fehlgeschlagen.").arg(QDir::toNativeSeparators(workingCopy)) +
                withReason(error));
        return false;
    }
    if (n > 0) {
        BackupRotation::rotate(target, n, retired);
        BackupRotation::keepAsNewest(target);
    }
    if (!DurableFile::replace(temp, target, &error)) {
        qWarning("Rename onto %s failed: %s", qPrintable(target), qPrintable(error));
        QFile::remove(temp);
        if (retired && !retired->isEmpty()) {
            QFile::remove(*retired);
            retired->clear();
        }
        Prompter::warning(
            parent, tr("Dateifehler"),
            tr("Kopieren der Datei\n%1\n fehlgeschlagen.").arg(QDir::toNativeSeparators(workingCopy)) +
                withReason(error));
        return false;
    }
    dropJournalsOfReplaced(target);
    return true;
}

bool DocumentFileWriter::saveAs(const QString &workingCopy, const QString &target, FileIdentity *written)
{
    QWidget *parent = DocumentHost::instance()->messageParent();
    const QString path = resolved(target);
    const QFileInfo info(path);
    if (info.exists() && !info.isFile()) {
        Prompter::critical(
            parent, tr("Dateifehler"),
            tr("Die Datei\n%1\nkonnte nicht gelöscht werden.").arg(QDir::toNativeSeparators(target)));
        return false;
    }
    QString error;
    const QString temp = writeTemporary(workingCopy, -1, path, &error, written);
    if (temp.isEmpty() || !DurableFile::replace(temp, path, &error)) {
        if (!temp.isEmpty())
            QFile::remove(temp);
        Prompter::critical(parent, tr("Dateifehler"),
                           tr("Fehler beim Kopieren der Working Copy Datei.") + withReason(error));
        return false;
    }
    dropJournalsOfReplaced(path);
    return true;
}
