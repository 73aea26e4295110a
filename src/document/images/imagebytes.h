#pragma once

#include <QByteArray>
#include <QImage>

class QImageReader;
class QSqlDatabase;

// A stored picture's bytes, read straight from its row of table image: SQLite copies them into
// the array once, with no statement and no value in between, into memory the array already has
// where nobody else shares it (a run of photos then maps no new memory per photo).
namespace ImageBytes
{
// The bytes of column ("image" or "thumbnail") of the row with id into *bytes; false, and a
// null array, where there is no such row. A value that is no blob (a damaged or foreign file) is read as a
// statement reads it; an empty one gives a null array.
bool read(const QSqlDatabase &db, qint64 id, const char *column, QByteArray *bytes);
// A stored picture decoded; null where it cannot be, or where it declares more pixels than any
// picture taken in may have: a diary comes from anywhere, and a few bytes of a picture can
// declare gigabytes of pixels.
QImage decode(const QByteArray &bytes);
// A stored thumbnail decoded as decode() does, at most ThumbnailBound pixels wide and high: a
// diary from elsewhere may hold a full picture as a thumbnail, and a report's thumbnails are
// held together.
constexpr int ThumbnailBound = 1024;
QImage decodeThumbnail(const QByteArray &bytes);
// A size that is known and within the budget of pictures taken in.
bool withinBudget(const QSize &size);
// Whether what the reader reads is a picture of a kind pictures are taken in as. A drawing
// (SVG) is not: it draws any picture file on the disk it names into itself.
bool acceptedKind(QImageReader &reader);
bool acceptedKind(const QByteArray &bytes);
} // namespace ImageBytes
