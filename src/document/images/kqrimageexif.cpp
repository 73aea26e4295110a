/*
 * Reads a picture file's Exif orientation and capture time through the Exif reader, which it opens
 * anew for every call. entryText loads the file's Exif data, owns it through a unique_ptr whose
 * deleter calls freeExifData, and formats one entry as text. orientation goes through
 * QImageReader's reported transformation for TIFF. For every other format it maps the Exif text
 * with KQRImageCodec::orientationNumber.
 */
#include "document/images/kqrimageexif.h"

#include "document/images/kqrimagecodec.h"
#include "photos/exif/kqrexif.h"

#include <QImageIOHandler>
#include <QImageReader>

#include <memory>

namespace
{
struct ExifDataDeleter {
    // Releases the data in every way out of entryText, including the early returns below.
    void operator()(KQRExifData *data) const { freeExifData(data); }
};
using ExifDataPtr = std::unique_ptr<KQRExifData, ExifDataDeleter>;

// The entry's value text as the reader formats it into a 32-byte buffer; empty when absent.
QString entryText(const QString &path, int ifd, int tag)
{
    const ExifDataPtr data(getExifDataByFile(path));
    if (!data)
        return QString();
    // A missing entry gives an empty text, which orientationNumber turns into 1 and
    // dateTimeOriginal into an invalid time.
    KQRExifEntry *entry = getContentEntry(data->ifd[ifd], tag);
    if (!entry)
        return QString();
    char buffer[32];
    getExifEntryValue(entry, buffer, sizeof buffer);
    return QString::fromLatin1(buffer);
}
} // namespace

QString KQRImageExif::orientationText(const QString &path)
{
    return entryText(path, IFD_0, EXIF_TAG_ORIENTATION);
}

int KQRImageExif::orientation(const QString &path)
{
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    // Format is judged from content, as in KQRImageLoader::load, so a TIFF named ".jpg" still
    // takes this path.
    if (reader.format() != "tiff")
        return KQRImageCodec::orientationNumber(orientationText(path));
    // The reader's transformation for each orientation, in the order of the orientation values.
    static const QImageIOHandler::Transformations transformations[] = {
        QImageIOHandler::TransformationNone,
        QImageIOHandler::TransformationMirror,
        QImageIOHandler::TransformationRotate180,
        QImageIOHandler::TransformationFlip,
        QImageIOHandler::TransformationFlipAndRotate90,
        QImageIOHandler::TransformationRotate90,
        QImageIOHandler::TransformationMirrorAndRotate90,
        QImageIOHandler::TransformationRotate270};
    // Matched against the table by index: Rotate90 is entry 5, so it gives orientation 6, the same
    // number KQRImageCodec::upright turns a quarter clockwise.
    const QImageIOHandler::Transformations found = reader.transformation();
    for (int i = 0; i < 8; ++i) {
        if (transformations[i] == found)
            return i + 1;
    }
    return 1;
}

QDateTime KQRImageExif::dateTimeOriginal(const QString &path)
{
    const QString text = entryText(path, IFD_EXIF, EXIF_TAG_DATE_TIME_ORIGINAL);
    if (text.isEmpty())
        return QDateTime();
    // Any text not in exactly this form gives an invalid QDateTime.
    return QDateTime::fromString(text, QStringLiteral("yyyy:MM:dd hh:mm:ss"));
}
