/*
 * Moves the listed secret variables out of the environment into a process-wide table, which later
 * lookups and the restart environment read first.
 */
#include "platform/childenvironment.h"

#include <QHash>

namespace
{
QHash<QByteArray, QByteArray> &withheld()
{
    static QHash<QByteArray, QByteArray> values;
    return values;
}
} // namespace

const QList<QByteArray> &ChildEnvironment::secretNames()
{
    static const QList<QByteArray> names = {QByteArrayLiteral("WERKOLOG_CLOUD_KEY"),
                                            QByteArrayLiteral("WERKOLOG_CLOUD_SECRET")};
    return names;
}

void ChildEnvironment::withholdSecrets()
{
    for (const QByteArray &name : secretNames()) {
        // Unset variables are skipped, so the table holds only the names that were present; a
        // second call finds them unset and changes nothing.
        if (!qEnvironmentVariableIsSet(name.constData()))
            continue;
        // The value is copied before the variable is unset, because it is gone afterwards.
        withheld().insert(name, qgetenv(name.constData()));
        qunsetenv(name.constData());
    }
}

QByteArray ChildEnvironment::secret(const char *name)
{
    const QByteArray key(name);
    const auto it = withheld().constFind(key);
    // Falls back to the live environment, so a variable that is set after withholdSecrets is still
    // found.
    return it != withheld().constEnd() ? *it : qgetenv(name);
}

QProcessEnvironment ChildEnvironment::restartEnvironment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (auto it = withheld().constBegin(); it != withheld().constEnd(); ++it)
        env.insert(QString::fromLatin1(it.key()), QString::fromLocal8Bit(it.value()));
    return env;
}
