// Start-up of the real program to its main window on the screen, against a minimal Qt Widgets
// program that shows one main window. Run under an X server (xvfb-run -a build/benchmarks/
// bench_startup [runs]): the time is taken from starting the process to the X server's map
// notification of the first window titled "... Werkolog" (the main window; the splash screen has
// no title), and to the first window of any kind (the splash). Runs alternate between the two
// programs; each pair gives one ratio. With WERKOLOG_BENCH_BEFORE naming another build of the
// program (an earlier version), that one runs in every round too, for a before/after under the
// same load.
#include "benchcommon.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <functional>

#include <xcb/xcb.h>

#include <cstdio>
#include <memory>
#include <poll.h>

namespace
{
// Watches the X server for top-level windows being mapped.
class MapWatcher
{
public:
    MapWatcher()
    {
        connection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(connection))
            return;
        root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(connection);
        ok = true;
    }
    ~MapWatcher() { xcb_disconnect(connection); }

    // Drops what earlier runs left queued.
    void drain()
    {
        while (xcb_generic_event_t *e = xcb_poll_for_event(connection))
            free(e);
    }

    // Waits until a window whose title ends in "Werkolog" is mapped; false after timeoutMs.
    // firstMs gets the time of the first map of any window.
    bool waitForMap(const QElapsedTimer &clock, qint64 timeoutMs, double *firstMs)
    {
        pollfd fd{xcb_get_file_descriptor(connection), POLLIN, 0};
        *firstMs = -1;
        while (clock.elapsed() < timeoutMs) {
            while (xcb_generic_event_t *e = xcb_poll_for_event(connection)) {
                const bool map = (e->response_type & 0x7f) == XCB_MAP_NOTIFY;
                const xcb_window_t window = map ? reinterpret_cast<xcb_map_notify_event_t *>(e)->window : 0;
                free(e);
                if (map && *firstMs < 0)
                    *firstMs = clock.nsecsElapsed() / 1e6;
                if (map && title(window).endsWith(QLatin1String("Werkolog")))
                    return true;
            }
            poll(&fd, 1, 20);
        }
        return false;
    }

    bool ok = false;

private:
    QString title(xcb_window_t window)
    {
        const xcb_get_property_cookie_t cookie =
            xcb_get_property(connection, 0, window, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 256);
        xcb_get_property_reply_t *reply = xcb_get_property_reply(connection, cookie, nullptr);
        if (!reply)
            return QString();
        const QString text = QString::fromUtf8(static_cast<const char *>(xcb_get_property_value(reply)),
                                               xcb_get_property_value_length(reply));
        free(reply);
        return text;
    }

    xcb_connection_t *connection = nullptr;
    xcb_window_t root = 0;
};

int minimalProgram(int argc, char **argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Minimal - Werkolog"));
    window.resize(1220, 680);
    window.show();
    return app.exec();
}

struct Scenario {
    QString name;
    QStringList arguments;
    bool freshSettings; // a first start: no settings at all
};

// One start; milliseconds to the main window's map, or -1; firstMs to the first window's.
double timeStart(MapWatcher &watcher, const QString &program, const QStringList &arguments,
                 const QString &home, double *firstMs = nullptr)
{
    double first = -1;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/run"));
    env.insert(QStringLiteral("TMPDIR"), home);
    // The update check asks a closed port, never the maker's server.
    env.insert(QStringLiteral("WERKOLOG_ENDPOINT_UPDATE"), QStringLiteral("http://127.0.0.1:9"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    QDir().mkpath(home + QStringLiteral("/run"));
    QFile::setPermissions(home + QStringLiteral("/run"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    watcher.drain();
    QElapsedTimer clock;
    clock.start();
    process.start(program, arguments);
    const bool mapped = process.waitForStarted() && watcher.waitForMap(clock, 120000, &first);
    const double ms = clock.nsecsElapsed() / 1e6;
    if (firstMs)
        *firstMs = first;
    process.kill();
    process.waitForFinished();
    return mapped ? ms : -1;
}
} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && QByteArray(argv[1]) == "--minimal")
        return minimalProgram(argc, argv);

    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? qMax(1, QByteArray(argv[1]).toInt()) : 10;
    QTextStream out(stdout);
    MapWatcher watcher;
    if (!watcher.ok) {
        out << "bench_startup needs an X server: xvfb-run -a " << argv[0] << " [runs]\n";
        return 2;
    }
    const QString dir = QCoreApplication::applicationDirPath();
    const QString program = QDir::cleanPath(dir + QStringLiteral("/../src/app/werkolog"));
    const QString sample = QDir::cleanPath(dir + QStringLiteral("/../src/Projects/Musterprojekt.wl2"));
    const QString minimal = QCoreApplication::applicationFilePath();
    const QString earlier = qEnvironmentVariable("WERKOLOG_BENCH_BEFORE");
    if (!QFileInfo::exists(program)) {
        out << "program not found: " << program << "\n";
        return 2;
    }

    QTemporaryDir temp;
    const QString document = temp.filePath(QStringLiteral("Baustelle.wl2"));
    QFile::copy(sample, document);
    const QString home = temp.filePath(QStringLiteral("home"));
    // Settings as an earlier start left them.
    timeStart(watcher, program, {}, home);

    const QList<Scenario> scenarios{
        {QStringLiteral("first start (no settings)"), {}, true},
        {QStringLiteral("start"), {}, false},
        {QStringLiteral("start -file <sample project>"), {QStringLiteral("-file"), document}, false}};
    out << "start-up to the main window on the screen, " << runs << " paired runs, milliseconds\n"
        << "(min / median / max; ratio = program / minimal Qt Widgets window of the same pair)\n";
    out.flush();
    for (const Scenario &s : scenarios) {
        QList<double> own, floor, ratio, firstWindow, firstRatio, before, beforeRatio;
        for (int i = 0; i < runs; ++i) {
            const QString runHome = s.freshSettings ? temp.filePath(QStringLiteral("fresh%1").arg(i)) : home;
            double a = 0, b = 0, first = -1, c = -1;
            // Rotating order, so no side always meets a warmer cache.
            const auto runMinimal = [&] {
                b = timeStart(watcher, minimal, {QStringLiteral("--minimal")}, runHome);
            };
            const auto runProgram = [&] { a = timeStart(watcher, program, s.arguments, runHome, &first); };
            const auto runBefore = [&] {
                if (!earlier.isEmpty())
                    c = timeStart(watcher, earlier, s.arguments, runHome);
            };
            const std::function<void()> order[] = {runMinimal, runProgram, runBefore};
            for (int k = 0; k < 3; ++k)
                order[(i + k) % 3]();
            if (a < 0 || b < 0) {
                out << "  run " << i << ": no window mapped\n";
                continue;
            }
            if (c > 0) {
                before << c;
                beforeRatio << c / b;
            }
            own << a;
            floor << b;
            ratio << a / b;
            firstWindow << first;
            firstRatio << first / b;
        }
        out << s.name << "\n"
            << "  program        " << BenchCommon::spread(own, 0) << "\n"
            << "  minimal window " << BenchCommon::spread(floor, 0) << "\n"
            << "  ratio          " << BenchCommon::spread(ratio, 2) << "\n"
            << "  its first window (the splash) " << BenchCommon::spread(firstWindow, 0) << ", ratio "
            << BenchCommon::spread(firstRatio, 2) << "\n";
        if (!before.isEmpty())
            out << "  before: program " << BenchCommon::spread(before, 0) << ", ratio "
                << BenchCommon::spread(beforeRatio, 2) << "\n";
        out.flush();
    }
    return 0;
}
