/*
 * The name is upper-cased, so "sync" reads WERKOLOG_ENDPOINT_SYNC; an unset or empty variable
 * keeps builtIn.
 */
#include "platform/endpoints.h"

#include <QByteArray>

QString Endpoints::url(const QString &name, const QString &builtIn)
{
    const QByteArray var = "WERKOLOG_ENDPOINT_" + name.toUpper().toLatin1();
    const QByteArray value = qgetenv(var.constData());
    return value.isEmpty() ? builtIn : QString::fromUtf8(value);
}
