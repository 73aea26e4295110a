#pragma once

#include "document/models/storeddays.h"
#include "document/upgrade/schemainfo.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

// What the open asks of a document, read from the document file itself on a thread of its own
// while the working copy is copied from it: its file version, its tables (with their columns)
// and indexes, the reports whose number disagrees with their lock state and the pictures no
// table refers to. The answers hold for the working copy only when the copy holds the same
// bytes; the caller decides that. They come in parts, in the order the open needs them: the
// open goes on with the first while the others are read.
class DocumentPreRead
{
public:
    struct Answers {
        // The version and the names were read (false for anything unusual: the open then asks
        // the working copy).
        bool read = false;
        bool hasVersion = false;
        QString version;
        QStringList tables;
        QStringList indexes;
        // Every table's columns, as the open's schema upgrade asks for them (read with the
        // version and the names, handed over after them).
        TablesInfo tablesInfo;
        bool numbersKnown = false;
        QList<int> numbersToMend;
        // Every report's day, read where the program's indexes hold them (when daysKnown).
        bool daysKnown = false;
        StoredDays days;
        // The pictures no table refers to.
        bool imagesKnown = false;
        QList<int> unreferencedImages;
        // The reports' free deficiency texts by report id (those not empty), read only where no
        // index holds them.
        bool deficiencyTextsKnown = false;
        QHash<int, QString> deficiencyTexts;
    };

    // The parts of the answers, in the order they are read: the version and the tables, their
    // columns, the pictures, the numbers, the days, the deficiency texts.
    enum Part { Schema, Columns, Images, Numbers, Days, All };

    DocumentPreRead(const QString &path, const QString &versionKey);
    ~DocumentPreRead();
    DocumentPreRead(const DocumentPreRead &) = delete;
    DocumentPreRead &operator=(const DocumentPreRead &) = delete;

    // Waits until the part and those before it are read: their fields hold from then on, while
    // those of later parts are still being written.
    const Answers &upTo(Part part);
    // The reading's thread, which runs next once the reading has ended: a task that follows
    // the open's copy starts without a thread made on the open's way. The caller joins it; the
    // reading goes on when this object is gone.
    std::thread handOn(std::function<void()> next);
    // Nothing is handed on: the thread ends on its own, and the destructor only collects it.
    // Waiting for a sleeping thread to wake and end cost the open of a small diary a tenth of
    // its copy.
    void letGo();

    // For tests: runs once the version and tables are read, on the reading's thread.
    static void setAfterSchemaForTests(std::function<void()> hook);

private:
    // Shared with the thread, which may still read, and take up what is handed on, after we
    // are gone.
    struct HandOver {
        std::mutex mutex;
        std::condition_variable changed;
        // The last part read, -1 before the first.
        int readUpTo = -1;
        bool handedOn = false;
        // Nobody takes the answers any more: the reading ends at its next step.
        std::atomic<bool> stopping{false};
        std::function<void()> next;
        Answers answers;
    };

    static void run(const QString &path, const QByteArray &versionKey, HandOver &handOver);

    std::shared_ptr<HandOver> m_handOver;
    std::thread m_thread;
};
