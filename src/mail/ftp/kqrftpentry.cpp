/*
 * Turns one line of an FTP LIST answer into a KQRFtpEntry. It tries a Unix "ls -l" pattern first
 * and a DOS pattern second, after dropping trailing CR and LF. The entry is written only when a
 * name other than "." or ".." was found.
 */
#include "mail/ftp/kqrftpentry.h"

#include <QRegularExpression>

bool KQRFtpEntry::parseListLine(const QString &rawLine, KQRFtpEntry *entry)
{
    QString line = rawLine;
    // Strips every trailing CR and LF, so "\r\n", "\n" and bare "\r" endings all leave the name
    // unchanged.
    while (line.endsWith(QLatin1Char('\r')) || line.endsWith(QLatin1Char('\n')))
        line.chop(1);

    // Unix form; the group column is missing on some servers. The name is
    // everything after the single blank that follows the time or year.
    static const QRegularExpression unixForm(QStringLiteral(
        R"(^([-dlbcps])\S{9}\S*\s+\d+\s+\S+\s+(?:\S+\s+)?(\d+)\s+\S{3}\s+\d{1,2}\s+(?:\d{1,2}:\d{2}|\d{4}) (.+)$)"));
    // DOS form: date, time with an optional AM/PM, then either <DIR> or a byte count, then the
    // name.
    static const QRegularExpression dosForm(
        QStringLiteral(R"(^\d{2}-\d{2}-\d{2,4}\s+\d{1,2}:\d{2}(?:[AaPp][Mm])?\s+(<DIR>|\d+)\s+(.+)$)"));

    // Filled in a local copy so that *entry stays untouched when the line is rejected.
    KQRFtpEntry e;
    const QRegularExpressionMatch u = unixForm.match(line);
    if (u.hasMatch()) {
        const QChar type = u.captured(1).at(0);
        e.isDir = type == QLatin1Char('d');
        e.isSymLink = type == QLatin1Char('l');
        e.isFile = type == QLatin1Char('-');
        e.size = u.captured(2).toLongLong();
        e.name = u.captured(3);
        // For symlinks the name is cut at the first " -> ", so "docs -> /srv/docs" keeps only
        // "docs"; an arrow at position 0 is left in place.
        if (e.isSymLink) {
            const int arrow = e.name.indexOf(QLatin1String(" -> "));
            if (arrow > 0)
                e.name.truncate(arrow);
        }
    } else {
        const QRegularExpressionMatch d = dosForm.match(line);
        if (!d.hasMatch())
            return false;
        e.isDir = d.captured(1) == QLatin1String("<DIR>");
        e.isFile = !e.isDir;
        e.size = e.isDir ? 0 : d.captured(1).toLongLong();
        e.name = d.captured(2);
    }
    if (e.name.isEmpty() || e.name == QLatin1String(".") || e.name == QLatin1String(".."))
        return false;
    *entry = e;
    return true;
}
