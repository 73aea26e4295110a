/*
 * Checks the company list printout: the ORDER BY clause built from the sort settings, the split of
 * the page width into three columns, which rows are read and in what order, how many blocks land
 * on a page, and where each block's words stand in the written PDF. Helpers read back "last
 * name|company" for each row and insert plain companies of category 2. The sort settings are
 * globals, so cleanup restores them to pos ascending after each test; init reopens the list
 * fixture before each one.
 */
#include "../lists/listfixture.h"
#include "testenv.h"

#include "platform/opener.h"
#include "platform/scriptedprompter.h"
#include "printing/lists/cwkcompanysort.h"
#include "printing/lists/cwkprintfirmlist.h"

#include <QtTest>

#include <memory>

namespace
{
// "last name|company" of every row.
QStringList names(const CWkPrintout &p)
{
    // Columns 2 and 3 of a row hold the last name and the company. A person without a company
    // therefore reads "Schulz|", and a company without a person reads "|Alpha Bau".
    QStringList out;
    for (const QVector<QString> &row : p.rows)
        out << row.at(2) + QLatin1Char('|') + row.at(3);
    return out;
}

bool addCompany(int id, const QString &name)
{
    QSqlQuery q(CWkPrintout::database());
    // The id doubles as pos, so under the default order the added companies sort in the order of
    // their ids.
    q.prepare(QStringLiteral(
        "INSERT INTO company (id, category, type, firstname, lastname, company, street, plz, "
        "city, telephone, telefax, mobile, email, pos) VALUES (:id, 2, 'Ausbau', '', '', :name, "
        "'Weg 1', '', 'Stadt', '', '', '', '', :id)"));
    q.bindValue(QStringLiteral(":id"), id);
    q.bindValue(QStringLiteral(":name"), name);
    return PrintFixture::exec(q);
}
} // namespace

class TestCompanyList : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void orderClause_data();
    void orderClause();
    void columnWidths_data();
    void columnWidths();
    void rowsInOrder();
    void pagesOfBlocks();
    void blocksHoldTheirLines_data();
    void blocksHoldTheirLines();

private:
    std::unique_ptr<TestEnv> m_env;
};

void TestCompanyList::initTestCase()
{
    m_env = std::make_unique<TestEnv>();
}

void TestCompanyList::init()
{
    QVERIFY(ListFixture::open(m_env->file(QStringLiteral("companies.wl2"))));
}

void TestCompanyList::cleanup()
{
    // The list reads these global sort settings, so a test that changes them would otherwise carry
    // its order into the next test.
    sortColumnCompany1 = sortColumnCompany2 = QStringLiteral("pos");
    sortOrderCompany1 = sortOrderCompany2 = 0;
}

void TestCompanyList::orderClause_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<int>("order");
    QTest::addColumn<QString>("clause");
    QTest::newRow("start") << "pos" << 0 << " ORDER BY pos ASC";
    QTest::newRow("field descending") << "email" << 1 << " ORDER BY email DESC";
    // Any order value other than 1 gives ASC, as the value 7 shows.
    QTest::newRow("unknown order") << "city" << 7 << " ORDER BY city ASC";
    // A column that is not a plain field name, or an empty one, falls back to pos and also to ASC,
    // even when DESC was asked for.
    QTest::newRow("statement text") << "company; DROP TABLE company" << 1 << " ORDER BY pos ASC";
    QTest::newRow("empty") << "" << 1 << " ORDER BY pos ASC";
}

void TestCompanyList::orderClause()
{
    QFETCH(QString, column);
    QFETCH(int, order);
    QFETCH(QString, clause);
    QCOMPARE(CWkCompanySort::orderClause(column, order), clause);
}

void TestCompanyList::columnWidths_data()
{
    QTest::addColumn<int>("m1");
    QTest::addColumn<int>("m2");
    QTest::addColumn<int>("m3");
    QTest::addColumn<QList<int>>("widths");
    // width 1000, gap 30: initial 200, 370, 370
    QTest::newRow("texts fit") << 150 << 300 << 370 << QList<int>{200, 370, 370};
    // Measured widths of 100+200+600 = 900 leave 40, shared in thirds of 13 each. That gives 113,
    // 213 and 613, with 1 lost to integer division.
    QTest::newRow("long e-mail shares the rest") << 100 << 200 << 600 << QList<int>{113, 213, 613};
    // When the first two measures (300+500) take their full width, the third column gets only the
    // rest: 940-800 = 140.
    QTest::newRow("overfull") << 300 << 500 << 400 << QList<int>{300, 500, 140};
}

void TestCompanyList::columnWidths()
{
    QFETCH(int, m1);
    QFETCH(int, m2);
    QFETCH(int, m3);
    QFETCH(QList<int>, widths);
    int w1 = 0, w2 = 0, w3 = 0;
    CWkPrintFirmList::column_widths(1000, 30, m1, m2, m3, w1, w2, w3);
    QCOMPARE((QList<int>{w1, w2, w3}), widths);
    // The three widths and two gaps never exceed the width, and at most 2 is lost to rounding.
    QVERIFY(w1 + w2 + w3 + 60 <= 1000);
    QVERIFY(w1 + w2 + w3 + 60 > 1000 - 3);
    // A block taller than the body still counts as one row per page, not zero.
    QCOMPARE(CWkPrintFirmList::rows_per_page(100, 300), 1);
}

void TestCompanyList::rowsInOrder()
{
    // The stored name carries extra blanks and a line break; the expected list shows it read back
    // as "Neu Bau".
    QVERIFY(addCompany(30, QStringLiteral("  Neu \n  Bau  ")));
    {
        CWkPrintFirmList p(nullptr);
        QVERIFY(p.read_data());
        // persons first, by pos; the hidden copy (category -2) never
        QCOMPARE(names(p), (QStringList{"Meier|Alpha Bau", "Schulz|", "|Alpha Bau", "|alpha bau",
                                        "|Zeta GmbH", "|O'Brien Bau", "|", "|", "|", "|Neu Bau"}));
        // Every row holds 11 text columns.
        QCOMPARE(p.rows.first().size(), 11);
    }
    // Sort by last name descending first, then by company ascending.
    sortColumnCompany1 = QStringLiteral("lastname");
    sortOrderCompany1 = 1;
    sortColumnCompany2 = QStringLiteral("company");
    sortOrderCompany2 = 0;
    CWkPrintFirmList p(nullptr);
    QVERIFY(p.read_data());
    // the stored text orders, leading blanks included
    QCOMPARE(names(p).mid(0, 7),
             (QStringList{"Schulz|", "Meier|Alpha Bau", "|", "|", "|", "|Neu Bau", "|Alpha Bau"}));
}

void TestCompanyList::pagesOfBlocks()
{
    ScriptedPrompter prompter;
    RecordingOpener opener;
    // Learn how many blocks fit a page, then print exactly that many and one more.
    int perPage = 0;
    {
        // A probe print lays out the page, so its body and block heights can be read afterwards.
        CWkPrintFirmList p(nullptr);
        p.print(CWkPrintout::OutputPdf, m_env->file(QStringLiteral("probe.pdf")), false);
        perPage = CWkPrintFirmList::rows_per_page(p.bodyHeight, p.blockHeight);
    }
    // Needed so that at least one company is added below.
    QVERIFY(perPage > 2);
    // the two persons and perPage - 2 companies
    QVERIFY(QSqlQuery(CWkPrintout::database()).exec(QStringLiteral("DELETE FROM company WHERE category=2")));
    for (int id = 100; id < 100 + perPage - 2; ++id)
        QVERIFY(addCompany(id, QStringLiteral("Firma %1").arg(id)));
    for (const int pages : {1, 2}) {
        if (pages == 2)
            QVERIFY(addCompany(999, QStringLiteral("Firma zuletzt")));
        CWkPrintFirmList p(nullptr);
        const QString pdf = m_env->file(QStringLiteral("firmen%1.pdf").arg(pages));
        p.print(CWkPrintout::OutputPdf, pdf, false);
        // That is perPage rows on the first pass and perPage+1 on the second.
        QCOMPARE(p.rows.size(), perPage + pages - 1);
        const QStringList texts = PrintFixture::pdfTexts(pdf);
        QCOMPARE(PdfTools::pdfPages(pdf), pages);
        QCOMPARE(texts.size(), pages);
        const QString all = texts.join(QString());
        for (int i = 0; i < pages; ++i) {
            QVERIFY(texts.at(i).contains(QStringLiteral("Firmenliste")));
            QVERIFY(texts.at(i).contains(QStringLiteral("Seite %1/%2").arg(i + 1).arg(pages)));
        }
        // every block has its labels, values or not
        QCOMPARE(all.count(QStringLiteral("E-mail:")), p.rows.size());
        QCOMPARE(all.count(QStringLiteral("Handy:")), p.rows.size());
        // Persons come before companies in the printed order.
        QVERIFY(all.indexOf(QStringLiteral("Schulz")) < all.indexOf(QStringLiteral("Firma 100")));
    }
    QVERIFY(prompter.log().isEmpty());
}

void TestCompanyList::blocksHoldTheirLines_data()
{
    QTest::addColumn<bool>("addressed");
    // Without any address on the page the address lines measured nothing.
    QTest::newRow("no addresses") << false;
    QTest::newRow("one full address") << true;
}

void TestCompanyList::blocksHoldTheirLines()
{
    QFETCH(bool, addressed);
    QSqlDatabase db = CWkPrintout::database();
    // All companies are removed, so the page holds only the blocks inserted here.
    QVERIFY(QSqlQuery(db).exec(QStringLiteral("DELETE FROM company")));
    ReportFixture f(db);
    // Inserts a person, then a company without any address, and in the second data row a company
    // with every address and contact field.
    f.insert(QStringLiteral("company"),
             {{"category", 1}, {"firstname", "Anna"}, {"lastname", "Alt"}, {"pos", 1}});
    f.insert(QStringLiteral("company"), {{"category", 2}, {"company", "Muster Bau"}, {"pos", 2}});
    if (addressed)
        f.insert(QStringLiteral("company"), {{"category", 2},
                                             {"company", "Beta Bau"},
                                             {"street", "Hauptstraße 5"},
                                             {"plz", "12345"},
                                             {"city", "Lindach"},
                                             {"telephone", "0123"},
                                             {"telefax", "0124"},
                                             {"mobile", "0170"},
                                             {"email", "post@beta.de"},
                                             {"pos", 3}});
    QVERIFY2(f.ok(), qPrintable(f.error()));

    ScriptedPrompter prompter;
    RecordingOpener opener;
    const QString pdf = m_env->file(QStringLiteral("blocks.pdf"));
    {
        CWkPrintFirmList p(nullptr);
        p.print(CWkPrintout::OutputPdf, pdf, false);
    }
    // pdfWords gives each word with its page and box. The first word of each block's name serves
    // as that block's head.
    const QList<PdfTools::Word> words = PdfTools::pdfWords(pdf);
    QList<PdfTools::Word> heads = {PdfTools::wordsNamed(words, QStringLiteral("Anna")).value(0),
                                   PdfTools::wordsNamed(words, QStringLiteral("Muster")).value(0)};
    if (addressed)
        heads << PdfTools::wordsNamed(words, QStringLiteral("Beta")).value(0);
    // Every label is expected to start at the left edge of the first block's head.
    const double column3 = heads.first().box.left();
    // The top of the page-number word bounds the last block from below.
    const double pageFoot = PdfTools::wordsNamed(words, QStringLiteral("Seite")).value(0).box.top();
    const QStringList labels = {QStringLiteral("Telefon:"), QStringLiteral("Telefax:"),
                                QStringLiteral("Handy:"), QStringLiteral("E-mail:")};
    for (const QString &label : labels)
        QCOMPARE(PdfTools::wordsNamed(words, label).size(), heads.size());
    // The words of a block stand below its head and above the next block's head.
    const auto inBlock = [&](int block, const PdfTools::Word &w) {
        // A block ends where the next head starts, and the last block ends at the page footer. The
        // 0.5 tolerance allows for rounding in the word boxes.
        const double bottom = block + 1 < heads.size() ? heads.at(block + 1).box.top() : pageFoot;
        return w.page == 1 && w.box.top() >= heads.at(block).box.bottom() - 0.5 &&
               w.box.bottom() <= bottom + 0.5;
    };
    for (int b = 0; b < heads.size(); ++b) {
        QVERIFY2(!heads.at(b).text.isEmpty(), qPrintable(QString::number(b)));
        // Heads stand one below the other without overlapping.
        if (b > 0)
            QVERIFY(heads.at(b).box.top() > heads.at(b - 1).box.bottom());
        double previous = heads.at(b).box.top();
        for (const QString &label : labels) {
            QList<PdfTools::Word> inside;
            for (const PdfTools::Word &w : PdfTools::wordsNamed(words, label)) {
                if (inBlock(b, w))
                    inside << w;
            }
            const QString where = QStringLiteral("block %1, %2").arg(b).arg(label);
            // Each label must occur exactly once inside the block.
            QVERIFY2(inside.size() == 1, qPrintable(where));
            QVERIFY2(inside.first().box.top() > previous, qPrintable(where)); // in order, one below the other
            // All labels share the left edge taken as column3.
            QVERIFY2(qAbs(inside.first().box.left() - column3) < 0.5, qPrintable(where));
            previous = inside.first().box.top();
        }
    }
    if (addressed) {
        const auto at = [&](const QString &text) { return PdfTools::wordsNamed(words, text).value(0); };
        for (const QString &address : {QStringLiteral("Hauptstraße"), QStringLiteral("12345")}) {
            // Beta Bau's address lines must lie within its own block.
            QVERIFY2(inBlock(2, at(address)), qPrintable(address));
            // in column 2, where the company stands
            QVERIFY(qAbs(at(address).box.left() - heads.at(1).box.left()) < 0.5);
            // The address text ends left of the label column, so it never overlaps the labels.
            QVERIFY(at(address).box.right() < column3);
        }
        // The street line stands above the postcode line.
        QVERIFY(at(QStringLiteral("Hauptstraße")).box.top() < at(QStringLiteral("12345")).box.top());
        // Each value stands on its label's line.
        const QStringList values = {QStringLiteral("0123"), QStringLiteral("0124"), QStringLiteral("0170"),
                                    QStringLiteral("post@beta.de")};
        for (int k = 0; k < labels.size(); ++k) {
            const PdfTools::Word value = at(values.at(k));
            QVERIFY2(inBlock(2, value), qPrintable(values.at(k)));
            const QList<PdfTools::Word> same = PdfTools::wordsNamed(words, labels.at(k));
            // The label's last occurrence belongs to the third block, the lowest head on the page.
            // The value must share that label's top and stand to its right.
            QVERIFY(qAbs(same.last().box.top() - value.box.top()) < 0.5);
            QVERIFY(value.box.left() > same.last().box.right());
        }
    }
    // Neither layout asked the user anything.
    QVERIFY(prompter.log().isEmpty());
}

QTEST_MAIN(TestCompanyList)
#include "tst_companylist.moc"
