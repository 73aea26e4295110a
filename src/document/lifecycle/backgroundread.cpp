#include "document/lifecycle/backgroundread.h"

#include <sqlite3.h>

#include <chrono>
#include <future>
#include <thread>

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace
{
int keepWaiting(void *stopping, int count)
{
    // The document's own connection may be writing: a commit keeps the file for itself only
    // while it writes. A minute of that is no commit any more.
    if (static_cast<std::atomic<bool> *>(stopping)->load() || count >= 6000)
        return 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return 1;
}

std::atomic<int> foregroundReads{0};

// The processors allowed to the calling thread but the one it runs on; false where there is
// no other.
bool otherProcessors(cpu_set_t *allowed)
{
    const int processor = ::sched_getcpu();
    CPU_ZERO(allowed);
    if (processor < 0 || ::sched_getaffinity(0, sizeof *allowed, allowed) != 0 ||
        !CPU_ISSET(processor, allowed) || CPU_COUNT(allowed) < 2)
        return false;
    CPU_CLR(processor, allowed);
    return true;
}

int stopRequested(void *stopping)
{
    const auto *stop = static_cast<std::atomic<bool> *>(stopping);
    BackgroundRead::restWhileForeground(stop);
    return stop->load() ? 1 : 0;
}
} // namespace

std::thread BackgroundRead::startBeside(std::function<void()> work)
{
    cpu_set_t allowed;
    if (!otherProcessors(&allowed))
        return std::thread(std::move(work));
    // Moved by its creator: a thread that has to move itself first waits for its creator's
    // processor, for as long as the creator stays in a system call (a whole file copy). It
    // waits until it is moved: a thread that has ended has no id left, and the move would
    // take its creator instead.
    std::promise<void> moved;
    std::thread thread([placed = moved.get_future(), work = std::move(work)] {
        placed.wait();
        work();
    });
    ::pthread_setaffinity_np(thread.native_handle(), sizeof allowed, &allowed);
    moved.set_value();
    return thread;
}

void BackgroundRead::restWhileForeground(const std::atomic<bool> *stopping)
{
    while (foregroundReads.load(std::memory_order_relaxed) > 0 && !(stopping && stopping->load()))
        std::this_thread::sleep_for(std::chrono::microseconds(500));
}

void BackgroundRead::yieldToWindow()
{
    ::setpriority(PRIO_PROCESS, pid_t(::syscall(SYS_gettid)), 10);
}

BackgroundRead::Foreground::Foreground()
{
    ++foregroundReads;
}

BackgroundRead::Foreground::~Foreground()
{
    --foregroundReads;
}

void BackgroundRead::stopWhenAsked(sqlite3 *db, std::atomic<bool> *stopping)
{
    sqlite3_busy_handler(db, keepWaiting, stopping);
    sqlite3_progress_handler(db, 10000, stopRequested, stopping);
}
