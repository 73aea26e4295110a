#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// One picture file of a photo import: where it is read from and the title its photo row gets.
// File names are bytes on Linux: a name that is no text in the system's encoding cannot be
// written as a path, so it is kept as the folder's and the name's bytes.
struct PictureFile {
    QString path;      // empty for a name held as bytes only
    QString title;     // the file name as the user reads it
    QByteArray folder; // with rawName: where the file is
    QByteArray rawName;
};

class PictureFiles
{
public:
    // What a folder import takes from a folder.
    struct Listing {
        // Files with a picture format's name, ordered by the bytes of their names (character
        // codes: upper case before lower case); hidden entries and folders are left out.
        QList<PictureFile> pictures;
        // The names of the other files, which are not taken.
        QStringList others;
    };
    static Listing inFolder(const QString &folder);
    static PictureFile fromPath(const QString &path);
    static QList<PictureFile> fromPaths(const QStringList &paths);
};

// A picture file opened for the length of one import step, under a path every reader can use
// (for a name held as bytes, the open file's entry in /proc/self/fd).
class OpenedPicture
{
public:
    explicit OpenedPicture(const PictureFile &file);
    ~OpenedPicture();
    OpenedPicture(const OpenedPicture &) = delete;
    OpenedPicture &operator=(const OpenedPicture &) = delete;
    // Empty when the file could not be opened.
    QString path() const { return m_path; }

private:
    int m_fd = -1;
    QString m_path;
};
