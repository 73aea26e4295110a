/*
 * Tests the exchange of completion lists with a synchronised folder through an XML file: mapping
 * settings keys to element names, writing and reading the file, merging an imported file into the
 * desktop's lists, and syncCompleterTexts' choice between import, export, both or neither. Each
 * test starts with cleared settings, the language number set and an empty app folder inside the
 * TestEnv folder; the exchange helper points the object at that folder and reports synchronised
 * documents. Files are built from settings-style key maps through writeXmlFile or as raw bytes,
 * and the tests then check settings, the file and the prompter's messages.
 */
#include "../lifecycle/tinymount.h"
#include "../text/textfixture.h"
#include "document/completerstore.h"
#include "platform/scriptedprompter.h"
#include "testenv.h"
#include "text/exchange/completerexchange.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>

#include <memory>

using Map = QSettings::SettingsMap;

// Data-driven slots pair with their _data slots; init runs before every row.
class tst_CompleterExchange : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void keyMapping_data();
    void keyMapping();
    void fileRoundTrip();
    void exportSkipsUserLanguagesAndStaleElements();
    void merge_data();
    void merge();
    void mergeWritesNothingWhenNothingIsNew();
    void damagedFileLeavesSettings();
    void hugeSizeNeitherLoopsNorSwallows();
    void farElementNumberReadsOnlyWhatIsThere();
    void textInPieces();
    void oversizedFileRefused();
    void onlyKnownListsAndKeys();
    void decisionTable_data();
    void decisionTable();
    void failedWriteKeepsModified();
    void fullDiskKeepsTheExchangeFile();
    void createAndDelete();
    void textsXmlCannotCarryDoNotStopTheExport();

private:
    // The folder where the exchange file is looked for, as found below the folder that exchange()
    // hands to the object.
    QString appFolder() const { return m_env->file("dropbox/Apps/Quelmar"); }
    QString xmlPath() const { return appFolder() + "/Completer.xml"; }
    // Writes the exchange file from settings keys below the language elements.
    void writeFile(const Map &map);
    Map readFile();
    // Returns an exchange object whose folder and document check come from the test, not from the
    // machine.
    CompleterExchange exchange();
    std::unique_ptr<TestEnv> m_env;
};

void tst_CompleterExchange::initTestCase()
{
    m_env = std::make_unique<TestEnv>();
}

void tst_CompleterExchange::init()
{
    QSettings().clear();
    QSettings().setValue(CompleterStore::LanguageSettingsKey, 42);
    // Removing the whole folder and making the app folder again gives every test an app folder
    // with no exchange file in it.
    QDir(m_env->file("dropbox")).removeRecursively();
    QDir().mkpath(appFolder());
    // Cleared so each test sets the desktop-modified flag itself, where it matters.
    completer_modified = false;
}

CompleterExchange tst_CompleterExchange::exchange()
{
    CompleterExchange e;
    const QString dropbox = m_env->file("dropbox");
    e.dropboxFolder = [dropbox] { return dropbox; };
    // Reports synchronised documents, so a sync is not skipped for lack of them; createAndDelete
    // swaps this out.
    e.hasSyncedDocuments = [] { return true; };
    return e;
}

void tst_CompleterExchange::writeFile(const Map &map)
{
    QFile f(xmlPath());
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The QVERIFY macros return from this void helper on failure, and the test then goes on with
    // whatever file was written.
    QVERIFY(writeXmlFile(f, map));
}

Map tst_CompleterExchange::readFile()
{
    Map map;
    QFile f(xmlPath());
    if (f.open(QIODevice::ReadOnly))
        readXmlFile(f, map);
    return map;
}

// Writes a list the way QSettings arrays do: a size key and 1-based elements named centry.
static void setList(const QString &group, const QStringList &values)
{
    QSettings s;
    // Removes the old elements first, so a shorter list leaves no extra elements behind;
    // exportSkipsUserLanguagesAndStaleElements makes such a leftover on purpose.
    s.remove(group + "/values");
    s.beginGroup(group);
    s.beginWriteArray("values", values.size());
    for (int i = 0; i < values.size(); ++i) {
        s.setArrayIndex(i);
        s.setValue("centry", values.at(i));
    }
    s.endArray();
}

// Later keys from more replace equal keys already in map.
static void add(Map &map, const Map &more)
{
    for (auto it = more.constBegin(); it != more.constEnd(); ++it)
        map.insert(it.key(), it.value());
}

// Builds the same list in the exchange file's key form: elements 1 to n, then the size as text,
// since all file values come back as strings.
static Map fileList(const QString &group, const QStringList &values)
{
    Map map;
    for (int i = 0; i < values.size(); ++i)
        map.insert(QStringLiteral("%1/values/%2/centry").arg(group).arg(i + 1), values.at(i));
    map.insert(group + "/values/size", QString::number(values.size()));
    return map;
}

void tst_CompleterExchange::keyMapping_data()
{
    QTest::addColumn<QString>("part");
    QTest::addColumn<QString>("xml");
    QTest::addColumn<QString>("back");
    // A name starting with a digit gets the value_ prefix, as XML element names cannot start with
    // a digit.
    QTest::newRow("number") << "12"
                            << "value_12"
                            << "12";
    QTest::newRow("blanks") << "Geräte und Maschinen"
                            << "Geräte_und_Maschinen"
                            << "Geräte und Maschinen";
    // Comma and blank together become one underscore, and the reverse mapping still gives back the
    // comma.
    QTest::newRow("equipo") << "Equipo, máquina"
                            << "Equipo_máquina"
                            << "Equipo, máquina";
    QTest::newRow("indice") << "Nº índice"
                            << "No_índice"
                            << "Nº índice";
    // An underscore comes back as a blank, so a key holding an underscore does not survive the
    // round trip.
    QTest::newRow("underscore") << "a_b"
                                << "a_b"
                                << "a b";
    QTest::newRow("plain") << "centry"
                           << "centry"
                           << "centry";
}

void tst_CompleterExchange::keyMapping()
{
    QFETCH(QString, part);
    QFETCH(QString, xml);
    QFETCH(QString, back);
    QCOMPARE(CompleterExchange::keyToXml(part), xml);
    QCOMPARE(CompleterExchange::keyFromXml({xml}), back);
}

void tst_CompleterExchange::fileRoundTrip()
{
    Map map;
    // Markup characters in a value and non-ASCII names must survive the write and read unchanged.
    map.insert("German/Geräte und Maschinen/Gerät/values/12/centry", "Bagger <groß> & \"klein\"");
    map.insert("German/Geräte und Maschinen/Gerät/values/size", "12");
    map.insert("German/Geräte und Maschinen/tableID", "24");
    map.insert("Spanish/Equipo, máquina/Nº índice/enabled", "true");
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QVERIFY(writeXmlFile(buffer, map));
    const QString text = QString::fromUtf8(buffer.data());
    QVERIFY2(text.contains("<Settings>"), qPrintable(text));
    QVERIFY2(text.contains("<value_12>"), qPrintable(text));
    QVERIFY2(text.contains("<Equipo_máquina>"), qPrintable(text));
    // Shared leading elements are written once.
    QCOMPARE(text.count("<Geräte_und_Maschinen>"), 1);
    buffer.close();
    buffer.open(QIODevice::ReadOnly);
    Map back;
    QVERIFY(readXmlFile(buffer, back));
    // The read gives back the very map that was written, and a good read leaves the error string
    // empty.
    QCOMPARE(back, map);
    QVERIFY(importSettingsFromXMLFileErrorString.isEmpty());

    QBuffer broken;
    broken.setData("<?xml version=\"1.0\"?>\n<Settings>\n<German><a>x</b></German>");
    broken.open(QIODevice::ReadOnly);
    Map none;
    QVERIFY(!readXmlFile(broken, none));
    QVERIFY2(importSettingsFromXMLFileErrorString.endsWith(" at line 3"),
             qPrintable(importSettingsFromXMLFileErrorString));
}

void tst_CompleterExchange::exportSkipsUserLanguagesAndStaleElements()
{
    setList("completer_42/Baustoffe/Einheit", {"m", "m²", "kg"});
    // A shorter list written over a longer one without removal leaves a stale element.
    QSettings().setValue("completer_42/Baustoffe/Einheit/values/size", 2);
    setList("completer_53/Eigene/simple", {"x"});
    setList("completer_111/Equipo, máquina/Nº índice", {"A-1"});
    CompleterExchange e = exchange();
    // The completer_42 lists must come out under German/ and the completer_111 list under
    // Spanish/; the completer_53 list must not appear in the file at all.
    QVERIFY(e.exportSettings2XML(appFolder()));
    const Map file = readFile();
    QCOMPARE(file.value("German/Baustoffe/Einheit/values/2/centry").toString(), QStringLiteral("m²"));
    QVERIFY(!file.contains("German/Baustoffe/Einheit/values/3/centry"));
    QCOMPARE(file.value("Spanish/Equipo, máquina/Nº índice/values/1/centry").toString(),
             QStringLiteral("A-1"));
    for (const QString &key : file.keys())
        QVERIFY2(key.startsWith("German/") || key.startsWith("Spanish/"), qPrintable(key));
    // An export records the file's modification time as the last sync time.
    QCOMPARE(CompleterExchange::readCompleterSyncModifiedDate(), QFileInfo(xmlPath()).lastModified());
    // An empty folder path makes the export fail.
    QVERIFY(!e.exportSettings2XML(QString()));
}

void tst_CompleterExchange::merge_data()
{
    QTest::addColumn<QStringList>("desktop");
    QTest::addColumn<QStringList>("file");
    QTest::addColumn<QStringList>("expected");
    // Desktop order is kept and file texts not yet present follow in file order: A, B plus C, A, D
    // gives A, B, C, D.
    QTest::newRow("new entries after the desktop's")
        << QStringList{"A", "B"} << QStringList{"C", "A", "D"} << QStringList{"A", "B", "C", "D"};
    // Texts are compared case-sensitively, so "beton" is a new text next to "Beton".
    QTest::newRow("case-distinct kept")
        << QStringList{"Beton"} << QStringList{"beton", "Beton"} << QStringList{"Beton", "beton"};
    QTest::newRow("no desktop list") << QStringList() << QStringList{"X", "Y"} << QStringList{"X", "Y"};
    QTest::newRow("empty file list") << QStringList{"A"} << QStringList() << QStringList{"A"};
}

void tst_CompleterExchange::merge()
{
    QFETCH(QStringList, desktop);
    QFETCH(QStringList, file);
    QFETCH(QStringList, expected);
    // Another list keeps the language group from counting as empty.
    setList("completer_42/Andere/simple", {"z"});
    if (!desktop.isEmpty())
        setList("completer_42/Baustoffe/Einheit", desktop);
    Map map = fileList("German/Baustoffe/Einheit", file);
    map.insert("German/Baustoffe/Einheit/enabled", "false");
    map.insert("German/Baustoffe/tableID", "11");
    // Besides the texts, the file carries the list's enabled switch and the table's tableID, both
    // of which the import must take over.
    writeFile(map);
    CompleterExchange e = exchange();
    QVERIFY(e.importSettingsFromXML(appFolder()));
    QCOMPARE(storedValues("completer_42/Baustoffe/Einheit"), expected);
    QSettings s;
    QCOMPARE(s.value("completer_42/Baustoffe/Einheit/enabled").toString(), QStringLiteral("false"));
    QCOMPARE(s.value("completer_42/Baustoffe/tableID").toInt(), 11);
    // An import alone does not mark the desktop as modified.
    QVERIFY(!completer_modified);
    // An empty list from the file makes one only where the desktop has none.
    QCOMPARE(s.contains("completer_42/Baustoffe/Einheit/values/size"), !expected.isEmpty() || file.isEmpty());
}

void tst_CompleterExchange::mergeWritesNothingWhenNothingIsNew()
{
    setList("completer_42/Baustoffe/Einheit", {"m", "kg"});
    QSettings().sync();
    // Every text in the file is already on the desktop, so the merge has nothing to add.
    writeFile(fileList("German/Baustoffe/Einheit", {"kg"}));
    const QString ini = QSettings().fileName();
    const QDateTime old = QDateTime::currentDateTime().addDays(-10);
    {
        QFile f(ini);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(old, QFileDevice::FileModificationTime));
    }
    // Keep the stored sync time out of the picture: it is written on every import.
    CompleterExchange e = exchange();
    QSettings::Format fmt = CompleterExchange::xmlFormat();
    Q_UNUSED(fmt)
    QSettings native;
    // Keys are taken before the import and compared after it, with only the last sync key taken
    // out of the later set.
    const QStringList keysBefore = native.allKeys();
    QVERIFY(e.importSettingsFromXML(appFolder()));
    QCOMPARE(storedValues("completer_42/Baustoffe/Einheit"), QStringList({"m", "kg"}));
    QSettings after;
    QStringList keysAfter = after.allKeys();
    keysAfter.removeAll(CompleterExchange::lastSyncSettingsKey);
    QCOMPARE(keysAfter, keysBefore);
}

void tst_CompleterExchange::damagedFileLeavesSettings()
{
    setList("completer_42/Baustoffe/Einheit", {"m"});
    {
        QFile f(xmlPath());
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The file is cut off: the third line closes Baustoffe while Einheit is still open, so the
        // read fails there.
        f.write("<?xml version=\"1.0\"?>\n<Settings><German><Baustoffe><Einheit><values><value_1><centry>kg"
                "</centry></value_1>\n</Baustoffe>");
    }
    const QByteArray damaged = QFile(xmlPath()).exists() ? [this] {
        QFile f(xmlPath());
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }() : QByteArray();
    ScriptedPrompter prompter;
    CompleterExchange e = exchange();
    // The import fails with one critical message naming the file and the line, and the settings
    // keep their one text.
    QVERIFY(!e.importSettingsFromXML(appFolder()));
    QCOMPARE(prompter.count(Prompter::Critical), 1);
    QCOMPARE(prompter.log().at(0).title,
             QStringLiteral("Fehler bei Synchronisation der Autovervollständigen-Texte"));
    QVERIFY2(prompter.log().at(0).text.startsWith(
                 "Fehler beim Lesen der Austausch-Datei für Autovervollständigen-Texte\n" +
                 QDir::toNativeSeparators(xmlPath()) + ":\n"),
             qPrintable(prompter.log().at(0).text));
    QVERIFY(prompter.log().at(0).text.contains(" at line 3\n\nDie Autovervollständigen-Texte konnten nicht "
                                               "synchronisiert werden."));
    QCOMPARE(storedValues("completer_42/Baustoffe/Einheit"), QStringList({"m"}));

    // The synchronisation stops there: no export replaces the file.
    CompleterExchange::saveCompleterSyncModifiedDate(QFileInfo(xmlPath()).lastModified().addSecs(-60));
    completer_modified = true;
    // The failed import stops the sync: no export replaces the damaged file, and the flag stays
    // set.
    QVERIFY(!e.syncCompleterTexts());
    QFile f(xmlPath());
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), damaged);
    QVERIFY(completer_modified);
}

void tst_CompleterExchange::hugeSizeNeitherLoopsNorSwallows()
{
    setList("completer_42/Andere/simple", {"z"});
    Map map = fileList("German/A/simple", {"a1", "a2"});
    // The size claims two billion elements while two are present; the import must finish quickly
    // and store size 2.
    map.insert("German/A/simple/values/size", "2000000000");
    map.insert("German/A/tableID", "14");
    map.insert("German/A/simple/columnID", "3");
    map.insert("German/B/tableID", "14");
    map.insert("German/B/simple/columnID", "4");
    const Map b = fileList("German/B/simple", {"b1"});
    for (auto it = b.constBegin(); it != b.constEnd(); ++it)
        map.insert(it.key(), it.value());
    // Left-over elements beyond the size stay out.
    map.insert("German/B/simple/values/2/centry", "stale");
    writeFile(map);
    CompleterExchange e = exchange();
    QElapsedTimer timer;
    timer.start();
    QVERIFY(e.importSettingsFromXML(appFolder()));
    // A bound of five seconds would fail if the read stepped through every number up to the
    // claimed size.
    QVERIFY(timer.elapsed() < 5000);
    QCOMPARE(storedValues("completer_42/A/simple"), QStringList({"a1", "a2"}));
    QCOMPARE(QSettings().value("completer_42/A/simple/values/size").toInt(), 2);
    QCOMPARE(storedValues("completer_42/B/simple"), QStringList({"b1"}));
}

void tst_CompleterExchange::farElementNumberReadsOnlyWhatIsThere()
{
    // The app leaves empty entries out, so a list may have gaps; one element numbered far out,
    // with a size to match, must not make the read walk every number up to it.
    setList("completer_42/A/simple", {"z"});
    Map map;
    map.insert("German/A/simple/values/2/centry", "a2");
    map.insert("German/A/simple/values/2000000000/centry", "far");
    map.insert("German/A/simple/values/size", "2000000000");
    writeFile(map);
    QVERIFY(exchange().importSettingsFromXML(appFolder()));
    // Element 1 is missing, so only elements 2 and 2000000000 are read and appended after the
    // desktop's z.
    QCOMPARE(storedValues("completer_42/A/simple"), QStringList({"z", "a2", "far"}));
}

void tst_CompleterExchange::decisionTable_data()
{
    QTest::addColumn<bool>("fileExists");
    QTest::addColumn<int>("stored"); // 0 none, 1 the file's time, 2 earlier than the file's
    QTest::addColumn<bool>("modified");
    QTest::addColumn<bool>("expectImport");
    QTest::addColumn<bool>("expectExport");
    // With no file there is nothing to import, and the sync exports.
    QTest::newRow("no file") << false << 0 << false << false << true;
    // With no stored sync time the file is imported, and no export follows in that run even though
    // the desktop is modified.
    QTest::newRow("no stored time: import only") << true << 0 << true << true << false;
    QTest::newRow("modified, file not newer: export") << true << 1 << true << false << true;
    // The file is newer than the stored time, so it is imported, and an export follows as well.
    QTest::newRow("file newer: import and export") << true << 2 << false << true << true;
    QTest::newRow("both changed: import and export") << true << 2 << true << true << true;
    // Stored time equals the file's and the desktop is unmodified, so the file is neither read nor
    // replaced.
    QTest::newRow("nothing changed") << true << 1 << false << false << false;
}

void tst_CompleterExchange::decisionTable()
{
    QFETCH(bool, fileExists);
    QFETCH(int, stored);
    QFETCH(bool, modified);
    QFETCH(bool, expectImport);
    QFETCH(bool, expectExport);
    setList("completer_42/Baustoffe/Einheit", {"desktop"});
    if (fileExists) {
        writeFile(fileList("German/Baustoffe/Einheit", {"mobile"}));
        // The file is backdated an hour, so a stored time 60 seconds before it still lies in the
        // past.
        const QDateTime fileTime = QDateTime::currentDateTime().addSecs(-3600);
        QFile f(xmlPath());
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(fileTime, QFileDevice::FileModificationTime));
        f.close();
        if (stored > 0)
            CompleterExchange::saveCompleterSyncModifiedDate(stored == 1 ? QFileInfo(xmlPath()).lastModified()
                                                                         : fileTime.addSecs(-60));
    }
    completer_modified = modified;
    CompleterExchange e = exchange();
    QVERIFY(e.syncCompleterTexts());
    QCOMPARE(storedValues("completer_42/Baustoffe/Einheit").contains("mobile"), expectImport);
    const Map file = readFile();
    QCOMPARE(file.values().contains(QStringLiteral("desktop")), expectExport);
    // A successful export clears the modified flag; without an export the flag keeps its value.
    QCOMPARE(completer_modified, expectExport ? false : modified);
}

void tst_CompleterExchange::failedWriteKeepsModified()
{
    setList("completer_42/Baustoffe/Einheit", {"desktop"});
    // A folder where the file should be: nothing can be written there.
    QVERIFY(QDir().mkpath(xmlPath()));
    // A stored time one day ahead keeps the file from counting as newer, so only the export is
    // tried.
    CompleterExchange::saveCompleterSyncModifiedDate(QDateTime::currentDateTime().addDays(1));
    completer_modified = true;
    CompleterExchange e = exchange();
    // The directory sitting on the file's path makes the export fail, and the modified flag is
    // kept for the next try.
    QVERIFY(!e.syncCompleterTexts());
    QVERIFY(completer_modified);
}

void tst_CompleterExchange::fullDiskKeepsTheExchangeFile()
{
    // Mounts a 64k tmpfs on the app folder, so writing there runs out of space.
    TinyMount disk(appFolder(), "64k");
    if (!disk.ok())
        QSKIP("a full disk is simulated with a small tmpfs, which needs root");
    writeFile({{"German/Baustoffe/Einheit/values/1/centry", "aus der App"},
               {"German/Baustoffe/Einheit/values/size", "1"}});
    const Map before = readFile();
    QCOMPARE(before.size(), 2);
    // Full but for one page, which the settings class's lock file takes.
    const QString reserve = appFolder() + "/reserve";
    {
        QFile file(reserve);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("r", 1) == 1);
    }
    {
        QFile spacer(appFolder() + "/spacer");
        QVERIFY(spacer.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(4096, 's');
        // Writes 4096-byte blocks unbuffered until a write comes up short, which fills the small
        // disk.
        while (spacer.write(block) == block.size()) {
        }
    }
    // Removing the one-byte file frees one page just before the sync, as the comment above
    // explains.
    QVERIFY(QFile::remove(reserve));

    setList("completer_42/Baustoffe/Einheit", {"aus der App", "desktop"});
    CompleterExchange::saveCompleterSyncModifiedDate(QDateTime::currentDateTime().addDays(1));
    completer_modified = true;
    CompleterExchange e = exchange();
    // The export fails on the full disk; the old file is read back unchanged and the flag stays
    // set.
    QVERIFY(!e.syncCompleterTexts());
    QVERIFY(completer_modified);
    QCOMPARE(readFile(), before);
}

void tst_CompleterExchange::createAndDelete()
{
    CompleterExchange e = exchange();
    setList("completer_42/Baustoffe/Einheit", {"m"});
    // Creating the file also stores a valid sync time.
    QVERIFY(e.createCompleterXMLFile());
    QVERIFY(QFile::exists(xmlPath()));
    QVERIFY(CompleterExchange::readCompleterSyncModifiedDate().isValid());
    // An existing file is left for the next synchronisation.
    writeFile(fileList("German/X/simple", {"x"}));
    // An existing file is not replaced: create returns false and the file's X list is still there.
    QVERIFY(!e.createCompleterXMLFile());
    QVERIFY(readFile().contains("German/X/simple/values/1/centry"));

    QVERIFY(e.deleteCompleterXMLFile());
    QVERIFY(!QFile::exists(xmlPath()));
    // Deleting removes the file and the stored sync time together.
    QVERIFY(!QSettings().contains(CompleterExchange::lastSyncSettingsKey));
    CompleterExchange::saveCompleterSyncModifiedDate(QDateTime::currentDateTime());
    // With no file left, delete returns false and keeps the sync time saved just before.
    QVERIFY(!e.deleteCompleterXMLFile());
    QVERIFY(QSettings().contains(CompleterExchange::lastSyncSettingsKey));

    // Without the app folder, or with no synchronised document.
    QDir(appFolder()).removeRecursively();
    // Without the app folder both create and sync fail.
    QVERIFY(!e.createCompleterXMLFile());
    QVERIFY(!e.syncCompleterTexts());
    e.hasSyncedDocuments = [] { return false; };
    // With no synchronised documents the sync reports success without needing the folder.
    QVERIFY(e.syncCompleterTexts());
    e.dropboxFolder = [] { return QString(); };
    // An empty folder path makes delete fail.
    QVERIFY(!e.deleteCompleterXMLFile());
}

// A value in many pieces (CDATA sections, entities) is read whole; text before a child
// element belongs to the parent.
void tst_CompleterExchange::textInPieces()
{
    QByteArray xml = "<?xml version=\"1.0\"?><Settings><German><T><simple><values><value_1><centry>";
    QString expected;
    for (int i = 0; i < 2000; ++i) {
        // Each round adds a CDATA section holding "<", an entity for "&" and a character reference
        // for ä; 2000 rounds give one long value read in many pieces.
        xml += "<![CDATA[a<]]>&amp;b&#228;";
        expected += "a<&bä";
    }
    xml += "</centry></value_1></values>x<regIdx>2</regIdx></simple></T></German></Settings>";
    QBuffer buffer(&xml);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    Map map;
    QVERIFY(readXmlFile(buffer, map));
    QCOMPARE(map.value("German/T/simple/values/1/centry").toString(), expected);
    // The x between </values> and <regIdx> is stored as the value of the simple key itself.
    QCOMPARE(map.value("German/T/simple").toString(), QStringLiteral("x"));
    QCOMPARE(map.value("German/T/simple/regIdx").toString(), QStringLiteral("2"));
    // Three keys in all: the text, simple's own value and regIdx; values and value_1 hold no text
    // of their own.
    QCOMPARE(map.size(), 3);
}

// A file beyond any completion list is refused whole with one message; nothing changes.
void tst_CompleterExchange::oversizedFileRefused()
{
    setList("completer_42/Baustoffe/Einheit", {"m"});
    {
        QFile f(xmlPath());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("<?xml version=\"1.0\"?><Settings><German><Baustoffe><Einheit><values><value_1><centry>");
        // The k's alone fill maxFileBytes, so with the surrounding markup the file is over the
        // limit.
        f.write(QByteArray(int(CompleterExchange::maxFileBytes), 'k'));
        f.write("</centry></value_1><size>1</size></values></Einheit></Baustoffe></German></Settings>");
    }
    ScriptedPrompter prompter;
    CompleterExchange e = exchange();
    QVERIFY(!e.importSettingsFromXML(appFolder()));
    // Exactly one message, and it is critical; the settings keep their one text.
    QCOMPARE(prompter.log().size(), 1);
    QCOMPARE(prompter.count(Prompter::Critical), 1);
    QVERIFY2(prompter.log().at(0).text.contains("Die Datei ist 8.0 MB groß; Autovervollständigen-Texte "
                                                "umfassen höchstens 8 MB."),
             qPrintable(prompter.log().at(0).text));
    QCOMPARE(storedValues("completer_42/Baustoffe/Einheit"), QStringList({"m"}));
}

// Lists the program knows (the desktop's, the factory lists, lists of the program's fields)
// are merged with their known keys; everything else is counted and named once.
void tst_CompleterExchange::onlyKnownListsAndKeys()
{
    setList("completer_42/Eigene/simple", {"d"});
    // Worked count of the unknown entries below: 1 + 1 + 2 + 1 + 200 * 2 + 1 = 406, the number the
    // warning names.
    Map map = fileList("German/Eigene/simple", {"e"});             // the desktop has it
    map.insert("German/Eigene/simple/regIdx", "3");                // known key
    map.insert("German/Eigene/simple/Fremd", "x");                 // unknown key: 1
    map.insert("German/Eigene/simple/values/9/centry/tief", "x");  // unknown shape: 1
    add(map, fileList("German/Witterung Wind/simple", {"Orkan"})); // a factory list
    add(map, fileList("German/Mängel/Beschreibung", {"Riss"}));    // a program field
    map.insert("German/Mängel/tableID", "3");
    map.insert("German/Mängel/Beschreibung/columnID", "5");
    add(map, fileList("German/Mängel/Kopie", {"k"})); // same field again: 2
    map.insert("German/Mängel/Kopie/columnID", "5");  // 1
    for (int i = 0; i < 200; ++i)                     // strangers: 200 * 2
        add(map, fileList(QStringLiteral("German/Fremd %1/simple").arg(i), {"f"}));
    map.insert("Klingonisch/A/simple/values/size", "0"); // no such language: 1
    writeFile(map);
    ScriptedPrompter prompter;
    CompleterExchange e = exchange();
    QVERIFY(e.importSettingsFromXML(appFolder()));
    QCOMPARE(storedValues("completer_42/Eigene/simple"), QStringList({"d", "e"}));
    QCOMPARE(QSettings().value("completer_42/Eigene/simple/regIdx").toInt(), 3);
    QCOMPARE(storedValues("completer_42/Witterung Wind/simple"), QStringList({"Orkan"}));
    QCOMPARE(storedValues("completer_42/Mängel/Beschreibung"), QStringList({"Riss"}));
    QCOMPARE(QSettings().value("completer_42/Mängel/tableID").toInt(), 3);
    QSettings s;
    s.beginGroup("completer_42");
    QStringList tables = s.childGroups();
    tables.sort();
    // Only the three known tables reach completer_42, and nothing is stored directly below that
    // group.
    QCOMPARE(tables, QStringList({"Eigene", "Mängel", "Witterung Wind"}));
    QCOMPARE(s.childKeys(), QStringList());
    QVERIFY(!s.contains("Eigene/simple/Fremd"));
    // The Kopie list, which repeats the Beschreibung field's columnID, is left out.
    QVERIFY(!s.contains("Mängel/Kopie/values/size"));
    QCOMPARE(QSettings().childGroups().filter("Klingon").size(), 0);
    // All 406 unknown entries go into a single warning, not one message each.
    QCOMPARE(prompter.log().size(), 1);
    QCOMPARE(prompter.log().at(0).kind, Prompter::Warning);
    QVERIFY2(prompter.log().at(0).text.contains("enthielt 406 Einträge, die Werkolog nicht kennt"),
             qPrintable(prompter.log().at(0).text));

    // The next merge of a file of known things says nothing.
    prompter.clear();
    writeFile(fileList("German/Eigene/simple", {"f"}));
    QVERIFY(e.importSettingsFromXML(appFolder()));
    // Once the file holds only known entries, the import shows no message.
    QVERIFY(prompter.log().isEmpty());
}

// A list text with a control character (a line break pasted from a word processor) has no
// form in XML, and a carriage return would come back as a plain line feed: neither may stop
// the export, nor come back as a second entry at the next import.
void tst_CompleterExchange::textsXmlCannotCarryDoNotStopTheExport()
{
    const QStringList desktop = {QStringLiteral("Zeile 1\x0bZeile 2"), QStringLiteral("Abs. 1\r\nAbs. 2"),
                                 QStringLiteral("Stra\u00dfe\x01")};
    setList("completer_42/Baustoffe/Einheit", desktop);
    completer_modified = true;
    CompleterExchange e = exchange();
    // A successful sync with the flag set exports and clears the flag.
    QVERIFY(e.syncCompleterTexts());
    QVERIFY(!completer_modified);
    const Map file = readFile();
    // The vertical tab is dropped from the first text and the \x01 from the third.
    QCOMPARE(file.value("German/Baustoffe/Einheit/values/1/centry").toString(),
             QStringLiteral("Zeile 1Zeile 2"));
    // CR and LF survive the write and read, so the second text comes back exactly.
    QCOMPARE(file.value("German/Baustoffe/Einheit/values/2/centry").toString(), desktop.at(1));
    QCOMPARE(file.value("German/Baustoffe/Einheit/values/3/centry").toString(),
             QStringLiteral("Stra\u00dfe"));

    // The app hands the file back unchanged but newer.
    QFile f(xmlPath());
    QVERIFY(f.open(QIODevice::ReadWrite));
    // Moving the file time a minute ahead makes the next sync import the file it wrote itself.
    QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
    f.close();
    QVERIFY(e.syncCompleterTexts());
    // The import matches the written texts to the desktop's, so no second entry is added and the
    // desktop list is unchanged.
    QCOMPARE(storedValues("completer_42/Baustoffe/Einheit"), desktop);
}

QTEST_MAIN(tst_CompleterExchange)
#include "tst_completerexchange.moc"
