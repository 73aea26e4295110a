/*
 * Chooses the object that starts the program again: one installed through setInstance, or else a
 * built-in starter that launches a detached process with the restart environment. finish turns the
 * exit code and argument list into that call.
 */
#include "app/restarter.h"

#include "platform/childenvironment.h"

#include <QProcess>

namespace
{
class ProcessRestarter : public Restarter
{
public:
    bool start(const QString &program, const QStringList &arguments) override
    {
        // The program itself again: it gets back the secrets its children never see.
        QProcess process;
        process.setProgram(program);
        process.setArguments(arguments);
        process.setProcessEnvironment(ChildEnvironment::restartEnvironment());
        // Detached, so the new copy outlives this process; false when it could not start.
        return process.startDetached();
    }
};
Restarter *g_restarter = nullptr;
} // namespace

Restarter *Restarter::instance()
{
    // Built on first use.
    static ProcessRestarter process;
    return g_restarter ? g_restarter : &process;
}

void Restarter::setInstance(Restarter *r)
{
    g_restarter = r;
}

RecordingRestarter::~RecordingRestarter()
{
    // Cleared only while still installed, so a later restarter stays.
    if (Restarter::instance() == this)
        Restarter::setInstance(nullptr);
}

bool Restarter::finish(int exitCode, const QStringList &arguments, const QString &applicationFilePath)
{
    if (exitCode != RESTART_CODE)
        return false;
    if (arguments.isEmpty())
        return instance()->start(applicationFilePath, {});
    // {"app", "-x"} gives start("app", {"-x"}).
    return instance()->start(arguments.first(), arguments.mid(1));
}
