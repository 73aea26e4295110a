#pragma once

#include <QFile>
#include <QSaveFile>

// Qt's save file commits a file whose last buffered bytes could not be written, and answers
// success. Written out first, a failure still keeps the earlier file. True when the file
// took its name whole.
inline bool commitWhole(QSaveFile &file)
{
    return file.flush() && file.commit();
}

// Writes bytes to path unbuffered, so a full disk shows at once rather than at a close nobody
// checks. A file not written whole is left empty: a cut-off picture would show half. False with
// the system's reason in *error.
inline bool writeWhole(const QString &path, const QByteArray &bytes, QString *error)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) && file.write(bytes) == bytes.size())
        return true;
    *error = file.errorString();
    file.resize(0);
    return false;
}
