/*
 * Tests reading and writing the company list as text. The codec splits records and fields, quotes
 * values and reads the stored export choice. The export/import dialog writes and reads the
 * document's two lists (persons and companies), and its static helpers build export text, import
 * text and the Pocket PC bytes. Before each test, init clears QSettings, builds a fresh fixture
 * document, empties the scripted prompter and resets doc_modified; cleanup discards the document
 * afterwards. The prompter answers file dialogs with queued paths and logs every message, so tests
 * check wording, kind and order. Further tests cover the import limits, failed imports leaving no
 * trace, a full disk keeping earlier exports, and text encodings.
 */
#include "../lifecycle/tinymount.h"
#include "projectdata/companylistcodec.h"
#include "projectdata/kqrexportoptionsdialog.h"
#include "projectdatafixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>

namespace C = CompanyListCodec;

class TestCompanyListIo : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void splitRecord_data();
    void splitRecord();
    void quotedValuesRoundTrip();
    void splitRecords_data();
    void splitRecords();
    void storedChoice_data();
    void storedChoice();
    void dialogStoresItsChoice();
    void exportLines_data();
    void exportLines();
    void importRows();
    void importLimits_data();
    void importLimits();
    void failedImportChangesNothingEvenAfterSave();
    void listNumberMessageAndRefusedWithoutList();
    void separatorInNameSurvivesFileRoundTrip();
    void pocketPcBytes();
    void exportsOntoAFullDiskKeepTheEarlierFile();
    void importEncodings_data();
    void importEncodings();

private:
    QString writeFile(const QString &name, const QByteArray &bytes);

    // Created once per test case; it supplies the paths of the files each test writes.
    std::unique_ptr<TestEnv> env;
    // Created once and emptied in init, so each test's log holds only its own prompts.
    std::unique_ptr<ScriptedPrompter> prompter;
    // Replaced in every init and reset in cleanup.
    std::unique_ptr<KQRDocument> doc;
};

void TestCompanyListIo::initTestCase()
{
    env = std::make_unique<TestEnv>();
    prompter = std::make_unique<ScriptedPrompter>();
}

void TestCompanyListIo::init()
{
    // Clears the stored export choice, which several tests set, so each test starts from the
    // defaults.
    QSettings().clear();
    doc = ProjectDataFixture::create();
    QVERIFY(doc);
    prompter->clear();
    // This global flag is reset so a test can tell whether an import marked the document as
    // changed.
    doc_modified = false;
}

void TestCompanyListIo::cleanup()
{
    // doc can be null when the fixture failed and init's QVERIFY stopped early.
    if (doc)
        DocFixture::discard(*doc);
    doc.reset();
}

// Writes raw bytes with no text encoding, so the encoding tests control every byte. It returns an
// empty path if the file cannot be opened.
QString TestCompanyListIo::writeFile(const QString &name, const QByteArray &bytes)
{
    QFile file(env->file(name));
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write(bytes);
    return file.fileName();
}

void TestCompanyListIo::splitRecord_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QStringList>("fields");
    // Fields are not trimmed. A quote opens quoting only at the start of a field, and inside
    // quotes a doubled quote stands for one. Text after a closing quote, or a quote never closed,
    // makes the record fail.
    QTest::newRow("plain") << "a;b" << true << QStringList{"a", "b"};
    QTest::newRow("quoted separator") << "\"x;y\";z" << true << QStringList{"x;y", "z"};
    QTest::newRow("empty fields") << "a;;" << true << QStringList{"a", "", ""};
    QTest::newRow("not trimmed") << " a ; b" << true << QStringList{" a ", " b"};
    QTest::newRow("doubled quote") << "\"Zoll \"\"3\"\"\";z" << true << QStringList{"Zoll \"3\"", "z"};
    QTest::newRow("quote inside plain field") << "3\" Rohr;z" << true << QStringList{"3\" Rohr", "z"};
    QTest::newRow("text after closing quote") << "\"x\"y;z" << false << QStringList();
    QTest::newRow("unclosed quote") << "\"x;y" << false << QStringList();
    QStringList nineteen;
    for (int i = 0; i < 19; ++i)
        nineteen << QString();
    // 18 separators give 19 empty fields, the most accepted. One more separator makes 20 fields
    // and is refused.
    QTest::newRow("19 fields") << QString(18, QLatin1Char(';')) << true << nineteen;
    QTest::newRow("20 fields") << QString(19, QLatin1Char(';')) << false << QStringList();
}

void TestCompanyListIo::splitRecord()
{
    QFETCH(QString, record);
    QFETCH(bool, ok);
    QFETCH(QStringList, fields);
    QStringList out;
    QCOMPARE(C::splitRecord(record, QLatin1Char(';'), &out), ok);
    if (ok)
        QCOMPARE(out, fields);
}

void TestCompanyListIo::quotedValuesRoundTrip()
{
    // The values cover a separator, quotes, a line break, a plain word and an empty string, so
    // every quoting case runs for each separator.
    const QStringList values = {"Müller; Meier GmbH", "Zoll \"3\"", "zwei\nZeilen", "plain", ""};
    for (QChar separator : {QLatin1Char(';'), QLatin1Char('\t'), QLatin1Char('|')}) {
        QStringList quoted;
        for (const QString &v : values)
            quoted << C::quoteValue(v, separator);
        QCOMPARE(C::quoteValue(QStringLiteral("plain"), separator), QStringLiteral("plain"));
        const QString record = quoted.join(separator);
        QStringList back;
        QVERIFY(C::splitRecord(record, separator, &back));
        QCOMPARE(back, values);
        // Cutting the record at its first line break, which lies inside the quoted "zwei\nZeilen",
        // leaves that field open; the whole record is closed.
        QVERIFY(!C::recordOpen(record, separator));
        QVERIFY(C::recordOpen(record.left(record.indexOf(QLatin1Char('\n'))), separator));
    }
}

void TestCompanyListIo::splitRecords_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QStringList>("records");
    // A CRLF becomes LF and empty lines are dropped, but inside an open quoted field the empty
    // lines are kept. Text ending with a field still open is accepted and kept as the last record.
    QTest::newRow("lines") << "a;b\r\nc;d\n\ne" << true << QStringList{"a;b", "c;d", "e"};
    QTest::newRow("a quoted field over lines")
        << "a;\"x\r\ny\n\nz\";b\nc" << true << QStringList{"a;\"x\ny\n\nz\";b", "c"};
    QTest::newRow("a doubled quote before the line end")
        << "\"x\"\"\ny\";b\nc" << true << QStringList{"\"x\"\"\ny\";b", "c"};
    QTest::newRow("a quote closing at the line end") << "\"x\"\ny" << true << QStringList{"\"x\"", "y"};
    QTest::newRow("a quote inside a field opens nothing")
        << "a\"b;c\nd" << true << QStringList{"a\"b;c", "d"};
    QTest::newRow("still open at the end") << "a;\"b\nc" << true << QStringList{"a;\"b\nc"};
    QTest::newRow("a record too long")
        << QString(C::MaxRecordLength + 1, QLatin1Char('x')) << false << QStringList();
    // One quote, MaxRecordLength/2 line breaks and MaxRecordLength/2 x's make MaxRecordLength+1
    // characters in one open field. It fails even though each line is short.
    QTest::newRow("an open field too long") << "\"" + QString(C::MaxRecordLength / 2, QLatin1Char('\n')) +
                                                   QString(C::MaxRecordLength / 2, QLatin1Char('x'))
                                            << false << QStringList();
}

void TestCompanyListIo::splitRecords()
{
    // Lines are joined while a quoted field stays open, as each record was looked at whole.
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(QStringList, records);
    QStringList out;
    QCOMPARE(C::splitRecords(text, QLatin1Char(';'), &out), ok);
    if (ok) {
        QCOMPARE(out, records);
        for (const QString &record : qAsConst(out))
            QVERIFY(!C::recordOpen(record, QLatin1Char(';')) || record == records.last());
    }
}

void TestCompanyListIo::storedChoice_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("mask");
    QTest::addColumn<int>("separator");
    QTest::addColumn<QStringList>("names");
    const QStringList defaults = {"type", "company", "lastname", "telephone"};
    // A missing value gives mask 3, separator code 44 and the four default names. Names that are
    // not field names, such as the empty one and "Firma", are dropped. A mask that is not a number
    // falls back to 3 while the separator is kept, and a single part is invalid.
    QTest::newRow("missing") << QVariant() << true << 3 << 44 << defaults;
    QTest::newRow("stored text") << QVariant("1,124,email,,Firma,plz") << true << 1 << 124
                                 << QStringList{"email", "plz"};
    // QSettings can hand back a string list instead of one comma-joined string; both forms are
    // read alike.
    QTest::newRow("INI list") << QVariant(QStringList{"2", "9", "city"}) << true << 2 << 9
                              << QStringList{"city"};
    QTest::newRow("mask not a number") << QVariant("x,59,type") << true << 3 << 59 << QStringList{"type"};
    QTest::newRow("one part") << QVariant("3") << false << 3 << 59 << QStringList();
}

void TestCompanyListIo::storedChoice()
{
    QFETCH(QVariant, stored);
    QFETCH(bool, valid);
    const C::Options options = C::readOptions(stored);
    QCOMPARE(options.valid, valid);
    if (!valid)
        return;
    QTEST(options.mask, "mask");
    QTEST(options.separatorCode, "separator");
    QTEST(options.fieldNames, "names");
}

void TestCompanyListIo::dialogStoresItsChoice()
{
    {
        // false opens the dialog for export; the import tests pass true. By default both lists are
        // checked, the first separator is chosen, and four fields headed by "Typ" are chosen with
        // seven more left available.
        KQRExportoptionsDialog dialog(doc.get(), false);
        QVERIFY(dialog.findChild<QCheckBox *>("checkBoxCat1")->isChecked());
        QVERIFY(dialog.findChild<QCheckBox *>("checkBoxCat2")->isChecked());
        QCOMPARE(dialog.findChild<QComboBox *>("comboBoxSeperator")->currentIndex(), 0);
        auto *chosen = dialog.findChild<QListWidget *>("listWidgetSelected");
        QCOMPARE(chosen->count(), 4);
        QCOMPARE(chosen->item(0)->text(), QStringLiteral("Typ"));
        QCOMPARE(dialog.findChild<QListWidget *>("listWidgetAvail")->count(), 7);
        // The file dialog is cancelled: the choice is stored all the same, the dialog stays.
        dialog.findChild<QPushButton *>("ok")->click();
        QCOMPARE(dialog.result(), 0);
    }
    // Stored as mask, separator code, then the chosen field names.
    QCOMPARE(QSettings().value(C::SettingsKey).toString(),
             QStringLiteral("3,59,type,company,lastname,telephone"));
    {
        KQRExportoptionsDialog dialog(doc.get(), false);
        auto *chosen = dialog.findChild<QListWidget *>("listWidgetSelected");
        // Moving row 3 up leaves it current at row 2. Then every field is removed and the third
        // separator is picked, which gives "3,124,": even with no names the trailing comma stays.
        chosen->setCurrentRow(3);
        dialog.findChild<QPushButton *>("up")->click();
        QCOMPARE(chosen->currentRow(), 2);
        while (chosen->count()) {
            chosen->setCurrentRow(0);
            dialog.findChild<QPushButton *>("substract")->click();
        }
        dialog.findChild<QComboBox *>("comboBoxSeperator")->setCurrentIndex(2);
        dialog.findChild<QPushButton *>("ok")->click();
    }
    QCOMPARE(QSettings().value(C::SettingsKey).toString(), QStringLiteral("3,124,"));
}

void TestCompanyListIo::exportLines_data()
{
    QTest::addColumn<int>("mask");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QList<int>>("fields");
    QTest::addColumn<QString>("text");
    const QList<int> defaults = {0, 3, 2, 7};
    // The fields are type, company, lastname and telephone. The category leads each row only when
    // both lists are exported. For example, the person Statiker becomes "1;Statiker;;Kraft;":
    // category 1, no company, lastname Kraft, no telephone.
    QTest::newRow("both lists") << 3 << ";" << defaults
                                << "1;Bauherr;;;\n1;Bauleitung;;;\n1;Architekt;;;\n1;Statiker;;Kraft;\n"
                                   "2;Maurer;Stein GmbH;;\n";
    QTest::newRow("companies only") << 2 << "|" << defaults << "Maurer|Stein GmbH||\n";
    // With no fields each exported row is still one line. It is empty for companies only and holds
    // just the category when both lists go out. Mask 0 gives no text at all.
    QTest::newRow("no fields") << 2 << ";" << QList<int>() << "\n";
    QTest::newRow("no fields, both") << 3 << ";" << QList<int>() << "1\n1\n1\n1\n2\n";
    QTest::newRow("no list") << 0 << ";" << defaults << "";
}

void TestCompanyListIo::exportLines()
{
    QFETCH(int, mask);
    QFETCH(QString, separator);
    QFETCH(QList<int>, fields);
    // Snapshot rows (category -2) are left out.
    QTEST(KQRExportoptionsDialog::exportText(doc.get(), mask, separator.at(0), fields), "text");
}

void TestCompanyListIo::importRows()
{
    // With mask 3 the first column is the category. The Architekt line updates the existing person
    // 3 rather than adding one, and the empty line is skipped. The plz "123456789012345678901" is
    // cut to its first 16 characters, "1234567890123456", and columns beyond the four fields are
    // ignored.
    const QList<int> fields = {0, 3, 2, 5}; // type, company, lastname, plz
    const QString text = QStringLiteral("1;Architekt;;Bau;\n"
                                        "\n"
                                        "1;Prüfer;\"Amt; Nord\";Frei;123456789012345678901\n"
                                        "2;Elektro;Strom AG;Volt\r\n"
                                        "2;Dach;Ziegel KG;;;;ignored");
    QVERIFY(KQRExportoptionsDialog::importText(doc.get(), text, 3, QLatin1Char(';'), fields));
    QCOMPARE(ProjectDataFixture::companies(QStringLiteral("id = 3 OR id > 6")),
             (QStringList{"3|1|Architekt||Bau|||3", "7|1|Prüfer||Frei|Amt; Nord|1234567890123456|5",
                          "8|2|Elektro||Volt|Strom AG||8", "9|2|Dach|||Ziegel KG||9"}));
    // The import submits both models itself, so nothing is left pending.
    QVERIFY(!doc->modelCompany1()->isDirty());
    QVERIFY(!doc->modelCompany2()->isDirty());
    // Missing plz values are stored as empty strings, not NULL.
    QCOMPARE(DocFixture::value(QStringLiteral("SELECT count(*) FROM company WHERE plz IS NULL")).toInt(), 0);

    // Once the person is gone, the same line adds a new one.
    doc->modelCompany1()->removeRows(doc->modelCompany1()->rowById(3), 1);
    QVERIFY(doc->modelCompany1()->submitAll());
    QVERIFY(KQRExportoptionsDialog::importText(doc.get(), QStringLiteral("Architekt;Neu"), 1,
                                               QLatin1Char(';'), {0, 3}));
    QCOMPARE(ProjectDataFixture::companies(QStringLiteral("company = 'Neu'")),
             QStringList{"10|1|Architekt|||Neu||6"});

    // A persons list without a type column: the persons get an empty type.
    QVERIFY(KQRExportoptionsDialog::importText(doc.get(), QStringLiteral("Ohne Typ;Maier"), 1,
                                               QLatin1Char(';'), {3, 2}));
    QCOMPARE(ProjectDataFixture::companies(QStringLiteral("company = 'Ohne Typ'")),
             QStringList{"11|1|||Maier|Ohne Typ||7"});
}

void TestCompanyListIo::importLimits_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    const QString line = QStringLiteral("Typ;Firma\n");
    // Empty lines don't count toward the 1000-line limit, so 2000 lines with 1000 empty ones pass
    // while 1001 full lines fail. The text limit is 10000 characters. A bad line after good ones
    // fails the whole text.
    QTest::newRow("1000 lines and empty ones") << (line + QStringLiteral("\n")).repeated(1000) << true;
    QTest::newRow("1001 lines") << line.repeated(1001) << false;
    QTest::newRow("10000 characters") << QString(10000, QLatin1Char('x')) << true;
    QTest::newRow("10001 characters") << QString(10001, QLatin1Char('x')) << false;
    QTest::newRow("empty file") << QString() << true;
    QTest::newRow("bad quote after good lines") << line + line + QStringLiteral("\"x\"y;z\n") << false;
    QTest::newRow("20 fields after good lines") << line + QString(19, QLatin1Char(';')) << false;
}

void TestCompanyListIo::importLimits()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    const QStringList before = ProjectDataFixture::companies();
    QCOMPARE(KQRExportoptionsDialog::importText(doc.get(), text, 2, QLatin1Char(';'), {0, 3}), ok);
    // Even after a failed import neither model keeps unsubmitted changes, and the rows stay as
    // before.
    QVERIFY(!doc->modelCompany1()->isDirty());
    QVERIFY(!doc->modelCompany2()->isDirty());
    if (!ok)
        QCOMPARE(ProjectDataFixture::companies(), before);
}

void TestCompanyListIo::failedImportChangesNothingEvenAfterSave()
{
    const QString target = env->file(QStringLiteral("firmen.wl2"));
    // The document is saved to a file first, so the second save at the end would write any rows
    // left from the failed import.
    QCOMPARE(doc->saveDocument(target), 0);
    const QStringList before = ProjectDataFixture::companies();
    // The first two lines are valid; the third, with list number 3, makes the whole file fail.
    const QString file = writeFile(QStringLiteral("bad.csv"), "1;Bauherr;Neue Bau AG;Huber\n"
                                                              "2;Elektro;Strom AG;Volt\n"
                                                              "3;kaputt;;\n");
    KQRExportoptionsDialog dialog(doc.get(), true);
    prompter->answerText(file);
    dialog.findChild<QPushButton *>("ok")->click();
    QCOMPARE(dialog.result(), 0);
    QVERIFY(prompter->hasText(
        QStringLiteral("Fehler bei import!\nDie Datei konnte nicht richtig verarbeitet werden")));
    QVERIFY(!prompter->hasText(QStringLiteral("Import wurde erfolgreich abgeschlossen!")));
    QVERIFY(!doc_modified);
    // No transaction is left open after the failure.
    QCOMPARE(doc->transactionDepth(), 0);
    QCOMPARE(doc->saveDocument(), 0);
    QCOMPARE(ProjectDataFixture::companies(), before);
}

void TestCompanyListIo::listNumberMessageAndRefusedWithoutList()
{
    // With both lists chosen, list number 3 brings an explanation first and then a failure
    // message.
    const QString file = writeFile(QStringLiteral("list.csv"), "3;Bauherr\n");
    {
        KQRExportoptionsDialog dialog(doc.get(), true);
        prompter->answerText(file);
        dialog.findChild<QPushButton *>("ok")->click();
        QCOMPARE(prompter->log().size(), 3); // file, list-number message, failure message
        QVERIFY(prompter->log().at(1).text.startsWith(QStringLiteral("Wenn sowohl die Liste der")));
        QCOMPARE(prompter->log().at(2).kind, Prompter::Information);
    }
    prompter->clear();
    KQRExportoptionsDialog dialog(doc.get(), true);
    // With no list chosen, the import is refused with one message.
    dialog.findChild<QCheckBox *>("checkBoxCat1")->setChecked(false);
    dialog.findChild<QCheckBox *>("checkBoxCat2")->setChecked(false);
    dialog.findChild<QPushButton *>("ok")->click();
    // Refused before any file is asked for.
    QCOMPARE(prompter->count(Prompter::OpenFile), 0);
    QCOMPARE(prompter->count(Prompter::Information), 1);
    QCOMPARE(dialog.result(), 0);
}

void TestCompanyListIo::separatorInNameSurvivesFileRoundTrip()
{
    // The company name gets the separator and quotes, so the export must quote the field and
    // double its quotes.
    KQRSqlTableModel *companies = doc->modelCompany2();
    companies->setData(companies->rowById(5), QStringLiteral("company"),
                       QStringLiteral("Müller; Meier \"MM\""));
    QVERIFY(companies->submitAll());
    const QString file = env->file(QStringLiteral("export.csv"));
    {
        // Mask 2 exports companies only, code 59 gives the ';' seen in the file below, and the
        // columns are company then type.
        QSettings().setValue(C::SettingsKey, QStringLiteral("2,59,company,type"));
        KQRExportoptionsDialog dialog(doc.get(), false);
        prompter->answerText(file);
        dialog.findChild<QPushButton *>("ok")->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(prompter->hasText(QStringLiteral("Export wurde erfolgreich abgeschlossen!")));
    }
    QFile written(file);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll(), QByteArray("\"Müller; Meier \"\"MM\"\"\";Maurer\n"));
    prompter->clear();
    KQRExportoptionsDialog dialog(doc.get(), true);
    prompter->answerText(file);
    dialog.findChild<QPushButton *>("ok")->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(doc_modified);
    // Reading the file back adds a second row, id 7 with pos 8, beside the renamed row 5.
    QCOMPARE(ProjectDataFixture::companies(QStringLiteral("category = 2")),
             (QStringList{"5|2|Maurer|||Müller; Meier \"MM\"||1", "7|2|Maurer|||Müller; Meier \"MM\"||8"}));
    // The success message comes after the rows are stored.
    QCOMPARE(prompter->log().last().text, QStringLiteral("Import wurde erfolgreich abgeschlossen!"));
}

void TestCompanyListIo::pocketPcBytes()
{
    // Each entry takes five lines: type, company, lastname, list number and an empty line. The
    // snapshot row is left out.
    QCOMPARE(KQRExportoptionsDialog::pocketPcText(doc.get()),
             QByteArray("Bauherr\n\n\n1\n\nBauleitung\n\n\n1\n\nArchitekt\n\n\n1\n\nStatiker\n\nKraft\n1\n\n"
                        "Maurer\nStein GmbH\n\n2\n\n"));
    const QString file = env->file(QStringLiteral("firmen.wkd"));
    prompter->answerText(file);
    QVERIFY(KQRExportoptionsDialog::ExportCompanyListPocketPc(nullptr, doc.get()));
    QCOMPARE(prompter->log().first().title, QStringLiteral("Firmenliste nach Pocket PC exportieren"));
    QFile written(file);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll(), KQRExportoptionsDialog::pocketPcText(doc.get()));
    // Cancelled file dialog: nothing written, no message.
    prompter->clear();
    // With nothing queued the file dialog counts as cancelled, and the export returns false.
    QVERIFY(!KQRExportoptionsDialog::ExportCompanyListPocketPc(nullptr, doc.get()));
    QCOMPARE(prompter->count(Prompter::Information), 0);
}

void TestCompanyListIo::exportsOntoAFullDiskKeepTheEarlierFile()
{
    const QString folder = env->file(QStringLiteral("voll"));
    // A 64k tmpfs is mounted so the disk can really fill up.
    TinyMount disk(folder, "64k");
    if (!disk.ok())
        QSKIP("a full disk is simulated with a small tmpfs, which needs root");
    const QByteArray earlier("an earlier export");
    const QString csv = folder + QStringLiteral("/firmen.csv");
    const QString wkd = folder + QStringLiteral("/firmen.wkd");
    // The earlier files are written before the disk is filled, so the later exports must leave
    // them unchanged.
    for (const QString &path : {csv, wkd}) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(earlier), qint64(earlier.size()));
    }
    {
        QFile spacer(folder + QStringLiteral("/spacer"));
        QVERIFY(spacer.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(4096, 's');
        // Unbuffered 4096-byte writes go on until one writes short, which means the disk is full.
        while (spacer.write(block) == block.size()) {
        }
    }
    // Both lists fit into the file's buffer: their failure shows only when that is written.
    {
        KQRExportoptionsDialog dialog(doc.get(), false);
        prompter->answerText(csv);
        dialog.findChild<QPushButton *>("ok")->click();
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
    }
    prompter->answerText(wkd);
    QVERIFY(!KQRExportoptionsDialog::ExportCompanyListPocketPc(nullptr, doc.get()));
    // On failure the message shows the prompter's whole log.
    QVERIFY2(!prompter->hasText(QStringLiteral("Export wurde erfolgreich abgeschlossen!")),
             qPrintable(prompter->dump()));
    for (const QString &path : {csv, wkd}) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), earlier);
    }
}

// UTF-8 (with or without its mark) is read as UTF-8, anything else as Windows-1252; bytes
// that are neither are refused with a message, and nothing spoiled is stored.
void TestCompanyListIo::importEncodings_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("stored"); // empty: refused
    const QString name = QStringLiteral("Jürgen Öztürk & Söhne €");
    QTest::newRow("UTF-8") << name.toUtf8() + ";Maurer\n" << name;
    QTest::newRow("UTF-8 with mark") << "\xEF\xBB\xBF" + name.toUtf8() + ";Maurer\r\n" << name;
    // Windows-1252 bytes for the same name must give the same stored text as the UTF-8 rows.
    QTest::newRow("Windows-1252") << QByteArray("J\xFCrgen \xD6zt\xFCrk & S\xF6hne \x80;Maurer\n") << name;
    QTest::newRow("Latin-1 alone") << QByteArray("Stra\xDF"
                                                 "e;Maurer\n")
                                   << QStringLiteral("Straße");
    // Each of these rows is refused: a byte outside both encodings, a UTF-8 mark followed by
    // non-UTF-8 bytes, and UTF-16 text with its mark.
    QTest::newRow("byte Windows-1252 leaves undefined") << QByteArray("J\x81rgen;Maurer\n") << QString();
    QTest::newRow("mark, then no UTF-8") << QByteArray("\xEF\xBB\xBFJ\xFCrgen;Maurer\n") << QString();
    const QString utf16 = QStringLiteral("\uFEFFJürgen;Maurer\n");
    QTest::newRow("UTF-16") << QByteArray(reinterpret_cast<const char *>(utf16.utf16()), utf16.size() * 2)
                            << QString();
}

void TestCompanyListIo::importEncodings()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, stored);
    // Row counts before and after show that a refused file adds nothing and an accepted one adds
    // exactly one row.
    const int before = DocFixture::value(QStringLiteral("SELECT count(*) FROM company")).toInt();
    const QString file = writeFile(QStringLiteral("encoded.csv"), bytes);
    // The stored choice makes the file read as companies only, with columns company then type.
    QSettings().setValue(C::SettingsKey, QStringLiteral("2,59,company,type"));
    KQRExportoptionsDialog dialog(doc.get(), true);
    prompter->answerText(file);
    dialog.findChild<QPushButton *>("ok")->click();
    const int after = DocFixture::value(QStringLiteral("SELECT count(*) FROM company")).toInt();
    // The last message decides the case: the refusal text or the success message.
    const QString last = prompter->log().last().text;
    if (stored.isEmpty()) {
        QCOMPARE(after, before);
        QVERIFY2(last.contains(QStringLiteral("weder als UTF-8 noch als Windows-1252")), qPrintable(last));
        QVERIFY(!prompter->hasText(QStringLiteral("Import wurde erfolgreich abgeschlossen!")));
        QVERIFY(!doc_modified);
        return;
    }
    QCOMPARE(last, QStringLiteral("Import wurde erfolgreich abgeschlossen!"));
    QCOMPARE(after, before + 1);
    // The newest Maurer row holds the decoded name.
    QCOMPARE(DocFixture::value(QStringLiteral("SELECT company FROM company WHERE type = 'Maurer' "
                                              "ORDER BY id DESC LIMIT 1"))
                 .toString(),
             stored);
}

QTEST_MAIN(TestCompanyListIo)
#include "tst_companylistio.moc"
