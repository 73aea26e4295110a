#include "platform/opener.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>

namespace
{
class DesktopOpener : public Opener
{
public:
    bool openUrl(const QUrl &url) override { return QDesktopServices::openUrl(url); }

#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    // The desktop's opener is started and left to run; Qt would count it as success even when
    // it then finds no program for the address, so its exit code is what tells.
    void openUrlReported(const QUrl &url, QObject *context, const std::function<void()> &failed) override
    {
        const QString xdgOpen = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
        if (xdgOpen.isEmpty()) {
            Opener::openUrlReported(url, context, failed);
            return;
        }
        // Owned by the application: gone at the end of the run at the latest; a browser it
        // started is a program of its own and stays.
        auto *process = new QProcess(QCoreApplication::instance());
        process->setObjectName(QStringLiteral("desktopOpener"));
        process->setProgram(xdgOpen);
        process->setArguments({url.isLocalFile() ? url.toLocalFile() : url.toString(QUrl::FullyEncoded)});
        process->setStandardOutputFile(QProcess::nullDevice());
        process->setStandardErrorFile(QProcess::nullDevice());
        QPointer<QObject> guard(context);
        auto report = [guard, failed] {
            if (guard && failed)
                failed();
        };
        QObject::connect(process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), process,
                         [process, report](int code, QProcess::ExitStatus status) {
                             process->deleteLater();
                             if (code != 0 || status != QProcess::NormalExit)
                                 report();
                         });
        QObject::connect(process, &QProcess::errorOccurred, process,
                         [process, report](QProcess::ProcessError e) {
                             if (e != QProcess::FailedToStart)
                                 return;
                             process->deleteLater();
                             report();
                         });
        process->start();
    }
#endif
};

Opener *g_opener = nullptr;
} // namespace

void Opener::openUrlReported(const QUrl &url, QObject *context, const std::function<void()> &failed)
{
    QPointer<QObject> guard(context);
    if (!openUrl(url) && guard && failed)
        failed();
}

Opener *Opener::instance()
{
    static DesktopOpener desktop;
    return g_opener ? g_opener : &desktop;
}

void Opener::setInstance(Opener *o)
{
    g_opener = o;
}

RecordingOpener::~RecordingOpener()
{
    if (Opener::instance() == this)
        Opener::setInstance(nullptr);
}
