// Times a save with the backup count taken from a settings file against the same save with
// the default count, min/median/max over several saves. The imported count is clamped to the
// backup dialog's range, so even the largest one costs what the default costs.
// Usage: bench_settings [saves]   (default 20)
#include "../tests/common/testenv.h"
#include "app/settingsexchange/kqrsettingsexchange.h"
#include "document/documenthost.h"
#include "document/kqrdocument.h"
#include "document/lifecycle/backuprotation.h"
#include "platform/memoryreuse.h"
#include "platform/scriptedprompter.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSettings>
#include <QTextStream>

#include <algorithm>
#include <cstdio>

int main(int argc, char **argv)
{
    MemoryReuse::keepFreedMemory();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The count of saves has a floor of 3, and input that is not a number parses as 0, so both
    // "bench_settings 1" and "bench_settings x" time 3 saves; with no argument it times 20.
    const int saves = argc > 1 ? qMax(3, QString::fromLocal8Bit(argv[1]).toInt()) : 20;
    TestEnv env;
    ScriptedPrompter prompter;

    std::printf("%-32s %6s %8s %8s %8s %8s\n", "file/NumberOfBackups", "used", "min ms", "med ms", "max ms",
                "backups");
    // Four rounds: the default with nothing imported, a small count, a count near the top of int,
    // and a count too large for any int.
    const QStringList imported{QString(), QStringLiteral("25"), QStringLiteral("2000000000"),
                               QStringLiteral("99999999999999999999")};
    int round = 0;
    for (const QString &value : imported) {
        // The settings are cleared so that each round starts without the previous round's import.
        QSettings().clear();
        if (!value.isEmpty()) {
            QString text =
                KQRSettingsExchange::TOK_NumberOfBackups + QLatin1Char('\n') + value + QLatin1Char('\n');
            QTextStream in(&text, QIODevice::ReadOnly);
            // The settings text holds the token on one line and the value on the next; an
            // incomplete import ends the benchmark with exit code 1.
            if (!KQRSettingsExchange::importSettings(in, KQRSettingsExchange::ImportMode::Load, nullptr)
                     .complete)
                return 1;
        }
        // Each round has its own folder, so its .bak count reflects only its own saves.
        const QString folder = env.file(QStringLiteral("round%1").arg(++round));
        QDir().mkpath(folder);
        const QString path = folder + QStringLiteral("/Bautagebuch.wl2");
        KQRDocument doc;
        // The first save gives the document its path and is not timed; the timed saves below save
        // to that same path.
        if (!doc.createDocument() || doc.saveDocument(path) != 0)
            return 1;
        QList<double> times;
        for (int i = 0; i < saves; ++i) {
            // The document is marked modified before each timed save, so every save starts from
            // the same state.
            doc_modified = true;
            QElapsedTimer timer;
            timer.start();
            if (doc.saveDocument() != 0)
                return 1;
            times << timer.nsecsElapsed() / 1e6;
        }
        doc.closeDocument();
        // After sorting, the median is the entry at size/2; with 20 saves that is entry 10, the
        // upper of the two middle values.
        std::sort(times.begin(), times.end());
        // The .bak files left in the folder show how many backups the rotation kept for this
        // round.
        const int backups = QDir(folder).entryList({QStringLiteral("*.bak")}, QDir::Files).size();
        std::printf(
            "%-32s %6d %8.2f %8.2f %8.2f %8d\n",
            qPrintable(value.isEmpty() ? QStringLiteral("default") : QStringLiteral("imported ") + value),
            BackupRotation::numberOfBackups(), times.first(), times.at(times.size() / 2), times.last(),
            backups);
    }
    return 0;
}
