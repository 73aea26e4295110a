#include "document/lifecycle/backuprotation.h"

#include "document/documenthost.h"
#include "document/lifecycle/durablefile.h"
#include "platform/prompter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QSettings>

#include <algorithm>
#include <cstdio>

#include <sys/stat.h>

const char *const BackupRotation::NumberOfBackupsSettingsKey = "file/NumberOfBackups";

int BackupRotation::numberOfBackups()
{
    const int stored =
        QSettings().value(QLatin1String(NumberOfBackupsSettingsKey), DefaultNumberOfBackups).toInt();
    return qBound(MinNumberOfBackups, stored, MaxNumberOfBackups);
}

QString BackupRotation::backupName(const QString &documentPath, int generation)
{
    if (generation <= 0)
        return QStringLiteral("%1.bak").arg(documentPath);
    if (generation < 10)
        return QStringLiteral("%1.0%2.bak").arg(documentPath).arg(generation);
    return QStringLiteral("%1.%2.bak").arg(documentPath).arg(generation);
}

namespace
{
// A regular file moved out of the way under a temporary name; anything else stays for remove
// to meet, and to report.
bool retire(const QString &path, const QString &documentPath, QString *retired)
{
    struct stat st;
    const QByteArray from = QFile::encodeName(path);
    if (!retired || ::lstat(from.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    const QString name = DurableFile::freeTemporaryName(documentPath);
    if (name.isEmpty() || ::rename(from.constData(), QFile::encodeName(name).constData()) != 0)
        return false;
    *retired = name;
    return true;
}

// The generations below n that exist beside the document, newest first; found from the
// folder's names, so a large n costs nothing.
QList<int> existingGenerations(const QString &documentPath, int n)
{
    const QFileInfo info(documentPath);
    const QString prefix = info.fileName() + QLatin1Char('.');
    QList<int> found;
    const QStringList names =
        info.absoluteDir().entryList({prefix + QStringLiteral("*bak")}, QDir::AllEntries | QDir::Hidden);
    for (const QString &name : names) {
        const QString middle = name.mid(prefix.size(), name.size() - prefix.size() - 3);
        bool ok = middle.isEmpty();
        const int g = ok ? 0 : middle.chopped(middle.endsWith(QLatin1Char('.')) ? 1 : 0).toInt(&ok);
        if (ok && g >= 0 && g < n &&
            BackupRotation::backupName(documentPath, g) == info.absoluteDir().filePath(name))
            found.append(g);
    }
    std::sort(found.begin(), found.end());
    return found;
}
} // namespace

void BackupRotation::rotate(const QString &documentPath, int n, QString *retired)
{
    // With one generation the newest replaces it in one rename (keepAsNewest): there is no
    // moment without a backup.
    if (n <= 1)
        return;
    QWidget *parent = DocumentHost::instance()->messageParent();
    const QList<int> existing = existingGenerations(documentPath, n);
    // Without a newest backup (a save died between moving the chain and taking the newest)
    // its place is free: moving the chain now would leave a moment with no recent backup.
    if (!existing.contains(0))
        return;
    if (existing.contains(n - 1)) {
        const QString oldest = backupName(documentPath, n - 1);
        if (!retire(oldest, documentPath, retired) && !QFile::remove(oldest))
            Prompter::warning(
                parent, tr("Dateifehler"),
                tr("Löschen der Backup-Datei\n%1\n fehlgeschlagen.").arg(QDir::toNativeSeparators(oldest)));
    }
    for (int i = existing.size() - 1; i >= 0; --i) {
        const int g = existing.at(i);
        if (g >= n - 1)
            continue;
        const QString from = backupName(documentPath, g);
        const QString to = backupName(documentPath, g + 1);
        // rename(2) replaces what is in the way: when one generation is stuck, the chain
        // ends there and the oldest movable one goes, never the newest.
        if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
            Prompter::warning(
                parent, tr("Dateifehler"),
                tr("Umbenennen der Backup-Datei\n%1\n fehlgeschlagen.").arg(QDir::toNativeSeparators(from)));
    }
}

bool BackupRotation::keepAsNewest(const QString &documentPath)
{
    const QString newest = backupName(documentPath, 0);
    // A name made by a save that was killed before its rename.
    DurableFile::removeLeftovers(newest);
    QString error;
    if (QFile::exists(documentPath) && DurableFile::linkOrCopyReplacing(documentPath, newest, &error)) {
        // The backups are on disk before the document is replaced.
        DurableFile::syncFolder(QFileInfo(documentPath).absolutePath());
        return true;
    }
    Prompter::warning(
        DocumentHost::instance()->messageParent(), tr("Dateifehler"),
        tr("Kopieren der Backup-Datei\n%1\n fehlgeschlagen.").arg(QDir::toNativeSeparators(documentPath)));
    return false;
}
