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
    QStringList out;
    for (const QVector<QString> &row : p.rows)
        out << row.at(2) + QLatin1Char('|') + row.at(3);
    return out;
}

bool addCompany(int id, const QString &name)
{
    QSqlQuery q(CWkPrintout::database());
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
    QTest::newRow("unknown order") << "city" << 7 << " ORDER BY city ASC";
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
    QTest::newRow("long e-mail shares the rest") << 100 << 200 << 600 << QList<int>{113, 213, 613};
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
    QVERIFY(w1 + w2 + w3 + 60 <= 1000);
    QVERIFY(w1 + w2 + w3 + 60 > 1000 - 3);
    QCOMPARE(CWkPrintFirmList::rows_per_page(100, 300), 1);
}

void TestCompanyList::rowsInOrder()
{
    QVERIFY(addCompany(30, QStringLiteral("  Neu \n  Bau  ")));
    {
        CWkPrintFirmList p(nullptr);
        QVERIFY(p.read_data());
        // persons first, by pos; the hidden copy (category -2) never
        QCOMPARE(names(p), (QStringList{"Meier|Alpha Bau", "Schulz|", "|Alpha Bau", "|alpha bau",
                                        "|Zeta GmbH", "|O'Brien Bau", "|", "|", "|", "|Neu Bau"}));
        QCOMPARE(p.rows.first().size(), 11);
    }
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
        CWkPrintFirmList p(nullptr);
        p.print(CWkPrintout::OutputPdf, m_env->file(QStringLiteral("probe.pdf")), false);
        perPage = CWkPrintFirmList::rows_per_page(p.bodyHeight, p.blockHeight);
    }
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
        QVERIFY(all.indexOf(QStringLiteral("Schulz")) < all.indexOf(QStringLiteral("Firma 100")));
    }
    QVERIFY(prompter.log().isEmpty());
}

QTEST_MAIN(TestCompanyList)
#include "tst_companylist.moc"
