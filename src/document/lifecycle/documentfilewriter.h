#pragma once

#include "document/lifecycle/fileidentity.h"

#include <QCoreApplication>
#include <QString>

// Writes a closed working copy into a document file. The target always holds a whole
// file: the copy goes to a temporary file beside it, is flushed to disk and renamed
// into place. Failures are shown to the user; the working copy is never touched.
class DocumentFileWriter
{
    Q_DECLARE_TR_FUNCTIONS(DocumentFileWriter)
public:
    // In place, keeping n backup generations (none for n <= 0). With a source handle, the
    // working copy is read through it (a connection may keep it open meanwhile). *written
    // gets the state of the file written, as it was put in place. With retired, the oldest
    // backup is left there for the caller to remove (see BackupRotation::rotate) once the
    // save succeeded; a failed save removes it itself.
    static bool saveInPlace(const QString &workingCopy, const QString &documentPath, int n,
                            int sourceHandle = -1, FileIdentity *written = nullptr,
                            QString *retired = nullptr);
    // To a new path, replacing a file there.
    static bool saveAs(const QString &workingCopy, const QString &target, FileIdentity *written = nullptr);

private:
    static QString writeTemporary(const QString &workingCopy, int sourceHandle, const QString &target,
                                  QString *error, FileIdentity *written);
};
