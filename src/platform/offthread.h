#pragma once

#include <functional>

namespace OffThread
{
// Runs work on a thread of its own and returns when it is done. Meanwhile the window goes on
// painting and answering its timers; keyboard and mouse input waits until then.
void runWhileWindowPaints(const std::function<void()> &work);
} // namespace OffThread
