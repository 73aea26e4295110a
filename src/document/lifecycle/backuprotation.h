#pragma once

#include <QCoreApplication>
#include <QString>

// The backup generations kept beside a document file: generation 0 is the newest.
class BackupRotation
{
    Q_DECLARE_TR_FUNCTIONS(BackupRotation)
public:
    // Number of generations kept; the backup dialog and its "Standardeinstellung" use the
    // same default, so the value shown is the value in effect.
    static const char *const NumberOfBackupsSettingsKey; // "file/NumberOfBackups"
    static constexpr int DefaultNumberOfBackups = 5;
    // The backup dialog's range; a stored value outside it (a settings import, a hand edit)
    // is clamped where it is read, so a save never walks millions of generations.
    static constexpr int MinNumberOfBackups = 0;
    static constexpr int MaxNumberOfBackups = 25;
    static int numberOfBackups();

    // "%1.bak", "%1.0%2.bak" (1 to 9), "%1.%2.bak" (10 and more).
    static QString backupName(const QString &documentPath, int generation);

    // Makes room for a new generation 0 when n > 0: deletes generation n-1, renames each
    // older generation one up. Problems are shown as warnings; the rotation goes on.
    // With retired, generation n-1 only gets a temporary name beside the document (one that
    // DurableFile::removeLeftovers takes away), given there for the caller to remove later:
    // freeing a large file's space takes milliseconds.
    static void rotate(const QString &documentPath, int n, QString *retired = nullptr);
    // Keeps the current document file as generation 0 (a second name for it, so the file
    // stays where it is). A failure is shown as a warning; returns false then.
    static bool keepAsNewest(const QString &documentPath);
};
