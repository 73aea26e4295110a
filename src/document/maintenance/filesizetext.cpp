/*
 * Turns a byte count into the whole MB, or below one MB the whole KB, the user is shown, and
 * compares two such shown sizes.
 */
#include "document/maintenance/filesizetext.h"

FileSizeText::FileSizeText(qint64 bytes)
{
    const qint64 mb = bytes / BytesPerMB;
    if (mb != 0) {
        m_unit = MB;
        m_number = mb;
    } else {
        m_unit = KB;
        m_number = bytes / BytesPerKB;
    }
}

QString FileSizeText::text() const
{
    return (m_unit == MB ? QStringLiteral("%1 MB") : QStringLiteral("%1 KB")).arg(m_number);
}

bool FileSizeText::isReduction(const FileSizeText &before, const FileSizeText &after)
{
    // A KB size is at most 999 KB (1,023,999 bytes / 1,024), so it always lies below any MB size.
    if (after.m_unit == KB && before.m_unit == MB)
        return true;
    return after.m_unit == before.m_unit && after.m_number < before.m_number;
}
