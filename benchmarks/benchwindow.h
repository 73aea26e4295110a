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

// The realistic diary of this many reports, copied to path (replacing a file there), opened in
// the window, which is shown first, as a user opens it; returns once the window is idle, or
// false with the reason on stderr. Its user has long since raised the size warning above the
// diary.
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
    return true;
}

} // namespace BenchWindow
