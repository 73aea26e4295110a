#pragma once

#include <QDateTime>
#include <QIODevice>
#include <QSettings>
#include <QString>
#include <QWidget>

#include <functional>

// The completion lists shared with the mobile app through "Completer.xml" in the exchange
// folder: a settings store of our own XML format, exported whole and merged on import.
bool writeXmlFile(QIODevice &device, const QSettings::SettingsMap &map);
bool readXmlFile(QIODevice &device, QSettings::SettingsMap &map);

// The last read error of the exchange file ("<message> at line <n>"), empty when none.
extern QString importSettingsFromXMLFileErrorString;

class CompleterExchange
{
public:
    static const QString lastSyncSettingsKey; // "syncCompleter/lastSyncCompleter"
    static const QString appSubfolder;        // "Apps/Quelmar"
    static const QString fileName;            // "Completer.xml"
    // Far beyond what the completion lists of a diary reach: a larger file is refused whole.
    static constexpr qint64 maxFileBytes = 8 * 1024 * 1024;
    // The lists of the program's fields carry a table number and a column within these.
    static constexpr int maxTableId = 26;
    static constexpr int maxColumnId = 255;

    // The local Dropbox folder; empty when there is none. By default the environment
    // variable WERKOLOG_DROPBOX_DIR, else none.
    std::function<QString()> dropboxFolder;
    // Whether any document is in the synchronisation list.
    std::function<bool()> hasSyncedDocuments;
    // Parent of the error box.
    QWidget *messageParent = nullptr;

    CompleterExchange();

    // Key parts as they stand in the file and back.
    static QString keyToXml(const QString &part);
    static QString keyFromXml(const QStringList &elements);
    static QSettings::Format xmlFormat();
    // The language number for a file element and back; 0 and empty when not exchanged.
    static QString languageName(int language);
    static QList<int> exchangedLanguages();

    bool exportSettings2XML(const QString &folder);
    bool importSettingsFromXML(const QString &folder);
    static void saveCompleterSyncModifiedDate(const QDateTime &time);
    static QDateTime readCompleterSyncModifiedDate();
    bool createCompleterXMLFile();
    bool deleteCompleterXMLFile();
    bool syncCompleterTexts();

private:
    // Merges the file's group of one language into the settings; returns the number of the
    // file's keys it took (or knew as left-overs), so the rest can be counted.
    int mergeLanguage(QSettings &xml, QSettings &native, int language, const QString &name);
    static void mergeList(QSettings &xml, QSettings &native, const QString &list, int fileSize);

public:
    // The app folder inside the Dropbox folder when both exist; empty otherwise.
    QString appFolder() const;
    static QString filePath(const QString &folder);
};
