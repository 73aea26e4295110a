#pragma once

#include <QString>

// Remote endpoints in one place. The environment variable WERKOLOG_ENDPOINT_<NAME>
// overrides the built-in address, so tests talk to servers on 127.0.0.1.
class Endpoints
{
public:
    static QString url(const QString &name, const QString &builtIn);
};
