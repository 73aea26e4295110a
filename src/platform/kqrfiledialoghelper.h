#pragma once

#include <QDir>
#include <QFileDialog>
#include <QString>
#include <QStringList>

class QWidget;

// File and folder dialogs that start in, and remember, the last folder of each kind
// of file. The dialogs themselves run through the Prompter.
class KQRFileDialogHelper
{
public:
    enum KQRFileDialogType {
        FD_NONE = 0,                // remembers nothing
        FD_DB_OPEN = 1,             // "DBOpenPath"
        FD_DB_SAVE = 2,             // "DBSavePath"
        FD_DOCUMENT_ADD = 3,        // "documentAddPath"
        FD_IMPORT_EXPORT = 4,       // "importExportPath"
        FD_IMAGE_ADD = 5,           // "imageAddPath"
        FD_IMAGE_ADD_DIRECTORY = 6, // "imageAddDirectoryPath", remembers the chosen folder itself
        FD_MASTERDATA_EXPORT = 7,   // "masterDataExportPath"
    };

    static const QString groupSettingsKey;            // "fileDialogPaths"
    static const QString currentDirectorySettingsKey; // "currentDirectory"

    KQRFileDialogHelper() = delete;

    static QString getSaveFileName(QWidget *parent, const QString &caption, const QString &startName,
                                   const QString &filter, QString *selectedFilter,
                                   QFileDialog::Options options, KQRFileDialogType kind);
    static QString getOpenFileName(QWidget *parent, const QString &caption, const QString &startName,
                                   const QString &filter, QString *selectedFilter,
                                   QFileDialog::Options options, KQRFileDialogType kind);
    static QStringList getOpenFileNames(QWidget *parent, const QString &caption, const QString &startName,
                                        const QString &filter, QString *selectedFilter,
                                        QFileDialog::Options options, KQRFileDialogType kind);
    static QString getExistingDirectory(QWidget *parent, const QString &caption, const QString &startName,
                                        QFileDialog::Options options, KQRFileDialogType kind);
    static QString getExistingDirectory(QWidget *parent, const QString &caption, QFileDialog::Options options,
                                        KQRFileDialogType kind);

    // The folder a dialog of the kind starts in.
    static QDir getDirectory(KQRFileDialogType kind);
    // Remembers a chosen path for the kind; nothing for an empty path.
    static void setDirectory(const QString &path, KQRFileDialogType kind);

    // The same without a kind, through "currentDirectory".
    static QDir getDirectory();
    static void setDirectory(const QString &path);

    // The save dialog asked before replacing the name as chosen; a suffix the program adds
    // afterwards names another file, which may exist too. Asks the dialog's question for that
    // one; true when completed may be written.
    static bool mayReplaceCompleted(QWidget *parent, const QString &caption, const QString &chosen,
                                    const QString &completed);

    // The settings key of a kind inside the group; empty for kinds that remember nothing.
    static QString keyOf(int kind);

private:
    static QString fallbackPath();
    static QString startPath(const QString &startName, KQRFileDialogType kind);

    static QString directory;
};
