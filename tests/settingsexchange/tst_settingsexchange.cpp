/*
 * Tests KQRSettingsExchange, aliased as X, which writes selected QSettings values to a line-based
 * text file of $KQR$ tokens and reads such files back. It also tests the exchange dialog and the
 * rotating backup built on it. init clears QSettings and makes a fresh ScriptedPrompter before
 * every test, so stored values and counted messages belong to that test alone. The helpers write
 * and read UTF-8 files inside the TestEnv and feed in-memory text through a QTextStream to
 * importSettings. The cases cover round trips, damaged and foreign files, clamping, merging versus
 * replacing of lists, write failures that keep earlier files, the password, backups and dialog
 * commands.
 */
#include "../lifecycle/tinymount.h"
#include "app/settingsexchange/kqrexchangesettingsdialog.h"
#include "app/settingsexchange/kqrsettingsbackup.h"
#include "app/settingsexchange/kqrsettingsexchange.h"
#include "document/completerstore.h"
#include "document/images/kqrimagecodec.h"
#include "document/lifecycle/backuprotation.h"
#include "document/maintenance/kqrfilesizecheck.h"
#include "platform/scriptedprompter.h"
#include "testenv.h"

#include <QDate>
#include <QFile>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextStream>

#include <memory>

using X = KQRSettingsExchange;

// Data-driven slots pair with their _data functions, and QTest calls init before each test
// function and each data row.
class tst_SettingsExchange : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void roundTripKeepsValuesAndTypes();
    void multiLineTextsAndEndMarkersSurvive_data();
    void multiLineTextsAndEndMarkersSurvive();
    void damagedFiles_data();
    void damagedFiles();
    void valuesAreClampedToTheirRanges_data();
    void valuesAreClampedToTheirRanges();
    void onlyOfferedLanguagesAreTaken_data();
    void onlyOfferedLanguagesAreTaken();
    void noSettingsFileIsRefused_data();
    void noSettingsFileIsRefused();
    void unknownTypesGiveOneMessage();
    void restoreReplacesListsLoadMerges();
    void farElementNumberDoesNotSizeTheList();
    void companyFormatsFollowTheFile();
    void failedWriteReturnsFalse();
    void fullDiskKeepsEarlierFile();
    void unwritableStoreIsReported();
    void passwordIsNeverWritten();
    void backupKeepsTwelveGenerations();
    void backupWriteFailureKeepsGenerations();
    void dialogCommands();

private:
    // Writes content as UTF-8 under the test environment and returns the full path.
    QString writeFile(const QString &name, const QString &content);
    static QString readFile(const QString &path);
    // Imports from a string instead of a file; Load is the default mode.
    static X::ImportResult importText(const QString &text, X::ImportMode mode = X::ImportMode::Load);
    // A German completion list with two entries.
    static void seedList(const QString &group, const QStringList &entries);

    // Created once in initTestCase; supplies the paths all file tests write to.
    std::unique_ptr<TestEnv> m_env;
    // Replaced in init so that scripted answers and the message log never carry over from one test
    // to the next.
    std::unique_ptr<ScriptedPrompter> m_prompter;
};

void tst_SettingsExchange::initTestCase()
{
    m_env = std::make_unique<TestEnv>();
}

void tst_SettingsExchange::init()
{
    // Every test starts from an empty store, so any value found afterwards came from the seeding
    // or from the import.
    QSettings().clear();
    m_prompter = std::make_unique<ScriptedPrompter>();
}

QString tst_SettingsExchange::writeFile(const QString &name, const QString &content)
{
    const QString path = m_env->file(name);
    QFile f(path);
    // Aborts the whole run, because every caller relies on the file existing.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    f.write(content.toUtf8());
    return path;
}

QString tst_SettingsExchange::readFile(const QString &path)
{
    QFile f(path);
    // An unreadable file gives an empty string, so comparisons fail instead of the test crashing.
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

X::ImportResult tst_SettingsExchange::importText(const QString &text, X::ImportMode mode)
{
    // QTextStream needs a non-const QString, so it reads a local copy; no parent widget is passed.
    QString copy = text;
    QTextStream in(&copy, QIODevice::ReadOnly);
    return X::importSettings(in, mode, nullptr);
}

// Writes tableID 3, the enabled flag, columnID 5 and regIdx 2 under group/Einheit, then the
// entries as a QSettings array, which is stored 1-based with a size key: {"m³", "Stück"} becomes
// values/1/centry, values/2/centry and values/size 2.
void tst_SettingsExchange::seedList(const QString &group, const QStringList &entries)
{
    QSettings s;
    s.setValue(group + "/tableID", 3);
    s.setValue(group + "/Einheit/enabled", true);
    s.setValue(group + "/Einheit/columnID", 5);
    s.setValue(group + "/Einheit/regIdx", 2);
    s.beginGroup(group + "/Einheit");
    s.beginWriteArray("values");
    for (int i = 0; i < entries.size(); ++i) {
        s.setArrayIndex(i);
        s.setValue("centry", entries.at(i));
    }
    s.endArray();
    s.endGroup();
}

// Values are stored in the shapes the Linux store hands back, often as strings, so the exporter
// must write proper types and the importer must restore them.
void tst_SettingsExchange::roundTripKeepsValuesAndTypes()
{
    QSettings s;
    s.setValue("exportoptions_companylist", "1,0,1");
    s.setValue("MangelPrintDialog/Current Report", false);
    s.setValue("MangelPrintDialog/Anonymous", "true"); // how the Linux store hands back a bool
    s.setValue("MangelPrintDialog/fromDate", QDate(2026, 3, 1));
    s.setValue("MangelPrintDialog/Firms", QStringList{"3", "7"});
    s.setValue("file/NumberOfBackups", "7"); // an int as the Linux store hands it back
    s.setValue("sketch/width", 1024);
    s.setValue("tips/showTipsOnStart", true);
    s.setValue("PhotoAlbumUploadDialog/Layout", "Raster\nzweizeilig"); // a one-line value must stay one line
    s.setValue("PhotoAlbumUploadDialog/Host", "ftp.example.org");
    s.setValue("language", 31);
    s.setValue("Printout/Normaltext", "DejaVu Sans,9,-1,5,50,0,0,0,0,0");
    s.setValue("Printout/Top Margin", 12);
    s.setValue("Geometries/ProjectData/Company1ColumnWidths", QStringList{"120", "80"});
    // Completion list values as the Linux store returns them: every one a string.
    s.setValue("completer_42/Baustoffe/tableID", "3");
    s.setValue("completer_42/Baustoffe/Einheit/enabled", "false");
    s.setValue("completer_42/Baustoffe/Einheit/values/1/centry", "m³");
    s.setValue("completer_42/Baustoffe/Einheit/values/2/centry", "Stück");
    // Size 2 with an entry numbered 3 beyond it: export walks the list only up to its size, so the
    // stale entry must not appear in the file.
    s.setValue("completer_42/Baustoffe/Einheit/values/size", "2");
    s.setValue("completer_42/Baustoffe/Einheit/values/3/centry", "stale beyond size");
    s.setValue("completer_36/Wetter/simple/values/1/centry", "sonnig");
    s.setValue("completer_36/Wetter/simple/values/size", "1");
    s.beginGroup("printTexts_31");
    s.setValue("version", 4);
    s.beginWriteArray("values");
    s.setArrayIndex(0);
    s.setValue("centry", "Bautagebuch");
    s.setValue("transEntry", "Site diary");
    s.endArray();
    s.endGroup();

    const QString path = m_env->file("roundtrip.sxf");
    // exportSettings returns true only when the file was written.
    QVERIFY(X::exportSettings(path));
    const QString text = readFile(path);
    QVERIFY(text.endsWith('\n'));
    // A string list is written on one line, each item followed by a semicolon.
    QVERIFY(text.contains("\n3;7;\n"));
    QVERIFY(text.contains("$KQR$TOK_Company1Columnwidths\n120 80 \n"));
    QVERIFY(!text.contains("$KQR$TOK_Company2Columnwidths")); // key missing: no section
    QVERIFY(text.contains("completer_42/Baustoffe/Einheit/values/size\nint\n2\n"));
    QVERIFY(text.contains("completer_42/Baustoffe/Einheit/enabled\nbool\nfalse\n"));
    QVERIFY(text.contains("completer_42/Baustoffe/tableID\nint\n3\n"));
    QVERIFY(!text.contains("stale beyond size"));
    // Only the width was stored; the second number, 600, is supplied by the exporter.
    QVERIFY(text.contains("$KQR$SketchSize\n1024\n600\n"));

    s.clear();
    // Clears the store and syncs it, so the import starts from nothing written before.
    s.sync();
    const X::ImportResult result = X::importSettings(path, X::ImportMode::Load, nullptr);
    QVERIFY2(result.complete, qPrintable(m_prompter->dump()));
    // A complete round trip must raise no message at all.
    QCOMPARE(m_prompter->log().size(), 0);

    QSettings r;
    auto typeOf = [&r](const char *key) { return r.value(key).userType(); };
    QCOMPARE(r.value("exportoptions_companylist").toString(), QString("1,0,1"));
    QCOMPARE(r.value("MangelPrintDialog/Current Report"), QVariant(false));
    QCOMPARE(typeOf("MangelPrintDialog/Anonymous"), int(QMetaType::Bool));
    QCOMPARE(r.value("MangelPrintDialog/Anonymous").toBool(), true);
    QCOMPARE(r.value("MangelPrintDialog/fromDate").toDate(), QDate(2026, 3, 1));
    QVERIFY(!r.contains("MangelPrintDialog/toDate")); // was not set, stays unset
    QVERIFY(!r.contains("MangelPrintDialog/Sort By Date"));
    QCOMPARE(r.value("MangelPrintDialog/Firms").toStringList(), QStringList({"3", "7"}));
    // The string "7" comes back as an integer, and FileSize comes back as 100 although it was
    // never stored; the import fills such unstored keys, as with lastShownTip, Layout-Index and
    // the Kopfzeile font.
    QCOMPARE(r.value("file/NumberOfBackups"), QVariant(7));
    QCOMPARE(r.value("file/FileSize"), QVariant(100));
    QCOMPARE(r.value("sketch/width"), QVariant(1024));
    QCOMPARE(r.value("tips/showTipsOnStart"), QVariant(true));
    QCOMPARE(r.value("tips/lastShownTip"), QVariant(-1));
    QCOMPARE(r.value("PhotoAlbumUploadDialog/Layout-Index"), QVariant(0));
    // Written out on one line, but a layout script path is never taken from a file.
    QVERIFY(text.contains("\nRaster zweizeilig\n"));
    QVERIFY(!r.contains("PhotoAlbumUploadDialog/Layout"));
    QCOMPARE(r.value("PhotoAlbumUploadDialog/Host").toString(), QString("ftp.example.org"));
    QCOMPARE(r.value("language"), QVariant(31));
    QCOMPARE(r.value("Printout/Normaltext").toString(), QString("DejaVu Sans,9,-1,5,50,0,0,0,0,0"));
    QCOMPARE(r.value("Printout/Kopfzeile").toString(), QString("Arial, 10,-1,5,75,0,0,0,0,0"));
    QCOMPARE(r.value("Printout/Top Margin"), QVariant(12));
    QCOMPARE(r.value("Geometries/ProjectData/Company1ColumnWidths").toStringList(),
             QStringList({"120", "80"}));
    QVERIFY(!r.contains("Geometries/ProjectData/Company2ColumnWidths"));
    QCOMPARE(r.value("completer_42/Baustoffe/Einheit/values/size"), QVariant(2));
    QCOMPARE(r.value("completer_42/Baustoffe/Einheit/enabled"), QVariant(false));
    QCOMPARE(r.value("completer_42/Baustoffe/Einheit/values/1/centry").toString(), QString("m³"));
    QCOMPARE(r.value("completer_42/Baustoffe/Einheit/values/2/centry").toString(), QString("Stück"));
    QVERIFY(!r.contains("completer_42/Baustoffe/Einheit/values/3/centry"));
    QCOMPARE(r.value("completer_36/Wetter/simple/values/1/centry").toString(), QString("sonnig"));
    QCOMPARE(r.value("printTexts_31/version"), QVariant(4));
    QCOMPARE(r.value("printTexts_31/values/1/transEntry").toString(), QString("Site diary"));
    // Company output formats come back although none were stored before the export.
    QCOMPARE(r.value("CompanyOutputFormats/format2Field2").toString(), QString("lastname"));
    QCOMPARE(r.value("CompanyOutputFormats/format1Field2InBrackets"), QVariant(false));

    // Table ids are not taken over (the running lists write their own); apart from them,
    // writing again gives the same file: nothing drifts over repeated round trips.
    QVERIFY(!r.contains("completer_42/Baustoffe/tableID"));
    const QString again = m_env->file("roundtrip2.sxf");
    QVERIFY(X::exportSettings(again));
    QString expected = text;
    expected.remove("completer_42/Baustoffe/tableID\nint\n3\n");
    // Nor the custom album layout: a script path is chosen on each machine.
    expected.replace("\nRaster zweizeilig\n", "\n\n");
    // Compares line by line, so a failure points at the first line that drifted.
    QCOMPARE(readFile(again).split(QLatin1Char('\n')), expected.split(QLatin1Char('\n')));
}

// Texts with line breaks, an empty text, and lines that equal or resemble the section end markers;
// the writer must encode them so that the reader still finds the real end of each text.
void tst_SettingsExchange::multiLineTextsAndEndMarkersSurvive_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("two line breaks") << "erste Zeile\nzweite Zeile\ndritte";
    QTest::newRow("trailing line break") << "Ende\n";
    QTest::newRow("empty") << "";
    QTest::newRow("end marker line") << "vorher\n$KQR$StringEnd\nnachher";
    QTest::newRow("escaped-looking line") << "\\$KQR$StringEnd\n\\\\$KQR$StringEnd";
    QTest::newRow("marker with blanks") << " $KQR$StringEnd \n$KQR$CompleterTextsEnd\n$KQR$UserTextsEnd";
}

// The same value goes into a completion list entry and into a print text, whose translation gets
// an extra "x" so the two fields cannot be confused.
void tst_SettingsExchange::multiLineTextsAndEndMarkersSurvive()
{
    QFETCH(QString, value);
    {
        QSettings s;
        s.setValue("completer_42/Bemerkungen/simple/values/1/centry", value);
        s.setValue("completer_42/Bemerkungen/simple/values/size", 1);
        s.beginGroup("printTexts_42");
        s.beginWriteArray("values");
        s.setArrayIndex(0);
        s.setValue("centry", value);
        s.setValue("transEntry", value + "x");
        s.endArray();
        s.endGroup();
        s.setValue("sketch/width", 555); // after the texts: proves the reader stayed in step
        s.setValue("CompanyOutputFormats/format1Field1", "city");
    }
    const QString path = m_env->file("texts.sxf");
    QVERIFY(X::exportSettings(path));
    QSettings().clear();

    // Only the keys written by this test exist in the store, so every value read back came from
    // the file.
    QVERIFY(X::importSettings(path, X::ImportMode::Load, nullptr).complete);
    QSettings r;
    QCOMPARE(r.value("completer_42/Bemerkungen/simple/values/1/centry").toString(), value);
    QCOMPARE(r.value("printTexts_42/values/1/centry").toString(), value);
    QCOMPARE(r.value("printTexts_42/values/1/transEntry").toString(), value + "x");
    QCOMPARE(r.value("sketch/width"), QVariant(555));
    QCOMPARE(r.value("CompanyOutputFormats/format1Field1").toString(), QString("city"));
    QCOMPARE(m_prompter->log().size(), 0);
}

// Mode is carried as an int and cast back to ImportMode; imageSize is the foto/imagesize value
// expected afterwards, whose seed is 1000.
void tst_SettingsExchange::damagedFiles_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("complete");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("sketchWidth");
    QTest::addColumn<int>("imageSize");

    const int load = int(X::ImportMode::Load), restore = int(X::ImportMode::Restore);
    QTest::newRow("cut off inside a fixed section")
        << "$KQR$SketchSize\n900\n"
        << load << false << "unerwartetes Dateiende in Zeile 3!" << 900 << 1000;
    QTest::newRow("cut off inside the completion lists, restoring")
        << "  $KQR$ImageSize  \n1234\n$KQR$CompleterTexts\ncompleter_42/Baustoffe/Einheit/values/1/centry\n"
           "QString\nneu\n$KQR$StringEnd\ncompleter_42/Baustoffe/Einheit/values/size\nint\n"
        << restore << false << "unerwartetes Dateiende in Zeile 10!" << 800 << 1234;
    QTest::newRow("end marker with blanks does not end a text")
        << "$KQR$CompleterTexts\ncompleter_42/Baustoffe/Einheit/values/1/centry\nQString\nneu\n "
           "$KQR$StringEnd \n"
        << restore << false << "unerwartetes Dateiende in Zeile 6!" << 800 << 1000;
    QTest::newRow("cut off inside a print text")
        << "$KQR$UserTexts\nprintTexts_42\n3\nvalues\n2\nA\n$KQR$StringEnd\nB\n$KQR$StringEnd\nC\n"
        << load << false << "unerwartetes Dateiende in Zeile 11!" << 800 << 1000;
    QTest::newRow("unknown keys and broken lines")
        << "garbage\n\n$KQR$Unknown\n$KQR$StringEnd\n$KQR$ImageSize\nabc\n$KQR$CompleterTexts\n"
           "PhotoAlbumUploadDialog/LIP\nQString\nstolen\n$KQR$StringEnd\n"
           "completer_99/x/values/size\nint\n5\n"
           "completer_42/../language\nint\n7\n"
           "completer_42/Baustoffe/Einheit/values/size\ndouble\n"
           "completer_42/Baustoffe/Einheit/values/size\nint\n999\n"
           "$KQR$CompleterTextsEnd\n$KQR$UserTexts\nprintTexts_42/../x\n1\nvalues\n0\n$KQR$UserTextsEnd\n"
           "$KQR$SketchSize\n700\n650\n"
        << load << true << "unbekannter Datentyp im Abschnitt Completertexte (Zeile 19)." << 700 << 300;
    // 0 is raised to the minimum width of 100, and the oversized height is clamped without any
    // message.
    QTest::newRow("sketch size beyond its range") << "$KQR$SketchSize\n0\n99999999999\n"
                                                  << load << true << "" << 100 << 1000;
    // CR LF line ends read like plain line feeds.
    QTest::newRow("carriage returns") << "$KQR$SketchSize\r\n900\r\n650\r\n$KQR$ImageSize\r\n1234\r\n"
                                      << load << true << "" << 900 << 1234;
    // An empty file is refused outright, so nothing at all changes.
    QTest::newRow("empty file") << "" << restore << false << "Die Datei ist keine Einstellungsdatei." << 800
                                << 1000;
}

void tst_SettingsExchange::damagedFiles()
{
    QFETCH(QString, file);
    QFETCH(int, mode);
    QFETCH(bool, complete);
    QFETCH(QString, message);
    QFETCH(int, sketchWidth);
    QFETCH(int, imageSize);

    // Seeds state that every row must leave unchanged: two complete lists, a stored password,
    // language 42 and one print text.
    seedList("completer_42/Baustoffe", {"m³", "Stück"});
    seedList("completer_31/Materials", {"pcs"});
    {
        QSettings s;
        s.setValue("sketch/width", 800);
        s.setValue("foto/imagesize", 1000);
        s.setValue("PhotoAlbumUploadDialog/LIP", "secret");
        s.setValue("language", 42);
        s.beginGroup("printTexts_42");
        s.setValue("version", 2);
        s.beginWriteArray("values");
        s.setArrayIndex(0);
        s.setValue("centry", "alt");
        s.endArray();
        s.endGroup();
    }

    const X::ImportResult result = importText(file, X::ImportMode(mode));
    QCOMPARE(result.complete, complete);
    // An empty message in a row means no prompt may appear at all.
    if (message.isEmpty())
        QCOMPARE(m_prompter->log().size(), 0);
    else
        QVERIFY2(m_prompter->hasText(message), qPrintable(m_prompter->dump()));

    QSettings r;
    QCOMPARE(r.value("sketch/width").toInt(), sketchWidth);
    QCOMPARE(r.value("foto/imagesize").toInt(), imageSize);
    // Whatever the file held, nothing outside the carried keys changed and the lists stay whole.
    QCOMPARE(r.value("PhotoAlbumUploadDialog/LIP").toString(), QString("secret"));
    QCOMPARE(r.value("language").toInt(), 42);
    QCOMPARE(r.value("completer_42/Baustoffe/Einheit/values/size").toInt(), 2);
    QCOMPARE(r.value("completer_42/Baustoffe/Einheit/values/1/centry").toString(), QString("m³"));
    QCOMPARE(r.value("completer_31/Materials/Einheit/values/1/centry").toString(), QString("pcs"));
    QVERIFY(!r.childGroups().contains("completer_99"));
    QCOMPARE(r.value("printTexts_42/values/size").toInt(), 1);
    QCOMPARE(r.value("printTexts_42/values/1/centry").toString(), QString("alt"));
}

// Three tokens with their ranges: backups 0 to 25, file size 0 to 2000, image size 300 to 5000.
// Each gets six rows; for example "backups too large" reads 2000000000 and expects 25, and "image
// size not a number" expects 300.
void tst_SettingsExchange::valuesAreClampedToTheirRanges_data()
{
    QTest::addColumn<QString>("token");
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("expected");
    const struct {
        const char *name;
        QString token;
        int minimum, maximum;
    } keys[] = {{"backups", X::TOK_NumberOfBackups, 0, 25},
                {"file size", X::TOK_FileSize4Warning, 0, 2000},
                {"image size", X::TOK_ImageSize, 300, 5000}};
    for (const auto &k : keys) {
        auto row = [&](const char *what, const QString &line, int expected) {
            QTest::addRow("%s %s", k.name, what) << k.token << line << expected;
        };
        row("too large", "2000000000", k.maximum);
        row("beyond any integer", "99999999999999999999999", k.maximum);
        row("negative", "-7", k.minimum);
        row("beyond any negative integer", "-99999999999999999999999", k.minimum);
        row("not a number", "viele", k.minimum);
        row("in range", QString::number(k.minimum + 10), k.minimum + 10);
    }
}

// The import clamps the value, and the owners that read the key in the running program clamp it as
// well.
void tst_SettingsExchange::valuesAreClampedToTheirRanges()
{
    QFETCH(QString, token);
    QFETCH(QString, line);
    QFETCH(int, expected);
    QVERIFY(importText(token + "\n" + line + "\n").complete);
    // Maps the token to the settings key it fills.
    const char *key = token == X::TOK_NumberOfBackups    ? "file/NumberOfBackups"
                      : token == X::TOK_FileSize4Warning ? "file/FileSize"
                                                         : "foto/imagesize";
    QCOMPARE(QSettings().value(key).toInt(), expected);

    // The owners clamp what the store holds as well, whoever wrote it there.
    QSettings().setValue(key, line);
    // Each owner reads the raw line just stored and must apply its own range.
    const int inEffect = token == X::TOK_NumberOfBackups    ? BackupRotation::numberOfBackups()
                         : token == X::TOK_FileSize4Warning ? KQRFileSizeCheck::threshold()
                                                            : KQRImageCodec::imageSizeLimit();
    // 0 to 5000 covers all three ranges, so this holds for every row.
    QVERIFY2(inEffect >= 0 && inEffect <= 5000, qPrintable(QString::number(inEffect)));
    // toLongLong gives 0 for text and for values beyond a long long; such rows check only the
    // overall range. Rows like "-7" or "2000000000" parse, so they must match the clamped value
    // exactly.
    if (line.toLongLong() != 0 || line == "0")
        QCOMPARE(inEffect, expected);
}

void tst_SettingsExchange::onlyOfferedLanguagesAreTaken_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("expected"); // English (31) before the import
    QTest::newRow("German") << "42" << 42;
    QTest::newRow("Finnish") << "36" << 36;
    QTest::newRow("own German texts") << "53" << 53;
    // The start builds its locale from the number: one the program does not offer made every
    // later start crash.
    QTest::newRow("no language of the program") << "100000" << 31;
    QTest::newRow("beyond any integer") << "99999999999999999999" << 31;
    QTest::newRow("negative") << "-3" << 31;
    QTest::newRow("not a number") << "Deutsch" << 31;
}

// The stored language is preset to 31, so a refused number leaves 31 in place.
void tst_SettingsExchange::onlyOfferedLanguagesAreTaken()
{
    QFETCH(QString, line);
    QFETCH(int, expected);
    QSettings().setValue(CompleterStore::LanguageSettingsKey, 31);
    // An ImageSize section follows the language, so the test also checks that reading goes on
    // after it.
    QVERIFY(importText(X::TOK_Language + "\n" + line + "\n" + X::TOK_ImageSize + "\n1234\n").complete);
    QCOMPARE(QSettings().value(CompleterStore::LanguageSettingsKey).toInt(), expected);
    // Whatever the file held, the interface language must be one the program offers.
    QVERIFY(CompleterStore::offeredLanguages().contains(CompleterStore::interfaceLanguage()));
    // The rest of the file is taken all the same.
    QCOMPARE(QSettings().value("foto/imagesize").toInt(), 1234);
}

void tst_SettingsExchange::noSettingsFileIsRefused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QByteArray noise;
    // A fixed seed for a linear congruential step keeps the noise identical on every run; each
    // byte is the top eight bits of the state.
    quint32 x = 12345;
    for (int i = 0; i < 4096; ++i) {
        x = x * 1103515245u + 12345u;
        noise.append(char(x >> 24));
    }
    QTest::newRow("random bytes") << noise;
    // Only lone carriage returns end the lines here, and the row expects the file to be refused
    // like the others.
    QTest::newRow("carriage returns only") << QByteArray("$KQR$ImageSize\r1234\r$KQR$SketchSize\r900\r650\r");
    QTest::newRow("empty") << QByteArray();
    // A name without the $KQR$ prefix is not a token, even if a marker line follows.
    QTest::newRow("text without a token") << QByteArray("ImageSize\n1234\n$KQR$StringEnd\n");
}

void tst_SettingsExchange::noSettingsFileIsRefused()
{
    QFETCH(QByteArray, bytes);
    QSettings().setValue("foto/imagesize", 1000);
    const QString path = m_env->file("notsettings.sxf");
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    // The Ok answers the question asked before loading, and the queued path answers the file
    // question that follows.
    KQRExchangeSettingsDialog dialog;
    dialog.findChild<QRadioButton *>("radioButtonLoad")->setChecked(true);
    QSignalSpy imported(&dialog, &KQRExchangeSettingsDialog::settingsImported);
    m_prompter->answer(QMessageBox::Ok);
    m_prompter->answerText(path);
    dialog.accept_clicked();
    QVERIFY2(m_prompter->hasText(QString("Die Datei %1 ist keine Einstellungsdatei.").arg(path)),
             qPrintable(m_prompter->dump()));
    // A refused file leaves the dialog open, sends no import signal, and leaves the stored image
    // size untouched.
    QCOMPARE(dialog.result(), int(QDialog::Rejected)); // stays open
    QCOMPARE(imported.count(), 0);
    QCOMPARE(QSettings().value("foto/imagesize").toInt(), 1000);
}

void tst_SettingsExchange::unknownTypesGiveOneMessage()
{
    QString file = "$KQR$CompleterTexts\n";
    for (int i = 0; i < 5000; ++i)
        file += QString("completer_42/A/simple/values/%1/centry\nQStringList\n").arg(i + 1);
    file += "completer_42/A/simple/values/1/centry\nQString\nbleibt\n$KQR$StringEnd\n"
            "$KQR$CompleterTextsEnd\n$KQR$ImageSize\n1200\n";
    QVERIFY(importText(file).complete);
    QCOMPARE(m_prompter->log().size(), 1);
    QVERIFY2(m_prompter->hasText("5000 Einträge mit unbekanntem Datentyp im Abschnitt Completertexte, der "
                                 "erste in Zeile 3."),
             qPrintable(m_prompter->dump()));
    QCOMPARE(QSettings().value("completer_42/A/simple/values/1/centry").toString(), QString("bleibt"));
    QCOMPARE(QSettings().value("foto/imagesize").toInt(), 1200);
}

void tst_SettingsExchange::restoreReplacesListsLoadMerges()
{
    const QString file = "$KQR$CompleterTexts\n"
                         "completer_42/Baustoffe/Einheit/values/1/centry\nQString\nkg\n$KQR$StringEnd\n"
                         "completer_42/Baustoffe/Einheit/values/size\nint\n1\n"
                         "completer_36/Sää/Einheit/values/1/centry\nQString\naurinkoinen\n$KQR$StringEnd\n"
                         "completer_36/Sää/Einheit/values/size\nint\n1\n"
                         "$KQR$CompleterTextsEnd\n";
    // Seeds a fresh store before each mode: three German entries, one English entry and two
    // Finnish entries.
    auto seed = [] {
        QSettings().clear();
        seedList("completer_42/Baustoffe", {"m³", "Stück", "t"});
        seedList("completer_31/Materials", {"pcs"});
        seedList("completer_36/Sää", {"pilvinen", "sade"});
    };

    // Load merges: same index overwritten, entries beyond stay, size never shrinks.
    seed();
    // With Load, entry 1 becomes "kg", entry 3 "t" stays, size stays 3, and the English list is
    // left alone.
    QVERIFY(importText(file, X::ImportMode::Load).complete);
    {
        QSettings r;
        QCOMPARE(r.value("completer_42/Baustoffe/Einheit/values/1/centry").toString(), QString("kg"));
        QCOMPARE(r.value("completer_42/Baustoffe/Einheit/values/3/centry").toString(), QString("t"));
        QCOMPARE(r.value("completer_42/Baustoffe/Einheit/values/size").toInt(), 3);
        QCOMPARE(r.value("completer_31/Materials/Einheit/values/size").toInt(), 1);
    }

    // Restore replaces the ten languages' lists but merges Finnish.
    seed();
    // With Restore, the German list becomes exactly the file's single entry and the English list,
    // absent from the file, disappears entirely; the Finnish list is merged, so "sade" at index 2
    // stays and the size remains 2.
    QVERIFY(importText(file, X::ImportMode::Restore).complete);
    {
        QSettings r;
        QCOMPARE(r.value("completer_42/Baustoffe/Einheit/values/size"), QVariant(1));
        QCOMPARE(r.value("completer_42/Baustoffe/Einheit/values/1/centry").toString(), QString("kg"));
        QVERIFY(!r.contains("completer_42/Baustoffe/Einheit/values/3/centry"));
        QVERIFY(!r.childGroups().contains("completer_31"));
        QCOMPARE(r.value("completer_36/Sää/Einheit/values/1/centry").toString(), QString("aurinkoinen"));
        QCOMPARE(r.value("completer_36/Sää/Einheit/values/2/centry").toString(), QString("sade"));
        QCOMPARE(r.value("completer_36/Sää/Einheit/values/size").toInt(), 2);
    }

    // A size larger than the entries present is not taken over.
    QSettings().clear();
    // The file claims 100000000 entries but holds one, so the size becomes 1.
    QVERIFY(
        importText("$KQR$CompleterTexts\ncompleter_42/A/simple/values/1/centry\nQString\nx\n$KQR$StringEnd\n"
                   "completer_42/A/simple/values/size\nint\n100000000\n$KQR$CompleterTextsEnd\n")
            .complete);
    QCOMPARE(QSettings().value("completer_42/A/simple/values/size").toInt(), 1);
}

void tst_SettingsExchange::farElementNumberDoesNotSizeTheList()
{
    // Every reader of a list walks it up to its size: one line numbered far out must not
    // give the list a size beyond the entries it holds.
    QSettings().clear();
    seedList("completer_42/Zeiterfassung", {"Polier", "Helfer"});
    QVERIFY(
        importText("$KQR$CompleterTexts\n"
                   "completer_42/Zeiterfassung/Einheit/values/2000000000/centry\nQString\nx\n$KQR$StringEnd\n"
                   "completer_42/Zeiterfassung/Einheit/values/size\nint\n2000000000\n"
                   "$KQR$CompleterTextsEnd\n")
            .complete);
    QSettings s;
    s.beginGroup("completer_42/Zeiterfassung/Einheit");
    const int size = s.value("values/size").toInt();
    s.beginGroup("values");
    // The numbered entry groups under values are the only real entries, so the size may not exceed
    // their count.
    QVERIFY2(size <= s.childGroups().size(), qPrintable(QString::number(size)));
    s.endGroup();
    // The seeded entries must still be there after the import.
    QCOMPARE(s.value("values/1/centry").toString(), QString("Polier"));
    QCOMPARE(s.value("values/2/centry").toString(), QString("Helfer"));
}

void tst_SettingsExchange::companyFormatsFollowTheFile()
{
    // Seven field names alternate with bracket flags: empty, nosuchcolumn, city, two flags, email,
    // lastname, company, type, two flags. These give seven indexes and four flags; names that are
    // not columns give 0.
    const X::ImportResult result =
        importText("$KQR$TOK_CompanyFormatSettings\nempty\nnosuchcolumn\ncity\ntrue\nfalse\n"
                   "email\nlastname\ncompany\ntype\nfalse\ntrue\n");
    QVERIFY(result.complete);
    QCOMPARE(result.companyFieldIndexes, QList<int>({0, 0, 7, 11, 3, 4, 1}));
    QCOMPARE(result.companyBrackets, QList<bool>({true, false, false, true}));
    // The unknown name is still stored as it stands, even though its index is 0.
    QCOMPARE(QSettings().value("CompanyOutputFormats/format1Field2").toString(), QString("nosuchcolumn"));

    // A file without this section gives empty lists, so the caller can tell that no formats came.
    QVERIFY(importText("$KQR$ImageSize\n1\n").companyFieldIndexes.isEmpty());
}

void tst_SettingsExchange::failedWriteReturnsFalse()
{
    // A plain file used as a folder makes the path unwritable; an empty path and a missing folder
    // fail as well.
    const QString blocker = writeFile("plainfile", "x");
    QVERIFY(!X::exportSettings(blocker + "/settings.sxf"));
    QVERIFY(!X::exportSettings(QString()));
    QVERIFY(!KQRExchangeSettingsDialog::exportSettings(m_env->file("missing/dir/settings.sxf")));

    // A failed write leaves the existing file as it was.
    const QString existing = writeFile("existing.sxf", "old");
    // The folder loses its write permission, so the export cannot place a new file there; the
    // permission is restored before the checks so the environment can still be cleaned up.
    QFile::setPermissions(m_env->path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const bool written = X::exportSettings(existing);
    QFile::setPermissions(m_env->path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // When the write succeeded despite the read-only folder, the process ignores folder
    // permissions and the case cannot be tested.
    if (QFileInfo(m_env->path()).isWritable() && written)
        QSKIP("running with rights that ignore folder permissions");
    QVERIFY(!written);
    QCOMPARE(readFile(existing), QString("old"));
}

void tst_SettingsExchange::fullDiskKeepsEarlierFile()
{
    const QString folder = m_env->file("voll");
    // A 64 KiB tmpfs mounted on the folder stands in for a full disk; when the mount cannot be
    // made, the test is skipped.
    TinyMount disk(folder, "64k");
    if (!disk.ok())
        QSKIP("a full disk is simulated with a small tmpfs, which needs root");
    const QString existing = folder + "/existing.sxf";
    QVERIFY(QFile::copy(writeFile("old.sxf", "old"), existing));
    {
        QFile spacer(folder + "/spacer");
        QVERIFY(spacer.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(4096, 's');
        // Unbuffered 4 KiB writes fill the disk until a write comes up short.
        while (spacer.write(block) == block.size()) {
        }
    }
    // Small enough to sit in the file's buffer up to the end: a failure there must count too.
    QVERIFY(!X::exportSettings(existing));
    // The earlier content must remain, so the export may not truncate the file before its own
    // write has succeeded.
    QCOMPARE(readFile(existing), QString("old"));
}

void tst_SettingsExchange::unwritableStoreIsReported()
{
    // The settings file's place is taken by a folder: nothing can be stored.
    const QString root = m_env->file("brokenconfig");
    // A folder stands where the native settings file would be.
    QVERIFY(QDir().mkpath(root + "/Quelmar - Software/Werkolog.conf"));
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, root);
    const X::ImportResult result = importText("$KQR$ImageSize\n1234\n");
    // The path is set back before the checks, so the later tests store normally again.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_env->file("config"));
    QVERIFY(!result.complete);
    QVERIFY2(m_prompter->hasText("Die Einstellungen konnten nicht gespeichert werden"),
             qPrintable(m_prompter->dump()));
}

// The password key, its remember flag and their key names never reach the file, while the user id
// does.
void tst_SettingsExchange::passwordIsNeverWritten()
{
    QSettings s;
    s.setValue("PhotoAlbumUploadDialog/LIP", "Geheim-4711");
    s.setValue("PhotoAlbumUploadDialog/remember", true);
    s.setValue("PhotoAlbumUploadDialog/User-ID", "bauleiter");
    const QString path = m_env->file("nopassword.sxf");
    QVERIFY(X::exportSettings(path));
    const QString text = readFile(path);
    QVERIFY(text.contains("\nbauleiter\n"));
    QVERIFY(!text.contains("Geheim-4711"));
    QVERIFY(!text.contains("LIP"));
    QVERIFY(!text.contains("remember"));
}

void tst_SettingsExchange::backupKeepsTwelveGenerations()
{
    const QString folder = m_env->file("data/backups");
    int run = 0;
    // Each generation holds the number of the run that wrote it, so its age can be read back.
    auto writer = [&run](const QString &path) {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(QByteArray::number(run)) > 0;
    };
    // Fourteen saves into a rotation of twelve: runs 1 and 2 drop out, and the newest, 14, is file
    // 01.
    for (run = 1; run <= 14; ++run)
        QVERIFY(KQRSettingsBackup::save(folder, writer));

    QDir dir(folder);
    const QStringList files = dir.entryList(QDir::Files, QDir::Name);
    QStringList expected;
    for (int g = 1; g <= 12; ++g)
        expected << QString("WKB-Settings.%1.sxf").arg(g, 2, 10, QChar('0'));
    QCOMPARE(files, expected);
    QCOMPARE(readFile(dir.filePath("WKB-Settings.01.sxf")), QString("14"));
    QCOMPARE(readFile(dir.filePath("WKB-Settings.12.sxf")), QString("3"));

    // The real writer, into the user's data folder.
    QVERIFY(KQRSettingsBackup::save());
    QVERIFY(readFile(QDir(KQRSettingsBackup::folder()).filePath("WKB-Settings.01.sxf"))
                .startsWith("$KQR$TOK_ExportCompanylistSettings\n"));
}

void tst_SettingsExchange::backupWriteFailureKeepsGenerations()
{
    const QString folder = m_env->file("data/failing");
    auto ok = [](const QString &path) {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write("good") > 0;
    };
    auto fails = [](const QString &) { return false; };
    QVERIFY(KQRSettingsBackup::save(folder, ok));
    QVERIFY(KQRSettingsBackup::save(folder, ok));
    // A writer that fails makes save return false and leaves the two earlier generations named as
    // they were.
    QVERIFY(!KQRSettingsBackup::save(folder, fails));
    QCOMPARE(QDir(folder).entryList(QDir::Files, QDir::Name),
             QStringList({"WKB-Settings.01.sxf", "WKB-Settings.02.sxf"}));

    const QString blocker = writeFile("notafolder", "x");
    // The sub-folder cannot be created below a plain file, and this is reported.
    QVERIFY(!KQRSettingsBackup::save(blocker + "/sub", ok));
    QVERIFY2(m_prompter->hasText("zum Speichern der Einstellungen konnte nicht angelegt werden!"),
             qPrintable(m_prompter->dump()));
}

void tst_SettingsExchange::dialogCommands()
{
    QSettings().setValue("foto/imagesize", 640);
    KQRExchangeSettingsDialog dialog;
    QSignalSpy imported(&dialog, &KQRExchangeSettingsDialog::settingsImported);
    auto *save = dialog.findChild<QRadioButton *>("radioButtonSave");
    auto *load = dialog.findChild<QRadioButton *>("radioButtonLoad");
    auto *restore = dialog.findChild<QRadioButton *>("radioButtonRestore");
    QVERIFY(save && load && restore);
    // Save is the preselected command.
    QVERIFY(save->isChecked());

    // Save: the chosen name without suffix gets ".sxf".
    m_prompter->answerText(m_env->file("fromdialog"));
    dialog.accept_clicked();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(readFile(m_env->file("fromdialog.sxf")).contains("$KQR$ImageSize\n640\n"));

    // The dialog asked about "fromdialog" only: replacing "fromdialog.sxf" is asked, and a no keeps it.
    QSettings().setValue("foto/imagesize", 720);
    dialog.setResult(QDialog::Rejected);
    m_prompter->clear();
    m_prompter->answerText(m_env->file("fromdialog"));
    // The overwrite question concerns the name with its suffix, because the file question saw the
    // bare name only; No keeps 640 in the file.
    m_prompter->answer(QMessageBox::No);
    dialog.accept_clicked();
    QCOMPARE(m_prompter->count(Prompter::Warning), 1);
    QVERIFY(m_prompter->hasText("fromdialog.sxf already exists."));
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QVERIFY(readFile(m_env->file("fromdialog.sxf")).contains("$KQR$ImageSize\n640\n"));
    m_prompter->answerText(m_env->file("fromdialog"));
    m_prompter->answer(QMessageBox::Yes);
    dialog.accept_clicked();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(readFile(m_env->file("fromdialog.sxf")).contains("$KQR$ImageSize\n720\n"));
    // The file is written again with 640, so the later load is visible against the 1 stored before
    // it.
    QSettings().setValue("foto/imagesize", 640);
    QVERIFY(X::exportSettings(m_env->file("fromdialog.sxf")));

    // Save to an unwritable place: reported, dialog stays open.
    dialog.setResult(QDialog::Rejected);
    m_prompter->answerText(writeFile("blocker", "x") + "/s.sxf");
    dialog.accept_clicked();
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QVERIFY(m_prompter->hasText("konnte nicht geschrieben werden"));

    // Load, but the question is cancelled: nothing happens.
    QSettings().setValue("foto/imagesize", 1);
    load->setChecked(true);
    m_prompter->clear();
    // A cancelled question ends the load before any file dialog is opened.
    m_prompter->answer(QMessageBox::Cancel);
    dialog.accept_clicked();
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(m_prompter->count(Prompter::OpenFile), 0);

    // Load the file written above.
    m_prompter->answer(QMessageBox::Ok);
    m_prompter->answerText(m_env->file("fromdialog.sxf"));
    dialog.accept_clicked();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(QSettings().value("foto/imagesize").toInt(), 640);
    QCOMPARE(imported.count(), 1);

    // A truncated file: error shown, no import signal, dialog stays open.
    dialog.setResult(QDialog::Rejected);
    m_prompter->answer(QMessageBox::Ok);
    m_prompter->answerText(writeFile("cut.sxf", "$KQR$SketchSize\n900\n"));
    dialog.accept_clicked();
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    // The count stays at 1: the truncated file sent no second import signal.
    QCOMPARE(imported.count(), 1);
    QVERIFY(m_prompter->hasText("unerwartetes Dateiende in Zeile 3!"));

    // Restore without any backup folder.
    QDir(KQRSettingsBackup::folder()).removeRecursively();
    restore->setChecked(true);
    m_prompter->clear();
    dialog.accept_clicked();
    QVERIFY(m_prompter->hasText("Es existieren keine gespeicherten Einstellungen."));
    QCOMPARE(m_prompter->count(Prompter::OpenFile), 0);
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
}

QTEST_MAIN(tst_SettingsExchange)
#include "tst_settingsexchange.moc"
