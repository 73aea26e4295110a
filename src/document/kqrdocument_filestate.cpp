// What the working copy holds of the document file, for what is kept about the file elsewhere.
#include "document/kqrdocument.h"

#include <QFile>
#include <QSqlQuery>

#include <sys/stat.h>

KQRDocument::FileState KQRDocument::fileState(const QString &path)
{
    FileState state;
    struct stat info {
    };
    if (::stat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return state;
    state.size = qint64(info.st_size);
    state.modifiedNs = qint64(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
    state.inode = quint64(info.st_ino);
    return state;
}

qint64 KQRDocument::rowsWritten() const
{
    // Every row the connection inserted, changed or deleted since it opened, temporary ones too.
    QSqlQuery query(db);
    if (!db.isOpen() || !query.exec(QStringLiteral("SELECT total_changes()")) || !query.next())
        return -1;
    return query.value(0).toLongLong();
}

void KQRDocument::noteFileState(bool known, const FileState &state)
{
    file_state = state;
    rows_written_at_file_state = known ? rowsWritten() : -1;
    file_state_known = known && state.size >= 0 && rows_written_at_file_state >= 0;
}

bool KQRDocument::workingCopyFileState(FileState *state, qint64 *rowsWrittenSince) const
{
    if (!state_valid || !file_state_known)
        return false;
    const qint64 now = rowsWritten();
    if (now < 0)
        return false;
    *state = file_state;
    *rowsWrittenSince = now - rows_written_at_file_state;
    return true;
}
