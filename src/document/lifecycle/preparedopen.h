#pragma once

#include "document/lifecycle/fileidentity.h"
#include "document/lifecycle/wholenesscheck.h"
#include "document/lifecycle/workingcopylock.h"
#include "document/upgrade/schemainfo.h"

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
    // What the reading beside the copy read first holds for the working copy: the tables and
    // their columns (making indexes and dropping triggers and views leaves them as they are).
    // Its later parts (the pictures no table refers to, the numbers to mend, the days, the
    // deficiency texts) are still read while the open goes on.
    bool readBesideHolds = false;
    // Taken over by the document: nothing left to clean up here.
    bool taken = false;
    // A large file's whole-file check, still reading the document file while it opens.
    std::unique_ptr<WholenessCheck> wholeness;
    int wholenessSerial = 0;
    // The reading beside the copy, let go: it reads its later parts and ends while the open
    // goes on. Shared with what takes a part later.
    std::shared_ptr<DocumentPreRead> readBeside;
    // A large file's working copy, still being copied while the document opens.
    std::shared_ptr<WorkingCopyFill> fill;
};
