/*
 * Runs the work on a new QThread and spins a local event loop that excludes user input until the
 * thread's finished signal quits it, then waits and deletes the thread.
 */
#include "platform/offthread.h"

#include <QEventLoop>
#include <QThread>

void OffThread::runWhileWindowPaints(const std::function<void()> &work)
{
    QThread *thread = QThread::create(work);
    QEventLoop loop;
    QObject::connect(thread, &QThread::finished, &loop, &QEventLoop::quit);
    thread->start();
    if (!thread->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    thread->wait();
    delete thread;
}
