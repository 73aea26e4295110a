#pragma once

#include <QSaveFile>

// Qt's save file commits a file whose last buffered bytes could not be written, and answers
// success. Written out first, a failure still keeps the earlier file. True when the file
// took its name whole.
inline bool commitWhole(QSaveFile &file)
{
    return file.flush() && file.commit();
}
