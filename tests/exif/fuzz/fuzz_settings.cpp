// libFuzzer target for the settings-exchange reader: the input is read as a settings file
// (the first byte picks load or restore) into a settings store of its own, and every value
// that sizes a loop or a picture must come out within its range.

#include "../../common/testenv.h"
#include "app/settingsexchange/kqrsettingsexchange.h"
#include "document/images/kqrimagecodec.h"
#include "document/lifecycle/backuprotation.h"
#include "document/maintenance/kqrfilesizecheck.h"
#include "platform/scriptedprompter.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QSettings>
#include <QTextStream>

namespace
{
struct Harness {
    int argc = 1;
    char name[16] = "fuzz_settings";
    char *argv[2] = {name, nullptr};
    QCoreApplication app{argc, argv};
    TestEnv env;
    ScriptedPrompter prompter;
};

void check(const char *key, int minimum, int maximum)
{
    const QVariant stored = QSettings().value(QLatin1String(key));
    if (stored.isValid() && (stored.toInt() < minimum || stored.toInt() > maximum))
        __builtin_trap();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t length)
{
    static Harness *harness = new Harness;
    if (length > 1000000)
        return 0;
    QSettings().clear();
    harness->prompter.clear();
    const auto mode = length && (bytes[0] & 1) ? KQRSettingsExchange::ImportMode::Restore
                                               : KQRSettingsExchange::ImportMode::Load;
    QByteArray data(reinterpret_cast<const char *>(bytes), int(length));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QTextStream in(&buffer);
    in.setCodec("UTF-8");
    KQRSettingsExchange::importSettings(in, mode, nullptr);

    check(BackupRotation::NumberOfBackupsSettingsKey, BackupRotation::MinNumberOfBackups,
          BackupRotation::MaxNumberOfBackups);
    check(KQRFileSizeCheck::FileSizeSettingsKey, KQRFileSizeCheck::MinFileSize,
          KQRFileSizeCheck::MaxFileSize);
    check("foto/imagesize", KQRImageCodec::MinImageSize, KQRImageCodec::MaxImageSize);
    // However many broken entries, one message each kind at most.
    if (harness->prompter.log().size() > 3)
        __builtin_trap();
    return 0;
}
