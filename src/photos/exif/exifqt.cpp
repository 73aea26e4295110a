// Entry points that take Qt file names and devices.

#include "photos/exif/exifbuffer.h"
#include "photos/exif/kqrexif.h"

#include <QFile>
#include <QIODevice>
#include <QString>

// The QFile closes when it leaves scope, after the device overload has finished reading.
KQRExifData *getExifDataByFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    return getExifDataByDevice(&file);
}

// Reads from the device's current position in 1024-byte pieces. A read returning 0 or -1 ends the
// loop, just as a finished loader does.
KQRExifData *getExifDataByDevice(QIODevice *device)
{
    if (!device || !device->isReadable())
        return nullptr;
    KQRExifBuffer *loader = createExifBuffer();
    if (!loader)
        return nullptr;
    char chunk[1024];
    for (;;) {
        const qint64 n = device->read(chunk, sizeof chunk);
        if (n <= 0 || !fillExifBuffer(loader, reinterpret_cast<const unsigned char *>(chunk), uint32_t(n)))
            break;
    }
    KQRExifData *data = getExifData(loader);
    unrefExifBuffer(loader);
    return data;
}
