#pragma once

#include <QString>

class QWidget;

// What the document layer needs from the application shell. The main window implements
// it; without a shell (tests, tools) the default answers below apply and nothing pretends
// to have happened: save/open/close report failure.
class DocumentHost
{
public:
    virtual ~DocumentHost() = default;

    // Parent widget for message boxes that have one.
    virtual QWidget *messageParent() { return nullptr; }
    // The path is in the synchronisation list.
    virtual bool isInSyncFilelist(const QString &) { return false; }
    virtual bool startDropboxSync() { return false; }
    virtual bool stopDropboxSync() { return false; }
    virtual void setSyncActions(bool /*synchronised*/) {}
    // Writes the settings-exchange file; false when nothing was written.
    virtual bool exportSettings(const QString &) { return false; }
    // The same export as a function of its own, which reads the settings alone and may run on
    // any thread, even once the host is gone; none when the export needs the host.
    using SettingsExporter = bool (*)(const QString &);
    virtual SettingsExporter settingsExporter() { return nullptr; }
    // The main window's save: 0 saved, 1 refused or cancelled, 2 failed.
    virtual int saveDocument(bool /*saveAs*/, bool /*noAsk*/) { return 2; }
    virtual bool closeDocument(bool /*save*/) { return false; }
    // The open document turned out damaged: say so and close it unsaved once nothing else uses
    // it. False when the shell leaves that to the document (it does it at once).
    virtual bool discardDamagedDocument(const QString & /*title*/, const QString & /*text*/) { return false; }
    // 0 on success, 2 on failure.
    virtual int openDocument(const QString &, bool /*noRecent*/, bool /*noAskSave*/) { return 2; }
    // Submits the report editor's pending edits.
    virtual void askForSubmit() {}
    // Id of the report whose photos the photo window of the given kind shows; 0 for none.
    virtual int photoWindowEntryId(int /*photoKind*/) { return 0; }

    static DocumentHost *instance();
    static void setInstance(DocumentHost *host); // not owned; nullptr restores the default
};

// The program-wide flag that the open document has unsaved changes.
extern bool doc_modified;
