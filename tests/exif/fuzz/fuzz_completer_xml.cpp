// libFuzzer target for the completion lists' exchange file: the input is read as the file
// the mobile app leaves in the shared folder, and when it reads cleanly it is merged into a
// settings store of its own, as a synchronisation would.

#include "../../common/testenv.h"
#include "platform/scriptedprompter.h"
#include "text/exchange/completerexchange.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>

namespace
{
struct Harness {
    int argc = 1;
    char name[20] = "fuzz_completer_xml";
    char *argv[2] = {name, nullptr};
    QCoreApplication app{argc, argv};
    TestEnv env;
    ScriptedPrompter prompter;
    int run = 0;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t length)
{
    static Harness *harness = new Harness;
    if (length > 1000000)
        return 0;
    QByteArray data(reinterpret_cast<const char *>(bytes), int(length));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QSettings::SettingsMap map;
    const bool read = readXmlFile(buffer, map);
    // Keys about as long as the text that carries them, never a multiple beyond reason.
    qint64 keyChars = 0;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        keyChars += it.key().size();
    if (keyChars > 8 * qint64(length) + 64 * 1024)
        __builtin_trap();
    if (!read)
        return 0;

    // A folder of its own each run: the settings class keeps files it has read by name.
    QSettings().clear();
    harness->prompter.clear();
    const QString folder = harness->env.file(QStringLiteral("exchange/%1").arg(++harness->run));
    QDir().mkpath(folder);
    QFile file(CompleterExchange::filePath(folder));
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size())
        __builtin_trap();
    file.close();
    CompleterExchange exchange;
    exchange.importSettingsFromXML(folder);
    QDir(folder).removeRecursively();
    // A file that reads is merged: at most a warning about entries not taken.
    if (harness->prompter.log().size() > 1)
        __builtin_trap();
    return 0;
}
