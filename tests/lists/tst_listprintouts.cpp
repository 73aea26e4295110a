/*
 * Exercises the list printouts: proposed PDF names, how the obstruction, delay and deficiency
 * lists filter and sort their rows, the text of single cells, parsing of stored dates, the photo
 * annex, the written PDF, progress reports, cancellation and write failures. Every slot runs
 * against the fixture database that init() opens again before it, under the German default locale
 * set once in initTestCase, so expected texts such as "Erfasst am: 02.03.26" match. Slots that
 * print answer the save dialog through ScriptedPrompter with a path from TestEnv and read back
 * what RecordingOpener was asked to open. The filter bit strings mean, by the row names in
 * filters_data, current report only, rows without company too, and chosen companies only; sort bit
 * strings pick date over company, then ascending.
 */
#include "listfixture.h"
#include "testenv.h"

#include "document/kqrcompanyformat.h"
#include "document/models/reportindexes.h"
#include "platform/opener.h"
#include "platform/scriptedprompter.h"
#include "printing/cwkpdfname.h"
#include "printing/lists/cwkmangelprintout.h"
#include "printing/lists/cwkprintoutdelays.h"
#include "printing/lists/cwkprintoutobstructions.h"

#include <QApplication>
#include <QLocale>
#include <QtTest>

#include <memory>

namespace
{
// Builds a bit array as long as the pattern, with bit i set only where character i is '1'; any
// other character leaves the bit clear. For example "010" gives three bits with only bit 1 set,
// and an empty pattern gives an empty array.
QBitArray bits(const char *pattern)
{
    const int n = int(qstrlen(pattern));
    QBitArray b(n);
    for (int i = 0; i < n; ++i)
        b.setBit(i, pattern[i] == '1');
    return b;
}

// Collects cell c of every row in row order; QVector::value returns an empty string for a row with
// fewer than c + 1 cells, so short rows add "" instead of failing.
QStringList column(const CWkPrintout &p, int c)
{
    QStringList out;
    for (const QVector<QString> &row : p.rows)
        out << row.value(c);
    return out;
}

// Formats a fixture report's date in the default locale's short form; under the German default
// this is day.month.two-digit-year, as in "02.03.26".
QString shortDate(int report)
{
    return QLocale().toString(ListFixture::reportDate(report), QLocale::ShortFormat);
}

// The deficiency list of every report as the dialog prepares it with both photo albums as an
// annex and thumbnails in the table.
bool readWithAnnex(CWkMangelPrintout &list, const QBitArray &filter)
{
    // A failed read returns false before sorting, so the caller's QVERIFY stops the slot.
    if (!list.read_data(filter, false, QDate(), QDate(), {}, true))
        return false;
    // Date ascending; the sort must come before readImagesInfo because the related-photo map is
    // keyed by row positions in the sorted table.
    list.sort(bits("11"));
    // The last two flags are the annex and unrelated-photo switches, as annexPhotos names them, so
    // both albums are read.
    list.readImagesInfo(filter, false, QDate(), QDate(), {}, true, true);
    list.imagesInList = true;
    return true;
}
} // namespace

// Qt Test class whose private slots QTest runs in declaration order, each data slot feeding the
// slot of the same name row by row.
class TestListPrintouts : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void pdfNames_data();
    void pdfNames();
    void filters_data();
    void filters();
    void sortOrders_data();
    void sortOrders();
    void equalRowsKeepStoredOrder_data();
    void equalRowsKeepStoredOrder();
    void progressCells();
    void storedDates_data();
    void storedDates();
    void descriptionCell_data();
    void descriptionCell();
    void deficiencyRuns_data();
    void deficiencyRuns();
    void annexPhotos_data();
    void annexPhotos();
    void failedRelatedQueryKeepsCountWithMap();
    void familyAfterDeficiencyHasNoThumbnails();
    void deficiencyPdf();
    void familyPdfDates_data();
    void familyPdfDates();
    void runProgress();
    void cancelledRun_data();
    void cancelledRun();
    void cancelledInTheAnnex();
    void unwritablePdf();

private:
    // Created once in initTestCase and kept for the whole run; file() gives the paths of the
    // fixture database and of every PDF written here.
    std::unique_ptr<TestEnv> m_env;
};

void TestListPrintouts::initTestCase()
{
    m_env = std::make_unique<TestEnv>();
    // Must be set before any slot, since shortDate and the printouts both format with a
    // default-constructed QLocale.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

void TestListPrintouts::init()
{
    // Runs before every slot, so each one starts from the fixture file; if the open fails, only
    // that slot fails.
    QVERIFY(ListFixture::open(m_env->file(QStringLiteral("lists.wl2"))));
}

// The rows pin the name rules the dialog proposes: with an empty number a double space stays
// before the title, slashes and control characters become underscores, and leading or trailing
// spaces and dots are dropped. Traced example: "../../etc/x" turns its slashes into ".._.._etc_x",
// then the leading dots go, giving "_.._etc_x".
void TestListPrintouts::pdfNames_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("project");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("expected");
    QTest::newRow("deficiency list, two blanks") << int(CWkPdfName::DeficiencyList) << "Neubau Schule"
                                                 << ""
                                                 << "Neubau Schule -  Mängelliste.pdf";
    QTest::newRow("print command, no project") << int(CWkPdfName::ObstructionList) << ""
                                               << ""
                                               << " -  Behinderungen.pdf";
    QTest::newRow("plans") << int(CWkPdfName::DeliveryList) << "P"
                           << ""
                           << "P -  Pläne_Dokumente.pdf";
    QTest::newRow("report") << int(CWkPdfName::Report) << "Neubau Schule"
                            << "12"
                            << "Neubau Schule - Bericht 12.pdf";
    QTest::newRow("separators and dots stay in the folder") << int(CWkPdfName::Report) << "../../etc/x"
                                                            << "3/4"
                                                            << "_.._etc_x - Bericht 3_4.pdf";
    QTest::newRow("control characters") << int(CWkPdfName::CompanyList) << QStringLiteral("A\nB\tC ") << ""
                                        << "A_B_C -  Firmenliste.pdf";
    QTest::newRow("hidden name") << int(CWkPdfName::Equipment) << " .Bau. "
                                 << ""
                                 << "Bau -  Geräteeinsatz.pdf";
}

void TestListPrintouts::pdfNames()
{
    QFETCH(int, kind);
    QFETCH(QString, project);
    QFETCH(QString, number);
    QFETCH(QString, expected);
    // The kind travels as int through the data table and is cast back to the enum here.
    QCOMPARE(CWkPdfName::proposed(CWkPdfName::Kind(kind), project, number), expected);
}

// The rows show how the filters combine: an empty id list with the chosen-companies bit means all
// companies; a reversed range still selects the days between its ends; and the current-report bit
// together with a range that excludes that report's day yields no rows.
void TestListPrintouts::filters_data()
{
    QTest::addColumn<bool>("delays");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<int>("current");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QList<int>>("ids");
    QTest::addColumn<QStringList>("expected");

    // An invalid date; filters() turns from.isValid() into the range flag, so these rows read
    // without a date range.
    const QDate none;
    const QStringList withCompany = {"Behinderung A",      "Behinderung B", "Behinderung Leer",
                                     "Behinderung Person", "Behinderung X", "Behinderung Zwei"};
    QTest::newRow("all reports, rows with company")
        << false << "000" << 1 << none << none << QList<int>() << withCompany;
    QTest::newRow("rows without company too") << false << "010" << 1 << none << none << QList<int>()
                                              << (QStringList(withCompany) << "Behinderung ohne"
                                                                           << "Behinderung weg");
    QTest::newRow("current report") << false << "100" << 1 << none << none << QList<int>()
                                    << QStringList{"Behinderung A", "Behinderung Person"};
    QTest::newRow("current report, without company")
        << false << "110" << 1 << none << none << QList<int>()
        << QStringList{"Behinderung A", "Behinderung Person", "Behinderung weg"};
    QTest::newRow("one day") << false << "010" << 1 << QDate(2026, 3, 5) << QDate(2026, 3, 5) << QList<int>()
                             << QStringList{"Behinderung B", "Behinderung Zwei"};
    QTest::newRow("reversed range") << false << "010" << 1 << QDate(2026, 3, 10) << QDate(2026, 3, 3)
                                    << QList<int>()
                                    << QStringList{"Behinderung B", "Behinderung Leer", "Behinderung ohne",
                                                   "Behinderung Zwei"};
    QTest::newRow("current report outside the range")
        << false << "110" << 1 << QDate(2026, 3, 5) << QDate(2026, 3, 10) << QList<int>() << QStringList();
    QTest::newRow("chosen companies") << false << "001" << 1 << none << none << QList<int>{10, 11}
                                      << QStringList{"Behinderung A", "Behinderung Zwei"};
    QTest::newRow("chosen, empty list means all")
        << false << "001" << 1 << none << none << QList<int>() << withCompany;
    QTest::newRow("chosen and without company")
        << false << "011" << 1 << none << none << QList<int>{12}
        << QStringList{"Behinderung B", "Behinderung X", "Behinderung ohne", "Behinderung weg"};
    QTest::newRow("delays only") << true << "010" << 1 << none << none << QList<int>()
                                 << QStringList{"Verzug A"};
}

void TestListPrintouts::filters()
{
    QFETCH(bool, delays);
    QFETCH(QString, filter);
    QFETCH(int, current);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QList<int>, ids);
    QFETCH(QStringList, expected);

    // Held through the base class so both list families go through the same read_data call; the
    // current report id is passed to the constructor.
    std::unique_ptr<CWkListPrintout> list;
    if (delays)
        list = std::make_unique<CWkPrintoutDelays>(nullptr, current);
    else
        list = std::make_unique<CWkPrintoutObstructions>(nullptr, current);
    QVERIFY(list->read_data(bits(filter.toLatin1().constData()), from.isValid(), from, to, ids));
    QStringList got = column(*list, 0);
    // Both sides are sorted because only which rows are read is under test here, not their order.
    got.sort();
    expected.sort();
    QCOMPARE(got, expected);
    // Obstruction and delay rows always carry six cells, empty ones included.
    for (const QVector<QString> &row : qAsConst(list->rows))
        QCOMPARE(row.size(), 6);
}

void TestListPrintouts::sortOrders_data()
{
    // Traced from the rows: "Alpha Bau" and "alpha bau" compare equal, since A stays before Zwei
    // in both directions; rows without company or date sort lowest; and ties keep their read
    // order.
    QTest::addColumn<QString>("sortBits");
    QTest::addColumn<QStringList>("expected");
    // Rows: A (Alpha Bau, 2 March), Zwei (alpha bau, 5 March), B (Zeta, 5 March),
    // X (Zeta, no date), weg and ohne (no company, 2 and 10 March).
    QTest::newRow("company descending")
        << "00" << QStringList{"Behinderung X",    "Behinderung B",   "Behinderung A",
                               "Behinderung Zwei", "Behinderung weg", "Behinderung ohne"};
    QTest::newRow("company ascending")
        << "01" << QStringList{"Behinderung weg",  "Behinderung ohne", "Behinderung A",
                               "Behinderung Zwei", "Behinderung X",    "Behinderung B"};
    QTest::newRow("date descending") << "10"
                                     << QStringList{"Behinderung ohne", "Behinderung Zwei", "Behinderung B",
                                                    "Behinderung weg",  "Behinderung A",    "Behinderung X"};
    QTest::newRow("date ascending") << "11"
                                    << QStringList{"Behinderung X",    "Behinderung weg", "Behinderung A",
                                                   "Behinderung Zwei", "Behinderung B",   "Behinderung ohne"};
}

void TestListPrintouts::sortOrders()
{
    QFETCH(QString, sortBits);
    QFETCH(QStringList, expected);
    CWkPrintoutObstructions list(nullptr, 1);
    // Rows without company plus companies 10, 11 and 12 select all six rows named above.
    QVERIFY(list.read_data(bits("011"), false, QDate(), QDate(), {10, 11, 12}));
    list.sort(bits(sortBits.toLatin1().constData()));
    QCOMPARE(column(list, 0), expected);
}

void TestListPrintouts::equalRowsKeepStoredOrder_data()
{
    QTest::addColumn<bool>("deficiencies");
    QTest::addColumn<bool>("range");
    QTest::addColumn<QString>("sortBits");
    QTest::addColumn<QStringList>("expected");
    // Rows of one day and company print in stored order, whichever report holds them and
    // however the rows were read.
    const QStringList obstructions = {"Behinderung B", "Behinderung früh", "Behinderung spät"};
    // Only Zeta GmbH rows of report 2's day are compared; "Behinderung B" comes from the fixture
    // itself.
    const QStringList deficiencies = {"Mangel früh", "Mangel spät"};
    QTest::newRow("all reports, by date") << false << false << "11" << obstructions;
    QTest::newRow("one day, by date") << false << true << "11" << obstructions;
    QTest::newRow("one day, by date descending") << false << true << "10" << obstructions;
    QTest::newRow("one day, by company") << false << true << "01" << obstructions;
    QTest::newRow("deficiencies, all reports") << true << false << "11" << deficiencies;
    QTest::newRow("deficiencies, one day") << true << true << "10" << deficiencies;
}

void TestListPrintouts::equalRowsKeepStoredOrder()
{
    QFETCH(bool, deficiencies);
    QFETCH(bool, range);
    QFETCH(QString, sortBits);
    QFETCH(QStringList, expected);
    // Report 6 shares report 2's day; rows added to report 2 later are stored after report 6's.
    ReportFixture f(CWkPrintout::database());
    // Report 6 has no deficiency text and the same inspection date as report 2.
    f.report(
        {{"id", 6}, {"number", "6"}, {"inspection_date", ListFixture::reportDate(2)}, {"deficiencies", ""}});
    // Every inserted row belongs to company 12, which the filters rows show as a Zeta company, and
    // its pos equals its id, so id order is stored order.
    const auto row = [&](int id, int entry, int type, const QString &description) {
        f.insert(QStringLiteral("entry_progress"), {{"id", id},
                                                    {"entry_id", entry},
                                                    {"type", type},
                                                    {"description", description},
                                                    {"company_id", 12},
                                                    {"roomname", ""},
                                                    {"roombook_number", ""},
                                                    {"pos", id}});
    };
    // Id 110 on report 6 is stored before 111 on report 2, so "früh" must print first even though
    // report 2 would come first by report.
    row(110, 6, 2, QStringLiteral("Behinderung früh"));
    row(111, 2, 2, QStringLiteral("Behinderung spät"));
    row(410, 6, 4, QStringLiteral("Mangel früh"));
    row(411, 2, 4, QStringLiteral("Mangel spät"));
    // The fixture's error text is shown if any insert failed.
    QVERIFY2(f.ok(), qPrintable(f.error()));
    // With the indexes the open makes, SQLite reads a day's rows report by report.
    QVERIFY(ReportIndexes::ensure(CWkPrintout::database()));

    const QDate day = ListFixture::reportDate(2);
    std::unique_ptr<CWkListPrintout> list;
    if (deficiencies) {
        auto deficiencyList = std::make_unique<CWkMangelPrintout>(nullptr, 1);
        // The trailing false reads the deficiency list without the photo annex.
        QVERIFY(deficiencyList->read_data(bits("000"), range, day, day, {}, false));
        list = std::move(deficiencyList);
    } else {
        list = std::make_unique<CWkPrintoutObstructions>(nullptr, 1);
        QVERIFY(list->read_data(bits("000"), range, day, day, {}));
    }
    list->sort(bits(sortBits.toLatin1().constData()));
    QStringList got;
    for (const QVector<QString> &r : qAsConst(list->rows)) {
        // Cell 1 holds the company and cell 4 the plain date, so this keeps only Zeta GmbH rows of
        // report 2's day.
        if (r.value(1) == QLatin1String("Zeta GmbH") && r.value(4) == shortDate(2))
            got << r.value(0);
    }
    QCOMPARE(got, expected);
}

// The six cells are description, company, "Erfasst am:" text, remedy text, plain date and plain
// remedy date.
void TestListPrintouts::progressCells()
{
    CWkPrintoutObstructions obstructions(nullptr, 1);
    QVERIFY(obstructions.read_data(bits("110"), false, QDate(), QDate(), {}));
    // Returns the first row with that description, or an empty vector so the comparison fails
    // visibly.
    const auto rowOf = [&](const QString &description) {
        for (const QVector<QString> &row : qAsConst(obstructions.rows))
            if (row.value(0) == description)
                return row;
        return QVector<QString>();
    };
    const QString remedy = QLocale().toString(QDate(2026, 3, 20), QLocale::ShortFormat);
    // A row without company or remedy date leaves cells 1, 3 and 5 empty.
    QCOMPARE(rowOf("Behinderung weg"),
             (QVector<QString>{"Behinderung weg", "", "Erfasst am: " + shortDate(1), "", shortDate(1), ""}));
    // A row with a company shows it formatted with its trade through KQRCompanyFormat; the remedy
    // date gets the "Beseitigung bis:" prefix.
    QCOMPARE(rowOf("Behinderung A"),
             (QVector<QString>{
                 "Behinderung A",
                 KQRCompanyFormat::getCompany4ReportFormat1(
                     QMap<QString, QString>{{"company", "Alpha Bau"}, {"type", "Rohbau"}}, true),
                 "Erfasst am: " + shortDate(1), "Beseitigung bis: " + remedy, shortDate(1), remedy}));

    CWkPrintoutDelays delays(nullptr, 2);
    QVERIFY(delays.read_data(bits("100"), false, QDate(), QDate(), {}));
    // Delay rows use the "Aufarbeitung bis:" prefix in cell 3; the literal date relies on the
    // German default locale.
    QCOMPARE(column(delays, 3), QStringList{"Aufarbeitung bis: 01.04.26"});

    // A report whose date cannot be read: no date texts, no prefixes.
    CWkPrintoutObstructions undated(nullptr, 4);
    QVERIFY(undated.read_data(bits("100"), false, QDate(), QDate(), {}));
    // The company cell is still filled; only the date-based cells are empty.
    QCOMPARE(undated.rows.value(0), (QVector<QString>{"Behinderung X", "Zeta GmbH", "", "", "", ""}));
}

void TestListPrintouts::storedDates_data()
{
    // Expected: a trimmed yyyy-MM-dd string, with any time part ignored; impossible days, other
    // orders, free text, empty and null give an invalid date; a QDate value passes through
    // unchanged.
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QDate>("expected");
    QTest::newRow("day") << QVariant("2001-03-05") << QDate(2001, 3, 5);
    QTest::newRow("spaces") << QVariant(" 2001-03-05 ") << QDate(2001, 3, 5);
    QTest::newRow("with time") << QVariant("2001-03-05T10:15:00") << QDate(2001, 3, 5);
    QTest::newRow("leap day") << QVariant("2024-02-29") << QDate(2024, 2, 29);
    QTest::newRow("no such day") << QVariant("2001-02-30") << QDate();
    QTest::newRow("no such month") << QVariant("2001-13-01") << QDate();
    // Expected from Qt's own parsing of one-digit parts with the same format, so this row follows
    // QDate::fromString instead of a fixed date.
    QTest::newRow("short parts") << QVariant("2001-3-5") << QDate::fromString("2001-3-5", "yyyy-MM-dd");
    QTest::newRow("other order") << QVariant("05.03.2001") << QDate();
    QTest::newRow("text") << QVariant("gestern") << QDate();
    QTest::newRow("empty") << QVariant("") << QDate();
    QTest::newRow("null") << QVariant() << QDate();
    QTest::newRow("date value") << QVariant(QDate(2001, 3, 5)) << QDate(2001, 3, 5);
}

void TestListPrintouts::storedDates()
{
    QFETCH(QVariant, stored);
    QFETCH(QDate, expected);
    QCOMPARE(CWkListPrintout::dateValue(stored), expected);
}

void TestListPrintouts::descriptionCell_data()
{
    // Traced from the rows: room and number together print as "R (N)", either alone prints by
    // itself, then a line break and the description; the photo line appears only when annex is set
    // and count is above zero, with "Bild" for one and "Bilder" otherwise.
    QTest::addColumn<QString>("room");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("description");
    QTest::addColumn<bool>("annex");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("expected");
    QTest::newRow("room and number") << "R"
                                     << "N"
                                     << "D" << false << 2 << "R (N)\nD";
    QTest::newRow("number only") << ""
                                 << "N"
                                 << "D" << false << 0 << "N\nD";
    QTest::newRow("room only") << "R"
                               << ""
                               << "D" << false << 0 << "R\nD";
    QTest::newRow("description only") << ""
                                      << ""
                                      << "D" << true << 0 << "D";
    QTest::newRow("one photo") << "R"
                               << "N"
                               << "D" << true << 1 << "R (N)\nD\n1 Bild im Anhang";
    QTest::newRow("three photos") << ""
                                  << ""
                                  << "D" << true << 3 << "D\n3 Bilder im Anhang";
}

void TestListPrintouts::descriptionCell()
{
    QFETCH(QString, room);
    QFETCH(QString, number);
    QFETCH(QString, description);
    QFETCH(bool, annex);
    QFETCH(int, count);
    QFETCH(QString, expected);
    // Static, so no list or database is needed to build the cell text.
    QCOMPARE(CWkMangelPrintout::descriptionCell(room, number, description, annex, count), expected);
}

void TestListPrintouts::deficiencyRuns_data()
{
    // Cell 6 holds the entry id; free-text rows use -1 there.
    QTest::addColumn<QString>("filter");
    QTest::addColumn<int>("current");
    QTest::addColumn<QList<int>>("ids");
    QTest::addColumn<QStringList>("expectedIds");
    // Company rows, then free-text rows (one per report, id -1), then rows without company.
    QTest::newRow("company rows only") << "000" << 1 << QList<int>() << QStringList{"401", "403"};
    QTest::newRow("chosen company, then free text and no company")
        << "011" << 1 << QList<int>{10} << QStringList{"401", "-1", "-1", "402"};
    QTest::newRow("current report") << "110" << 3 << QList<int>() << QStringList{"-1", "402"};
}

void TestListPrintouts::deficiencyRuns()
{
    QFETCH(QString, filter);
    QFETCH(int, current);
    QFETCH(QList<int>, ids);
    QFETCH(QStringList, expectedIds);
    CWkMangelPrintout list(nullptr, current);
    // The trailing true reads with the annex, as the dialog does.
    QVERIFY(list.read_data(bits(filter.toLatin1().constData()), false, QDate(), QDate(), ids, true));
    QCOMPARE(column(list, 6), expectedIds);
    for (const QVector<QString> &row : qAsConst(list.rows)) {
        // Deficiency rows always carry eight cells, the last being the photo count.
        QCOMPARE(row.size(), 8);
        // Free-text rows have no photos, a "Freitext Mangel" description and no company.
        if (row.at(6) == QLatin1String("-1")) {
            QCOMPARE(row.at(7), QStringLiteral("0"));
            QVERIFY(row.at(0).startsWith(QLatin1String("Freitext Mangel")));
            QVERIFY(row.at(1).isEmpty());
        }
    }
}

void TestListPrintouts::annexPhotos_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<int>("current");
    QTest::addColumn<QList<int>>("ids");
    QTest::addColumn<bool>("annex");
    QTest::addColumn<bool>("unrelated");
    // Related photos are expected in the order their rows sort by date; unrelated ones are taken
    // from key 2 of the unrelated map.
    QTest::addColumn<QList<int>>("related"); // photo ids in album order
    QTest::addColumn<QList<int>>("unrelatedIds");

    // Sorted by date ascending: 401 (2 March) before 402 (10 March); 403 has count 0.
    QTest::newRow("both albums, without company too")
        << "010" << 1 << QList<int>() << true << true << QList<int>{502, 501, 503} << QList<int>{506, 505};
    // Without the annex no related photos are read, but unrelated ones still are.
    QTest::newRow("no annex, unrelated alone")
        << "010" << 1 << QList<int>() << false << true << QList<int>() << QList<int>{506, 505};
    QTest::newRow("photos without company stay out")
        << "000" << 1 << QList<int>() << true << true << QList<int>{502, 501} << QList<int>{505};
    QTest::newRow("chosen companies")
        << "011" << 1 << QList<int>{15} << true << true << QList<int>{503} << QList<int>();
    QTest::newRow("current report") << "110" << 1 << QList<int>() << true << true << QList<int>{502, 501}
                                    << QList<int>{506};
}

void TestListPrintouts::annexPhotos()
{
    QFETCH(QString, filter);
    QFETCH(int, current);
    QFETCH(QList<int>, ids);
    QFETCH(bool, annex);
    QFETCH(bool, unrelated);
    QFETCH(QList<int>, related);
    QFETCH(QList<int>, unrelatedIds);

    // The same filter is used for rows and photos, so photos follow exactly the rows that were
    // read.
    const QBitArray f = bits(filter.toLatin1().constData());
    CWkMangelPrintout list(nullptr, current);
    QVERIFY(list.read_data(f, false, QDate(), QDate(), ids, annex));
    // Sorting first matters: the related-photo map is keyed by positions in the sorted table.
    list.sort(bits("11"));
    list.readImagesInfo(f, false, QDate(), QDate(), ids, annex, unrelated);
    QList<int> got;
    for (const QList<CPhoto> &photos : qAsConst(list.relatedPhotos))
        for (const CPhoto &p : photos)
            got << p.id;
    QCOMPARE(got, related);
    // The stored count must equal the number of photos actually collected.
    QCOMPARE(list.relatedPhotoCount, related.size());
    got.clear();
    for (const CPhoto &p : list.unrelatedPhotos.value(2))
        got << p.id;
    QCOMPARE(got, unrelatedIds);
    QCOMPARE(list.unrelatedPhotoCount, unrelatedIds.size());
    // Keys are positions in the sorted table.
    for (auto it = list.relatedPhotos.cbegin(); it != list.relatedPhotos.cend(); ++it)
        QVERIFY(list.rows.value(it.key()).value(7).toInt() > 0);
}

// One successful call, then a forced failure: renaming the image table makes the next
// related-photo query fail.
void TestListPrintouts::failedRelatedQueryKeepsCountWithMap()
{
    ScriptedPrompter prompter;
    CWkMangelPrintout list(nullptr, 1);
    // Entry 401 at row 0 brings two photos, as the count check shows.
    list.addRelatedImagesInfo2Album(401, 0);
    QCOMPARE(list.relatedPhotoCount, 2);
    QSqlQuery(CWkPrintout::database()).exec(QStringLiteral("ALTER TABLE image RENAME TO image_gone"));
    list.addRelatedImagesInfo2Album(402, 1);
    // The failure is reported once, as a critical prompt that names the method.
    QCOMPARE(prompter.count(Prompter::Critical), 1);
    QVERIFY(prompter.hasText(QStringLiteral("addRelatedImagesInfo2Album")));
    // After the failure the count and the map are both emptied, so they stay in agreement.
    QCOMPARE(list.relatedPhotoCount, 0);
    QVERIFY(list.relatedPhotos.isEmpty());
}

// The id and image-count indexes are static and set by each list's constructor, so a family list
// built after a deficiency list must reset them to 0 or it would draw thumbnails.
void TestListPrintouts::familyAfterDeficiencyHasNoThumbnails()
{
    {
        CWkMangelPrintout deficiencies(nullptr, 1);
        QCOMPARE(CWkTablePrintout::idIdx_, 6);
    }
    CWkPrintoutObstructions obstructions(nullptr, 1);
    QCOMPARE(CWkTablePrintout::idIdx_, 0);
    QCOMPARE(CWkTablePrintout::imageCntIdx_, 0);
}

void TestListPrintouts::deficiencyPdf()
{
    // The prompter answers the save dialog with this path, and the opener records what the print
    // opens afterwards.
    ScriptedPrompter prompter;
    RecordingOpener opener;
    const QString pdf = m_env->file(QStringLiteral("Mängel.pdf"));
    prompter.answerText(pdf);

    const QBitArray filter = bits("010");
    CWkMangelPrintout list(nullptr, 1);
    QVERIFY(readWithAnnex(list, filter));
    // The proposed name goes to the dialog; the written file is the path the prompter answered
    // with.
    list.print(true, filter, {}, CWkPdfName::proposed(CWkPdfName::DeficiencyList, QStringLiteral("Kita")),
               0.28, 0.28, 0.2, 0.24);
    // Exactly one prompt, the save dialog, whose offered text ends with the proposed name.
    QVERIFY2(prompter.log().size() == 1, qPrintable(prompter.dump()));
    QVERIFY(prompter.log().at(0).text.endsWith(QStringLiteral("Kita -  Mängelliste.pdf")));
    QCOMPARE(opener.opened, QList<QUrl>{QUrl::fromLocalFile(pdf)});

    // One text per page; every page footer carries "Seite i/n".
    const int pages = PrintFixture::pdfPages(pdf);
    const QStringList texts = PrintFixture::pdfTexts(pdf);
    QCOMPARE(texts.size(), pages);
    QVERIFY(pages >= 3);
    for (int i = 0; i < pages; ++i)
        QVERIFY2(texts.at(i).contains(QStringLiteral("Seite %1/%2").arg(i + 1).arg(pages)),
                 qPrintable(texts.at(i)));

    // Whitespace is collapsed so cell texts split over lines still match.
    const QString table = texts.at(0).simplified();
    for (const char *part :
         {"Mängelliste", "Flur (R12)", "Riss in Wand", "2 Bilder im Anhang", "R7", "Fenster undicht",
          "1 Bild im Anhang", "Küche", "Putz lose", "Freitext Mangel A", "Freitext Mangel C", "Alpha Bau"})
        QVERIFY2(table.contains(QString::fromUtf8(part)), part);
    QVERIFY(!table.contains(QStringLiteral("Bilder im Anhang\nKüche")));
    // Row dates in the locale's short form, the photos' dates with the year in full.
    for (const char *date : {"Erfasst am: 02.03.26", "Beseitigung bis: 30.03.26", "Erfasst am: 10.03.26"})
        QVERIFY2(table.contains(QString::fromUtf8(date)), date);
    // No four-digit year on the table page; full years appear only in the annex.
    QVERIFY(!table.contains(QStringLiteral("2026")));

    // Thumbnails under 401 (2) and 402 (1), on the table pages.
    const QMap<int, int> images = PrintFixture::pdfImagesPerPage(pdf);
    int tableImages = 0;
    const QString all = texts.join(QLatin1Char('\f'));
    // The annex's first page, counted from 1: form feeds before its heading plus one. If the
    // heading is on the third page, two form feeds precede it and annexStart is 3.
    const int annexStart =
        all.left(all.indexOf(QStringLiteral("Bilder mit Mangelzuordnung"))).count(QLatin1Char('\f')) + 1;
    for (auto it = images.cbegin(); it != images.cend(); ++it) {
        if (it.key() < annexStart)
            tableImages += it.value();
    }
    // Page-frame logos are images too: two per page.
    QCOMPARE(tableImages - 2 * (annexStart - 1), 3);

    // Album 1 in row order, numbered per deficiency; album 2 continues the count.
    const QString annex = all.mid(all.indexOf(QStringLiteral("Bilder mit Mangelzuordnung"))).simplified();
    QVERIFY(annex.contains(QStringLiteral("Bilder ohne Mangelzuordnung")));
    QVERIFY(annex.indexOf(QStringLiteral("Riss Übersicht")) < annex.indexOf(QStringLiteral("Riss Detail")));
    QVERIFY(annex.indexOf(QStringLiteral("Riss Detail")) < annex.indexOf(QStringLiteral("Fenster")));
    QVERIFY(annex.contains(QStringLiteral("Bild 2 von 2 zu Mangel:")));
    QVERIFY(annex.contains(QStringLiteral("Bild 1 von 1 zu Mangel:")));
    // The unrelated album continues after the three related photos: photos 4 and 5 of five.
    QVERIFY(annex.contains(QStringLiteral("Bild 4 von 5 von Mängel")));
    QVERIFY(annex.contains(QStringLiteral("Bild 5 von 5 von Mängel")));
    // The "Putz lose" row has no photo, so it never appears in the annex.
    QVERIFY(!annex.contains(QStringLiteral("Putz")));
    // All five photos, related and unrelated, show their date with the full year.
    QCOMPARE(annex.count(QStringLiteral("Datum: 02.03.2026")), 5);
}

void TestListPrintouts::familyPdfDates_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QStringList>("dates");
    // Type 1 selects the obstruction list and 2 the delay list in familyPdfDates.
    QTest::newRow("obstructions") << 1
                                  << QStringList{"Erfasst am: 02.03.26", "Beseitigung bis: 20.03.26",
                                                 "Erfasst am: 05.03.26", "Erfasst am: 10.03.26"};
    QTest::newRow("delays") << 2 << QStringList{"Erfasst am: 05.03.26", "Aufarbeitung bis: 01.04.26"};
}

void TestListPrintouts::familyPdfDates()
{
    QFETCH(int, type);
    QFETCH(QStringList, dates);
    ScriptedPrompter prompter;
    RecordingOpener opener;
    const QString pdf = m_env->file(QStringLiteral("Liste%1.pdf").arg(type));
    prompter.answerText(pdf);
    std::unique_ptr<CWkListPrintout> list;
    if (type == 1)
        list = std::make_unique<CWkPrintoutObstructions>(nullptr, 1);
    else
        list = std::make_unique<CWkPrintoutDelays>(nullptr, 1);
    QVERIFY(list->read_data(bits("010"), false, QDate(), QDate(), {}));
    // "Liste.pdf" is only the proposed name; the file is written where the prompter's answer
    // points, as the opener check confirms.
    list->print(true, bits("010"), {}, QStringLiteral("Liste.pdf"), 0.3, 0.3, 0.2, 0.2);
    QCOMPARE(opener.opened, QList<QUrl>{QUrl::fromLocalFile(pdf)});
    const QString text = PrintFixture::pdfTexts(pdf).join(QLatin1Char('\n')).simplified();
    for (const QString &date : qAsConst(dates))
        QVERIFY2(text.contains(date), qPrintable(date + QStringLiteral(" in ") + text));
    // Neither family prints a four-digit year anywhere in its PDF.
    QVERIFY2(!text.contains(QStringLiteral("2026")), qPrintable(text));
}

void TestListPrintouts::runProgress()
{
    // The run tells how far it is, step by step to its end, for the window to show.
    ScriptedPrompter prompter;
    RecordingOpener opener;
    const QString pdf = m_env->file(QStringLiteral("Behinderungen.pdf"));
    prompter.answerText(pdf);
    CWkPrintoutObstructions list(nullptr, 1);
    QVERIFY(list.read_data(bits("010"), false, QDate(), QDate(), {}));
    QList<QPair<int, int>> steps;
    // Records each reported (done, total) pair in call order.
    list.runProgress = [&](int done, int total) { steps << qMakePair(done, total); };
    list.print(true, bits("010"), {}, QStringLiteral("Liste.pdf"), 0.3, 0.3, 0.2, 0.2);
    QCOMPARE(opener.opened, QList<QUrl>{QUrl::fromLocalFile(pdf)});
    QVERIFY(steps.size() > 2);
    // The total never changes after the first report and done never goes back.
    for (int i = 1; i < steps.size(); ++i)
        QVERIFY(steps.at(i).second == steps.first().second && steps.at(i).first >= steps.at(i - 1).first);
    // The last report reaches the total.
    QCOMPARE(steps.last().first, steps.last().second);
}

void TestListPrintouts::cancelledRun_data()
{
    // Cancel once this many steps with a known total were reported; -1: while the rows are read.
    QTest::addColumn<int>("afterSteps");
    QTest::newRow("while reading") << -1;
    QTest::newRow("at the first step") << 1;
    QTest::newRow("in the drawing pass") << 40;
}

void TestListPrintouts::cancelledRun()
{
    // A stopped run writes nothing and opens nothing: an earlier file of the name stays.
    QFETCH(int, afterSteps);
    ReportFixture f(CWkPrintout::database());
    // 600 extra obstruction rows for report 1 are inserted in one transaction, giving the run many
    // more steps than the largest afterSteps.
    QVERIFY(CWkPrintout::database().transaction());
    for (int i = 0; i < 600; ++i)
        f.insert(
            QStringLiteral("entry_progress"),
            {{"id", 1000 + i},
             {"entry_id", 1},
             {"type", 2},
             {"description", QStringLiteral("Behinderung %1: Zufahrt gesperrt, Kran nicht nutzbar").arg(i)},
             {"roomname", QString("")},
             {"roombook_number", QString("")},
             {"pos", 1000 + i}});
    QVERIFY(CWkPrintout::database().commit());
    QVERIFY(f.ok());
    ScriptedPrompter prompter;
    RecordingOpener opener;
    const QString pdf = m_env->file(QStringLiteral("Behinderungen-%1.pdf").arg(afterSteps));
    {
        // A file with known content stands at the target path so the slot can prove it was left
        // untouched.
        QFile earlier(pdf);
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier list");
    }
    prompter.answerText(pdf);
    CWkPrintoutObstructions list(nullptr, 1);
    int known = 0;
    bool reading = false;
    // Reports with a positive total count as known steps; any other report marks the reading
    // phase.
    list.runProgress = [&](int, int total) {
        if (total > 0)
            ++known;
        else
            reading = true;
    };
    // A negative afterSteps cancels as soon as reading reports progress; otherwise once afterSteps
    // known steps were seen.
    list.runCancelled = [&] { return afterSteps < 0 ? reading : known >= afterSteps; };
    const bool read = list.read_data(bits("010"), false, QDate(), QDate(), {});
    // read_data returns false only when cancelled while reading; a read that got through goes on
    // to print.
    QCOMPARE(read, afterSteps >= 0);
    if (read) {
        list.print(true, bits("010"), {}, QStringLiteral("Liste.pdf"), 0.3, 0.3, 0.2, 0.2);
        // Fewer steps than six for each of the 600 added rows, so the print stopped early.
        QVERIFY(known < 600 * 6);
    }
    QVERIFY(opener.opened.isEmpty());
    QFile earlier(pdf);
    QVERIFY(earlier.open(QIODevice::ReadOnly));
    // The earlier file's content is unchanged.
    QCOMPARE(earlier.readAll(), QByteArray("earlier list"));
}

void TestListPrintouts::cancelledInTheAnnex()
{
    // Stopped on the photo annex's first page: no further page is drawn, nothing is written.
    ScriptedPrompter prompter;
    RecordingOpener opener;
    const QString pdf = m_env->file(QStringLiteral("Mängel-abgebrochen.pdf"));
    prompter.answerText(pdf);
    const QBitArray filter = bits("010");
    CWkMangelPrintout list(nullptr, 1);
    QVERIFY(readWithAnnex(list, filter));
    // The table's steps come first (its two passes and the counting); the annex's follow.
    const int tableSteps = 6 * list.rows.size();
    int annexSteps = 0;
    list.runProgress = [&](int done, int) {
        if (done > tableSteps)
            ++annexSteps;
    };
    // Cancels as soon as the first annex step was reported.
    list.runCancelled = [&] { return annexSteps > 0; };
    list.print(true, filter, {}, QStringLiteral("Liste.pdf"), 0.28, 0.28, 0.2, 0.24);
    // Exactly one annex step shows that no further annex page was drawn after the cancel.
    QCOMPARE(annexSteps, 1);
    QVERIFY(opener.opened.isEmpty());
    // Cancelling in the annex leaves no file behind, not even a partial one.
    QVERIFY(!QFile::exists(pdf));
}

void TestListPrintouts::unwritablePdf()
{
    ScriptedPrompter prompter;
    RecordingOpener opener;
    // A folder that is a file: no user, root included, can write below it.
    const QString notAFolder = m_env->file(QStringLiteral("plain-file"));
    {
        // Creates an empty regular file at this path.
        QFile f(notAFolder);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    // A target below a regular file can never be created.
    const QString pdf = notAFolder + QStringLiteral("/Liste.pdf");
    prompter.answerText(pdf);

    CWkPrintoutObstructions list(nullptr, 1);
    QVERIFY(list.read_data(bits("000"), false, QDate(), QDate(), {}));
    list.print(true, bits("000"), {}, QStringLiteral("Liste.pdf"), 0.3, 0.3, 0.2, 0.2);
    // The failure is reported once as a critical prompt with the German not-writable message,
    // nothing is opened and no file appears.
    QCOMPARE(prompter.count(Prompter::Critical), 1);
    QVERIFY2(prompter.hasText(QStringLiteral("kann nicht geschrieben werden")), qPrintable(prompter.dump()));
    QVERIFY(opener.opened.isEmpty());
    QVERIFY(!QFile::exists(pdf));
}

// Creates the application object that the printouts need and runs every slot; the moc include
// below is required because the Q_OBJECT class is declared in this file.
QTEST_MAIN(TestListPrintouts)
#include "tst_listprintouts.moc"
