// What the working copy holds of the document file, for what is kept about the file elsewhere.
#include "document/kqrdocument.h"

#include <QSqlQuery>

qint64 KQRDocument::rowsWritten() const
{
    // Every row the connection inserted, changed or deleted since it opened, temporary ones too.
    QSqlQuery query(db);
    if (!db.isOpen() || !query.exec(QStringLiteral("SELECT total_changes()")) || !query.next())
        return -1;
    return query.value(0).toLongLong();
}

void KQRDocument::noteFileState(bool known, const FileIdentity &state)
{
    file_state = state;
    rows_written_at_file_state = known ? rowsWritten() : -1;
    file_state_known = known && state.isValid() && rows_written_at_file_state >= 0;
}

bool KQRDocument::workingCopyFileState(FileIdentity *state, qint64 *rowsWrittenSince) const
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

void KQRDocument::offerDeficiencyTexts(QHash<int, QString> texts)
{
    rows_written_at_deficiency_texts = rowsWritten();
    if (rows_written_at_deficiency_texts >= 0)
        deficiency_texts_read = std::move(texts);
}

bool KQRDocument::takeDeficiencyTexts(QHash<int, QString> *texts)
{
    if (!deficiency_texts_read)
        return false;
    // Without a write of its own the working copy holds the texts that were read: the
    // connection keeps it for itself.
    const bool current = state_valid && rowsWritten() == rows_written_at_deficiency_texts;
    if (current)
        *texts = std::move(*deficiency_texts_read);
    deficiency_texts_read.reset();
    return current;
}
