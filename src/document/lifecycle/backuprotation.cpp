#include "document/lifecycle/backuprotation.h"

#include "document/documenthost.h"
#include "document/lifecycle/durablefile.h"
#include "platform/prompter.h"

#include <QDir>
#include <QFile>
#include <QSettings>

#include <cstdio>

const char *const BackupRotation::NumberOfBackupsSettingsKey = "file/NumberOfBackups";

int BackupRotation::numberOfBackups()
{
    return QSettings().value(QLatin1String(NumberOfBackupsSettingsKey), DefaultNumberOfBackups).toInt();
}

QString BackupRotation::backupName(const QString &documentPath, int generation)
{
    if (generation <= 0)
        return QStringLiteral("%1.bak").arg(documentPath);
    if (generation < 10)
        return QStringLiteral("%1.0%2.bak").arg(documentPath).arg(generation);
    return QStringLiteral("%1.%2.bak").arg(documentPath).arg(generation);
}

void BackupRotation::rotate(const QString &documentPath, int n)
{
    if (n <= 0)
        return;
    QWidget *parent = DocumentHost::instance()->messageParent();
    const QString oldest = backupName(documentPath, n - 1);
    if (QFile::exists(oldest) && !QFile::remove(oldest))
        Prompter::warning(
            parent, tr("Dateifehler"),
            tr("Löschen der Backup-Datei\n%1\n fehlgeschlagen.").arg(QDir::toNativeSeparators(oldest)));
    for (int g = n - 1; g >= 1; --g) {
        const QString from = backupName(documentPath, g - 1);
        if (!QFile::exists(from))
            continue;
        const QString to = backupName(documentPath, g);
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
    if (QFile::exists(newest))
        QFile::remove(newest);
    QString error;
    if (QFile::exists(documentPath) && DurableFile::linkOrCopy(documentPath, newest, &error))
        return true;
    Prompter::warning(
        DocumentHost::instance()->messageParent(), tr("Dateifehler"),
        tr("Kopieren der Backup-Datei\n%1\n fehlgeschlagen.").arg(QDir::toNativeSeparators(documentPath)));
    return false;
}
