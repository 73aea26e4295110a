/*
 * Exchanges per-language completion lists between the application's native settings and an XML
 * file in a Dropbox app folder, using a QSettings format whose reader and writer are defined here.
 * Export clears the file and copies each exchanged language's group under that language's name,
 * skipping array elements beyond a list's stored size. Import first parses the file directly to
 * report damage, then merges each language's lists into the native settings, adding only entries
 * the desktop lacks. syncCompleterTexts picks export, import or both by comparing the file's
 * modification time with the time stored after the last successful exchange, and by the
 * completer_modified flag that KQRCompleter sets on every write.
 */
#include "text/exchange/completerexchange.h"

#include "document/completerstore.h"
#include "document/completiondefaults.h"
#include "platform/prompter.h"
#include "platform/settingsfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>

// Set by readXmlFile and parsesCleanly: cleared at the start of each read and filled only on
// failure, then shown in the import error box.
QString importSettingsFromXMLFileErrorString;

namespace
{
// Pairs the number used in a native settings group "completer_<number>" with the element name
// under which that language's lists appear in the exchange file.
struct Language {
    int number;
    const char *name;
};
// The user-defined languages 53 to 55 stay on the desktop.
const Language Languages[] = {{31, "English"}, {36, "Finnish"},  {42, "German"},  {43, "Greek"},
                              {51, "USA"},     {95, "Romanian"}, {96, "Russian"}, {111, "Spanish"}};

// Separates a list group from its array in a flattened key: "T/F/values/3/centry" has the list
// group "T/F".
const QString ValuesInfix = QStringLiteral("/values/");

// Routes this file's messages through the KQRMainWindow translation context.
QString tr(const char *text)
{
    return QCoreApplication::translate("KQRMainWindow", text);
}

// A list's entries as its size says, read by the element numbers present only: sizes and
// numbers may come from outside, and a list may have gaps (the app leaves empty entries out).
QStringList readList(QSettings &settings, const QString &group)
{
    settings.beginGroup(group);
    // A missing size gives 0, so no element is read.
    const int size = settings.value(QStringLiteral("values/size"), 0).toInt();
    settings.beginGroup(QStringLiteral("values"));
    QList<int> elements;
    for (const QString &g : settings.childGroups()) {
        bool isNumber = false;
        const int element = g.toInt(&isNumber);
        // The round-trip check rejects forms such as "01" that toInt accepts, and elements past
        // the size are ignored: size 3 with groups 1, 2 and 5 yields two entries.
        if (isNumber && element >= 1 && element <= size && g == QString::number(element))
            elements << element;
    }
    // childGroups does not order numerically ("10" may come before "2"), so the numbers are sorted
    // to keep the list's order.
    std::sort(elements.begin(), elements.end());
    QStringList list;
    for (int element : qAsConst(elements))
        list << settings.value(QString::number(element) + QStringLiteral("/centry")).toString();
    // Closes both groups opened above, leaving the caller's group as it was.
    settings.endGroup();
    settings.endGroup();
    return list;
}

// Replaces a list group's array with list; QSettings stores the elements 1-based with a size equal
// to list.size().
void writeList(QSettings &settings, const QString &group, const QStringList &list)
{
    settings.beginGroup(group);
    // Removing the old array first drops elements beyond the new size, which beginWriteArray alone
    // would leave in place.
    settings.remove(QStringLiteral("values"));
    settings.beginWriteArray(QStringLiteral("values"), list.size());
    for (int i = 0; i < list.size(); ++i) {
        settings.setArrayIndex(i);
        settings.setValue(QStringLiteral("centry"), list.at(i));
    }
    settings.endArray();
    settings.endGroup();
}

// The list group of a key inside an array "values", empty for other keys.
QString listGroupOf(const QString &key)
{
    // Uses the first "/values/", so "T/F/values/2/centry" gives "T/F".
    const int at = key.indexOf(ValuesInfix);
    return at < 0 ? QString() : key.left(at);
}

// Whether key is an element of a list beyond its size: left over from a longer list.
bool isStaleElement(const QString &key, QSettings &group, QHash<QString, int> &sizes)
{
    const QString list = listGroupOf(key);
    if (list.isEmpty())
        return false;
    // For "T/F/values/5/centry" the rest is ["5", "centry"]; the size key "T/F/values/size" gives
    // "size", which is no number, so it is never stale.
    const QStringList rest = key.mid(list.size() + ValuesInfix.size()).split(QLatin1Char('/'));
    bool isNumber = false;
    const int element = rest.value(0).toInt(&isNumber);
    if (!isNumber)
        return false;
    // Each list's size is read once per language and cached in sizes; a missing size counts as 0,
    // which makes every element of that list stale.
    if (!sizes.contains(list))
        sizes.insert(list, group.value(list + QStringLiteral("/values/size"), 0).toInt());
    return element > sizes.value(list);
}

// The text as the file can carry it: XML 1.0 has no form for most control characters, and
// Qt's writer fails the whole file on one of them.
QString carriable(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const ushort u = c.unicode();
        // A valid surrogate pair is copied as one character; lone surrogates, U+FFFE, U+FFFF and
        // control characters other than tab, line feed and carriage return are dropped.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            out += c;
            out += text.at(++i);
        } else if ((u >= 0x20 || u == '\t' || u == '\n' || u == '\r') && !c.isSurrogate() && u < 0xFFFE) {
            out += c;
        }
    }
    return out;
}

// A reader turns a carriage return into a line feed; as a reference it comes back as it was.
void writeText(QXmlStreamWriter &xml, const QString &text)
{
    // For "a\rb" this writes "a", a &#13; reference and "b"; text without a carriage return is
    // written in one piece.
    const QStringList lines = carriable(text).split(QLatin1Char('\r'));
    for (int i = 0; i < lines.size(); ++i) {
        if (i > 0)
            xml.writeEntityReference(QStringLiteral("#13"));
        xml.writeCharacters(lines.at(i));
    }
}

// The settings class keeps files it has read in a cache and would not report a damaged file a
// second time: each check parses the file itself. A missing file is no error.
bool parsesCleanly(const QString &path)
{
    // Cleared here as well, so a missing file leaves no earlier message behind.
    importSettingsFromXMLFileErrorString.clear();
    QFile file(path);
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QSettings::SettingsMap map;
    // Runs the format's own reader into a throwaway map, so an oversize or malformed file returns
    // false and sets the error string.
    return readXmlFile(file, map);
}
} // namespace

// ---------------------------------------------------------------- file format

QString CompleterExchange::keyToXml(const QString &part)
{
    // Numeric parts such as array indices get a "value_" prefix, since element names cannot start
    // with a digit: "3" becomes "value_3".
    QString p = part;
    bool isNumber = false;
    p.toLongLong(&isNumber);
    if (isNumber)
        p.prepend(QStringLiteral("value_"));
    // Two key parts get a fixed spelling that keyFromXml maps back; this runs before spaces become
    // underscores.
    if (p == QStringLiteral("Equipo, máquina"))
        p = QStringLiteral("Equipo_máquina");
    else if (p == QStringLiteral("Nº índice"))
        p = QStringLiteral("No_índice");
    p.replace(QLatin1Char(' '), QLatin1Char('_'));
    return p;
}

QString CompleterExchange::keyFromXml(const QStringList &elements)
{
    // Reverses keyToXml part by part, then joins with '/' and turns underscores into spaces:
    // ["Table_A", "value_3", "centry"] gives "Table A/3/centry".
    QStringList parts;
    for (QString e : elements) {
        e.remove(QStringLiteral("value_"));
        e.replace(QStringLiteral("No_índice"), QStringLiteral("Nº índice"));
        e.replace(QStringLiteral("Equipo_máquina"), QStringLiteral("Equipo, máquina"));
        parts << e;
    }
    return parts.join(QLatin1Char('/')).replace(QLatin1Char('_'), QLatin1Char(' '));
}

// The map is a QMap, sorted by key, so neighbouring keys share leading parts; only the elements
// after the shared prefix are closed and opened.
bool writeXmlFile(QIODevice &device, const QSettings::SettingsMap &map)
{
    QXmlStreamWriter xml(&device);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("Settings"));
    QStringList previous;
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        QStringList parts;
        for (const QString &p : it.key().split(QLatin1Char('/')))
            parts << CompleterExchange::keyToXml(p);
        // Previous [A, T, F, enabled] and next [A, T, F, regIdx] share 3 parts: one end element,
        // then one start element.
        int common = 0;
        while (common < parts.size() && common < previous.size() && parts.at(common) == previous.at(common))
            ++common;
        for (int i = previous.size(); i > common; --i)
            xml.writeEndElement();
        for (int i = common; i < parts.size(); ++i)
            xml.writeStartElement(parts.at(i));
        // Each key becomes an element holding its value as text; values travel in their toString
        // form.
        writeText(xml, it.value().toString());
        previous = parts;
    }
    // Closes whatever the last key left open, before the root element is closed.
    for (int i = 0; i < previous.size(); ++i)
        xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    if (xml.hasError())
        return false;
    // The settings class commits a file whose last buffered bytes could not be written as if
    // whole: they are written here, where a failure still keeps the earlier file.
    auto *file = qobject_cast<QFileDevice *>(&device);
    return !file || file->flush();
}

bool readXmlFile(QIODevice &device, QSettings::SettingsMap &map)
{
    importSettingsFromXMLFileErrorString.clear();
    // Oversize files are refused before parsing; the message gives sizes in MB, so a 9437184-byte
    // file reads as 9.0 against a limit of 8.
    if (device.size() > CompleterExchange::maxFileBytes) {
        importSettingsFromXMLFileErrorString =
            tr("Die Datei ist %1 MB groß; Autovervollständigen-Texte umfassen höchstens %2 MB.")
                .arg(double(device.size()) / (1024 * 1024), 0, 'f', 1)
                .arg(CompleterExchange::maxFileBytes / (1024 * 1024));
        return false;
    }
    QXmlStreamReader xml(&device);
    QStringList path;
    QString text;
    // Each key spells out its whole path: a file nested deep, or with long names above many
    // entries, would make keys without end out of a few kilobytes. Real keys are about as long as
    // the lines that carry them.
    qint64 keyBudget = 8 * device.size() + 64 * 1024;
    // Text may come in many pieces (CDATA sections, entities): they are gathered and the
    // element's whole text is stored once, when the element ends or a child begins.
    auto store = [&] {
        // Elements holding only whitespace store nothing, so indentation between child elements
        // never becomes a value; real text keeps its surrounding whitespace.
        if (!path.isEmpty() && !text.trimmed().isEmpty()) {
            const QString key = CompleterExchange::keyFromXml(path);
            keyBudget -= key.size();
            // raiseError ends the loop below at its next check, and the failure is reported like a
            // parse error.
            if (keyBudget < 0)
                xml.raiseError(tr("Die Datei ist tiefer verschachtelt oder hat längere Namen, als "
                                  "Autovervollständigen-Texte es haben."));
            else
                map.insert(key, text);
        }
        text.clear();
    };
    while (!xml.atEnd() && !xml.hasError()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            // Text gathered before a child starts belongs to the parent and is stored under the
            // parent's path before the child's name is pushed.
            store();
            // An element named Settings adds no key part, at the root or at any depth.
            if (xml.name() != QLatin1String("Settings"))
                path << xml.name().toString();
            break;
        case QXmlStreamReader::EndElement:
            store();
            if (!path.isEmpty() && xml.name() != QLatin1String("Settings"))
                path.removeLast();
            break;
        case QXmlStreamReader::Characters:
            text += xml.text();
            break;
        default:
            break;
        }
    }
    if (xml.hasError()) {
        importSettingsFromXMLFileErrorString =
            xml.errorString() + QStringLiteral(" at line ") + QString::number(xml.lineNumber());
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- CompleterExchange

const QString CompleterExchange::lastSyncSettingsKey = QStringLiteral("syncCompleter/lastSyncCompleter");
const QString CompleterExchange::appSubfolder = QStringLiteral("Apps/Quelmar");
const QString CompleterExchange::fileName = QStringLiteral("Completer.xml");

CompleterExchange::CompleterExchange()
{
    // Default hooks: the Dropbox folder comes from an environment variable, and documents count as
    // synced when the syncFileList group holds any group or key. Both are std::function members
    // that callers may replace.
    dropboxFolder = [] { return QString::fromLocal8Bit(qgetenv("WERKOLOG_DROPBOX_DIR")); };
    hasSyncedDocuments = [] {
        QSettings settings;
        settings.beginGroup(QStringLiteral("syncFileList"));
        return !settings.childGroups().isEmpty() || !settings.childKeys().isEmpty();
    };
}

QSettings::Format CompleterExchange::xmlFormat()
{
    // Registered once, on first use, through a function-local static; every call returns the same
    // format id, with case-sensitive keys.
    static const QSettings::Format format =
        QSettings::registerFormat(QStringLiteral("xml"), readXmlFile, writeXmlFile, Qt::CaseSensitive);
    return format;
}

QString CompleterExchange::languageName(int language)
{
    for (const Language &l : Languages)
        if (l.number == language)
            return QLatin1String(l.name);
    return QString();
}

QList<int> CompleterExchange::exchangedLanguages()
{
    QList<int> list;
    for (const Language &l : Languages)
        list << l.number;
    return list;
}

QString CompleterExchange::filePath(const QString &folder)
{
    return folder + QLatin1Char('/') + fileName;
}

QString CompleterExchange::appFolder() const
{
    // Gives a path only when the folder is set and its app subfolder exists as a directory.
    const QString dropbox = dropboxFolder ? dropboxFolder() : QString();
    if (dropbox.isEmpty())
        return QString();
    const QString app = dropbox + QLatin1Char('/') + appSubfolder;
    return QFileInfo(app).isDir() ? app : QString();
}

bool CompleterExchange::exportSettings2XML(const QString &folder)
{
    if (folder.isEmpty())
        return false;
    const QString path = filePath(folder);
    // A damaged file is replaced whole; the settings class would not write over it.
    if (!parsesCleanly(path))
        QFile::remove(path);
    QSettings xml(path, xmlFormat());
    xml.setFallbacksEnabled(false);
    // Emptying the store first means the file holds only what this export writes.
    xml.clear();
    QSettings native;
    // Each language's group is copied under its file name: key "T/F/enabled" of completer_42
    // becomes "German/T/F/enabled".
    for (const Language &l : Languages) {
        native.beginGroup(QStringLiteral("completer_%1").arg(l.number));
        const QStringList keys = native.allKeys();
        QHash<QString, int> sizes;
        for (const QString &key : keys) {
            // Elements past a list's stored size are skipped, so the left-overs of a longer list
            // are not exported.
            if (isStaleElement(key, native, sizes))
                continue;
            xml.setValue(QLatin1String(l.name) + QLatin1Char('/') + key, native.value(key));
        }
        native.endGroup();
    }
    // sync writes the file through writeXmlFile; the status then reports write failures, including
    // a failed flush.
    xml.sync();
    if (xml.status() != QSettings::NoError)
        return false;
    // The file's own modification time is stored, so syncCompleterTexts treats this file as
    // already seen.
    saveCompleterSyncModifiedDate(QFileInfo(path).lastModified());
    return true;
}

bool CompleterExchange::importSettingsFromXML(const QString &folder)
{
    if (folder.isEmpty())
        return false;
    const QString path = filePath(folder);
    // A damaged file is reported with the reader's message, and nothing is merged.
    if (!parsesCleanly(path)) {
        Prompter::critical(
            messageParent, tr("Fehler bei Synchronisation der Autovervollständigen-Texte"),
            tr("Fehler beim Lesen der Austausch-Datei für Autovervollständigen-Texte\n%1:\n%2\n\n"
               "Die Autovervollständigen-Texte konnten nicht synchronisiert werden.")
                .arg(QDir::toNativeSeparators(path), importSettingsFromXMLFileErrorString));
        return false;
    }

    QSettings xml(path, xmlFormat());
    xml.setFallbacksEnabled(false);
    QSettings native;
    int taken = 0;
    // The keys each language took are summed, so the ones not taken can be counted afterwards.
    for (const Language &l : Languages)
        taken += mergeLanguage(xml, native, l.number, QLatin1String(l.name));
    // Not taken over until stored: the exchange file stays to be read again.
    if (!SettingsFile::syncedWhole(native)) {
        Prompter::critical(messageParent, tr("Fehler"),
                           tr("Die Einstellungen konnten nicht gespeichert werden:\n%1")
                               .arg(QDir::toNativeSeparators(native.fileName())));
        return false;
    }
    saveCompleterSyncModifiedDate(QFileInfo(path).lastModified());
    // Keys of languages outside the table, unknown lists and unknown key shapes make up the
    // difference: 120 keys with 115 taken gives a warning about 5.
    const int unknown = xml.allKeys().size() - taken;
    if (unknown > 0)
        Prompter::warning(
            messageParent, tr("Synchronisation der Autovervollständigen-Texte"),
            tr("Die Austausch-Datei für Autovervollständigen-Texte\n%1\nenthielt %2 Einträge, die Werkolog "
               "nicht kennt. Sie wurden nicht übernommen.")
                .arg(QDir::toNativeSeparators(path))
                .arg(unknown));
    return true;
}

int CompleterExchange::mergeLanguage(QSettings &xml, QSettings &native, int language, const QString &name)
{
    xml.beginGroup(name);
    const QStringList keys = xml.allKeys();
    // A language missing from the file changes nothing and takes no keys.
    if (keys.isEmpty()) {
        xml.endGroup();
        return 0;
    }
    // The file's keys by list ("table/field"); a list is taken only when the program knows it.
    QHash<QString, QStringList> listKeys;
    QStringList lists; // in the file's order
    QHash<QString, QString> tableIds;
    for (const QString &key : keys) {
        const QStringList parts = key.split(QLatin1Char('/'));
        // Two shapes are collected: "Table/tableID" per table, and any key of three or more parts
        // filed under "Table/Field" with the rest kept, so "T/F/values/2/centry" files
        // "values/2/centry" under "T/F". Other two-part keys are neither collected nor counted.
        if (parts.size() == 2 && parts.at(1) == QLatin1String("tableID")) {
            tableIds.insert(parts.at(0), xml.value(key).toString());
        } else if (parts.size() >= 3) {
            const QString list = parts.at(0) + QLatin1Char('/') + parts.at(1);
            auto it = listKeys.find(list);
            if (it == listKeys.end()) {
                it = listKeys.insert(list, {});
                lists << list;
            }
            it->append(key.mid(list.size() + 1));
        }
    }

    const QString group = QStringLiteral("completer_%1").arg(language);
    native.beginGroup(group);
    QSet<QString> desktopLists;
    // Lists the desktop already has in this language; the factory lists join them when this
    // language is the interface language.
    for (const QString &table : native.childGroups()) {
        native.beginGroup(table);
        for (const QString &field : native.childGroups())
            desktopLists.insert(table + QLatin1Char('/') + field);
        native.endGroup();
    }
    if (language == CompleterStore::interfaceLanguage()) {
        for (const CompletionDefaults::List &l : CompletionDefaults::factoryLists())
            desktopLists.insert(l.tableTitle + QLatin1Char('/') +
                                (l.fieldTitle.isEmpty() ? CompleterStore::SimpleFieldTitle : l.fieldTitle));
    }

    static const QSet<QString> scalarKeys = {QStringLiteral("enabled"), QStringLiteral("regIdx"),
                                             QStringLiteral("columnID"), QStringLiteral("updateTime")};
    QSet<QPair<int, int>> fieldsTaken;
    QSet<QString> tablesTaken;
    int taken = 0;
    for (const QString &list : qAsConst(lists)) {
        const QString table = list.section(QLatin1Char('/'), 0, 0);
        // A list of the program's own fields carries its table's number and its column.
        bool tableOk = false;
        bool columnOk = false;
        const int tableId = tableIds.value(table).toInt(&tableOk);
        const int columnId = xml.value(list + QStringLiteral("/columnID")).toInt(&columnOk);
        // A list unknown to the desktop is still taken when its table and column ids are within
        // range and no earlier list in this file claimed the same pair; a second list with table 3
        // and column 7 is skipped unless the desktop knows it.
        const bool programField = tableOk && columnOk && tableId >= 0 && tableId <= maxTableId &&
                                  columnId >= 0 && columnId <= maxColumnId &&
                                  !fieldsTaken.contains({tableId, columnId});
        if (!desktopLists.contains(list) && !programField)
            continue;
        if (tableOk && columnOk)
            fieldsTaken.insert({tableId, columnId});
        tablesTaken.insert(table);

        // A missing or negative size counts as 0.
        const int size = qMax(0, xml.value(list + QStringLiteral("/values/size")).toInt());
        bool hasValues = false;
        for (const QString &rest : listKeys.value(list)) {
            const QStringList parts = rest.split(QLatin1Char('/'));
            // Scalars are written only when they differ, so unchanged values cause no settings
            // write.
            if (parts.size() == 1 && scalarKeys.contains(rest)) {
                const QString key = list + QLatin1Char('/') + rest;
                const QVariant value = xml.value(key);
                if (!native.contains(key) || native.value(key).toString() != value.toString())
                    native.setValue(key, value);
                ++taken;
            } else if (parts.size() == 2 && rest == QLatin1String("values/size")) {
                hasValues = true;
                ++taken;
            } else if (parts.size() == 3 && parts.at(0) == QLatin1String("values") &&
                       parts.at(2) == QLatin1String("centry")) {
                bool isNumber = false;
                const int element = parts.at(1).toInt(&isNumber);
                // Malformed element numbers are neither taken nor counted.
                if (!isNumber || element < 1)
                    continue;
                hasValues = true;
                ++taken; // elements beyond the size are left-overs of a longer list, not strangers
            }
        }
        // A list with neither a size nor elements leaves the desktop's entries untouched.
        if (hasValues)
            mergeList(xml, native, list, size);
    }
    // Table ids are written only for tables that had a list taken, and then counted as taken.
    for (auto it = tableIds.constBegin(); it != tableIds.constEnd(); ++it) {
        if (!tablesTaken.contains(it.key()))
            continue;
        const QString key = it.key() + QStringLiteral("/tableID");
        if (!native.contains(key) || native.value(key).toString() != it.value())
            native.setValue(key, it.value());
        ++taken;
    }
    native.endGroup();
    xml.endGroup();
    return taken;
}

// Whole lists, so left-over elements of the file never reach the desktop's entries.
void CompleterExchange::mergeList(QSettings &xml, QSettings &native, const QString &list, int fileSize)
{
    QStringList desktop = readList(native, list);
    // Both the stored form and the carriable form of each desktop entry count as present.
    QSet<QString> present(desktop.cbegin(), desktop.cend());
    // A text the file could carry only in part comes back in that form: it is no new entry.
    for (const QString &entry : qAsConst(desktop))
        present.insert(carriable(entry));
    bool added = false;
    // File entries not yet present are appended after the desktop's own, in the file's order; a
    // text repeated in the file is added once.
    for (const QString &entry : readList(xml, list)) {
        if (!present.contains(entry)) {
            present.insert(entry);
            desktop << entry;
            added = true;
        }
    }
    const QString sizeKey = list + QStringLiteral("/values/size");
    // An empty file list still leaves its size 0 on the desktop when the desktop has no size, so
    // the list exists there too.
    if (added)
        writeList(native, list, desktop);
    else if (fileSize == 0 && xml.contains(sizeKey) && !native.contains(sizeKey))
        native.setValue(sizeKey, 0);
}

void CompleterExchange::saveCompleterSyncModifiedDate(const QDateTime &time)
{
    QSettings().setValue(lastSyncSettingsKey, time);
}

QDateTime CompleterExchange::readCompleterSyncModifiedDate()
{
    return QSettings().value(lastSyncSettingsKey).toDateTime();
}

bool CompleterExchange::createCompleterXMLFile()
{
    const QString app = appFolder();
    // Only creates: an existing file is left alone and reported as false.
    if (app.isEmpty() || QFileInfo::exists(filePath(app)))
        return false;
    return exportSettings2XML(app);
}

bool CompleterExchange::deleteCompleterXMLFile()
{
    const QString dropbox = dropboxFolder ? dropboxFolder() : QString();
    if (dropbox.isEmpty())
        return false;
    // Unlike appFolder, this does not check that the subfolder exists; a failed removal keeps the
    // stored sync time.
    if (!QFile::remove(filePath(dropbox + QLatin1Char('/') + appSubfolder)))
        return false;
    // Forgetting the stored time makes the next sync import any file that appears later.
    QSettings().remove(lastSyncSettingsKey);
    return true;
}

bool CompleterExchange::syncCompleterTexts()
{
    // Without synced documents there is nothing to exchange, which counts as success.
    if (hasSyncedDocuments && !hasSyncedDocuments())
        return true;
    const QString app = appFolder();
    if (app.isEmpty())
        return false;
    const QString path = filePath(app);
    auto exportAndClear = [&] {
        const bool ok = exportSettings2XML(app);
        // completer_modified is cleared only after a successful export.
        if (ok)
            completer_modified = false;
        return ok;
    };
    // The cases: no file gives an export; no stored time gives an import only; a file newer than
    // the stored time gives an import, then an export of the merged result; local changes give an
    // export; otherwise nothing happens.
    if (!QFileInfo::exists(path))
        return exportAndClear();
    const QDateTime stored = readCompleterSyncModifiedDate();
    if (!stored.isValid())
        return importSettingsFromXML(app);
    const bool fileNewer = stored < QFileInfo(path).lastModified();
    if (fileNewer) {
        if (!importSettingsFromXML(app))
            return false;
        return exportAndClear();
    }
    if (completer_modified)
        return exportAndClear();
    return true;
}
