#pragma once

#include <QString>
#include <QStringList>

// File operations that never leave a moment without a whole file at the target:
// copy to a temporary file in the target's folder, flush it to disk, rename into place.
class DurableFile
{
public:
    // Copies source into a new temporary file beside target and flushes it to disk. The
    // file gets the permissions of target when that exists. Returns the temporary path,
    // or an empty text with *error set (nothing is left behind).
    // Without flush the copy is only as durable as the file system makes it on its own
    // (for a working copy, which can be made again from the document).
    static QString copyToTemporary(const QString &source, const QString &target, QString *error,
                                   bool flush = true);
    // The same from an open handle (read from its start; its offset is left alone).
    static QString copyToTemporary(int sourceHandle, const QString &target, QString *error,
                                   bool flush = true);
    // The system's words for an errno value, as the errors above give them.
    static QString errorText(int err);
    // Copies length bytes of sourceHandle from offset from on to the same place of targetHandle;
    // the handles' own offsets are left alone.
    static bool copyBytes(int sourceHandle, int targetHandle, qint64 from, qint64 length, QString *error);
    // Removes temporary files of target left behind by an interrupted copy; a copy that a
    // live process is still writing stays.
    static void removeLeftovers(const QString &target);
    // The same for several targets, each folder listed once.
    static void removeLeftovers(const QStringList &targets);
    // A free name of the temporary form beside target (so removeLeftovers finds it).
    static QString freeTemporaryName(const QString &target);
    // Atomically replaces target by temporary (rename) and flushes the folder. Without flush
    // the new name is only as durable as the file system makes it on its own.
    static bool replace(const QString &temporary, const QString &target, QString *error, bool flush = true);
    // Makes `to` a second name of `from` (hard link), replacing an existing `to` in one rename;
    // copies durably where links are not supported. The folder is not flushed: the caller does
    // that once for all its names.
    static bool linkOrCopyReplacing(const QString &from, const QString &to, QString *error);
    // Flushes a folder's entries (renames, new names) to disk.
    static void syncFolder(const QString &folder);
    // Why this process may not write to path (a file or a folder), in the system's words
    // ("Read-only file system"); empty when it may.
    static QString writeRefusal(const QString &path);
    // The longest name, in bytes, of a document in folder that leaves room for every name made
    // beside it (the longest: the working copy's temporary copy).
    static int longestDocumentName(const QString &folder);
};
