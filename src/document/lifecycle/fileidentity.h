#pragma once

#include <QString>

struct stat;

// What tells one state of a file from another without reading it: the same file (device and
// inode), not written since (size and modification time).
struct FileIdentity {
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = -1;
    qint64 modifiedNs = 0;
    // The state of the regular file at path now; not valid when it cannot be read.
    static FileIdentity of(const QString &path);
    bool isValid() const { return size >= 0; }
    bool operator==(const FileIdentity &o) const
    {
        return device == o.device && inode == o.inode && size == o.size && modifiedNs == o.modifiedNs;
    }
    bool operator!=(const FileIdentity &o) const { return !(*this == o); }
    // Two states of a file by fstat or stat: the same file, neither written nor changed in its
    // names or mode between them (the change time counts too).
    static bool sameState(const struct stat &a, const struct stat &b);
};
