#include "app/search/searchindexfile.h"

#include "document/lifecycle/databasecheck.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>

// A CRC-32 through zlib against damage: the first search after an open waits for the index
// of years of reports to be read, and a SHA-1 of its megabytes took three times as long.
#include <zlib.h>

namespace
{
const char Marker[8] = {'W', 'L', 'S', 'R', 'C', 'H', 'I', 'X'};
// Version 2 lists lacked company 0, and dates read as the text of another column type;
// version 3 ended in a SHA-1 sum.
const quint32 Version = 4;
// Against damage, not against a writer, who could write the sum as well.
const int ChecksumBytes = 4;

QByteArray checksum(const char *bytes, int size)
{
    const uLong sum = crc32_z(crc32_z(0, nullptr, 0), reinterpret_cast<const Bytef *>(bytes), size_t(size));
    const char out[ChecksumBytes] = {char(sum), char(sum >> 8), char(sum >> 16), char(sum >> 24)};
    return QByteArray(out, ChecksumBytes);
}

quint32 bigEndian(const char *bytes)
{
    const auto *p = reinterpret_cast<const uchar *>(bytes);
    return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | quint32(p[3]);
}

// The head of a kept file: marker, version, the identity and path it was made for.
QByteArray head(const QString &canonicalPath, const SearchIndexFile::Identity &identity)
{
    QByteArray out(Marker, sizeof(Marker));
    const auto number = [&out](quint64 value) {
        for (int i = 0; i < 8; ++i)
            out.append(char(value >> (8 * i)));
    };
    number(Version);
    number(quint64(identity.state.size));
    number(quint64(identity.state.modifiedNs));
    number(identity.state.inode);
    number(identity.changeCounter);
    number(identity.validFor);
    number(identity.schemaCookie);
    const QByteArray path = canonicalPath.toUtf8();
    number(quint64(path.size()));
    out.append(path);
    return out;
}
} // namespace

bool SearchIndexFile::identify(const QString &path, const FileIdentity &state, Identity *identity)
{
    if (state.size < 100 || FileIdentity::of(path) != state)
        return false;
    const QByteArray header = DatabaseCheck::header(path);
    if (header.isEmpty())
        return false;
    identity->state = state;
    identity->changeCounter = bigEndian(header.constData() + 24);
    identity->schemaCookie = bigEndian(header.constData() + 40);
    identity->validFor = bigEndian(header.constData() + 92);
    // Read while the file held still.
    return FileIdentity::of(path) == state;
}

QString SearchIndexFile::folder()
{
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/searchindex");
}

QString SearchIndexFile::fileName(const QString &documentPath)
{
    const QString canonical = QFileInfo(documentPath).canonicalFilePath();
    if (canonical.isEmpty())
        return QString();
    return folder() + QLatin1Char('/') +
           QString::fromLatin1(
               QCryptographicHash::hash(canonical.toUtf8(), QCryptographicHash::Sha1).toHex()) +
           QStringLiteral(".idx");
}

QByteArray SearchIndexFile::read(const QString &documentPath, const Identity &identity)
{
    const QString name = fileName(documentPath);
    if (name.isEmpty())
        return QByteArray();
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly) || file.size() > LargestFile)
        return QByteArray();
    // Room for what the file holds now and a byte more, so a file grown since is seen too.
    QByteArray bytes = file.read(qMin(file.size(), LargestFile) + 1);
    const QByteArray expected = head(QFileInfo(documentPath).canonicalFilePath(), identity);
    if (bytes.size() < expected.size() + ChecksumBytes || bytes.size() > LargestFile ||
        !bytes.startsWith(expected))
        return QByteArray();
    const int body = bytes.size() - ChecksumBytes;
    if (checksum(bytes.constData(), body) != QByteArray::fromRawData(bytes.constData() + body, ChecksumBytes))
        return QByteArray();
    file.close();
    // Used now: kept longer than those nobody opens.
    if (file.open(QIODevice::ReadWrite))
        file.setFileTime(QDateTime::currentDateTimeUtc(), QFileDevice::FileModificationTime);
    // In place: a copy of megabytes would be felt.
    bytes.truncate(body);
    bytes.remove(0, expected.size());
    return bytes;
}

bool SearchIndexFile::write(const QString &documentPath, const Identity &identity, const QByteArray &index)
{
    const QString name = fileName(documentPath);
    if (name.isEmpty() || index.isEmpty() || !QDir().mkpath(folder()))
        return false;
    QFile::setPermissions(folder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QByteArray bytes = head(QFileInfo(documentPath).canonicalFilePath(), identity) + index;
    if (bytes.size() + ChecksumBytes > LargestFile)
        return false;
    bytes += checksum(bytes.constData(), bytes.size());
    // The diary's words are as private as the diary.
    QSaveFile file(name);
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(QFile::ReadOwner | QFile::WriteOwner) ||
        file.write(bytes) != bytes.size() || !file.commit())
        return false;

    // Only the files used lately stay.
    QFileInfoList kept = QDir(folder()).entryInfoList({QStringLiteral("*.idx")}, QDir::Files, QDir::Time);
    const QDateTime oldest = QDateTime::currentDateTimeUtc().addDays(-KeptDays);
    for (int i = 0; i < kept.size(); ++i) {
        if (i >= KeptFiles || kept.at(i).lastModified() < oldest)
            QFile::remove(kept.at(i).filePath());
    }
    return true;
}
