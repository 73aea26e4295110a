#pragma once

#include <QObject>

// Installed on the application: every key press in any window marks the open document
// as modified. The key press itself is delivered as usual.
class KeyPressEater : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;
};
