/*
 * Forwards the backup folder, file-name and path helpers to SettingsBackupFiles and hands each
 * save to SettingsBackupFiles::write, which writes and rotates the generations.
 */
#include "app/settingsexchange/kqrsettingsbackup.h"

#include "app/settingsexchange/kqrsettingsexchange.h"
#include "document/lifecycle/settingsbackupfiles.h"

QString KQRSettingsBackup::folder()
{
    return SettingsBackupFiles::folder();
}

QString KQRSettingsBackup::fileName(int generation)
{
    return SettingsBackupFiles::fileName(generation);
}

QString KQRSettingsBackup::filePath(const QString &folder, int generation)
{
    return SettingsBackupFiles::filePath(folder, generation);
}

bool KQRSettingsBackup::save(const Writer &writer)
{
    return save(folder(), writer);
}

bool KQRSettingsBackup::save(const QString &folder, const Writer &writer)
{
    // An empty writer becomes KQRSettingsExchange::exportSettings, so both overloads write the
    // settings-exchange file by default.
    return SettingsBackupFiles::write(folder, writer ? writer : Writer(&KQRSettingsExchange::exportSettings));
}
