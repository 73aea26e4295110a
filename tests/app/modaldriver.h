#pragma once

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTimer>

#include <functional>

// Closes every modal window still up, innermost first, so a test whose check failed inside a
// dialog handler ends at once instead of waiting in the dialog's event loop for the watchdog.
inline void closeModalWindowsAfterFailure()
{
    for (int guard = 0; guard < 16; ++guard) {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
        else
            modal->close();
        if (QApplication::activeModalWidget() == modal)
            modal->hide();
    }
}

// Handles the next modal dialog of the given class once it is up. Work done before the
// dialog may run the event loop, so the dialog is looked for until it appears; the driver
// stops when its owner goes. A failed check inside the handler returns from it early and would
// leave the dialog waiting; the driver then closes it.
template <typename Dialog = QDialog>
void onModalDialog(QObject *owner, const std::function<void(Dialog *)> &handle,
                   const char *className = nullptr)
{
    auto *timer = new QTimer(owner);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, handle, className] {
        auto *dialog = qobject_cast<Dialog *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible() || (className && !dialog->inherits(className)))
            return;
        timer->stop();
        timer->deleteLater();
        handle(dialog);
        if (QTest::currentTestFailed())
            closeModalWindowsAfterFailure();
    });
    timer->start();
}
