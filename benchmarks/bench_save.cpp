// Times the main window's Save as a user meets it ("Speichern" after an edit of the shown report)
// on realistic diaries of 1,000, 8,000 and 32,000 reports, paired run by run with the file work a
// save must do at least: copying the working copy beside the document with fsync, and removing
// the oldest backup. Also prints how long the window stays busy after the saved file is in place
// (seen from outside, through inotify), how long the editor took to store the edit before (the
// models' work, not the save's), and peak memory.
//
// Usage: bench_save [folder] [runs] [sizes]   (default: a new temp folder, 7 runs per size,
//                                             sizes "1000,8000,32000")
// Each size is measured in a child process of its own; diaries come from the shared generator's
// cache (WERKOLOG_DIARY_CACHE, else the build folder's "diaries").
#include "app/kqrmainwindow.h"
#include "benchcommon.h"
#include "benchwindow.h"
#include "document/documenthost.h"
#include "document/kqrdocument.h"
#include "document/kqrsqltablemodel.h"
#include "document/lifecycle/backuprotation.h"
#include "platform/memoryreuse.h"
#include "platform/scriptedprompter.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <thread>
#include <unistd.h>

namespace
{

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start, Clock::time_point end = Clock::now())
{
    return std::chrono::duration<double>(end - start).count();
}

// Every timed step starts with no dirty pages of earlier steps left for the kernel to write.
void settle()
{
    ::sync();
}

// The floor: the working copy copied the fastest way the kernel offers into a new file beside
// the document, flushed with its folder, and a file of the document's size removed.
bool floorWork(const QString &workingCopy, const QString &temp, const QString &oldest)
{
    const int in = ::open(QFile::encodeName(workingCopy).constData(), O_RDONLY | O_CLOEXEC);
    const int out =
        ::open(QFile::encodeName(temp).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (in < 0 || out < 0)
        return false;
    ssize_t copied = 0;
    do
        copied = ::copy_file_range(in, nullptr, out, nullptr, 1 << 30, 0);
    while (copied > 0);
    const bool ok = copied == 0 && ::fsync(out) == 0;
    ::close(in);
    ::close(out);
    const int folder = ::open(QFile::encodeName(QFileInfo(temp).absolutePath()).constData(), O_RDONLY);
    ::fsync(folder);
    ::close(folder);
    return ok && ::unlink(QFile::encodeName(oldest).constData()) == 0;
}

// Notes the moment a file of the given name is renamed into the folder.
class RenameWatch
{
public:
    RenameWatch(const QString &folder, const QString &name) : m_name(QFile::encodeName(name))
    {
        m_fd = ::inotify_init1(IN_CLOEXEC);
        ::inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), IN_MOVED_TO);
        m_thread = std::thread([this] { run(); });
    }
    ~RenameWatch()
    {
        m_stop = true;
        m_thread.join();
        ::close(m_fd);
    }
    void arm() { m_seen = false; }
    // The moment of the rename; waits up to a second for the notice.
    bool seen(Clock::time_point *when)
    {
        const auto deadline = Clock::now() + std::chrono::seconds(1);
        while (!m_seen && Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        *when = m_when;
        return m_seen;
    }

private:
    void run()
    {
        alignas(inotify_event) char buffer[4096];
        while (!m_stop) {
            pollfd ready{m_fd, POLLIN, 0};
            if (::poll(&ready, 1, 50) <= 0)
                continue;
            const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
            const auto now = Clock::now();
            if (n <= 0)
                return;
            for (char *p = buffer; p < buffer + n;) {
                const auto *event = reinterpret_cast<const inotify_event *>(p);
                if (event->len && QByteArray(event->name) == m_name && !m_seen) {
                    m_when = now;
                    m_seen = true;
                }
                p += sizeof(inotify_event) + event->len;
            }
        }
    }

    QByteArray m_name;
    int m_fd = -1;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_seen{false};
    Clock::time_point m_when;
};

// The child that measures one size. Prints "name value value ..." lines.
int measure(const QString &folder, int reports, int runs)
{
    ScriptedPrompter prompter;
    const QString path = folder + "/Diary.wl2";
    KQRMainWindow window;
    if (!BenchWindow::openRealistic(window, path, reports, prompter))
        return 1;
    KQRDocument *doc = window.getDocument();
    int round = 0;
    // An edit of the shown report's day text as typed in the report editor, stored by the
    // editor as it does when the user leaves the report or the field.
    auto edit = [&]() {
        KQRSqlTableModel *all = doc->modelEntryAll();
        const int row = all->rowById(window.ui.widgetEntry->currentEntryId());
        all->setData(row < 0 ? 0 : row, "progress", QStringLiteral("Stand nach Speichern %1").arg(++round),
                     Qt::EditRole);
        doc_modified = true;
        return window.commitReport();
    };
    auto save = [&]() {
        window.ui.actionFileSave->trigger();
        return !doc_modified && prompter.log().isEmpty();
    };
    // Not timed: saves until the backup chain is as long as it gets, so every save removes one.
    for (int i = 0; i < BackupRotation::numberOfBackups() + 1; ++i)
        if (!edit() || !save()) {
            std::fprintf(stderr, "save failed: %s\n", qPrintable(prompter.dump()));
            return 1;
        }

    RenameWatch watch(folder, QFileInfo(path).fileName());
    const QString temp = folder + "/.floor.tmp";
    const QString oldest = folder + "/floor.oldest";
    QVector<double> saves, floor, ratio, busyAfter, commits;
    for (int run = 0; run < runs; ++run) {
        double saved = 0;
        double floored = 0;
        double after = 0;
        // Alternating order, so neither side always meets the warmer cache.
        for (int half = 0; half < 2; ++half) {
            if ((half == 0) == (run % 2 == 0)) {
                QFile::remove(oldest);
                if (!QFile::copy(path, oldest))
                    return 1;
                settle();
                const auto start = Clock::now();
                if (!floorWork(doc->getFilepathWorkingCopy(), temp, oldest))
                    return 1;
                floored = secondsSince(start);
                QFile::remove(temp);
            } else {
                auto start = Clock::now();
                if (!edit())
                    return 1;
                commits << secondsSince(start) * 1000;
                // The user saves with the window idle: what the edit set off in the window is
                // done before the save is timed, not inside it.
                BenchCommon::settle();
                settle();
                watch.arm();
                start = Clock::now();
                if (!save()) {
                    std::fprintf(stderr, "save failed: %s\n", qPrintable(prompter.dump()));
                    return 1;
                }
                const auto end = Clock::now();
                Clock::time_point inPlace;
                if (!watch.seen(&inPlace)) {
                    std::fprintf(stderr, "the saved file was not renamed into place\n");
                    return 1;
                }
                saved = secondsSince(start, end);
                after = secondsSince(inPlace, end);
            }
        }
        saves << saved;
        floor << floored;
        ratio << saved / floored;
        busyAfter << after * 1000;
    }
    const auto line = [](const char *name, const QVector<double> &values) {
        BenchCommon::printSeries(name, values);
    };
    line("save", saves);
    line("commit", commits);
    line("floor", floor);
    line("ratio", ratio);
    line("after", busyAfter);
    std::printf("bytes %lld\npeak %.1f\n", QFileInfo(path).size(), double(BenchCommon::peakKiB()) / 1024.0);
    window.close();
    return 0;
}

QList<double> toList(const QVector<double> &values)
{
    return QList<double>(values.begin(), values.end());
}

} // namespace

int main(int argc, char **argv)
{
    MemoryReuse::keepFreedMemory();
    if (argc == 5 && QByteArray(argv[1]) == "measure") {
        BenchCommon::privateHome(QString::fromLocal8Bit(argv[2]));
        QApplication app(argc, argv);
        QCoreApplication::setOrganizationName(QStringLiteral("Quelmar - Software"));
        QCoreApplication::setApplicationName(QStringLiteral("Werkolog"));
        return measure(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toInt(),
                       QByteArray(argv[4]).toInt());
    }
    QCoreApplication app(argc, argv);
    QTemporaryDir temp;
    const QString root = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temp.path();
    const int runs = argc > 2 ? qMax(1, QByteArray(argv[2]).toInt()) : 7;
    std::printf("Save through the main window against copy + fsync + removing the oldest backup;\n"
                "%d paired runs per size, min / median / max\n\n",
                runs);
    std::printf("%8s %8s %22s %22s %22s %26s %22s %8s\n", "reports", "file MB", "save s", "floor s",
                "save/floor", "busy after file in place ms", "edit stored ms", "peak MB");
    QList<int> sizes{1000, 8000, 32000};
    if (argc > 3) {
        sizes.clear();
        for (const QByteArray &size : QByteArray(argv[3]).split(','))
            sizes << size.toInt();
    }
    for (const int reports : qAsConst(sizes)) {
        const QString folder = root + QStringLiteral("/r%1").arg(reports);
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(),
                    {"measure", folder, QString::number(reports), QString::number(runs)});
        if (!child.waitForFinished(-1) || child.exitCode() != 0) {
            std::fprintf(stderr, "measuring %d reports failed\n", reports);
            return 1;
        }
        QMap<QByteArray, QVector<double>> series;
        for (const QByteArray &raw : child.readAllStandardOutput().split('\n')) {
            const QList<QByteArray> words = raw.trimmed().split(' ');
            for (int i = 1; i < words.size(); ++i)
                series[words.first()] << words.at(i).toDouble();
        }
        std::printf("%8d %8.1f %22s %22s %22s %26s %22s %8.1f\n", reports, series["bytes"].value(0) / 1e6,
                    qPrintable(BenchCommon::spread(toList(series["save"]), 3)),
                    qPrintable(BenchCommon::spread(toList(series["floor"]), 3)),
                    qPrintable(BenchCommon::spread(toList(series["ratio"]), 2)),
                    qPrintable(BenchCommon::spread(toList(series["after"]), 0)),
                    qPrintable(BenchCommon::spread(toList(series["commit"]), 0)), series["peak"].value(0));
        std::fflush(stdout);
        QDir(folder).removeRecursively();
    }
    return 0;
}
