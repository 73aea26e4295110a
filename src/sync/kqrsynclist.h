#pragma once

#include "sync/synctimes.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QVariant>

#include <functional>

// The documents synchronised with the exchange folder, newest first, with the times of
// their last synchronisation. Every change is written to the settings at once.
class KQRSyncList : public QObject
{
    Q_OBJECT
public:
    static const QString syncFileListSettingsKey; // "syncFileList"

    explicit KQRSyncList(QObject *parent = nullptr);

    void readSyncFileList();
    void saveSyncFileList() const;

    bool isInSyncFilelist(const QString &path) const;
    int countSyncFiles() const { return entries.size(); }
    QList<QString> getSyncFilePathList() const;
    // First listed path containing name; null when none does.
    QString checkSyncFileList4DropboxFile(const QString &name) const;
    // First listed path whose file name is exactly name; null when none is.
    QString syncFileWithName(const QString &name) const;
    // which 1: local time, 2: exchange copy's time; anything else invalid.
    QDateTime getDatefromSyncFile(const QString &path, int which) const;
    bool setDate4SyncFile(const QString &path, const QDateTime &local, const QDateTime &dropbox);
    void addSyncFile2List(const QString &path, const syncTimes &times);
    void removeFromSyncFilelist(const QString &path);
    // Empties the list without asking.
    void clearSyncFilelist();

    // The completion exchange file follows the list: made with the first entry, removed
    // with the last. Filled by the application; unset, nothing is called.
    std::function<void()> createCompleterXMLFile;
    std::function<void()> deleteCompleterXMLFile;

    static QString absolute(const QString &path);

signals:
    void listChanged();

private:
    QList<QPair<QString, QVariant>> entries;
};
