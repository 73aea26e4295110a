#pragma once

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <functional>

// Handles the next modal dialog of the given class once it is up. Work done before the
// dialog may run the event loop, so the dialog is looked for until it appears; the driver
// stops when its owner goes.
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
    });
    timer->start();
}
