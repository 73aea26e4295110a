#pragma once

#include "document/lifecycle/fileidentity.h"
#include "document/lifecycle/wholenesscheck.h"
#include "document/lifecycle/workingcopylock.h"
#include "document/models/storeddays.h"
#include "document/upgrade/schemainfo.h"

#include <QHash>
#include <QList>
#include <QString>

#include <memory>

class DocumentPreRead;
class WorkingCopyFill;

// A document file checked and given its working copy, not yet the open document: made while
// another document may still be open, so a file that is refused costs that one nothing.
// Dropped without being opened, it takes away the working copy it made and its lock.
struct PreparedOpen {
    PreparedOpen() = default;
    PreparedOpen(const PreparedOpen &) = delete;
    PreparedOpen &operator=(const PreparedOpen &) = delete;
    ~PreparedOpen();

    QString path;
    QString workingCopy;
    WorkingCopyLock lock;
    // Opened through a symbolic link: the same lock under the file's real name.
    WorkingCopyLock realNameLock;
    bool demoProject = false;
    // The working copy holds work of an earlier run that is in no file.
    bool recoveredChanges = false;
    // The working copy was made by this open (and goes again when the open is dropped).
    bool madeWorkingCopy = false;
    // The document file's state while the working copy was copied from it, when it held still.
    FileIdentity fileState;
    bool fileStateKnown = false;
    // The file has every index the program makes: nothing to make before the connection opens.
    bool indexesPresent = false;
    // The tables and their columns, read from the document while it was copied (when
    // tablesKnown); making indexes and dropping triggers and views leaves them as they are.
    bool tablesKnown = false;
    TablesInfo tables;
    // The reports whose number disagrees with their lock state, read from the document while
    // it was copied (when numbersKnown).
    bool numbersKnown = false;
    QList<int> numbersToMend;
    // Every report's day, read from the document while it was copied (when daysKnown).
    bool daysKnown = false;
    StoredDays days;
    // The pictures no table refers to, read from the document while it was copied (when
    // imagesKnown).
    bool imagesKnown = false;
    QList<int> unreferencedImages;
    // The reports' free deficiency texts, read from the document while it was copied (when
    // deficiencyTextsKnown).
    bool deficiencyTextsKnown = false;
    QHash<int, QString> deficiencyTexts;
    // Taken over by the document: nothing left to clean up here.
    bool taken = false;
    // A large file's whole-file check, still reading the document file while it opens.
    std::unique_ptr<WholenessCheck> wholeness;
    int wholenessSerial = 0;
    // The reading beside the copy, let go: its thread ends while the open goes on.
    std::unique_ptr<DocumentPreRead> readBeside;
    // A large file's working copy, still being copied while the document opens.
    std::shared_ptr<WorkingCopyFill> fill;
};
