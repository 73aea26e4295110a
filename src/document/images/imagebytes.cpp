/*
 * Reads image-row columns through SQLite's incremental blob API, with an ordinary query as
 * fallback. It decodes bytes only after checking the declared format and pixel count, scaling down
 * while decoding when a bound is given.
 */
#include "document/images/imagebytes.h"

#include "document/images/kqrimageloader.h"
#include "document/lifecycle/trackeddatabase.h"

#include <QBuffer>
#include <QImageReader>

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

#include <sqlite3.h>

bool ImageBytes::read(const QSqlDatabase &db, qint64 id, const char *column, QByteArray *bytes)
{
    // Without a raw handle from TrackedDatabase, the query path below is used.
    if (sqlite3 *connection = TrackedDatabase::handle(db)) {
        sqlite3_blob *blob = nullptr;
        if (sqlite3_blob_open(connection, "main", "image", column, id, 0, &blob) == SQLITE_OK) {
            const int size = sqlite3_blob_bytes(blob);
            bool ok = true;
            // An empty blob is cleared to a null array, as the header says.
            if (size == 0) {
                bytes->clear();
            } else {
                bytes->resize(size);
                // The size check catches an array that did not grow to size; a failed read falls
                // through to the query.
                ok = bytes->size() == size && sqlite3_blob_read(blob, bytes->data(), size, 0) == SQLITE_OK;
            }
            sqlite3_blob_close(blob);
            if (ok)
                return true;
        }
    }
    // No such row, or a value that is no blob: the statement tells which.
    QSqlQuery query(db);
    query.setForwardOnly(true);
    bool found = false;
    // The column is put into the SQL unquoted, so it must be one of the known column names.
    if (query.prepare(QStringLiteral("SELECT %1 FROM image WHERE id = :id").arg(QLatin1String(column)))) {
        query.bindValue(QStringLiteral(":id"), id);
        found = query.exec() && query.next();
    }
    *bytes = found ? query.value(0).toByteArray() : QByteArray();
    return found;
}

bool ImageBytes::withinBudget(const QSize &size)
{
    // An invalid size, such as one the reader cannot tell, is refused before the loader's budget
    // check.
    return size.isValid() && KQRImageLoader::withinBudget(size);
}

bool ImageBytes::acceptedKind(QImageReader &reader)
{
    return KQRImageLoader::acceptedFormats().contains(reader.format().toLower());
}

bool ImageBytes::acceptedKind(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    return acceptedKind(reader);
}

namespace
{
QImage decodeWithin(const QByteArray &bytes, int bound)
{
    if (bytes.isEmpty())
        return QImage();
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    const QSize declared = reader.size();
    if (!ImageBytes::acceptedKind(reader) || !ImageBytes::withinBudget(declared))
        return QImage();
    // Only pictures larger than the bound shrink: 4000x3000 with bound 1024 decodes at 1024x768,
    // and expandedTo keeps a very thin picture at least one pixel wide and high.
    if (bound > 0 && (declared.width() > bound || declared.height() > bound))
        reader.setScaledSize(declared.scaled(bound, bound, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    return reader.read();
}
} // namespace

QImage ImageBytes::decode(const QByteArray &bytes)
{
    return decodeWithin(bytes, 0);
}

QImage ImageBytes::decodeThumbnail(const QByteArray &bytes)
{
    return decodeWithin(bytes, ThumbnailBound);
}
