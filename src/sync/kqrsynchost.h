#pragma once

#include <QString>

class KQRDocument;
class QWidget;

// What the synchronisation needs of the main window; tests give a small host of their own.
class KQRSyncHost
{
public:
    virtual ~KQRSyncHost() = default;

    virtual QWidget *messageParent() = 0;
    virtual KQRDocument *getDocument() const = 0;
    // 0 opened; 1 the user cancelled the save question; 2 nothing opened.
    virtual int openDocument(const QString &path, bool noRecent, bool force) = 0;
    virtual bool closeDocument(bool askSave) = 0;
    virtual bool createDocument() = 0;
    virtual void addRecentFile(const QString &path) = 0;
    virtual void setSyncActions(bool synchronised) = 0;
    // Commits the report editor's pending edits.
    virtual void askForSubmit() = 0;
};
