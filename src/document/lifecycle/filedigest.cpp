#include "document/lifecycle/filedigest.h"

#include "document/lifecycle/backgroundread.h"

#include <QFile>
#include <QSettings>
#include <QStringList>

// SHA-256 through OpenSSL's direct interface, declared at the 1.1 level: the first use of its
// providers in a process loads their configuration, which cost the first open of a small diary
// more than its digest.
#define OPENSSL_API_COMPAT 10101
#include <openssl/sha.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <thread>
#include <vector>

namespace
{
// A few diaries and their backups; older digests only cost a check at their next open.
constexpr int KeptDigests = 32;
constexpr unsigned int SHA256Size = 32;
// Besides the digest's own thread; more would only take the window's processors.
constexpr int MostHelpers = 3;
// The file is read in pieces of this size, each digested on its own and the digests of all
// pieces digested once more, so several threads share the reading.
constexpr qint64 PieceSize = 1 << 20;
// Each piece is read in reads of this size: a small buffer stays in the processor's cache, and
// the memory behind it is not new at every open.
constexpr qint64 ReadSize = 128 << 10;

bool digestPiece(int fd, qint64 from, qint64 length, unsigned char *out, char *buffer)
{
    SHA256_CTX context;
    if (SHA256_Init(&context) != 1)
        return false;
    qint64 done = 0;
    while (done < length) {
        const ssize_t n = ::pread(fd, buffer, size_t(qMin(ReadSize, length - done)), off_t(from + done));
        if (n < 0 && errno == EINTR)
            continue;
        // Shorter than its size said: the file changed, and no digest is given.
        if (n <= 0)
            return false;
        if (SHA256_Update(&context, buffer, size_t(n)) != 1)
            return false;
        done += n;
    }
    return SHA256_Final(out, &context) == 1;
}
} // namespace

const QString FileDigest::KnownWholeKey = QStringLiteral("wholeDocuments");

QByteArray FileDigest::of(const QString &path, const FileIdentity &state, const std::atomic<bool> *stopping,
                          bool withHelpers, const std::function<void()> &meanwhile)
{
    if (!state.isValid())
        return QByteArray();
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return QByteArray();
    struct stat st;
    const bool same = ::fstat(fd, &st) == 0 && quint64(st.st_dev) == state.device &&
                      quint64(st.st_ino) == state.inode && qint64(st.st_size) == state.size;
    const qint64 pieces = (state.size + PieceSize - 1) / PieceSize;
    QByteArray digests(int(qMax<qint64>(pieces, 1) * SHA256Size), '\0');
    std::atomic<qint64> next{0};
    std::atomic<bool> failed{!same};
    unsigned char *const out = reinterpret_cast<unsigned char *>(digests.data());
    const auto work = [&] {
        QByteArray buffer(int(ReadSize), Qt::Uninitialized);
        for (qint64 i = next++; i < pieces && !failed.load(); i = next++) {
            // A search the user waits for reads the same file on every processor.
            BackgroundRead::restWhileForeground(stopping);
            if ((stopping && stopping->load()) ||
                !digestPiece(fd, i * PieceSize, qMin(PieceSize, state.size - i * PieceSize),
                             out + i * SHA256Size, buffer.data()))
                failed = true;
        }
    };
    const int helpers = int(qBound<qint64>(0, pieces - 1, qMax(1u, std::thread::hardware_concurrency()) - 1));
    std::vector<std::thread> threads;
    for (int i = 0; withHelpers && i < qMin(helpers, MostHelpers); ++i)
        threads.push_back(BackgroundRead::startBeside(work));
    if (meanwhile)
        meanwhile();
    work();
    for (std::thread &t : threads)
        t.join();
    ::close(fd);
    unsigned char value[SHA256Size];
    const bool ok = !failed.load() && SHA256(reinterpret_cast<const unsigned char *>(digests.constData()),
                                             size_t(digests.size()), value) != nullptr;
    // Written or replaced while it was read: the digest belongs to no state of the file.
    if (!ok || FileIdentity::of(path) != state)
        return QByteArray();
    return QByteArray(reinterpret_cast<const char *>(value), int(SHA256Size));
}

QSet<QByteArray> FileDigest::knownWhole()
{
    QSet<QByteArray> known;
    const QStringList kept = QSettings().value(FileDigest::KnownWholeKey).toStringList();
    for (const QString &hex : kept)
        known.insert(QByteArray::fromHex(hex.toLatin1()));
    return known;
}

void FileDigest::rememberWhole(const QByteArray &digest)
{
    if (digest.isEmpty())
        return;
    QSettings settings;
    QStringList kept = settings.value(FileDigest::KnownWholeKey).toStringList();
    const QString hex = QString::fromLatin1(digest.toHex());
    kept.removeAll(hex);
    kept.prepend(hex);
    while (kept.size() > KeptDigests)
        kept.removeLast();
    settings.setValue(FileDigest::KnownWholeKey, kept);
}
