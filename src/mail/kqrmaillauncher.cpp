/*
 * Builds the two ways of handing a prepared mail to the desktop mail program: an argument list for
 * xdg-email, which is started detached, and a percent-encoded mailto URL for when xdg-email is
 * absent. Both read the same Mail fields, but only the xdg-email path carries the attachment.
 */
#include "mail/kqrmaillauncher.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>

QString KQRMailLauncher::xdgEmailProgram()
{
    return QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
}

QStringList KQRMailLauncher::xdgEmailArguments(const Mail &mail)
{
    QStringList args{QStringLiteral("--utf8")};
    // xdg-email refuses an option with an empty value, so an empty text is left out.
    if (!mail.subject.isEmpty())
        args << QStringLiteral("--subject") << mail.subject;
    if (!mail.body.isEmpty())
        args << QStringLiteral("--body") << mail.body;
    // The attach option is added even when the attachment path is empty.
    args << QStringLiteral("--attach") << QDir::toNativeSeparators(mail.attachment);
    for (const QString &address : mail.bcc)
        args << QStringLiteral("--bcc") << address;
    args << mail.to;
    return args;
}

QUrl KQRMailLauncher::mailtoUrl(const Mail &mail)
{
    // Leaves "@" unescaped so addresses stay readable, while other reserved characters are
    // escaped. For example, To {"a@x","b@y"} with subject "A&B" gives
    // "mailto:a@x?to=b@y&subject=A%26B&body=".
    const auto encoded = [](const QString &text) { return QUrl::toPercentEncoding(text, "@"); };
    QByteArray text = "mailto:";
    if (!mail.to.isEmpty())
        text += encoded(mail.to.first());
    QList<QByteArray> fields;
    for (int i = 1; i < mail.to.size(); ++i)
        fields << "to=" + encoded(mail.to.at(i));
    for (const QString &address : mail.bcc)
        fields << "bcc=" + encoded(address);
    fields << "subject=" + encoded(mail.subject);
    fields << "body=" + encoded(mail.body);
    text += '?';
    for (int i = 0; i < fields.size(); ++i) {
        if (i > 0)
            text += '&';
        text += fields.at(i);
    }
    return QUrl::fromEncoded(text, QUrl::StrictMode);
}

bool KQRMailLauncher::startXdgEmail(const QString &program, const Mail &mail)
{
    return QProcess::startDetached(program, xdgEmailArguments(mail));
}
