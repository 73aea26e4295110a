#pragma once

#include "app/kqrmainwindow.h"
#include "document/kqrdocument.h"
#include "document/kqrsqltablemodel.h"
#include "platform/scriptedprompter.h"
#include "printing/wkeventscontroller.h"
#include "testenv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QWidget>
#include <QtTest>

// The main window at the size the program opens with, on the sample project the build makes
// (reports with rows in every table, companies, photos).
namespace SampleWindow
{
// The copy is the test's own (in its temporary folder): test programs running side by side
// never open one file.
inline bool openSample(KQRMainWindow &w, const TestEnv &env)
{
    const QString sample = env.file(QStringLiteral("Projects/Musterprojekt.wl2"));
    KQRDocument::setSampleProjectPath(sample);
    const QString built = QString::fromLocal8Bit(qgetenv("WERKOLOG_BINARY_DIR")) +
                          QStringLiteral("/src/Projects/Musterprojekt.wl2");
    if (!QFileInfo::exists(built))
        return false;
    QDir().mkpath(QFileInfo(sample).absolutePath());
    QFile::remove(sample);
    if (!QFile::copy(built, sample))
        return false;
    w.ui.actionOpenDemoProject->trigger();
    return w.getDocument()->isStateValid() && w.getDocument()->isDemoProject();
}

// Shows the report with this id in the editor, as a click in the report list does.
inline bool gotoReport(KQRMainWindow &w, int id)
{
    KQRSqlTableModel *all = w.getDocument()->modelEntryAll();
    all->fetch_all();
    for (int row = 0; row < all->rowCount(); ++row) {
        if (all->data(row, QStringLiteral("id"), Qt::EditRole).toInt() != id)
            continue;
        w.ui.widgetEntry->actionGoto(row, -1);
        WkEventsController::instance()->send_event(WkEventsController::SetCurrentRow, row);
        QCoreApplication::processEvents();
        return w.ui.widgetEntry->currentRow() == row;
    }
    return false;
}

// The sample's first draft: editable, with workforce, equipment and a photo.
constexpr int DraftReport = 13;

inline void show(QWidget *w, const QSize &size = QSize())
{
    if (size.isValid())
        w->resize(size);
    w->show();
    QCoreApplication::processEvents();
    QTest::qWait(20);
    QCoreApplication::processEvents();
}

// With WERKOLOG_AUDIT_SHOTS set to a folder, a picture of what was checked goes there.
inline void keepPicture(QWidget *w, const QString &name)
{
    const QString dir = QString::fromLocal8Bit(qgetenv("WERKOLOG_AUDIT_SHOTS"));
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    QString file = name;
    file.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_-]+")), QStringLiteral("_"));
    w->grab().save(dir + QLatin1Char('/') + file + QStringLiteral(".png"));
}
// A test program's one main window: own home and settings, scripted answers, German formats,
// the sample project on its first draft, shown at the default size.
struct Sample {
    QScopedPointer<TestEnv> env;
    QScopedPointer<ScriptedPrompter> prompter;
    QScopedPointer<KQRMainWindow> window;

    bool start()
    {
        env.reset(new TestEnv);
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        prompter.reset(new ScriptedPrompter);
        window.reset(new KQRMainWindow);
        if (!openSample(*window, *env) || !gotoReport(*window, DraftReport))
            return false;
        show(window.data(), QSize(1220, 680));
        return window->size() == QSize(1220, 680);
    }
};
} // namespace SampleWindow
