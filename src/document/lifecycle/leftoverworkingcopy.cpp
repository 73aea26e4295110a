/*
 * Decides what a leftover working copy holds and acts on it: inspect sorts it by its header, the
 * SQLite check and the tables it lists; moveAside renames it and its journals; discard and
 * discardIfSameAs remove it. A table for this process, keyed by absolute path, keeps the size and
 * modification time of copies the user agreed to keep. isAgreed holds only while that stamp still
 * matches, and discard forgets the entry.
 */
#include "document/lifecycle/leftoverworkingcopy.h"

#include "document/lifecycle/databasecheck.h"
#include "document/lifecycle/durablefile.h"
#include "document/lifecycle/fileidentity.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <cerrno>
#include <cstdio>

namespace
{
// Compared as a whole, so a change in either the size or the time ends an agreement.
struct Stamp {
    qint64 size = -1;
    QDateTime modified;
    bool operator==(const Stamp &other) const { return size == other.size && modified == other.modified; }
};

Stamp stampOf(const QString &path)
{
    const QFileInfo info(path);
    return {info.size(), info.lastModified()};
}

// Lives only in memory, so every agreement ends with the run.
QHash<QString, Stamp> &agreed()
{
    static QHash<QString, Stamp> copies;
    return copies;
}

// The absolute path lets relative and absolute spellings of one copy meet; symbolic links are not
// resolved.
QString keyOf(const QString &path)
{
    return QFileInfo(path).absoluteFilePath();
}
} // namespace

LeftoverWorkingCopy::Kind LeftoverWorkingCopy::inspect(const QString &workingCopy, const QString &document,
                                                       QString *reason)
{
    QFile file(workingCopy);
    if (!file.open(QIODevice::ReadOnly)) {
        *reason = file.errorString();
        return NoDiary;
    }
    if (file.size() == 0) {
        *reason = tr("leere Datei");
        return NoDiary;
    }
    // The 16-byte header every SQLite file starts with, its closing zero included; the explicit
    // length keeps that zero in the array.
    static const QByteArray header("SQLite format 3\0", 16);
    if (file.read(header.size()) != header) {
        *reason = DatabaseCheck::inWords(QStringLiteral("file is not a database"));
        return NoDiary;
    }
    file.close();

    QString damage;
    const bool whole = DatabaseCheck::settle(workingCopy, &damage);
    QStringList tables;
    QString schemaError;
    const bool readable = DatabaseCheck::tableNames(workingCopy, &tables, &schemaError);
    if (!readable || !tables.contains(QStringLiteral("kqr"))) {
        // An empty database, another program's file or one whose schema is gone: no diary
        // in it that could be worked on.
        *reason = !whole ? damage : !readable ? schemaError : tr("enthält kein Werkolog-Dokument");
        return NoDiary;
    }
    // A damaged file that still lists the diary table is Damaged, not NoDiary, because it may hold
    // work.
    if (!whole) {
        *reason = damage;
        return Damaged;
    }
    // Only a whole diary is compared; any difference from the document counts as unsaved work.
    return DatabaseCheck::sameContent(workingCopy, document) ? SameAsDocument : UnsavedWork;
}

QString LeftoverWorkingCopy::moveAside(const QString &workingCopy, QString *error)
{
    // Takes the first free name. With x.unbrauchbar and x.unbrauchbar-2 taken, n reaches 3. A
    // dangling symbolic link also counts as taken.
    QString aside = workingCopy + QStringLiteral(".unbrauchbar");
    for (int n = 2; QFileInfo::exists(aside) || QFileInfo(aside).isSymLink(); ++n)
        aside = workingCopy + QStringLiteral(".unbrauchbar-%1").arg(n);
    if (::rename(QFile::encodeName(workingCopy).constData(), QFile::encodeName(aside).constData()) != 0) {
        *error = DurableFile::errorText(errno);
        return QString();
    }
    // Its journals belong to it: a new working copy must never meet them.
    const QStringList from = DatabaseCheck::journalFiles(workingCopy);
    const QStringList to = DatabaseCheck::journalFiles(aside);
    // Journals are paired by position in the two lists, and failed renames are ignored;
    // removeJournals then deletes whatever is left under the old names.
    for (int i = 0; i < from.size(); ++i)
        if (QFileInfo::exists(from.at(i)))
            ::rename(QFile::encodeName(from.at(i)).constData(), QFile::encodeName(to.at(i)).constData());
    QString ignored;
    DatabaseCheck::removeJournals(workingCopy, &ignored);
    return aside;
}

bool LeftoverWorkingCopy::discard(const QString &workingCopy, QString *error)
{
    // Journals go first; when they cannot be removed, the copy stays and *error says why.
    if (!DatabaseCheck::removeJournals(workingCopy, error))
        return false;
    QFile file(workingCopy);
    if (file.exists() && !file.remove()) {
        *error = file.errorString();
        return false;
    }
    // Forgets any agreement, so a new copy under this name is asked about again.
    agreed().remove(keyOf(workingCopy));
    return true;
}

bool LeftoverWorkingCopy::discardIfSameAs(const QString &workingCopy, const QString &document)
{
    // An invalid document state has size -1, so it always fails the size test.
    const FileIdentity copyBefore = FileIdentity::of(workingCopy);
    const FileIdentity documentBefore = FileIdentity::of(document);
    // The sizes alone tell most copies with work in them apart.
    if (!copyBefore.isValid() || copyBefore.size != documentBefore.size)
        return false;
    // Bytes read while either file was written prove nothing.
    if (!DatabaseCheck::sameContent(workingCopy, document) || FileIdentity::of(workingCopy) != copyBefore ||
        FileIdentity::of(document) != documentBefore)
        return false;
    QString ignored;
    return discard(workingCopy, &ignored);
}

void LeftoverWorkingCopy::keepAgreed(const QString &workingCopy)
{
    // Stamps the copy as it is now; a later write changes its size or time.
    agreed().insert(keyOf(workingCopy), stampOf(workingCopy));
}

bool LeftoverWorkingCopy::isAgreed(const QString &workingCopy)
{
    const auto it = agreed().constFind(keyOf(workingCopy));
    return it != agreed().constEnd() && *it == stampOf(workingCopy);
}
