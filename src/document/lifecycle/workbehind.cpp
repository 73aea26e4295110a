#include "document/lifecycle/workbehind.h"

#include "document/lifecycle/backgroundread.h"

WorkBehind::~WorkBehind()
{
    wait();
}

void WorkBehind::add(std::function<void()> job)
{
    std::lock_guard<std::mutex> lock(mutex);
    jobs.push_back(std::move(job));
    if (running)
        return;
    // A thread that found nothing more to do has ended or is about to: it takes the lock no more.
    if (thread.joinable())
        thread.join();
    running = true;
    thread = BackgroundRead::startBeside([this] { run(); });
}

void WorkBehind::wait()
{
    std::unique_lock<std::mutex> lock(mutex);
    idle.wait(lock, [this] { return !running; });
    if (thread.joinable())
        thread.join();
}

void WorkBehind::run()
{
    BackgroundRead::yieldToWindow();
    for (;;) {
        std::function<void()> job;
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (jobs.empty()) {
                running = false;
                idle.notify_all();
                return;
            }
            job = std::move(jobs.front());
            jobs.pop_front();
        }
        job();
    }
}
