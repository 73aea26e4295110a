#include "platform/busycursor.h"

#include <QApplication>
#include <QCursor>
#include <QVector>

namespace
{
// set() skips pushing when a wait cursor already shows; remember per call whether
// it pushed, so restore() only pops what its own set() pushed.
QVector<bool> g_stack;
} // namespace

void BusyCursor::set()
{
    bool pushed = false;
    if (qobject_cast<QApplication *>(QCoreApplication::instance())) {
        const QCursor *top = QApplication::overrideCursor();
        if (!top || top->shape() != Qt::WaitCursor) {
            QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
            pushed = true;
            // Lets the cursor show before the work starts. Within work that shows it already no
            // event runs: a timer or a queued answer (a damaged file closing its document) would
            // run in the middle of it, and the window would paint a half-done state.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
    }
    g_stack.append(pushed);
}

void BusyCursor::restore()
{
    if (g_stack.isEmpty())
        return;
    const bool pushed = g_stack.takeLast();
    // The event loop shows the change once the caller is done; events run here would run
    // before the caller's last steps.
    if (pushed && qobject_cast<QApplication *>(QCoreApplication::instance()))
        QApplication::restoreOverrideCursor();
}
