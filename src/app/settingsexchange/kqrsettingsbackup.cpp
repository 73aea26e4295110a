#include "app/settingsexchange/kqrsettingsbackup.h"

#include "app/settingsexchange/kqrsettingsexchange.h"
#include "platform/prompter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

QString KQRSettingsBackup::folder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
}

QString KQRSettingsBackup::fileName(int generation)
{
    return QStringLiteral("WKB-Settings.%1.sxf").arg(generation, 2, 10, QLatin1Char('0'));
}

QString KQRSettingsBackup::filePath(const QString &folder, int generation)
{
    return QDir(folder).filePath(fileName(generation));
}

bool KQRSettingsBackup::save(const Writer &writer)
{
    return save(folder(), writer);
}

bool KQRSettingsBackup::save(const QString &folder, const Writer &writer)
{
    if (!QDir().mkpath(folder)) {
        Prompter::critical(
            nullptr, QCoreApplication::translate("KQRDocument", "Fehler"),
            QCoreApplication::translate(
                "KQRDocument", "Ordner %1 \nzum Speichern der Einstellungen konnte nicht angelegt werden!")
                .arg(QDir::toNativeSeparators(folder)));
        return false;
    }
    const QString fresh = QDir(folder).filePath(QStringLiteral("WKB-Settings.new.sxf"));
    QFile::remove(fresh);
    const bool written = writer ? writer(fresh) : KQRSettingsExchange::exportSettings(fresh);
    if (!written || !QFile::exists(fresh)) {
        QFile::remove(fresh);
        return false;
    }
    QFile::remove(filePath(folder, Generations));
    for (int generation = Generations - 1; generation >= 1; --generation)
        QFile::rename(filePath(folder, generation), filePath(folder, generation + 1));
    if (QFile::rename(fresh, filePath(folder, 1)))
        return true;
    QFile::remove(fresh);
    return false;
}
