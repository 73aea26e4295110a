#pragma once

#include <QElapsedTimer>
#include <QThread>

#include <functional>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// Work that may never end, or take all memory when it fails, run in a child process with a
// bound on its memory and its time: a fault then fails its test instead of holding the machine.
namespace BoundedChild
{
struct Outcome {
    bool ended = false;  // within the time
    bool exited = false; // by returning, not by a signal (an uncaught exception aborts)
    int code = -1;       // what work returned
};

inline Outcome run(const std::function<int()> &work, int seconds = 20, rlim_t memory = rlim_t(3) << 30)
{
    Outcome outcome;
    const pid_t child = fork();
    if (child < 0)
        return outcome;
    if (child == 0) {
#ifndef __SANITIZE_ADDRESS__
        // The address sanitizer reserves terabytes of addresses: bound by time alone there.
        const rlimit limit{memory, memory};
        setrlimit(RLIMIT_AS, &limit);
#else
        (void)memory;
#endif
        _exit(work() & 0xff);
    }
    int status = 0;
    QElapsedTimer waited;
    waited.start();
    pid_t ended = 0;
    while ((ended = waitpid(child, &status, WNOHANG)) == 0 && waited.elapsed() < seconds * 1000)
        QThread::msleep(20);
    if (ended == 0) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        return outcome;
    }
    outcome.ended = true;
    outcome.exited = WIFEXITED(status);
    outcome.code = outcome.exited ? WEXITSTATUS(status) : -WTERMSIG(status);
    return outcome;
}
} // namespace BoundedChild
