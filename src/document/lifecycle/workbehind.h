#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

// Work that need not keep the window waiting (what follows a save), run in the order given on
// one thread behind the window's own work. Whoever depends on its results waits for it first.
class WorkBehind
{
public:
    WorkBehind() = default;
    ~WorkBehind();
    WorkBehind(const WorkBehind &) = delete;
    WorkBehind &operator=(const WorkBehind &) = delete;

    void add(std::function<void()> job);
    // Returns once everything added so far is done.
    void wait();

private:
    void run();

    std::mutex mutex;
    std::condition_variable idle;
    std::deque<std::function<void()>> jobs;
    bool running = false;
    std::thread thread;
};
