#pragma once

#include "app/kqrmainwindow.h"
#include "benchcommon.h"
#include "document/kqrdocument.h"
#include "document/maintenance/kqrfilesizecheck.h"
#include "platform/scriptedprompter.h"
#include "realisticdiary.h"

#include <QApplication>
#include <QList>
#include <QSettings>

#include <cstdio>

// What the benchmarks of the main window share.
namespace BenchWindow
{

// The realistic diary of this many reports, copied to path (replacing a file there), opened in
// the window, which is shown first, as a user opens it; returns once the window is idle and the
// open's work behind the window (the working copy, the damage check of a large file) is done, as
// for a user who has worked in the diary a while, or false with the reason on stderr. Its user
// has long since raised the size warning above the diary.
inline bool openRealistic(KQRMainWindow &w, const QString &path, int reports,
                          const ScriptedPrompter &prompter)
{
    QSettings().setValue(QLatin1String(KQRFileSizeCheck::FileSizeSettingsKey), KQRFileSizeCheck::MaxFileSize);
    RealisticDiary::Shape shape;
    shape.reports = reports;
    QString error;
    if (!RealisticDiary::copy(shape, path, &error)) {
        std::fprintf(stderr, "no diary: %s\n", qPrintable(error));
        return false;
    }
    w.show();
    BenchCommon::settle();
    if (w.openDocument(path, true, true) != 0) {
        std::fprintf(stderr, "open failed: %s\n", qPrintable(prompter.dump()));
        return false;
    }
    BenchCommon::settle();
    KQRDocument *document = KQRDocument::theDocument;
    if (!document || !document->awaitWorkingCopy()) {
        std::fprintf(stderr, "no working copy: %s\n", qPrintable(prompter.dump()));
        return false;
    }
    // The check's answer arrives as an event.
    while (document->checkingWholeness())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    if (document->isDamaged()) {
        std::fprintf(stderr, "found damaged: %s\n", qPrintable(prompter.dump()));
        return false;
    }
    return true;
}

// A window benchmark's measuring child, "measure <reports> <count>": measure runs in an
// application of its own, its widgets' messages quiet, and *exitCode is its result. False when
// the arguments ask for no child.
inline bool runAsMeasuringChild(int argc, char **argv, int (*measure)(int, int), int *exitCode)
{
    if (argc != 4 || QByteArray(argv[1]) != "measure")
        return false;
    BenchCommon::quietWidgetMessages();
    QApplication app(argc, argv);
    *exitCode = measure(QByteArray(argv[2]).toInt(), QByteArray(argv[3]).toInt());
    return true;
}

// The sizes these benchmarks measure, a thirty-second and a quarter of the largest and the
// largest, their diaries built once and kept; empty (the reason on stderr) when one could not be
// built.
inline QList<int> cachedSizes(int largest)
{
    const QList<int> sizes{largest / 32, largest / 4, largest};
    QString error;
    if (!RealisticDiary::cacheAll(sizes, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return {};
    }
    return sizes;
}

} // namespace BenchWindow
