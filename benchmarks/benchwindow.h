#pragma once

#include "app/kqrmainwindow.h"
#include "benchcommon.h"
#include "document/maintenance/kqrfilesizecheck.h"
#include "platform/scriptedprompter.h"
#include "realisticdiary.h"

#include <QSettings>

#include <cstdio>

// What the benchmarks of the main window share.
namespace BenchWindow
{

// The realistic diary of this many reports, copied into folder, opened in the window as a user
// opens it (shown at 1400 x 900) until the window is idle; false with the reason on stderr.
// Its user has long since raised the size warning above the diary.
inline bool openRealistic(KQRMainWindow &w, const QString &folder, int reports,
                          const ScriptedPrompter &prompter)
{
    QSettings().setValue(QLatin1String(KQRFileSizeCheck::FileSizeSettingsKey), KQRFileSizeCheck::MaxFileSize);
    RealisticDiary::Shape shape;
    shape.reports = reports;
    const QString path = folder + QStringLiteral("/Tagebuch.wl2");
    QString error;
    if (!RealisticDiary::copy(shape, path, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return false;
    }
    w.resize(1400, 900);
    w.show();
    BenchCommon::settle();
    if (w.openDocument(path, true, false) != 0) {
        std::fprintf(stderr, "open failed: %s\n", qPrintable(prompter.dump()));
        return false;
    }
    BenchCommon::settle();
    return true;
}

} // namespace BenchWindow
