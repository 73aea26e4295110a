/*
 * Keeps the list of synchronised documents in memory as path and time pairs and mirrors it to
 * QSettings under the syncFileList group, as an array of path, local time and exchange time.
 * readSyncFileList replaces the memory copy with the stored one. Every change method (set, add,
 * remove, clear) rewrites the whole stored array through saveSyncFileList. Lookups compare against
 * paths made absolute with absolute(), so entries must be stored absolute, as addSyncFile2List
 * does. Adding the first entry or emptying the list calls the optional completion-file callbacks,
 * and every change except a time update emits listChanged.
 */
#include "sync/kqrsynclist.h"

#include <QFileInfo>
#include <QLoggingCategory>
#include <QSettings>

Q_LOGGING_CATEGORY(lcSyncList, "werkolog.sync.list", QtInfoMsg)

const QString KQRSyncList::syncFileListSettingsKey = QStringLiteral("syncFileList");

namespace
{
const QString arrayKey = QStringLiteral("syncFiles");
const QString pathKey = QStringLiteral("filePath");
const QString localKey = QStringLiteral("localSyncTime");
const QString dropboxKey = QStringLiteral("dropboxSyncTime");

// Reads the times back out of an entry's QVariant; a variant that does not hold syncTimes gives
// default, invalid times.
syncTimes timesOf(const QVariant &v)
{
    return v.value<syncTimes>();
}
} // namespace

KQRSyncList::KQRSyncList(QObject *parent) : QObject(parent)
{
    // Registers the type under the name syncTimes with Qt's meta-type system.
    qRegisterMetaType<syncTimes>("syncTimes");
}

QString KQRSyncList::absolute(const QString &path)
{
    // Relative paths resolve against the current working directory, e.g. notes.wkl run from /data
    // gives /data/notes.wkl; an empty path is returned unchanged.
    return path.isEmpty() ? path : QFileInfo(path).absoluteFilePath();
}

void KQRSyncList::readSyncFileList()
{
    // Clearing first makes this a full replacement, so calling it twice does not duplicate
    // entries.
    entries.clear();
    QSettings settings;
    settings.beginGroup(syncFileListSettingsKey);
    const int n = settings.beginReadArray(arrayKey);
    for (int i = 0; i < n; ++i) {
        settings.setArrayIndex(i);
        syncTimes t;
        // A missing value reads as an invalid QDateTime.
        t.localSyncTime = settings.value(localKey).toDateTime();
        t.dropboxSyncTime = settings.value(dropboxKey).toDateTime();
        entries.append(qMakePair(settings.value(pathKey).toString(), QVariant::fromValue(t)));
    }
    settings.endArray();
    settings.endGroup();
}

void KQRSyncList::saveSyncFileList() const
{
    QSettings settings;
    // Removing the group first drops array items past the new size, which would otherwise remain
    // when the list shrinks, say from 3 entries to 2.
    settings.remove(syncFileListSettingsKey);
    settings.beginGroup(syncFileListSettingsKey);
    settings.beginWriteArray(arrayKey, entries.size());
    for (int i = 0; i < entries.size(); ++i) {
        settings.setArrayIndex(i);
        const syncTimes t = timesOf(entries.at(i).second);
        settings.setValue(pathKey, entries.at(i).first);
        // Stored as UTC: a local clock reading would name another moment once the computer's
        // time zone changes, and every listed document would look changed on both sides.
        settings.setValue(localKey, t.localSyncTime.toUTC());
        settings.setValue(dropboxKey, t.dropboxSyncTime.toUTC());
    }
    settings.endArray();
    settings.endGroup();
}

bool KQRSyncList::isInSyncFilelist(const QString &path) const
{
    const QString a = absolute(path);
    for (const auto &e : entries)
        if (e.first == a)
            return true;
    return false;
}

QList<QString> KQRSyncList::getSyncFilePathList() const
{
    QList<QString> paths;
    for (const auto &e : entries)
        paths.append(e.first);
    return paths;
}

QString KQRSyncList::checkSyncFileList4DropboxFile(const QString &name) const
{
    // This is a substring test on the full path, so a name such as log also matches
    // /x/catalog/a.wkl; the first entry in list order, the newest addition, wins.
    for (const auto &e : entries)
        if (e.first.contains(name))
            return e.first;
    return QString();
}

QString KQRSyncList::syncFileWithName(const QString &name) const
{
    for (const auto &e : entries)
        if (QFileInfo(e.first).fileName() == name)
            return e.first;
    return QString();
}

QDateTime KQRSyncList::getDatefromSyncFile(const QString &path, int which) const
{
    const QString a = absolute(path);
    for (const auto &e : entries) {
        // Only the first entry with this path is read.
        if (e.first != a)
            continue;
        const syncTimes t = timesOf(e.second);
        qCDebug(lcSyncList) << "GetDate Datei: " << a;
        qCDebug(lcSyncList) << "GetDate Datum lokal: " << t.localSyncTime;
        qCDebug(lcSyncList) << "GetDate Datum Dropbox: " << t.dropboxSyncTime;
        if (which == 1)
            return t.localSyncTime;
        if (which == 2)
            return t.dropboxSyncTime;
        return QDateTime();
    }
    return QDateTime();
}

bool KQRSyncList::setDate4SyncFile(const QString &path, const QDateTime &local, const QDateTime &dropbox)
{
    // Made absolute like every other lookup: a document opened by a relative path would
    // otherwise keep stale times and meet a false conflict at the next synchronisation.
    const QString a = absolute(path);
    bool changed = false;
    // Every entry with this path gets the new times, not just the first.
    for (auto &e : entries) {
        if (e.first != a)
            continue;
        e.second = QVariant::fromValue(syncTimes{local, dropbox});
        changed = true;
    }
    // An unlisted path changes nothing and writes no settings.
    if (!changed)
        return false;
    qCDebug(lcSyncList) << "SetDate lokal: " << local;
    qCDebug(lcSyncList) << "SetDate Dropbox: " << dropbox;
    saveSyncFileList();
    return true;
}

void KQRSyncList::addSyncFile2List(const QString &path, const syncTimes &times)
{
    const QString a = absolute(path);
    qCDebug(lcSyncList) << "AddFile Datei: " << a;
    qCDebug(lcSyncList) << "AddFile Datum lokal: " << times.localSyncTime;
    qCDebug(lcSyncList) << "AddFile Datum Dropbox: " << times.dropboxSyncTime;
    // Prepending keeps the newest addition first; no check for an existing entry with this path is
    // made here.
    entries.prepend(qMakePair(a, QVariant::fromValue(times)));
    saveSyncFileList();
    // Runs only when this add took the list from empty to one entry.
    if (entries.size() == 1 && createCompleterXMLFile)
        createCompleterXMLFile();
    emit listChanged();
}

void KQRSyncList::removeFromSyncFilelist(const QString &path)
{
    const QString a = absolute(path);
    // Only the first matching entry is removed.
    for (int i = 0; i < entries.size(); ++i) {
        if (entries.at(i).first == a) {
            entries.removeAt(i);
            break;
        }
    }
    // The settings are rewritten, the empty-list callback is checked and listChanged is emitted
    // even when the path was not listed.
    saveSyncFileList();
    if (entries.isEmpty() && deleteCompleterXMLFile)
        deleteCompleterXMLFile();
    emit listChanged();
}

void KQRSyncList::clearSyncFilelist()
{
    entries.clear();
    saveSyncFileList();
    // Called on every clear, whether or not the list held entries.
    if (deleteCompleterXMLFile)
        deleteCompleterXMLFile();
    emit listChanged();
}
