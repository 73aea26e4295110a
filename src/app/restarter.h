#pragma once

#include "app/language/kqrlanguagewidget.h"

#include <QString>
#include <QStringList>

// Starts a new copy of the program after the event loop ended with the restart code.
// Tests install a recording restarter.
class Restarter
{
public:
    // The language dialog asks for the restart, so the code is its own.
    static constexpr int RESTART_CODE = KQRLanguageWidget::RESTART_CODE;

    virtual ~Restarter() = default;
    virtual bool start(const QString &program, const QStringList &arguments) = 0;

    static Restarter *instance();
    static void setInstance(Restarter *r); // not owned; nullptr restores the process starter

    // After the event loop: restarts for RESTART_CODE with the program and the remaining
    // arguments of the list (the program file itself when the list is empty). True when
    // a restart was started.
    static bool finish(int exitCode, const QStringList &arguments, const QString &applicationFilePath);
};

class RecordingRestarter : public Restarter
{
public:
    RecordingRestarter() { Restarter::setInstance(this); }
    ~RecordingRestarter() override;
    bool start(const QString &program, const QStringList &arguments) override
    {
        programs << program;
        argumentLists << arguments;
        return true;
    }
    QStringList programs;
    QList<QStringList> argumentLists;
};
