#include "platform/busycursor.h"

#include <QApplication>
#include <QCursor>
#include <QVector>

namespace {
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
        }
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    g_stack.append(pushed);
}

void BusyCursor::restore()
{
    if (g_stack.isEmpty())
        return;
    const bool pushed = g_stack.takeLast();
    if (pushed && qobject_cast<QApplication *>(QCoreApplication::instance())) {
        QApplication::restoreOverrideCursor();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
}
