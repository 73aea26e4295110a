/*
 * Tests the list printouts that the list dialog can print. Each list type is read from a members
 * fixture and its printed cells are compared. The time and material texts are checked on their
 * own. Whole print runs go through the dialog into a PDF, whose text, page count, page footers and
 * word positions are then read back. initTestCase sets up the environment, a German default locale
 * and the company-format defaults once. init opens the fixture before every test, and the print
 * tests answer the save prompt through a scripted prompter while a recording opener is in place.
 */
#include "memberfixture.h"
#include "moreprinthelpers.h"
#include "pdftools.h"
#include "realisticdiary.h"
#include "testenv.h"

#include "app/lists/cwkmangellistedialog.h"
#include "document/kqrcompanyformat.h"
#include "platform/opener.h"
#include "platform/scriptedprompter.h"
#include "printing/cwkconfig.h"
#include "printing/lists/cwkmangelprintout.h"
#include "printing/lists/cwkprintoutdelays.h"
#include "printing/lists/cwkprintoutmembers.h"

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSqlError>
#include <QtTest>

#include <memory>

using MorePrint::bits;
using MorePrint::child;

namespace
{
// Maps a list type code to its printout: codes 2 to 7 each build their own printout class with a
// null parent. Any other code gives nullptr, so a code such as 0 needs its printout built by the
// caller, as entryLongerThanPages does.
std::unique_ptr<CWkListPrintout> member(int type)
{
    switch (type) {
    case 2:
        return std::make_unique<CWkPrintoutDelays>(nullptr, 1);
    case 3:
        return std::make_unique<CWkPrintoutDirectives>(nullptr, 1);
    case 4:
        return std::make_unique<CWkPrintoutAuxiliaryServices>(nullptr, 1);
    case 5:
        return std::make_unique<CWkPrintoutMaterials>(nullptr, 1);
    case 6:
        return std::make_unique<CWkPrintoutMeasures>(nullptr, 1);
    case 7:
        return std::make_unique<CWkPrintoutDeliveries>(nullptr, 1);
    }
    // rows() and entryLongerThanPages call through the result unchecked, so they may only pass
    // codes 2 to 7 here.
    return nullptr;
}

// The printed cells of every row, joined by "|".
QStringList printed(const CWkListPrintout &p, int columns)
{
    // Only the first columns cells count, so extra cells a row carries stay out of the comparison.
    // For example, with 3 columns a directive row gives "Weisung A|Alpha Bau (Rohbau)|Erfasst am:
    // 02.03.26".
    QStringList out;
    for (const QVector<QString> &row : p.rows)
        out << QStringList(row.mid(0, columns).toList()).join(QLatin1Char('|'));
    return out;
}

} // namespace

class TestListMembers : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void rows_data();
    void rows();
    void measureTexts_data();
    void measureTexts();
    void materialText_data();
    void materialText();
    void printRun_data();
    void printRun();
    void everyTextPrintsWhole_data();
    void everyTextPrintsWhole();
    void entryLongerThanPages_data();
    void entryLongerThanPages();

private:
    // Created once in initTestCase and kept for the whole run; file() gives the paths of fixtures
    // and output PDFs within it.
    std::unique_ptr<TestEnv> m_env;
};

void TestListMembers::initTestCase()
{
    m_env = std::make_unique<TestEnv>();
    // German locale, so dates print as 02.03.26 and decimals with a comma, as the expected strings
    // in the data rows spell them.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    KQRCompanyFormat::setFormat1Defaults();
    KQRCompanyFormat::setFormat2Defaults();
}

void TestListMembers::init()
{
    // Runs before every test function and data row; if the open fails, that test stops before any
    // printout reads the document.
    QVERIFY(MemberFixture::open(m_env->file(QStringLiteral("members.wl2"))));
}

void TestListMembers::rows_data()
{
    // Type is a list code for member(), and filter is a string of 0s and 1s turned into bits for
    // read_data. Ids goes straight to read_data, and expected holds the visible cells of each
    // printed row.
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QList<int>>("ids");
    QTest::addColumn<QStringList>("expected");

    // Sorted by date ascending; report 4 has no date and comes first.
    QTest::newRow("directives, blank never, no company last by date")
        << 3 << "010" << QList<int>()
        << QStringList{"Weisung weg||", "Weisung A|Alpha Bau (Rohbau)|Erfasst am: 02.03.26",
                       "Weisung Person|Meier, Alpha Bau|Erfasst am: 05.03.26",
                       "Weisung ohne||Erfasst am: 10.03.26"};
    // The same directives as the first row, but with the id list {10}, leave only that company's
    // entry.
    QTest::newRow("directives of one company only")
        << 3 << "001" << QList<int>{10} << QStringList{"Weisung A|Alpha Bau (Rohbau)|Erfasst am: 02.03.26"};
    QTest::newRow("services apart from directives")
        << 4 << "010" << QList<int>() << QStringList{"Zusatz A|Zeta GmbH|Erfasst am: 02.03.26"};
    QTest::newRow("materials")
        << 5 << "010" << QList<int>()
        << QStringList{
               "Beton, 12,50 m³, gepumpt, von Firma: Zeta GmbH|Zeta GmbH|Erfasst am: 02.03.26",
               "Kies,  t, Baustofftemperatur: 15°C, Verarbeitungsbedingungen: trocken, Arbeitsabläufe: "
               "Lage 1, Notiz\nDokument: Plan.pdf||Erfasst am: 05.03.26"};
    // The time cell comes from timeText: a span prints as "08:00 - 10:30 Uhr", and an entry with
    // only one time prints just that time.
    QTest::newRow("measures") << 6 << "010" << QList<int>()
                              << QStringList{
                                     "Betonage\nAchse 3|Alpha Bau (Rohbau)|02.03.26|08:00 - 10:30 Uhr",
                                     "Abriss\nKKS-7||05.03.26|10:30 Uhr"};
    QTest::newRow("measures without rows lacking a company")
        << 6 << "000" << QList<int>()
        << QStringList{"Betonage\nAchse 3|Alpha Bau (Rohbau)|02.03.26|08:00 - 10:30 Uhr"};
    // The third expected row has every cell empty but the handover date, so rows without content
    // are still listed.
    QTest::newRow("deliveries, empty ones listed too")
        << 7 << "010" << QList<int>()
        << QStringList{
               "N B\nDokument: plan_A.pdf|Plandatum: 20.02.26|Übergeben an: Meier, Alpha Bau|Übergeben "
               "am: 02.03.26",
               "|Plandatum: 21.02.26|Übergeben an: Alpha Bau (Rohbau)\nper Post|Übergeben am: 05.03.26",
               "|||Übergeben am: 10.03.26", "C||an Bauherr|Übergeben am: 10.03.26"};
    QTest::newRow("deliveries of the current report only")
        << 7 << "110" << QList<int>()
        << QStringList{
               "N B\nDokument: plan_A.pdf|Plandatum: 20.02.26|Übergeben an: Meier, Alpha Bau|Übergeben "
               "am: 02.03.26"};
}

// Reads the list with the row's filter and ids over null start and end dates, sorts it, then
// compares the visible cells.
void TestListMembers::rows()
{
    QFETCH(int, type);
    QFETCH(QString, filter);
    QFETCH(QList<int>, ids);
    QFETCH(QStringList, expected);
    std::unique_ptr<CWkListPrintout> p = member(type);
    QVERIFY(p->read_data(bits(qPrintable(filter)), false, QDate(), QDate(), ids));
    // The sort must come before the comparison, because the expected rows are given in sorted
    // order.
    p->sort(bits("11"));
    // printFractions gives the dialog's printed columns for this type; its size is how many cells
    // of each row are compared.
    QCOMPARE(printed(*p, CWkMangelListeDialog::printFractions(type).size()), expected);
    // Every row must carry exactly the source's columnCount cells, hidden ones included, whatever
    // printed() cut off.
    for (const QVector<QString> &row : p->rows)
        QCOMPARE(row.size(), p->source().columnCount);
}

void TestListMembers::measureTexts_data()
{
    // Times are given both with and without seconds, since reformat_time must accept both forms.
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("time");
    QTest::newRow("span") << "08:00:00"
                          << "10:30:00"
                          << "08:00 - 10:30 Uhr";
    // An end of midnight counts as no end, so only "08:00 Uhr" is left; the next row shows the
    // same for a start of 00:00.
    QTest::newRow("no end") << "08:00:00"
                            << "00:00:00"
                            << "08:00 Uhr";
    QTest::newRow("no start") << "00:00"
                              << "10:30"
                              << "10:30 Uhr";
    QTest::newRow("none") << "00:00"
                          << "00:00"
                          << "";
    // A start that cannot be read and an empty end give no text at all, the same as when both
    // times are midnight.
    QTest::newRow("unreadable") << "xx"
                                << ""
                                << "";
}

void TestListMembers::measureTexts()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, time);
    // Tests reformat_time and timeText together, the way the measures printout fills its time
    // cell.
    QCOMPARE(CWkPrintoutMeasures::timeText(CWkTablePrintout::reformat_time(from),
                                           CWkTablePrintout::reformat_time(to)),
             time);
}

void TestListMembers::materialText_data()
{
    // The quantity text and its numeric value are set separately; the text shows how the value
    // prints.
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("temperature");
    QTest::addColumn<QString>("text");
    // A whole value prints without decimals: 12 gives "12 m³".
    QTest::newRow("whole number stays") << "12" << 12.0 << "0"
                                        << "Beton, 12 m³";
    // 0.333 prints with two decimals and a comma as "0,33". Temperatures of "0" and "-3" add no
    // temperature part to the text.
    QTest::newRow("decimals in the locale") << "0.333" << 0.333 << "-3"
                                            << "Beton, 0,33 m³";
    // An empty quantity leaves two spaces between "Beton," and "m³", and a temperature of "15"
    // adds ", Baustofftemperatur: 15°C".
    QTest::newRow("temperature") << "" << 0.0 << "15"
                                 << "Beton,  m³, Baustofftemperatur: 15°C";
}

void TestListMembers::materialText()
{
    QFETCH(QString, quantity);
    QFETCH(double, value);
    QFETCH(QString, temperature);
    QFETCH(QString, text);
    CWkPrintoutMaterials::Material m;
    m.material = QStringLiteral("Beton");
    m.quantity = quantity;
    m.quantityValue = value;
    m.unit = QStringLiteral("m³");
    m.temperature = temperature;
    // The second argument is empty here, so only the fields set above shape the text.
    QCOMPARE(CWkPrintoutMaterials::materialText(m, QString()), text);
}

void TestListMembers::printRun_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("cells");
    // Dates in the locale's short form; a four-digit year would not read back for sorting.
    QTest::newRow("directives") << 3 << "Kita -  Weisungen.pdf"
                                << "Weisungen:" << QStringList{"Weisung Person", "Erfasst am: 05.03.26"};
    QTest::newRow("services") << 4 << "Kita -  Zusatzleistungen.pdf"
                              << "Zusatzleistungen:" << QStringList{"Zusatz A", "Erfasst am: 02.03.26"};
    QTest::newRow("materials") << 5 << "Kita -  Baustoffe.pdf"
                               << "Baustoffe:" << QStringList{"Dokument: Plan.pdf", "Erfasst am: 05.03.26"};
    QTest::newRow("measures") << 6 << "Kita -  Baumaßnahmen.pdf"
                              << "Wichtige Baumaßnahmen:" << QStringList{"08:00 - 10:30 Uhr", "05.03.26"};
    // Deliveries check labels and dates as separate cells, because each of these may sit on its
    // own line or in its own word in the PDF text.
    QTest::newRow("deliveries") << 7 << "Kita -  Pläne_Dokumente.pdf"
                                << "Pläne und Dokumente:"
                                << QStringList{"Dokument: plan_A.pdf", "Plandatum:", "20.02.26", "21.02.26",
                                               "Übergeben am:",        "02.03.26",   "10.03.26"};
}

void TestListMembers::printRun()
{
    QFETCH(int, type);
    QFETCH(QString, suffix);
    QFETCH(QString, title);
    QFETCH(QStringList, cells);
    ScriptedPrompter prompter;
    RecordingOpener opener;
    // Each type writes its own PDF, so one data row never reads another row's output.
    const QString pdf = m_env->file(QStringLiteral("list%1.pdf").arg(type));
    // Queues the answer to the single text prompt the print run asks, the save path, so no real
    // dialog appears.
    prompter.answerText(pdf);
    CWkMangelListeDialog d(nullptr, 1, type, true);
    d.projectName = QStringLiteral("Kita");
    // Shown before the child widgets are changed and the print button is clicked.
    d.show();
    child<QRadioButton>(&d, "radioButtonAll")->setChecked(true);
    child<QCheckBox>(&d, "checkBoxAnonymous")->setChecked(true);
    child<QPushButton>(&d, "pushButtonPrint")->click();
    QCOMPARE(d.result(), int(QDialog::Accepted));
    // Exactly one prompt may come up; on failure, the prompter's log is printed.
    QVERIFY2(prompter.log().size() == 1, qPrintable(prompter.dump()));
    QVERIFY(prompter.log().at(0).text.endsWith(suffix));
    const QStringList pages = PrintFixture::pdfTexts(pdf);
    // pdfTexts gives one string per page, so its count must equal the PDF's page count.
    QCOMPARE(pages.size(), PdfTools::pdfPages(pdf));
    const QString text = pages.join(QString());
    QVERIFY(text.contains(title));
    for (const QString &cell : qAsConst(cells))
        QVERIFY2(text.contains(cell), qPrintable(cell + QStringLiteral(" in ") + text));
    // Matches a date with a four-digit year, such as 02.03.2026; no printed date may take that
    // form.
    const QRegularExpression longYear(QStringLiteral("\\b\\d\\d\\.\\d\\d\\.\\d{4}\\b"));
    QVERIFY2(!text.contains(longYear), qPrintable(longYear.match(text).captured()));
    // The footer must count all pages, for example "Seite 1/3" when three pages print.
    QVERIFY(text.contains(QStringLiteral("Seite 1/%1").arg(pages.size())));
}

void TestListMembers::everyTextPrintsWhole_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QString>("harder");
    // The index in this list is the type code given to the dialog, from 0 for deficiencies to 9
    // for equipment. Each entry holds the SELECTs for the texts that list prints.
    const QVector<QPair<const char *, QStringList>> lists = {
        {"deficiencies",
         {"SELECT description FROM entry_progress WHERE type=4", "SELECT roomname FROM entry_progress WHERE type=4"}},
        {"obstructions", {"SELECT description FROM entry_progress WHERE type=2"}},
        {"delays", {"SELECT description FROM entry_progress WHERE type=1"}},
        {"directives", {"SELECT description FROM entry_task WHERE type=1"}},
        {"services", {"SELECT description FROM entry_task WHERE type=2"}},
        {"materials",
         {"SELECT material FROM entry_constructionmaterial", "SELECT workflow FROM entry_constructionmaterial",
          "SELECT note FROM entry_constructionmaterial", "SELECT conditions FROM entry_constructionmaterial"}},
        {"measures",
         {"SELECT description FROM entry_constructionmeasure", "SELECT location FROM entry_constructionmeasure",
          "SELECT kks FROM entry_constructionmeasure"}},
        {"plans and documents", {"SELECT comment FROM entry_scheduleddelivery"}},
        {"working hours", {"SELECT comment FROM entry_workforce", "SELECT person_type FROM entry_workforce"}},
        {"equipment",
         {"SELECT equipment FROM entry_equipment", "SELECT operating_zone FROM entry_equipment",
          "SELECT comment FROM entry_equipment", "SELECT downtime_reasons FROM entry_equipment"}}};
    // Every text of a table made harder: several hundred words (a row taller than a page), a
    // line for every word, or a word wider than its column (the font shrinks for it).
    const QVector<QPair<const char *, QString>> variants = {
        {"as kept", QString()},
        {"long", QStringLiteral("%1=%1||' '||%1||' '||%1||' '||%1||' '||%1||' '||%1||' '||%1||' '||%1||' '||%1||' '"
                                "||%1||' '||%1||' '||%1||' '||%1||' '||%1||' '||%1||' '||%1||' '||%1||' '||%1")},
        {"short lines", QStringLiteral("%1=replace(%1,' ',char(10))")},
        {"huge word", QStringLiteral("%1=%1||' Baustelleneinrichtungsflächenbegrenzungszaunüberprüfung'")}};
    // Builds one row per list and variant, forty in all, named for example "measures, huge word".
    for (int type = 0; type < lists.size(); ++type) {
        for (const auto &variant : variants) {
            QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(lists.at(type).first),
                                                                    QLatin1String(variant.first))))
                << type << lists.at(type).second << variant.second;
        }
    }
}

// Every stored text a list shows prints whole, its words in their order in the PDF.
void TestListMembers::everyTextPrintsWhole()
{
    QFETCH(int, type);
    QFETCH(QStringList, shown);
    QFETCH(QString, harder);
    RealisticDiary::Shape shape;
    // Forty reports give enough stored texts for the check at the end that more than ten are
    // collected.
    shape.reports = 40;
    const QString path = m_env->file(QStringLiteral("diary.wl2"));
    QString error;
    QVERIFY2(RealisticDiary::copyAndOpen(shape, path, CWkPrintout::DocumentConnection, &error),
             qPrintable(error));
    // Takes the connection that copyAndOpen opened; false keeps it from being opened a second
    // time.
    QSqlDatabase db = QSqlDatabase::database(CWkPrintout::DocumentConnection, false);
    QSqlQuery q(db);
    // Splits a SELECT into its column, its table and the rest, which is the WHERE clause with its
    // leading space. The UPDATE built from it then changes exactly the rows that the SELECT reads.
    static const QRegularExpression select(QStringLiteral("^SELECT (\\w+) FROM (\\w+)(.*)$"));
    // The first text of each list made harder: one word too wide for two columns stops the
    // print with a message instead.
    if (!harder.isEmpty()) {
        // Only the first SELECT is changed. For "SELECT description FROM entry_progress WHERE
        // type=2" with "short lines", the statement becomes "UPDATE entry_progress SET
        // description=replace(description,' ',char(10))  WHERE type=2".
        for (const QString &s : {shown.first()}) {
            const auto m = select.match(s);
            QVERIFY(m.hasMatch());
            const QString update = QStringLiteral("UPDATE %1 SET %2 %3")
                                       .arg(m.captured(2), harder.arg(m.captured(1)), m.captured(3));
            QVERIFY2(q.exec(update), qPrintable(update + q.lastError().text()));
        }
    }
    QStringList texts;
    // The texts are read after the update, so the expected words are those of the harder version.
    for (const QString &s : qAsConst(shown)) {
        QVERIFY2(q.exec(s), qPrintable(s));
        while (q.next())
            texts << q.value(0).toString();
    }
    // More than ten texts keep the check from passing when almost nothing is stored.
    QVERIFY(texts.size() > 10);

    ScriptedPrompter prompter;
    RecordingOpener opener;
    const QString pdf = m_env->file(QStringLiteral("list%1.pdf").arg(type));
    // The old PDF is removed first, so the existence check below proves this run wrote the file.
    QFile::remove(pdf);
    prompter.answerText(pdf);
    CWkMangelListeDialog d(nullptr, 1, type, true);
    d.projectName = QStringLiteral("Kita");
    d.show();
    child<QRadioButton>(&d, "radioButtonAll")->setChecked(true);
    child<QCheckBox>(&d, "checkBoxAnonymous")->setChecked(true);
    child<QCheckBox>(&d, "checkBoxFirma")->setChecked(false);
    child<QCheckBox>(&d, "checkBoxDate")->setChecked(false);
    child<QPushButton>(&d, "pushButtonPrint")->click();
    // When no PDF appears, the prompter's log shows which prompt came up instead.
    QVERIFY2(QFile::exists(pdf), qPrintable(prompter.dump()));
    QVERIFY(PdfTools::pdfPages(pdf) > 0);
    // Compares the PDF's word stream with every stored text and names each text whose words are
    // not all printed in order.
    const QStringList missing = PdfTools::unprintedTexts(PdfTools::pdfWordStream(pdf), texts);
    QVERIFY2(missing.isEmpty(), qPrintable(QString::number(missing.size()) + QLatin1String(" cut short:\n") +
                                           missing.join(QLatin1Char('\n'))));
    // Closes the diary connection before the next data row copies and opens a diary under the same
    // path.
    db.close();
}

void TestListMembers::entryLongerThanPages_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("update");
    // Each update changes one entry, picked by its id, for the list type in the same row.
    QTest::newRow("deficiencies, with thumbnails")
        << 0 << "UPDATE entry_progress SET description=:text WHERE id=401";
    QTest::newRow("delays") << 2 << "UPDATE entry_progress SET description=:text WHERE id=201";
    QTest::newRow("measures") << 6 << "UPDATE entry_constructionmeasure SET description=:text WHERE id=1";
}

// One entry of a few thousand words goes on over the pages in its column, in a large font on a
// narrow page: every word once and in order, none reaching into another's place, and every page
// numbered of the pages printed.
void TestListMembers::entryLongerThanPages()
{
    QFETCH(int, type);
    QFETCH(QString, update);
    // The one long word sets the first column's width; the font is made smaller for it.
    const QString longWord = QStringLiteral("Baustelleneinrichtungsflaechenbegrenzung");
    QStringList tokens;
    // Zero-padded tokens T0001 to T2500, each four digits, so the token pattern below finds every
    // one and their order can be compared.
    for (int i = 1; i <= 2500; ++i)
        tokens << QStringLiteral("T%1").arg(i, 4, 10, QLatin1Char('0'));
    QSqlQuery q(CWkPrintout::database());
    q.prepare(update);
    // The long word comes first, so it lands on the first page, which the check after the token
    // comparison relies on.
    q.bindValue(QStringLiteral(":text"), longWord + QLatin1Char(' ') + tokens.join(QLatin1Char(' ')));
    QVERIFY(q.exec());

    CWkConfig *config = CWkConfig::self();
    // The destructor puts back the font and margins when the function returns, even when a QVERIFY
    // or QCOMPARE fails early. This way later tests print with the settings as they were.
    struct Restore {
        CWkConfig *config;
        QFont font;
        int left;
        int right;
        ~Restore()
        {
            config->contentsFont = font;
            config->leftMargin = left;
            config->rightMargin = right;
        }
    } restore{config, config->contentsFont, config->leftMargin, config->rightMargin};
    // A 16 point font with 40 as both margins leaves a narrow column, so the one entry has to run
    // over several pages.
    config->contentsFont.setPointSize(16);
    config->leftMargin = 40;
    config->rightMargin = 40;

    ScriptedPrompter prompter;
    RecordingOpener opener;
    std::unique_ptr<CWkListPrintout> list;
    if (type == 0) {
        // Deficiencies need their own printout class, with an extra false argument, and print
        // their thumbnails in the list.
        auto deficiencies = std::make_unique<CWkMangelPrintout>(nullptr, 1);
        QVERIFY(deficiencies->read_data(bits("010"), false, QDate(), QDate(), {}, false));
        deficiencies->imagesInList = true;
        list = std::move(deficiencies);
    } else {
        list = member(type);
        QVERIFY(list->read_data(bits("010"), false, QDate(), QDate(), {}));
    }
    const QString pdf = m_env->file(QStringLiteral("lang%1.pdf").arg(type));
    // Prints straight to a PDF without the dialog, using the same columns that the dialog would
    // use for this type.
    list->print(CWkPrintout::OutputPdf, pdf, false, CWkMangelListeDialog::printFractions(type));
    QCOMPARE(prompter.count(Prompter::Critical), 0);
    // The print must finish without a critical prompt and with exactly one warning.
    QCOMPARE(prompter.count(Prompter::Warning), 1);

    const QStringList texts = PrintFixture::pdfTexts(pdf);
    const int pages = PdfTools::pdfPages(pdf);
    // More than three pages, so the continuation over pages really occurs.
    QVERIFY(pages > 3);
    QCOMPARE(texts.size(), pages);
    // The page count the printout keeps for its footers must match the pages in the PDF.
    QCOMPARE(list->pageCount, pages);
    QStringList printed;
    static const QRegularExpression token(QStringLiteral("\\bT\\d{4}\\b"));
    // Each page's last line must read "Seite i/N", for example "Seite 2/5" on the second of five
    // pages. Tokens are collected page by page.
    for (int i = 0; i < pages; ++i) {
        QVERIFY2(
            PrintFixture::lastLine(texts.at(i)).contains(QStringLiteral("Seite %1/%2").arg(i + 1).arg(pages)),
            qPrintable(texts.at(i)));
        for (auto it = token.globalMatch(texts.at(i)); it.hasNext();)
            printed << it.next().captured(0);
    }
    // Equal lists mean every token printed exactly once, in its original order.
    QCOMPARE(printed, tokens);
    QVERIFY(texts.first().contains(longWord));

    // No word runs into another: word boxes on one line do not overlap.
    const QList<PdfTools::Word> words = PdfTools::pdfWords(pdf);
    // The inner loop compares each word only with the words after it on the same page, so pdfWords
    // must list a page's words together.
    for (int i = 0; i < words.size(); ++i) {
        for (int j = i + 1; j < words.size() && words.at(j).page == words.at(i).page; ++j) {
            const QRectF a = words.at(i).box;
            const QRectF b = words.at(j).box;
            // sameLine is how far the two boxes overlap vertically, and across is how far they
            // overlap horizontally. Each is negative when the boxes do not overlap.
            const double sameLine = qMin(a.bottom(), b.bottom()) - qMax(a.top(), b.top());
            const double across = qMin(a.right(), b.right()) - qMax(a.left(), b.left());
            // Two words under half of the smaller height apart in overlap are on different lines.
            // Otherwise they may overlap by at most 0.5 across. For example, 10-high boxes
            // overlapping by 8 vertically count as one line.
            QVERIFY2(sameLine < qMin(a.height(), b.height()) / 2 || across <= 0.5,
                     qPrintable(words.at(i).text + QLatin1String(" over ") + words.at(j).text));
        }
    }
    if (type == 0) {
        // The thumbnails of the two deficiencies with photos (two and one), the long one's after
        // its last page of text; the other pictures are the two logos of every page.
        int images = 0;
        for (int count : PrintFixture::pdfImagesPerPage(pdf))
            images += count;
        // Two logo images per page are taken off, and three thumbnails must remain; with 5 pages,
        // for instance, 13 images are expected.
        QCOMPARE(images - 2 * pages, 3);
    }
}

QTEST_MAIN(TestListMembers)
#include "tst_listmembers.moc"
