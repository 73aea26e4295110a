// libFuzzer target for the FTP server's folder listings: every line of the input is read as
// a line of a listing, as the album upload reads them.

#include "mail/ftp/kqrftpentry.h"

#include <QByteArray>
#include <QList>
#include <QString>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t length)
{
    // The handler ends a listing at a longer line.
    if (length > 8 * 1024)
        return 0;
    const QByteArray data(reinterpret_cast<const char *>(bytes), int(length));
    for (const QByteArray &line : data.split('\n')) {
        KQRFtpEntry entry;
        if (!KQRFtpEntry::parseListLine(QString::fromUtf8(line), &entry))
            continue;
        if (entry.name.isEmpty() || entry.name == QLatin1String(".") || entry.name == QLatin1String("..") ||
            entry.size < 0 || int(entry.isDir) + int(entry.isFile) + int(entry.isSymLink) > 1)
            __builtin_trap();
    }
    return 0;
}
