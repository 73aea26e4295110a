#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

// Hands a prepared mail to the desktop's mail program: xdg-email when it is installed (it
// attaches the file), else a "mailto:" URL, which cannot carry an attachment.
class KQRMailLauncher
{
public:
    struct Mail {
        QString subject;
        QString body;
        QString attachment;
        QStringList to;
        QStringList bcc;
    };

    KQRMailLauncher() = delete;

    // The xdg-email found on PATH; empty when there is none.
    static QString xdgEmailProgram();
    // Options first, the To addresses last. Every text travels as its own argument.
    static QStringList xdgEmailArguments(const Mail &mail);
    // Every field value percent-encoded, so "&", "#" or "?" in a text stay inside their field;
    // the recipient part holds only the first To address.
    static QUrl mailtoUrl(const Mail &mail);
    // Starts xdg-email without waiting for it; false when it could not be started.
    static bool startXdgEmail(const QString &program, const Mail &mail);
};
