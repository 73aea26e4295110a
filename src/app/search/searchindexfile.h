#pragma once

#include "document/kqrdocument.h"

#include <QByteArray>
#include <QString>

// The search's word index kept between runs, one file per document in a folder of the program's
// cache (never beside the document), named after the document's path. A file counts only for
// the content it was made from: the document file's size, modification time and inode, and from
// its SQLite header the change counter, the version it is valid for and the schema cookie. What
// is read is outside input: bounded, checked (marker, version, path, identity, checksum) and
// ignored at the least doubt; the index is then made anew.
class SearchIndexFile
{
public:
    struct Identity {
        FileIdentity state;
        quint32 changeCounter = 0;
        quint32 validFor = 0;
        quint32 schemaCookie = 0;
        bool operator==(const Identity &o) const
        {
            return state == o.state && changeCounter == o.changeCounter && validFor == o.validFor &&
                   schemaCookie == o.schemaCookie;
        }
    };
    // The identity of the document file at path while it is still in state; false when it is
    // not (changed since, gone, or no SQLite file).
    static bool identify(const QString &path, const FileIdentity &state, Identity *identity);

    // The kept index of the document at path with that identity; empty when there is none or it
    // is in doubt. A file taken is marked as used.
    static QByteArray read(const QString &documentPath, const Identity &identity);
    // Keeps index for the document; atomic, and the folder keeps only the files used lately.
    static bool write(const QString &documentPath, const Identity &identity, const QByteArray &index);

    static QString folder();
    static QString fileName(const QString &documentPath);
    // Files beyond these are removed when a file is written.
    static const int KeptFiles = 20;
    static const int KeptDays = 90;
    static constexpr qint64 LargestFile = qint64(256) << 20;
};
