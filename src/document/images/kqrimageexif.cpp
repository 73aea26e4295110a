#include "document/images/kqrimageexif.h"

#include "photos/exif/kqrexif.h"

#include <memory>

namespace
{
struct ExifDataDeleter {
    void operator()(KQRExifData *data) const { freeExifData(data); }
};
using ExifDataPtr = std::unique_ptr<KQRExifData, ExifDataDeleter>;

// The entry's value text as the reader formats it into a 32-byte buffer; empty when absent.
QString entryText(const QString &path, int ifd, int tag)
{
    const ExifDataPtr data(getExifDataByFile(path));
    if (!data)
        return QString();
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

QDateTime KQRImageExif::dateTimeOriginal(const QString &path)
{
    const QString text = entryText(path, IFD_EXIF, EXIF_TAG_DATE_TIME_ORIGINAL);
    if (text.isEmpty())
        return QDateTime();
    return QDateTime::fromString(text, QStringLiteral("yyyy:MM:dd hh:mm:ss"));
}
