// The image store: every picture of a document is one row of table image, with a thumbnail.
#include "document/images/imagebytes.h"
#include "document/images/kqrimagecodec.h"
#include "document/images/kqrimageexif.h"
#include "document/images/kqrimageloader.h"
#include "document/kqrdocument.h"
#include "document/kqrdocumentschema.h"
#include "document/kqrsqltablemodel.h"
#include "document/lifecycle/durablefile.h"
#include "document/lifecycle/trackeddatabase.h"
#include "platform/savefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QPixmap>
#include <QSaveFile>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

#include <cerrno>
#include <cstdlib>
#include <unistd.h>

#include <sqlite3.h>

namespace
{
QByteArray selectBytes(const char *column, int id)
{
    QByteArray bytes;
    ImageBytes::read(KQRDocument::db, id, column, &bytes);
    return bytes;
}

using EncodedImage = KQRDocument::PreparedImage;

bool encode(const QImage &picture, EncodedImage *out)
{
    // JPEG has no transparency: laid on white as on paper, not on black.
    const QImage image = KQRImageCodec::flattened(picture);
    const QImage thumbnail = KQRImageCodec::thumbnail(image);
    if (thumbnail.isNull())
        return false;
    out->image = KQRImageCodec::jpeg(image);
    out->imageSize = image.size();
    out->thumbnail = KQRImageCodec::jpeg(thumbnail);
    out->thumbnailSize = thumbnail.size();
    return true;
}

void bindEncoded(QSqlQuery &query, const EncodedImage &encoded)
{
    query.bindValue(QStringLiteral(":image"), encoded.image);
    query.bindValue(QStringLiteral(":image_ct"), KQRImageCodec::ContentType);
    query.bindValue(QStringLiteral(":image_width"), encoded.imageSize.width());
    query.bindValue(QStringLiteral(":image_height"), encoded.imageSize.height());
    query.bindValue(QStringLiteral(":thumbnail"), encoded.thumbnail);
    query.bindValue(QStringLiteral(":thumbnail_ct"), KQRImageCodec::ContentType);
    query.bindValue(QStringLiteral(":thumbnail_width"), encoded.thumbnailSize.width());
    query.bindValue(QStringLiteral(":thumbnail_height"), encoded.thumbnailSize.height());
}
} // namespace

int KQRDocument::insertImage(const QImage &image)
{
    EncodedImage encoded;
    if (image.isNull() || !encode(image, &encoded))
        return -1;
    return insertPreparedImage(encoded);
}

int KQRDocument::insertPreparedImage(const PreparedImage &encoded, QString *error)
{
    if (encoded.image.isEmpty() || encoded.thumbnail.isEmpty())
        return -1;
    QSqlQuery query(db);
    if (!query.prepare(QStringLiteral(
            "INSERT INTO image (image, image_ct, image_width, image_height, thumbnail, thumbnail_ct, "
            "thumbnail_width, thumbnail_height) VALUES (:image, :image_ct, :image_width, :image_height, "
            ":thumbnail, :thumbnail_ct, :thumbnail_width, :thumbnail_height)"))) {
        if (error)
            *error = query.lastError().text();
        return -1;
    }
    bindEncoded(query, encoded);
    if (!query.exec()) {
        if (error)
            *error = query.lastError().text();
        return -1;
    }
    return query.lastInsertId().toInt();
}

bool KQRDocument::prepareImage(const QString &path, int limit, PreparedImage *out, QString *refusal,
                               const QString &shownName, bool *unreadable)
{
    // The orientation is applied once, here, not by the reader.
    KQRImageLoader::Refusal kind = KQRImageLoader::Refusal::None;
    const QImage loaded = KQRImageLoader::load(path, limit, refusal, true, shownName, &kind);
    if (unreadable)
        *unreadable = kind == KQRImageLoader::Refusal::Unreadable;
    if (loaded.isNull())
        return false;
    // Fitted before it is turned, so only one full-size copy is ever held; the box is square.
    // Converted on the fitted picture, which is small, and before the turn, so every
    // orientation comes out alike.
    const QImage fitted = KQRImageCodec::inSRgb(KQRImageCodec::fitted(loaded, limit));
    const QImage upright = KQRImageCodec::upright(fitted, KQRImageExif::orientation(path));
    return !upright.isNull() && encode(upright, out);
}

QString KQRDocument::storageFailure(qint64 bytes, const QString &databaseError) const
{
    // The database only says "disk is full" or "I/O error"; writing as many bytes beside the
    // working copy finds the system's own reason.
    const QString folder = QFileInfo(filepath_working_copy).absolutePath();
    if (filepath_working_copy.isEmpty() || !QFileInfo(folder).isDir())
        return databaseError;
    QByteArray name = QFile::encodeName(QDir(folder).filePath(QStringLiteral(".werkolog-space-XXXXXX")));
    const int fd = ::mkstemp(name.data());
    if (fd < 0)
        return DurableFile::errorText(errno);
    int error = 0;
    const QByteArray chunk(1 << 16, '\0');
    for (qint64 written = 0; written < bytes && error == 0;) {
        const ssize_t n = ::write(fd, chunk.constData(), size_t(qMin<qint64>(chunk.size(), bytes - written)));
        if (n < 0 && errno != EINTR)
            error = errno;
        else if (n > 0)
            written += n;
    }
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
    ::close(fd);
    ::unlink(name.constData());
    return error != 0 ? DurableFile::errorText(error) : databaseError;
}

bool KQRDocument::unreferencedImages(sqlite3 *connection, QList<int> *ids)
{
    // Every column that names a picture, in whichever table: photos and deficiency photos,
    // the project's logos, and what newer versions may add. Read in one statement: a pass per
    // table costs more at every open than the rest of this together.
    const auto quoted = [](QString name) {
        return QLatin1Char('"') + name.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
    };
    QStringList references;
    const bool read = TrackedDatabase::eachRow(
        connection,
        "SELECT m.name, c.name FROM sqlite_master AS m, pragma_table_info(m.name) AS c "
        "WHERE m.type = 'table' AND m.name <> 'image' AND m.name NOT LIKE 'sqlite_%' ORDER BY m.name, c.cid",
        [&](sqlite3_stmt *row) {
            const QString column = TrackedDatabase::columnValue(row, 1).toString();
            if (!column.endsWith(QLatin1String("image_id"), Qt::CaseInsensitive))
                return;
            const QString quotedColumn = quoted(column);
            references << QStringLiteral("SELECT CAST(%1 AS INTEGER) FROM %2 WHERE %1 IS NOT NULL")
                              .arg(quotedColumn, quoted(TrackedDatabase::columnValue(row, 0).toString()));
        });
    if (!read)
        return false;
    const QString select = references.isEmpty() ? QStringLiteral("SELECT id FROM image")
                                                : QStringLiteral("SELECT id FROM image WHERE id NOT IN (%1)")
                                                      .arg(references.join(QStringLiteral(" UNION ")));
    return TrackedDatabase::eachRow(connection, select.toUtf8(), [&](sqlite3_stmt *row) {
        *ids << TrackedDatabase::columnValue(row, 0).toInt();
    });
}

int KQRDocument::dropUnreferencedImages(const QList<int> *known)
{
    QList<int> ids;
    if (known)
        ids = *known;
    else if (!unreferencedImages(TrackedDatabase::handle(db), &ids))
        return -1;
    int dropped = 0;
    for (int id : qAsConst(ids)) {
        if (deleteImage(id))
            ++dropped;
    }
    return dropped;
}

int KQRDocument::createImage(const QString &path, QString *refusal)
{
    PreparedImage prepared;
    if (!prepareImage(path, KQRImageCodec::imageSizeLimit(), &prepared, refusal))
        return -1;
    return insertPreparedImage(prepared);
}

int KQRDocument::createImage(const QPixmap &pixmap)
{
    return insertImage(pixmap.toImage());
}

namespace
{
// The reports that show the picture, split by their lock state; false when they cannot be read.
bool reportsShowingImage(int id, QList<int> *locked, int *drafts)
{
    QSqlQuery query(KQRDocument::db);
    if (!query.prepare(QStringLiteral("SELECT p.entry_id, %1 FROM entry_photo AS p "
                                      "JOIN entry AS e ON e.id = p.entry_id WHERE p.photo_image_id = :id")
                           .arg(KQRDocumentSchema::reportLockedSql(QStringLiteral("e.locked")))))
        return false;
    query.bindValue(QStringLiteral(":id"), id);
    if (!query.exec())
        return false;
    while (query.next()) {
        if (!query.value(1).toBool())
            ++*drafts;
        else if (!locked->contains(query.value(0).toInt()))
            *locked << query.value(0).toInt();
    }
    return true;
}

// Gives the photos of locked reports that show picture id a copy of its stored bytes, so the
// picture can change for the other reports; false when the copy was not made.
bool keepForLockedReports(int id)
{
    QSqlQuery copy(KQRDocument::db);
    if (!copy.prepare(QStringLiteral(
            "INSERT INTO image (image, image_ct, image_width, image_height, thumbnail, thumbnail_ct, "
            "thumbnail_width, thumbnail_height) SELECT image, image_ct, image_width, image_height, "
            "thumbnail, thumbnail_ct, thumbnail_width, thumbnail_height FROM image WHERE id = :id")))
        return false;
    copy.bindValue(QStringLiteral(":id"), id);
    if (!copy.exec() || copy.numRowsAffected() != 1)
        return false;
    const int kept = copy.lastInsertId().toInt();
    if (kept <= 0)
        return false;
    QSqlQuery repoint(KQRDocument::db);
    if (!repoint.prepare(
            QStringLiteral(
                "UPDATE entry_photo SET photo_image_id = :kept WHERE photo_image_id = :id AND entry_id IN "
                "(SELECT id FROM entry WHERE %1)")
                .arg(KQRDocumentSchema::reportLockedSql())))
        return false;
    repoint.bindValue(QStringLiteral(":kept"), kept);
    repoint.bindValue(QStringLiteral(":id"), id);
    return repoint.exec();
}
} // namespace

int KQRDocument::exchangeImage(int id, const QPixmap &pixmap, bool scale)
{
    QImage image = pixmap.toImage();
    if (image.isNull())
        return -1;
    if (scale)
        image = KQRImageCodec::fitted(image, KQRImageCodec::imageSizeLimit());
    EncodedImage encoded;
    if (image.isNull() || !encode(image, &encoded))
        return -1;
    // A locked report keeps the pictures it was locked with, as it keeps its companies: where
    // a draft shares the picture, the locked reports' photos keep the stored bytes under an id
    // of their own and the draft's photos show the change.
    QList<int> lockedReports;
    int drafts = 0;
    if (!reportsShowingImage(id, &lockedReports, &drafts))
        return -1;
    if (drafts == 0)
        lockedReports.clear();
    bool ok = beginTransaction();
    if (ok && !lockedReports.isEmpty())
        ok = keepForLockedReports(id);
    if (ok) {
        QSqlQuery query(db);
        ok = query.prepare(
            QStringLiteral("UPDATE image SET image = :image, image_ct = :image_ct, "
                           "image_width = :image_width, image_height = :image_height, "
                           "thumbnail = :thumbnail, thumbnail_ct = :thumbnail_ct, "
                           "thumbnail_width = :thumbnail_width, thumbnail_height = :thumbnail_height "
                           "WHERE id = :id"));
        if (ok) {
            bindEncoded(query, encoded);
            query.bindValue(QStringLiteral(":id"), id);
            ok = query.exec();
        }
    }
    if (ok)
        ok = endTransaction();
    else
        rollbackTransaction();
    if (!ok)
        return -1;
    // The locked reports' photo models read their new picture id.
    for (int entryId : qAsConst(lockedReports)) {
        if (!hasEntryModels(entryId))
            continue;
        for (int kind = 1; kind <= 5; ++kind) {
            KQRSqlTableModel *photos = modelEntryPhoto(entryId, kind);
            if (photos && !photos->isDirty())
                photos->select();
        }
    }
    // Scripts and uploads must not get the picture as it was before.
    dropImageTempFiles(id);
    return 0;
}

bool KQRDocument::deleteImage(int id)
{
    QSqlQuery query(db);
    if (!query.prepare(QStringLiteral("DELETE FROM image WHERE id = :id")))
        return false;
    query.bindValue(QStringLiteral(":id"), id);
    if (!query.exec())
        return false;
    dropImageTempFiles(id);
    return true;
}

QList<int> KQRDocument::getImageIds()
{
    QList<int> ids;
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("SELECT id FROM image")))
        return ids;
    while (query.next())
        ids.append(query.value(0).toInt());
    return ids;
}

int KQRDocument::countImageAccess(int id)
{
    QSqlQuery query(db);
    if (!query.prepare(
            QStringLiteral("SELECT count(photo_image_id) FROM entry_photo WHERE photo_image_id = :imageID")))
        return -1;
    query.bindValue(QStringLiteral(":imageID"), id);
    if (!query.exec())
        return -1;
    return query.next() ? query.value(0).toInt() : 0;
}

QByteArray KQRDocument::getImageData(int id)
{
    return selectBytes("image", id);
}

QByteArray KQRDocument::getImageThumbnailData(int id)
{
    return selectBytes("thumbnail", id);
}

QPixmap KQRDocument::getImagePixmap(int id)
{
    const QImage image = ImageBytes::decode(getImageData(id));
    return image.isNull() ? QPixmap() : QPixmap::fromImage(image);
}

QPixmap KQRDocument::getImageThumbnailPixmap(int id)
{
    const QByteArray bytes = getImageThumbnailData(id);
    if (bytes.isNull())
        return QPixmap();
    const QImage image = ImageBytes::decodeThumbnail(bytes);
    if (image.isNull())
        return QPixmap();
    return QPixmap::fromImage(image);
}

int KQRDocument::exportImage(int id, const QString &path)
{
    const QByteArray bytes = getImageData(id);
    if (bytes.isEmpty())
        return 1;
    // A JPEG asked for as JPEG is written as stored: no second generation of loss, and a
    // fraction of the work of decoding and encoding it again.
    const QString suffix = QFileInfo(path).suffix().toLower();
    const bool asStored = (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg")) &&
                          bytes.startsWith("\xFF\xD8\xFF");
    const QImage image = asStored ? QImage() : ImageBytes::decode(bytes);
    if (!asStored && image.isNull())
        return 1;
    // A file of that name stays whole until the new picture is: written beside it, then renamed.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return 2;
    bool written = false;
    if (asStored) {
        written = file.write(bytes) == bytes.size();
    } else {
        QImageWriter writer(&file, suffix.toLatin1());
        written = writer.write(image);
    }
    if (!written || !commitWhole(file))
        return 2;
    return 0;
}

bool KQRDocument::getImageMetadata(int id, QMap<QString, QVariant> &meta)
{
    QSqlQuery query(db);
    if (!query.prepare(
            QStringLiteral("SELECT image_ct, image_width, image_height, thumbnail_ct, thumbnail_width, "
                           "thumbnail_height FROM image WHERE id = :id")))
        return false;
    query.bindValue(QStringLiteral(":id"), id);
    if (!query.exec() || !query.next())
        return false;
    for (const char *field :
         {"image_ct", "image_width", "image_height", "thumbnail_ct", "thumbnail_width", "thumbnail_height"})
        meta.insert(QString::fromLatin1(field), query.value(QString::fromLatin1(field)));
    return true;
}

QString KQRDocument::imageTempFile(int id, bool thumbnail)
{
    QHash<int, QString> &cache = thumbnail ? thumbnail_temp_paths : image_temp_paths;
    const auto cached = cache.constFind(id);
    if (cached != cache.constEnd())
        return cached.value();
    const QString folder = getTempDirectory();
    if (folder.isEmpty())
        return QString();
    const QByteArray bytes = thumbnail ? getImageThumbnailData(id) : getImageData(id);
    // Scripts' printouts and uploaded albums read the file as a picture of its content's kind.
    if (bytes.isNull() || !ImageBytes::acceptedKind(bytes))
        return QString();
    const QString name =
        thumbnail ? QStringLiteral("image-%1-thumbnail.jpg").arg(id) : QStringLiteral("image-%1.jpg").arg(id);
    const QString path = QDir(folder).filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QString();
    if (file.write(bytes) != bytes.size() || !file.flush())
        return QString();
    file.close();
    cache.insert(id, path);
    return path;
}

QString KQRDocument::getImageTempPath(int id)
{
    return imageTempFile(id, false);
}

QString KQRDocument::getImageThumbnailTempPath(int id)
{
    return imageTempFile(id, true);
}

QString KQRDocument::getImageTempPath4Upload(int id)
{
    const QString path = imageTempFile(id, false);
    if (path.isNull())
        return QString();
    const QFileInfo info(path);
    upload_images.insert(id, info.absoluteFilePath());
    return info.fileName();
}

QString KQRDocument::getImageThumbnailTempPath4Upload(int id)
{
    const QString path = imageTempFile(id, true);
    if (path.isNull())
        return QString();
    const QFileInfo info(path);
    upload_thumbnails.insert(id, info.absoluteFilePath());
    return info.fileName();
}

QList<QString> KQRDocument::getListOfUploadImages() const
{
    return upload_images.values() + upload_thumbnails.values();
}

void KQRDocument::clearListOfUploadImages()
{
    upload_images.clear();
    upload_thumbnails.clear();
}

void KQRDocument::dropImageTempFiles(int id)
{
    for (QHash<int, QString> *cache : {&image_temp_paths, &thumbnail_temp_paths}) {
        const QString path = cache->take(id);
        if (!path.isEmpty())
            QFile::remove(path);
    }
    // The files are gone; an upload must ask for them anew.
    upload_images.remove(id);
    upload_thumbnails.remove(id);
}

void KQRDocument::clearImageTempFiles()
{
    for (QHash<int, QString> *cache : {&image_temp_paths, &thumbnail_temp_paths}) {
        for (const QString &path : qAsConst(*cache))
            QFile::remove(path);
        cache->clear();
    }
    clearListOfUploadImages();
}
