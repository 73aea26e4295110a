#pragma once

#include <QByteArray>
#include <QList>
#include <QProcessEnvironment>

// The program's deployment secrets (the cloud service's consumer key and secret) may come
// from the environment. Every program we start would inherit them: the browser, xdg-open,
// xdg-email and the mail program, and whatever those start. At start the secrets move from
// the process environment into the program's memory, so no child ever sees them; only the
// program's own restart gets them back.
class ChildEnvironment
{
public:
    // "WERKOLOG_CLOUD_KEY", "WERKOLOG_CLOUD_SECRET".
    static const QList<QByteArray> &secretNames();
    // Takes the secrets out of the process environment; called once, early in main.
    static void withholdSecrets();
    // A secret's value: the withheld one, else what the environment holds now.
    static QByteArray secret(const char *name);
    // The environment for starting the program itself again: the current one with the
    // withheld secrets put back.
    static QProcessEnvironment restartEnvironment();
};
