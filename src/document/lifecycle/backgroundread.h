#pragma once

#include <atomic>
#include <functional>
#include <thread>

struct sqlite3;

// A thread's reading of a document file behind the window's own work: the thread yields to the
// window, waits out the document connection's short writes, and stops as soon as it is asked.
namespace BackgroundRead
{
// Work on a thread of its own, kept off the calling thread's processor from its start. A new
// thread starts where its creator runs, and the two take turns there, a whole time slice each,
// until the system moves one of them: the window would stand still for milliseconds, and work
// meant to run beside a long system call of the creator (a file copy) would wait for its end.
std::thread startBeside(std::function<void()> work);
// The calling thread runs at a lower priority than the window.
void yieldToWindow();
// db waits for a writing connection (up to a minute) and ends its statements with
// SQLITE_INTERRUPT once *stopping turns true; while a Foreground read is under way, it rests.
void stopWhenAsked(sqlite3 *db, std::atomic<bool> *stopping);
// Rests while a Foreground read is under way, unless *stopping (if any) turns true; for
// background work that reads or copies a file without SQLite.
void restWhileForeground(const std::atomic<bool> *stopping = nullptr);

// A read the user waits for, on threads of its own for as long as it lives: the background
// reads rest meanwhile, so it has every processor.
class Foreground
{
public:
    Foreground();
    ~Foreground();
    Foreground(const Foreground &) = delete;
    Foreground &operator=(const Foreground &) = delete;
};
} // namespace BackgroundRead
