#pragma once

#include <QList>
#include <QMetaType>
#include <QString>

// One line of a server folder listing.
struct KQRFtpEntry {
    QString name;
    bool isDir = false;
    bool isFile = false;
    bool isSymLink = false;
    qint64 size = 0;

    // Reads one line of a LIST answer (Unix "ls -l" or the DOS form); false for
    // lines that name no entry ("total 12", blank lines, "." and "..").
    static bool parseListLine(const QString &line, KQRFtpEntry *entry);
};

Q_DECLARE_METATYPE(KQRFtpEntry)
Q_DECLARE_METATYPE(QList<KQRFtpEntry>)
