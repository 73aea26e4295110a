/*
 * Tests the report-search panel and the pieces under it: the text matcher, a check that decides on
 * stored bytes before any text is made, a writer of short dates, the reader of a kept word index,
 * and a background scan of a diary file. Before every test, init builds a fresh document with
 * three reports and their section rows, a search widget wired to that document, and a scripted
 * prompter; cleanup tears them down in reverse order. Most tests drive the widget through its form
 * fields and button (run) and read the result tree back as "report=count" lines (tree). The
 * low-level tests build their own input, such as SQLite casts in memory, hand-assembled index
 * bytes or a small diary file, and call SearchMatcher, DateDigits, SearchIndex::read or
 * SearchScan::run directly.
 */
#include "app/search/kqrsearchwidget.h"
#include "app/search/searchindex.h"
#include "app/search/searchscan.h"
#include "document/kqrdocument.h"
#include "document/kqrsqltablemodel.h"
#include "document/lifecycle/trackeddatabase.h"
#include "platform/scriptedprompter.h"
#include "reportfixture.h"
#include "boundedchild.h"
#include "testenv.h"

#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>

#include <memory>
#include <sqlite3.h>

// Each private slot is one QTest case; a slot named X_data supplies the rows of the case X that
// follows it.
class tst_Search : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void searchMatch_data();
    void searchMatch();
    void storedBytesDecideAsTheTextShown_data();
    void storedBytesDecideAsTheTextShown();
    void datesWrittenAsTheLocaleWritesThem();
    void optionsOfTheForm();
    void countsPerFieldAndRow();
    void reportsAndSections_data();
    void reportsAndSections();
    void emptyTextWarns();
    void unsubmittedEditsAreFound();
    void saveEmptiesTheTree();
    void doubleClickNamesTheReport();
    void returnNamesTheReport();
    void keptReportListsAreChecked_data();
    void keptReportListsAreChecked();
    void keptWordsAreChecked_data();
    void keptWordsAreChecked();
    void scanOfRowIdsAtTheEndsOfTheRange_data();
    void scanOfRowIdsAtTheEndsOfTheRange();

private:
    // "Bericht x" -> "section:count" lines of the result tree, and each report's total.
    QStringList tree() const;
    // Sets the three form fields and clicks the search button, so the widget's own click handling
    // runs, including its warning on empty text. Note the order here is caseSensitive first, then
    // wholeWord.
    void run(const QString &text, bool caseSensitive = false, bool wholeWord = false);

    // Created once per run in initTestCase; file() gives the paths used for saved documents and
    // scan files.
    std::unique_ptr<TestEnv> env;
    // New for each test, so its prompt count and log hold only that test's prompts.
    std::unique_ptr<ScriptedPrompter> prompter;
    std::unique_ptr<KQRDocument> doc;
    // Destroyed before doc in cleanup, since it was handed doc's pointer in slotDocumentOpened.
    std::unique_ptr<KQRSearchWidget> widget;
    // Ids that ReportFixture returns for reports 901 and 902. Tests compare them with the ids the
    // result items and the entryClicked signal carry.
    int reportA = 0;
    int reportB = 0;
};

// Runs once before all tests; the locale it sets stays in force for every case.
void tst_Search::initTestCase()
{
    env = std::make_unique<TestEnv>();
    // The German short date format writes 2014-03-04 as "04.03.14" and 14:30 as "14:30". The date
    // and time rows of searchMatch and reportsAndSections expect these texts.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

void tst_Search::init()
{
    // Made before the document, so any prompt during document setup already reaches this instance.
    prompter = std::make_unique<ScriptedPrompter>();
    doc = std::make_unique<KQRDocument>();
    // The document must exist before KQRDocument::database() can take the fixture's rows.
    QVERIFY(doc->createDocument());
    // The fixture writes straight into the database, bypassing the models; they are reselected
    // after the inserts so they see the new rows.
    ReportFixture fx(*KQRDocument::database());
    // Ids above those a new document brings along.
    const int mueller = fx.insert("company", {{"id", 901},
                                              {"company", QStringLiteral("Beton Müller GmbH")},
                                              {"lastname", QStringLiteral("Müller")},
                                              {"category", 2}});
    // Both name fields hold the text: still one hit per row.
    const int betonBeton = fx.insert("company", {{"id", 902},
                                                 {"company", QStringLiteral("Betonwerk")},
                                                 {"lastname", QStringLiteral("Beton")},
                                                 {"category", 1}});
    // Report 001 carries most of the hits. Its weather ("Beton C25") and progress ("Beton, Stahl")
    // fields match "Beton", and its inspection date is found as "04.03.14".
    reportA = fx.report({{"id", 901},
                         {"number", QStringLiteral("001")},
                         {"inspection_date", QDate(2014, 3, 4)},
                         {"env_weather1", QStringLiteral("Beton C25")},
                         {"progress", QStringLiteral("Beton, Stahl")}});
    // One row whose description holds "Beton" three times. It counts one hit, not three, which is
    // why Bautenstand totals 3 with the two fields above.
    fx.insert("entry_progress", {{"entry_id", reportA},
                                 {"type", 3},
                                 {"description", QStringLiteral("Betonplatte Betonplatte Betonplatte")},
                                 {"pos", 1}});
    // Three workforce rows that all point at the Müller company; each row counts one hit in
    // Anwesende.
    for (int i = 1; i <= 3; ++i)
        fx.insert("entry_workforce", {{"entry_id", reportA}, {"company_id", mueller}, {"pos", i}});
    // The attendee company matches in both its company and lastname fields but still adds one hit,
    // making Anwesende 3 + 1 = 4.
    fx.insert("entry_attendee", {{"entry_id", reportA}, {"company_id", betonBeton}, {"pos", 1}});
    // The time 14:30 is what the "telephone time" row of reportsAndSections finds under Vermerke.
    fx.insert("entry_telephone_notice", {{"entry_id", reportA},
                                         {"time", QTime(14, 30)},
                                         {"description", QStringLiteral("Rückruf")},
                                         {"pos", 1}});
    // The description carries the "(", "C++" and "B" cases. Its location "Beton" must not be
    // counted, because the location field is not searched.
    fx.insert("entry_constructionmeasure", {{"entry_id", reportA},
                                            {"description", QStringLiteral("Achse (B) C++ Kurs")},
                                            {"location", QStringLiteral("Beton")},
                                            {"pos", 1}});
    // Its one equipment row is what the "Kran" search finds under "Geräte und Maschinen".
    fx.insert("entry_equipment", {{"entry_id", reportA}, {"equipment", QStringLiteral("Kran")}, {"pos", 1}});
    // An empty number makes this report's tree line read "Bericht =1". Setting
    // construction_material_sample is the fixture's only Baustoffe data, matched by the
    // "Probekörper" search.
    reportB = fx.report({{"id", 902},
                         {"number", QStringLiteral("")},
                         {"inspection_date", QDate(2014, 4, 1)},
                         {"construction_material_sample", 1}});
    // Gives report B its single Planlieferung hit, both for "Beton" and for the date "05.03.14".
    // Report A is dated 04.03, so "05.03.14" lists report B alone.
    fx.insert("entry_scheduleddelivery", {{"entry_id", reportB},
                                          {"comment", QStringLiteral("Beton")},
                                          {"deliverydate", QDate(2014, 3, 5)},
                                          {"pos", 1}});
    // A report whose only text matches nothing searched here. No expected tree lists it, so
    // reports without hits must stay out of the tree.
    fx.report({{"id", 903},
               {"number", QStringLiteral("003")},
               {"inspection_date", QDate(2014, 4, 2)},
               {"progress", QStringLiteral("nichts")}});
    // ok() reports whether every insert above succeeded; error() names the failure.
    QVERIFY2(fx.ok(), qPrintable(fx.error()));
    // Without these selects, the models would still show the new document's empty state rather
    // than the rows just inserted.
    doc->modelCompany1()->select();
    doc->modelCompany2()->select();
    doc->modelEntryAll()->select();

    // The connections serve opens and closes that happen after this point.
    widget = std::make_unique<KQRSearchWidget>();
    connect(doc.get(), &KQRDocument::documentOpened, widget.get(), &KQRSearchWidget::slotDocumentOpened);
    connect(doc.get(), &KQRDocument::documentClosed, widget.get(), &KQRSearchWidget::slotDocumentClosed);
    // The document is already open, so the widget is told by hand and starts in its enabled,
    // searchable state.
    widget->slotDocumentOpened(doc.get());
}

// Reverse order of creation: the widget goes before the document it points at, and the prompter
// last.
void tst_Search::cleanup()
{
    widget.reset();
    doc.reset();
    prompter.reset();
}

void tst_Search::run(const QString &text, bool caseSensitive, bool wholeWord)
{
    widget->ui.lineEditSearchText->setText(text);
    widget->ui.checkBoxCaseSensitivity->setChecked(caseSensitive);
    widget->ui.checkBoxWholeWord->setChecked(wholeWord);
    widget->ui.pushButtonSearch->click();
}

// Each report is expanded first because its sections are only built on the first expansion.
// Without that, childCount() is 0 and no section lines appear.
QStringList tst_Search::tree() const
{
    QStringList lines;
    QTreeWidget *t = widget->ui.treeWidgetResult;
    for (int i = 0; i < t->topLevelItemCount(); ++i) {
        QTreeWidgetItem *report = t->topLevelItem(i);
        t->expandItem(report);
        // Column 0 is the label ("Bericht 001" or a section name) and column 1 the count, giving
        // lines like "Bericht 001=7" and "  Bautenstand=3".
        lines << report->text(0) + QLatin1Char('=') + report->text(1);
        for (int c = 0; c < report->childCount(); ++c)
            lines << QStringLiteral("  ") + report->child(c)->text(0) + QLatin1Char('=') +
                         report->child(c)->text(1);
    }
    return lines;
}

// Column order is text, wholeWord, caseSensitive. This differs from the parameter order of run(),
// so read the rows below accordingly.
void tst_Search::searchMatch_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("wholeWord");
    QTest::addColumn<bool>("caseSensitive");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("match");
    // The whole-word rows pass caseSensitive false. The "beton" row still expects no match,
    // because whole-word search compares case regardless of that flag.
    QTest::newRow("word, followed by blank") << "Beton" << true << false << QVariant("Beton C25") << true;
    QTest::newRow("word, followed by comma") << "Beton" << true << false << QVariant("Beton, Stahl") << true;
    QTest::newRow("word inside a longer word")
        << "Beton" << true << false << QVariant("Betonplatte") << false;
    QTest::newRow("word is always case-sensitive") << "Beton" << true << false << QVariant("beton") << false;
    // The umlaut counts as a letter, so "Betonü" has no word boundary after "Beton".
    QTest::newRow("word with umlaut neighbour") << "Beton" << true << false << QVariant("Betonü") << false;
    QTest::newRow("substring without case") << "beton" << false << false << QVariant("Betonplatte") << true;
    QTest::newRow("substring with case") << "beton" << false << true << QVariant("Betonplatte") << false;
    // Boolean values are compared as the texts "Ja" and "Nein", so "Ja" never matches false.
    QTest::newRow("true is Ja") << "Ja" << false << true << QVariant(true) << true;
    QTest::newRow("false is Nein") << "Nein" << false << true << QVariant(false) << true;
    QTest::newRow("false is not Ja") << "Ja" << false << true << QVariant(false) << false;
    // Dates and times are matched in their German short form: QDate(2014, 3, 4) as "04.03.14" and
    // QTime(14, 30) as "14:30".
    QTest::newRow("short date") << "04.03.14" << false << false << QVariant(QDate(2014, 3, 4)) << true;
    QTest::newRow("short time") << "14:30" << false << false << QVariant(QTime(14, 30)) << true;
    // The double 12.5 does not match "12,5" in this form.
    QTest::newRow("number") << "12,5" << false << false << QVariant(12.5) << false;
    // ".", "(" and "C++" are matched as literal characters. The dot does not stand for any
    // character, so "abc" has no match, while " . " is a word of its own.
    QTest::newRow("dot is no wildcard") << "." << true << false << QVariant("abc") << false;
    QTest::newRow("dot as a word") << "." << true << false << QVariant("a . b") << true;
    QTest::newRow("bracket") << "(" << true << false << QVariant("Achse ( B") << true;
    QTest::newRow("C++ as a word") << "C++" << true << false << QVariant("Kurs C++ heute") << true;
    QTest::newRow("C++ at the end") << "C++" << true << false << QVariant("Kurs C++") << true;
    // In "ABC++" the letters before "C++" join it into a longer word, so whole-word search rejects
    // it.
    QTest::newRow("C++ inside a word") << "C++" << true << false << QVariant("ABC++") << false;
    QTest::newRow("C++ as substring") << "c++" << false << false << QVariant("Kurs C++") << true;
    // Taken literally, "(a+)+" appears nowhere in the value, so the expected answer is no match.
    QTest::newRow("nested quantifier text")
        << "(a+)+" << true << false << QVariant("aaaaaaaaaaaaaaaaaaaaaaaa!") << false;
}

// The options are set in the form and searchMatch is called directly, so the matcher takes text
// and flags from the widget's current fields.
void tst_Search::searchMatch()
{
    QFETCH(QString, text);
    QFETCH(bool, wholeWord);
    QFETCH(bool, caseSensitive);
    QFETCH(QVariant, value);
    QFETCH(bool, match);
    widget->ui.lineEditSearchText->setText(text);
    widget->ui.checkBoxCaseSensitivity->setChecked(caseSensitive);
    widget->ui.checkBoxWholeWord->setChecked(wholeWord);
    QCOMPARE(widget->searchMatch(value), match);
}

// Stored bytes (some not well-formed UTF-8), compared without making the text where they tell
// enough; the answer must be the one the text as SQLite gives it has. "decided": the bytes alone
// answer.
void tst_Search::storedBytesDecideAsTheTextShown_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("wholeWord");
    QTest::addColumn<bool>("caseSensitive");
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<bool>("match");
    QTest::addColumn<bool>("decided");
    // These are the only two characters outside ASCII whose case folding lands in ASCII, as the
    // test body checks. Rows that contain them cannot be decided from the bytes alone.
    const QByteArray longS = QStringLiteral("\u017F").toUtf8();
    const QByteArray kelvin = QStringLiteral("\u212A").toUtf8();
    const auto row = [](const char *name, const QString &text, bool wholeWord, bool caseSensitive,
                        const QByteArray &stored, bool match, bool decided) {
        QTest::newRow(name) << text << wholeWord << caseSensitive << stored << match << decided;
    };
    // Case-insensitive substring rows that the bytes decide on their own, both matches and misses.
    row("part without case", "beton", false, false, "Die BETONplatte", true, true);
    row("part after its first letter in both cases", "beton", false, false, "Bau bau bAU BETon", true, true);
    // A value shorter than the search text can never hold it, so the answer is a sure no.
    row("part shorter than the text", "beton", false, false, "Bet", false, true);
    // Sixteen bytes are looked through at a time, and the rest one by one.
    row("part at the start of a long text", "beton", false, false, "BETON und Stahl, Lieferung 12", true,
        true);
    row("part across sixteen bytes", "beton", false, false, "Lieferung von Stahlbeton, 12 t", true, true);
    row("part after other first letters", "beton", false, false, "Bau bei Betonwerk und Kiesgrube", true,
        true);
    row("part at the end of a long text", "beton", false, false, "Die Bodenplatte aus Stahlbeton", true,
        true);
    row("part begun at the end of a long text", "beton", false, false, "Die Bodenplatte aus Stahl: Bet",
        false, true);
    row("part missing in a long text", "beton", false, false, "Bau bei Bad Berka, Bohrungen bis 12 m", false,
        true);
    // Umlaut bytes cannot fold into ASCII letters, so the bytes still give a sure no.
    row("part missing, umlauts", "beton", false, false, QStringLiteral("Größe, Maß").toUtf8(), false, true);
    // Folding rows match only after the text is built and folded, so decide must answer Unknown
    // and leave the result to matches().
    row("long s folds to s", "sand", false, false, "Kies" + longS + "and", true, false);
    row("Kelvin folds to k", "kies", false, false, kelvin + "ies", true, false);
    row("folding character, no match", "beton", false, false, "Stahl" + longS, false, false);
    // Malformed bytes around a plain ASCII hit do not stop the bytes from giving a sure yes.
    row("part found in malformed", "beton", false, false,
        "\xff\xc3"
        "Beton\x80",
        true, true);
    row("part missing in malformed", "beton", false, false, "Stahl\xff", false, true);
    // SQLite reads E0 85 BF as U+017F.
    row("overlong long s", "sand", false, false,
        "\xe0\x85\xbf"
        "and",
        true, false);
    // And F0 82 84 AA as U+212A.
    row("overlong Kelvin sign", "kies", false, false,
        "\xf0\x82\x84\xaa"
        "ies",
        true, false);
    row("part missing, byte ending a folding character", "beton", false, false,
        QStringLiteral("Stahl \u00BF").toUtf8(), false, false);
    // Case-sensitive rows: the exact bytes of the text, umlauts included, answer on their own.
    row("part with case", "Beton", false, true, "Die Betonplatte", true, true);
    row("part with case, other case", "Beton", false, true, "die betonplatte", false, true);
    row("part with umlaut", QStringLiteral("Größe"), false, true, QStringLiteral("Die Größe").toUtf8(), true,
        true);
    row("part with case in malformed", "Beton", false, true, "Beton\xff", true, true);
    row("part with case missing in malformed", "Beton", false, true,
        "\xc3"
        "Beto\xff"
        "n",
        false, true);
    // Past sixteen ASCII bytes, which are checked together.
    const QString umlaut = QStringLiteral("Größe");
    // With a non-ASCII search text, a malformed or cut-off sequence after the first sixteen bytes
    // leaves the answer Unknown. Well-formed long values, as in the rows after these, are still
    // decided.
    row("part missing in long malformed", umlaut, false, true, "Stahlplatten im Keller\xff", false, false);
    row("part missing, malformed amid sixteen bytes", umlaut, false, true,
        "Stahlplatte\xff im Keller und Kies", false, false);
    row("part missing, sequence cut short across sixteen bytes", umlaut, false, true,
        QStringLiteral("Stahl und Kies ü").toUtf8() + "\xc3", false, false);
    row("part missing in long well-formed", umlaut, false, true,
        QStringLiteral("Stahlplatten im Keller und Süden").toUtf8(), false, true);
    row("part found in long well-formed", QStringLiteral("Süden"), false, true,
        QStringLiteral("Stahlplatten im Keller und Süden").toUtf8(), true, true);
    // Both rows test a candidate found by its last byte. "kk" and "mauerwerK" must not be taken as
    // matches when the rest of the text is not there.
    row("part with case, looked for by its last byte", "mauerwerk", false, true, "kk werk mauerwerk", true,
        true);
    row("part with case, last byte without the rest", "mauerwerk", false, true, "mauerwerK mauerwer k", false,
        true);
    row("digits", "513", false, false, "Nr. 5130", true, true);
    row("digits in malformed", "513", false, false,
        "\xff"
        "5130",
        true, true);
    // Digits never fold, so a folding character next to them does not stop a sure no.
    row("digits missing next to a folding character", "513", false, false, longS + "512", false, true);
    row("signs without case", "-+", false, false, "C25/30 -+ 5", true, true);
    // Whole-word rows. An underscore counts as a word character, a comma or blank as a boundary,
    // and a later whole occurrence still matches after an earlier one inside a word.
    row("word", "Beton", true, true, "Beton, Stahl", true, true);
    row("word inside a word", "Beton", true, true, "Betonplatte", false, true);
    row("word after underscore", "Beton", true, true, "_Beton", false, true);
    row("word found the second time", "Beton", true, true, "Betonplatte Beton", true, true);
    // A neighbouring umlaut is a letter only in the built text, so the bytes leave these two
    // Unknown. After a blank, as in the next row, the bytes decide.
    row("word after umlaut", "Beton", true, true, QStringLiteral("ÜBeton").toUtf8(), false, false);
    row("word before umlaut", "Beton", true, true, QStringLiteral("Betonü").toUtf8(), false, false);
    row("word after blank after umlaut", "Beton", true, true, QStringLiteral("Ü Beton").toUtf8(), true, true);
    row("C++ inside a word", "C++", true, true, "ABC++", false, true);
    row("C++ at the end", "C++", true, true, "Kurs C++", true, true);
    row("word in malformed", "Beton", true, true, "Beton \xff", true, true);
    // A malformed byte right before the word leaves the boundary open, so the answer is Unknown,
    // unlike the row before where a blank stands between.
    row("word next to malformed", "Beton", true, true,
        "\xff"
        "Beton",
        true, false);
}

// The answer of matches() on the text SQLite gives is the reference. decide() on the raw bytes
// must either agree with it or answer Unknown, and the decided column says which it must do.
void tst_Search::storedBytesDecideAsTheTextShown()
{
    QFETCH(QString, text);
    QFETCH(bool, wholeWord);
    QFETCH(bool, caseSensitive);
    QFETCH(QByteArray, stored);
    QFETCH(bool, match);
    QFETCH(bool, decided);
    // Only these two fold into ASCII; the bytes are looked at for them alone.
    QVector<uint> folding;
    // Walks every code point above ASCII. If Qt's folding table ever gave another character an
    // ASCII fold, this comparison would fail and the byte check would need that character too.
    for (uint c = 0x80; c <= 0x10FFFF; ++c)
        if (QChar::toCaseFolded(c) < 0x80)
            folding << c;
    QCOMPARE(folding, (QVector<uint>{0x017F, 0x212A}));

    sqlite3 *db = nullptr;
    QCOMPARE(sqlite3_open(":memory:", &db), SQLITE_OK);
    sqlite3_stmt *statement = nullptr;
    // CAST of a blob to TEXT keeps its bytes unchanged, which the check after closing confirms. So
    // the matcher sees exactly the stored bytes, malformed ones included.
    QCOMPARE(sqlite3_prepare_v2(db, "SELECT CAST(?1 AS TEXT)", -1, &statement, nullptr), SQLITE_OK);
    // SQLITE_TRANSIENT makes SQLite take its own copy of the buffer before the call returns.
    sqlite3_bind_blob(statement, 1, stored.constData(), stored.size(), SQLITE_TRANSIENT);
    QCOMPARE(sqlite3_step(statement), SQLITE_ROW);
    const QByteArray bytes(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)),
                           sqlite3_column_bytes(statement, 0));
    // Read before sqlite3_finalize, because the statement's column values are gone after it.
    const QString shown = TrackedDatabase::columnValue(statement, 0).toString();
    sqlite3_finalize(statement);
    sqlite3_close(db);
    QCOMPARE(bytes, stored);

    const SearchMatcher matcher(text, caseSensitive, wholeWord);
    const SearchMatcher::Answer answer = matcher.decide(bytes.constData(), bytes.size());
    QCOMPARE(matcher.matches(shown), match);
    // decide() must answer Unknown exactly for the rows marked undecided, and only a decided
    // answer is compared with the match.
    QCOMPARE(answer != SearchMatcher::Unknown, decided);
    if (decided)
        QCOMPARE(answer == SearchMatcher::Yes, match);
}

void tst_Search::datesWrittenAsTheLocaleWritesThem()
{
    // Every day of two centuries and a few early years, in locales of several orders and
    // separators: the same text as the locale's short format gives.
    QVector<QDate> days;
    // The years run from one to four digits wide: 1, 9, 999, 1000 and 9999 beside 1900 to 2100.
    // This checks the padding of both long and short years.
    for (QDate day(1900, 1, 1); day <= QDate(2100, 12, 31); day = day.addDays(1))
        days << day;
    days << QDate(1, 1, 1) << QDate(9, 9, 9) << QDate(999, 12, 31) << QDate(1000, 1, 1)
         << QDate(9999, 12, 31);
    const QVector<QLocale> locales{
        {QLocale::German, QLocale::Germany},    {QLocale::English, QLocale::UnitedStates},
        {QLocale::French, QLocale::France},     {QLocale::Swedish, QLocale::Sweden},
        {QLocale::Hungarian, QLocale::Hungary}, {QLocale::Dutch, QLocale::Netherlands}};
    for (const QLocale &locale : locales) {
        // Each locale's own short format must be one that DateDigits can write itself.
        const QString format = locale.dateFormat(QLocale::ShortFormat);
        const DateDigits dates(format);
        QVERIFY2(dates.usable(), qPrintable(format));
        // DateDigits::Longest is the room a written date may take, so one buffer serves every day.
        char written[DateDigits::Longest];
        for (const QDate &day : qAsConst(days)) {
            const int length = dates.write(day, written);
            // write() returns the length it filled; that many Latin-1 characters must equal what
            // the locale gives for the same day.
            QCOMPARE(QString::fromLatin1(written, length), locale.toString(day, QLocale::ShortFormat));
        }
    }
    // Formats with names, quoted text or other letters are left to the locale, and so is one
    // longer than the room for a text written here.
    for (const char *format :
         {"d. MMMM yyyy", "ddd dd.MM.yy", "dd 'de' MM", "yyy-MM-dd", "dd.MM.y", "dd.MM.yy g",
          "dd.MM.yy ---------------------------------------------------------------"})
        QVERIFY2(!DateDigits(QString::fromLatin1(format)).usable(), format);
}

// Checking whole word disables the case box but keeps its check. Unchecking whole word enables it
// again, consistent with whole-word search always comparing case.
void tst_Search::optionsOfTheForm()
{
    auto &ui = widget->ui;
    ui.checkBoxCaseSensitivity->setChecked(true);
    ui.checkBoxWholeWord->setChecked(true);
    QVERIFY(!ui.checkBoxCaseSensitivity->isEnabled());
    QVERIFY(ui.checkBoxCaseSensitivity->isChecked());
    ui.checkBoxWholeWord->setChecked(false);
    QVERIFY(ui.checkBoxCaseSensitivity->isEnabled());
    QCOMPARE(widget->minimumSize(), QSize(340, 400));
    QCOMPARE(ui.treeWidgetResult->headerItem()->text(1), QStringLiteral("Anzahl"));
    // Without a document the panel is disabled.
    widget->slotDocumentClosed(doc.get());
    QVERIFY(!widget->isEnabled());
}

void tst_Search::countsPerFieldAndRow()
{
    // Default options: substring search without case.
    run(QStringLiteral("Beton"));
    // The sections are made when a report is first expanded; until then it shows it has some.
    QTreeWidget *t = widget->ui.treeWidgetResult;
    // These two checks run before tree(), which expands the reports and so builds their sections.
    QCOMPARE(t->topLevelItem(0)->childCount(), 0);
    QVERIFY(t->model()->hasChildren(t->model()->index(0, 0)));
    // Bautenstand: weather, progress, one acceptance whose text holds the word three times.
    // Anwesende: three workforce rows of one company, one attendee whose two names both match.
    // Bauablauf: the measure's location is not searched.
    QCOMPARE(tree(), QStringList({"Bericht 001=7", "  Bautenstand=3", "  Anwesende=4", "Bericht =1",
                                  "  Planlieferung=1"}));
    // Both the report item and its section items carry the report id in Qt::UserRole, which
    // opening a result relies on.
    QCOMPARE(widget->ui.treeWidgetResult->topLevelItem(0)->data(0, Qt::UserRole).toInt(), reportA);
    QCOMPARE(widget->ui.treeWidgetResult->topLevelItem(0)->child(1)->data(0, Qt::UserRole).toInt(), reportA);
}

void tst_Search::reportsAndSections_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("wholeWord");
    QTest::addColumn<QStringList>("expected");
    // With whole word, "Betonplatte" drops out, so Bautenstand counts 2 (weather and progress) and
    // the report 2 + 4 = 6. Anwesende keeps 4: "Beton Müller GmbH" and the lastname "Beton" both
    // hold the whole word.
    QTest::newRow("whole word") << "Beton" << true
                                << QStringList{"Bericht 001=6", "  Bautenstand=2", "  Anwesende=4",
                                               "Bericht =1", "  Planlieferung=1"};
    QTest::newRow("test specimen") << "Probekörper" << false << QStringList{"Bericht =1", "  Baustoffe=1"};
    QTest::newRow("report date") << "04.03.14" << false << QStringList{"Bericht 001=1", "  Bautenstand=1"};
    QTest::newRow("delivery date") << "05.03.14" << false << QStringList{"Bericht =1", "  Planlieferung=1"};
    QTest::newRow("telephone time") << "14:30" << false << QStringList{"Bericht 001=1", "  Vermerke=1"};
    QTest::newRow("C++ whole word") << "C++" << true << QStringList{"Bericht 001=1", "  Bauablauf=1"};
    QTest::newRow("equipment") << "Kran" << false << QStringList{"Bericht 001=1", "  Geräte und Maschinen=1"};
    // No hit anywhere gives an empty tree, not a report with zero.
    QTest::newRow("nowhere") << "Zement" << false << QStringList();
}

void tst_Search::reportsAndSections()
{
    QFETCH(QString, text);
    QFETCH(bool, wholeWord);
    QFETCH(QStringList, expected);
    run(text, false, wholeWord);
    QVERIFY2(tree() == expected, qPrintable(tree().join('\n')));
    // search() returns the number of reports in modelEntryAll, whether they have hits or not; here
    // that is 3.
    QCOMPARE(widget->search(), doc->modelEntryAll()->rowCount());
}

void tst_Search::emptyTextWarns()
{
    run(QStringLiteral("Beton"));
    QVERIFY(widget->ui.treeWidgetResult->topLevelItemCount() > 0);
    // An empty search text clears the earlier results and gives exactly one warning, with the
    // title and text checked next.
    run(QString());
    QCOMPARE(widget->ui.treeWidgetResult->topLevelItemCount(), 0);
    QCOMPARE(prompter->count(Prompter::Warning), 1);
    QCOMPARE(prompter->log().last().title, QStringLiteral("Hinweis"));
    QCOMPARE(prompter->log().last().text, QStringLiteral("Sie haben keinen Suchbegriff eingegeben!"));
}

void tst_Search::unsubmittedEditsAreFound()
{
    // Asking for the acceptance model creates report A's entry models, which hasEntryModels then
    // confirms.
    KQRSqlTableModel *acceptances = doc->modelEntryAcceptance(reportA);
    QVERIFY(doc->hasEntryModels(reportA));
    // The edit is never submitted, so the search has to read the model's pending value rather than
    // the database's.
    QVERIFY(acceptances->setData(acceptances->index(0, acceptances->fieldIndex("description")),
                                 QStringLiteral("Zement"), Qt::EditRole));
    run(QStringLiteral("Zement"));
    // The edited description, not the stored "Betonplatte" text, gives the single hit.
    QCOMPARE(tree(), QStringList({"Bericht 001=1", "  Bautenstand=1"}));
    // Reports without models stay without them.
    QVERIFY(!doc->hasEntryModels(reportB));
}

void tst_Search::saveEmptiesTheTree()
{
    run(QStringLiteral("Beton"));
    QVERIFY(widget->ui.treeWidgetResult->topLevelItemCount() > 0);
    // 0 is the result saveDocument returns when the save succeeds. Saving must clear the tree but
    // leave the panel enabled.
    QCOMPARE(doc->saveDocument(env->file("gesucht.wl2")), 0);
    QCOMPARE(widget->ui.treeWidgetResult->topLevelItemCount(), 0);
    QVERIFY(widget->isEnabled());
}

void tst_Search::doubleClickNamesTheReport()
{
    // The case option is on and whole word off; the signal must repeat both flags.
    run(QStringLiteral("Beton"), true, false);
    QSignalSpy spy(widget.get(), &KQRSearchWidget::entryClicked);
    QTreeWidget *t = widget->ui.treeWidgetResult;
    t->expandItem(t->topLevelItem(0));
    // Column 0 of a section and column 1 of a report each open the report. The emit with column -1
    // adds no signal, so the spy counts 2.
    emit t->itemDoubleClicked(t->topLevelItem(0)->child(1), 0);
    emit t->itemDoubleClicked(t->topLevelItem(0), 1);
    emit t->itemDoubleClicked(t->topLevelItem(0), -1);
    QCOMPARE(spy.count(), 2);
    for (const QList<QVariant> &args : spy) {
        // The arguments are, in order: report id, search text, case flag, whole-word flag.
        QCOMPARE(args.at(0).toInt(), reportA);
        QCOMPARE(args.at(1).toString(), QStringLiteral("Beton"));
        QCOMPARE(args.at(2).toBool(), true);
        QCOMPARE(args.at(3).toBool(), false);
    }
}

// Without a mouse: Return or keypad Enter on a found report or section opens it as a double
// click does; other keys leave it be.
void tst_Search::returnNamesTheReport()
{
    run(QStringLiteral("Beton"));
    QSignalSpy spy(widget.get(), &KQRSearchWidget::entryClicked);
    QTreeWidget *t = widget->ui.treeWidgetResult;
    t->expandItem(t->topLevelItem(0));
    t->setCurrentItem(t->topLevelItem(0)->child(0));
    // Space and Shift+Return must not open the current section.
    QTest::keyClick(t, Qt::Key_Space);
    QTest::keyClick(t, Qt::Key_Return, Qt::ShiftModifier);
    QCOMPARE(spy.count(), 0);
    QTest::keyClick(t, Qt::Key_Return);
    t->setCurrentItem(t->topLevelItem(0));
    // Keypad Enter counts only with the keypad modifier set, as a real keypad key sends it.
    QTest::keyClick(t, Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(spy.count(), 2);
    for (const QList<QVariant> &args : spy) {
        QCOMPARE(args.at(0).toInt(), reportA);
        QCOMPARE(args.at(1).toString(), QStringLiteral("Beton"));
    }
    // Nothing current, nothing to open.
    t->setCurrentItem(nullptr);
    QTest::keyClick(t, Qt::Key_Return);
    QCOMPARE(spy.count(), 2);
}

namespace
{
// Appends value as four bytes, low byte first: 3 becomes 03 00 00 00.
void put32(QByteArray &out, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        out.append(char(value >> (8 * i)));
}

// A 32-bit length, then the bytes themselves.
void putBytes(QByteArray &out, const QByteArray &bytes)
{
    put32(out, quint32(bytes.size()));
    out.append(bytes);
}

// Steps of a report list in seven-bit groups, low group first.
QByteArray steps(const QList<quint64> &deltas)
{
    QByteArray out;
    for (quint64 d : deltas) {
        do {
            out.append(char((d & 0x7f) | (d > 0x7f ? 0x80 : 0)));
            d >>= 7;
        } while (d);
    }
    return out;
}

// A list of times copies of step, used to pad the report lists.
QList<quint64> repeated(quint64 step, int times)
{
    return QList<quint64>().fromVector(QVector<quint64>(times, step));
}
} // namespace

// last is the report id where a list must end, the sum of its steps. For example, 3 + 10×2 + 300 +
// 17×1 = 340, and 0x7ffffff0 + 15 = 0x7fffffff, the largest int.
void tst_Search::keptReportListsAreChecked_data()
{
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<quint32>("last");
    QTest::addColumn<bool>("taken");
    const QByteArray ones = steps(QList<quint64>{1} + repeated(1, 39));
    QTest::newRow("steps of one") << ones << 40u << true;
    QTest::newRow("a long step amid short ones")
        << steps(QList<quint64>{3} + repeated(2, 10) + QList<quint64>{300} + repeated(1, 17)) << 340u << true;
    QTest::newRow("up to the largest int") << steps(QList<quint64>{0x7ffffff0} + repeated(1, 15)) << 0x7fffffffu
                                           << true;
    // 0x7ffffffc + 15 = 0x8000000b passes the largest int, so the file is refused even though last
    // agrees with the list.
    QTest::newRow("beyond the largest int") << steps(QList<quint64>{0x7ffffffc} + repeated(1, 15))
                                            << 0x8000000bu << false;
    QTest::newRow("a step of zero amid eight")
        << steps(QList<quint64>{1} + repeated(1, 12) + QList<quint64>{0} + repeated(1, 12)) << 26u << false;
    QTest::newRow("a step beyond 32 bits") << steps(QList<quint64>{1} + repeated(1, 9) + QList<quint64>{1ULL << 32})
                                           << 10u << false;
    // The same forty steps end at 40, so a last of 41 disagrees and refuses the file.
    QTest::newRow("last is not where the list ends") << ones << 41u << false;
    QByteArray cut = ones;
    // 0x81 has the high bit set with no byte after it, leaving the final step cut off.
    cut.append(char(0x81));
    QTest::newRow("the last step cut off") << cut << 40u << false;
    QTest::newRow("empty") << QByteArray() << 0u << false;
}

void tst_Search::keptReportListsAreChecked()
{
    // A kept index is outside input: a word's report list that is not ascending, ends
    // elsewhere than it says, or is cut off, refuses the whole file.
    QFETCH(QByteArray, list);
    QFETCH(quint32, last);
    QFETCH(bool, taken);
    const QString key = QStringLiteral("de_DE");
    // Layout: the key, a word count of 2, then each word with its last id and its step list. The
    // word "beton" has steps 1 and 2 ending at 3, and "kran" has the row's list. Two zero 32-bit
    // values close the bytes.
    QByteArray bytes;
    putBytes(bytes, key.toUtf8());
    put32(bytes, 2);
    putBytes(bytes, "beton");
    put32(bytes, 3);
    putBytes(bytes, steps({1, 2}));
    putBytes(bytes, "kran");
    put32(bytes, last);
    putBytes(bytes, list);
    put32(bytes, 0);
    put32(bytes, 0);
    SearchIndex::Kept kept;
    // Only a file whose every list passes is taken, and then its words come back in file order.
    QCOMPARE(SearchIndex::read(bytes, key, 16, &kept), taken);
    if (taken) {
        QCOMPARE(kept.words, (QVector<QString>{QStringLiteral("beton"), QStringLiteral("kran")}));
    }
}

void tst_Search::keptWordsAreChecked_data()
{
    QTest::addColumn<QByteArray>("word");
    QTest::addColumn<bool>("taken");
    // Letters with umlauts, digits and underscore are word characters. Everything else in this
    // list is refused, from the empty word to a leading byte order mark.
    QTest::newRow("umlauts") << QByteArray("außenwände") << true;
    QTest::newRow("digits and underscore") << QByteArray("b25_c30") << true;
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("a blank inside") << QByteArray("kran 2") << false;
    QTest::newRow("a lone continuation byte") << QByteArray("kr\x80n") << false;
    QTest::newRow("an overlong slash") << QByteArray("a\xc0\xaf"
                                                     "b")
                                       << false;
    QTest::newRow("a surrogate") << QByteArray("a\xed\xa0\x80") << false;
    QTest::newRow("cut off after its first byte") << QByteArray("au\xc3") << false;
    QTest::newRow("a byte order mark") << QByteArray("\xef\xbb\xbfkran") << false;
}

void tst_Search::keptWordsAreChecked()
{
    // A kept word that is no text of word characters refuses the whole file: the search would
    // compare it with what it could never be.
    QFETCH(QByteArray, word);
    QFETCH(bool, taken);
    const QString key = QStringLiteral("de_DE");
    // The same layout as in keptReportListsAreChecked, with a single word whose list is the valid
    // steps 1 and 2 ending at 3.
    QByteArray bytes;
    putBytes(bytes, key.toUtf8());
    put32(bytes, 1);
    putBytes(bytes, word);
    put32(bytes, 3);
    putBytes(bytes, steps({1, 2}));
    put32(bytes, 0);
    put32(bytes, 0);
    SearchIndex::Kept kept;
    QCOMPARE(SearchIndex::read(bytes, key, 16, &kept), taken);
    // A taken word must come back as the text its UTF-8 bytes give.
    if (taken)
        QCOMPARE(kept.words, QVector<QString>{QString::fromUtf8(word)});
}

void tst_Search::scanOfRowIdsAtTheEndsOfTheRange_data()
{
    // A diary file is outside input: its reports' ids and its rows' row ids may be any 64-bit
    // number, and a view may stand in for a table. Report 1's section row holds the text; a scan
    // that answers finds it there; one with report ids the list cannot hold, or with a view,
    // leaves the reports to the search of every report.
    QTest::addColumn<QStringList>("reportIds");
    QTest::addColumn<QStringList>("rowIds");
    QTest::addColumn<QString>("planted");
    QTest::addColumn<bool>("answered");
    // The extreme 64-bit ids. Report ids here stop the scan from answering, while row ids here
    // must not.
    const QString max = QString::number(std::numeric_limits<qint64>::max());
    const QString min = QString::number(std::numeric_limits<qint64>::min());
    // A recursive query without an end. The view built on it gives an entry table with endless
    // rows.
    const QString endless = QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) ");
    // Rows with report ids at either end of the range expect no answer; rows with row ids there
    // still expect one.
    QTest::newRow("ordinary ids") << QStringList{"1", "2"} << QStringList{"1", "2"} << QString() << true;
    QTest::newRow("a report id at the top") << QStringList{"1", max} << QStringList{"1", "2"} << QString() << false;
    QTest::newRow("report ids at both ends")
        << QStringList{min, "1", max} << QStringList{"1", "2"} << QString() << false;
    QTest::newRow("the only report id at the top") << QStringList{max} << QStringList{"1"} << QString() << false;
    QTest::newRow("a row id at the top") << QStringList{"1", "2"} << QStringList{"1", max} << QString() << true;
    QTest::newRow("row ids at both ends")
        << QStringList{"1", "2"} << QStringList{min, "1", max} << QString() << true;
    QTest::newRow("an endless view in place of the reports")
        << QStringList{"1", "2"} << QStringList{"1", "2"}
        << "DROP TABLE entry; CREATE VIEW entry AS " + endless + "SELECT x AS id, 'B' AS number, '' AS notice FROM c"
        << false;
}

void tst_Search::scanOfRowIdsAtTheEndsOfTheRange()
{
    QFETCH(QStringList, reportIds);
    QFETCH(QStringList, rowIds);
    QFETCH(QString, planted);
    QFETCH(bool, answered);
    // One file per data row, named from its tag with blanks turned into underscores, so no row
    // reads another's file.
    const QString file =
        env->file(QStringLiteral("ids_%1.wl2").arg(QString::fromLatin1(QTest::currentDataTag())).replace(' ', '_'));
    {
        sqlite3 *db = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(file).constData(), &db), SQLITE_OK);
        QString sql = QStringLiteral("CREATE TABLE entry (id INTEGER PRIMARY KEY, number TEXT, notice TEXT);"
                                     "CREATE TABLE entry_progress (entry_id INTEGER, description TEXT);");
        for (const QString &id : reportIds)
            sql += QStringLiteral("INSERT INTO entry VALUES (%1, 'B', '');").arg(id);
        // Every section row belongs to report 1. Only the first holds "Beton", the rest "Kies", so
        // a hit can only come from the first row id given.
        for (int i = 0; i < rowIds.size(); ++i)
            sql += QStringLiteral("INSERT INTO entry_progress (rowid, entry_id, description) VALUES (%1, 1, '%2');")
                       .arg(rowIds.at(i), i == 0 ? QStringLiteral("Beton") : QStringLiteral("Kies"));
        // Planted SQL runs after the inserts; here it replaces the filled entry table with the
        // endless view.
        if (!planted.isEmpty())
            sql += planted + QLatin1Char(';');
        QCOMPARE(sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    SearchScan::Request request;
    request.file = file;
    request.state = FileIdentity::of(file);
    request.text = QStringLiteral("Beton");
    // One report field, notice, holding an empty text. The hit must come from the single section
    // table, entry_progress, and its description.
    request.fields = {{QStringLiteral("notice"), QVariant::String, 0, false}};
    request.tables = {
        {QStringLiteral("entry_progress"), -1, 0, {{QStringLiteral("description"), QVariant::String}}}};
    request.look = std::make_shared<SearchScan::Look>();
    request.sections = 1;
    // The report count matches the ids inserted, so the scan expects that many reports.
    request.reports = reportIds.size();
    request.threads = 2;

    // A scan that never ends would take the machine's memory.
    const BoundedChild::Outcome outcome = BoundedChild::run([&] {
        SearchScan::Items items;
        const bool ok = SearchScan::run(request, &items);
        // take(1) hands report 1's item to the caller, who deletes it at once; only its presence
        // matters.
        QTreeWidgetItem *found = ok ? items.take(1) : nullptr;
        const bool hit = found != nullptr;
        delete found;
        return !ok ? 2 : hit ? 0 : 3;
    });
    QVERIFY2(outcome.ended, "the scan did not end within 20 s");
    // A child ended by a signal reports the signal as a negative code.
    QVERIFY2(outcome.exited, qPrintable(QStringLiteral("the scan ended by signal %1").arg(-outcome.code)));
    // Answered rows must find the hit (exit 0) and the rest must refuse (exit 2); exit 3 fails
    // every row.
    QCOMPARE(outcome.code, answered ? 0 : 2);
}

// Provides main(), creating the application object that the widgets need and running every slot of
// tst_Search.
QTEST_MAIN(tst_Search)
#include "tst_search.moc"
