/*
 * Checks how KQRCompanyFormat turns a record's values into one company string under two
 * configurable layouts, and how those layouts are stored and read back. The field indices and
 * bracket flags are shared static settings. Each test therefore writes the values it depends on,
 * through setters, the defaults or the stored settings, before it calls a joiner. The joiners come
 * in three forms: a record map (report, one or two lines), a field lookup with a separator (row),
 * and three plain strings. modelRows runs the row form over a company table that
 * SchemaDocumentFixture builds and that KQRDocument serves through CWkShared.
 */
#include "document/kqrcompanyformat.h"
#include "document/kqrdocument.h"
#include "document/kqrsqltablemodel.h"
#include "printing/cwkshared.h"
#include "schemadocumentfixture.h"
#include "testenv.h"

#include <QSettings>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

#include <memory>

using Record = QMap<QString, QString>;
// Without this declaration QTest::addColumn<Record> and QFETCH cannot hold the map in a data row,
// and the file would not compile.
Q_DECLARE_METATYPE(Record)

class TestCompanyFormat : public QObject
{
    Q_OBJECT

private slots:
    // Created once for the whole run; modelRows asks it for the path of its database file.
    void initTestCase() { m_env = std::make_unique<TestEnv>(); }

    void joining_data();
    void joining();
    void nullLookupGivesEmpty();
    void fieldList();
    void settingsRoundTrip();
    void settingsDefaultsAndUnknownNames();
    void firmaDescription_data();
    void firmaDescription();
    void modelRows();

private:
    std::unique_ptr<TestEnv> m_env;
};

// Variants: "report" (map, ", " and " "), "report-ml" (multi-line), "row" (separator),
// "three" (company, lastname, type only).
void TestCompanyFormat::joining_data()
{
    // format picks the setter set: rows for format 1 give three indices and rows for format 2 give
    // four. The two bracket flags go to that format's last two fields. variant picks the joiner,
    // and separator is read only by the row and three-string joiners.
    QTest::addColumn<int>("format");
    QTest::addColumn<QList<int>>("fields");
    QTest::addColumn<bool>("firstBracket");
    QTest::addColumn<bool>("lastBracket");
    QTest::addColumn<QString>("variant");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<Record>("record");
    QTest::addColumn<QString>("expected");

    // These match the defaults that settingsDefaultsAndUnknownNames reads back. Index 0 is the
    // "empty" entry (see fieldList). The other indices used here are 1 type, 2 firstname, 3
    // lastname, 4 company and 7 city, as the expected strings show.
    const QList<int> f1Default = {0, 4, 1};
    const QList<int> f2Default = {0, 3, 4, 1};
    const Record mr = {{"company", "M"}, {"type", "R"}};

    // Field 1 is index 0 and gives nothing, company "M" stands plain, and type "R" is bracketed
    // after a blank, so the result is "M (R)".
    QTest::newRow("f1 defaults") << 1 << f1Default << false << true << "report"
                                 << "" << mr << "M (R)";
    // The multi-line form puts a newline in place of the blank before the bracketed last field.
    QTest::newRow("f1 defaults multi-line") << 1 << f1Default << false << true << "report-ml"
                                            << "" << mr << "M\n(R)";
    // With no plain fields in front, the bracketed type starts the string without a leading blank.
    QTest::newRow("f1 type only") << 1 << f1Default << false << true << "report"
                                  << "" << Record{{"type", "R"}} << "(R)";
    QTest::newRow("f1 company only") << 1 << f1Default << false << true << "report-ml"
                                     << "" << Record{{"company", "M"}} << "M";
    // Format 2 joins its plain fields with ", " and only the bracketed fourth field with a blank:
    // "S" + ", " + "M" + " " + "(R)".
    QTest::newRow("f2 defaults") << 2 << f2Default << false << true << "report"
                                 << "" << Record{{"lastname", "S"}, {"company", "M"}, {"type", "R"}}
                                 << "S, M (R)";
    const Record flc = {{"firstname", "F"}, {"lastname", "L"}, {"city", "C"}};
    // With both flags set, fields 2 and 3 share one pair of brackets joined by ", ", and that
    // group follows field 1 after ", ".
    QTest::newRow("shared brackets") << 1 << QList<int>{2, 3, 7} << true << true << "report"
                                     << "" << flc << "F, (L, C)";
    // A shared bracket group is never split, so the multi-line form gives the same single line.
    QTest::newRow("shared brackets multi-line stays on one line")
        << 1 << QList<int>{2, 3, 7} << true << true << "report-ml"
        << "" << flc << "F, (L, C)";
    // An empty value counts as absent, so the shared group shrinks to "(L)" and leaves no dangling
    // comma.
    QTest::newRow("shared brackets, empty city")
        << 1 << QList<int>{2, 3, 7} << true << true << "report"
        << "" << Record{{"firstname", "F"}, {"lastname", "L"}, {"city", ""}} << "F, (L)";
    // Index 0 selects the empty field and so behaves like an empty value.
    QTest::newRow("shared brackets, field 3 empty") << 1 << QList<int>{2, 3, 0} << true << true << "report"
                                                    << "" << flc << "F, (L)";
    // Only field 2 is bracketed here, so "(L)" closes before the plain city and a blank separates
    // them.
    QTest::newRow("field 2 alone in brackets") << 1 << QList<int>{2, 3, 7} << true << false << "report"
                                               << "" << flc << "F, (L) C";
    QTest::newRow("no brackets") << 1 << QList<int>{2, 3, 7} << false << false << "report"
                                 << "" << flc << "F, L C";
    // Both bracketed fields are missing, so no empty "()" is written.
    QTest::newRow("only field 1") << 1 << QList<int>{2, 3, 7} << true << true << "report"
                                  << "" << Record{{"firstname", "F"}} << "F";
    // With no values the result is the empty string, whatever the flags are.
    QTest::newRow("empty map") << 1 << f1Default << false << true << "report"
                               << "" << Record{} << "";
    QTest::newRow("empty map f2") << 2 << QList<int>{2, 3, 4, 1} << true << true << "report"
                                  << "" << Record{} << "";
    // Only the selected fields count; a key such as street that no index names contributes
    // nothing.
    QTest::newRow("map without the columns") << 1 << f1Default << false << true << "report"
                                             << "" << Record{{"street", "X"}} << "";
    // Indices 12 and -1 lie outside the list and, as fieldList shows, map to "empty"; only company
    // at index 4 remains.
    QTest::newRow("index outside the list") << 1 << QList<int>{12, -1, 4} << false << false << "report"
                                            << "" << Record{{"company", "M"}} << "M";
    QTest::newRow("f2 four fields, shared brackets")
        << 2 << QList<int>{2, 3, 4, 1} << true << true << "report"
        << "" << Record{{"firstname", "F"}, {"lastname", "S"}, {"company", "M"}, {"type", "R"}}
        << "F, S, (M, R)";
    // In format 2 only the bracketed fourth field moves to the next line.
    QTest::newRow("f2 multi-line") << 2 << f2Default << false << true << "report-ml"
                                   << "" << Record{{"lastname", "S"}, {"company", "M"}, {"type", "R"}}
                                   << "S, M\n(R)";

    // In the row joiner the separator also follows the comma inside a shared group: "M" + sep +
    // "(L," + sep + "R)".
    const Record mlr = {{"company", "M"}, {"lastname", "L"}, {"type", "R"}};
    QTest::newRow("row, two blanks, shared brackets") << 1 << QList<int>{4, 3, 1} << true << true << "row"
                                                      << "  " << mlr << "M  (L,  R)";
    QTest::newRow("row, one blank, shared brackets") << 1 << QList<int>{4, 3, 1} << true << true << "row"
                                                     << " " << mlr << "M (L, R)";
    QTest::newRow("row, comma separator, shared brackets")
        << 1 << QList<int>{4, 3, 1} << true << true << "row"
        << ", " << mlr << "M, (L, R)";
    // The row form with the format 1 defaults: "M", the two-blank separator, then "(R)".
    QTest::newRow("row, defaults") << 1 << f1Default << false << true << "row"
                                   << "  " << mr << "M  (R)";
    // With the format 2 defaults, lastname, company and the bracketed type are each joined by the
    // separator.
    QTest::newRow("row, f2 defaults") << 2 << f2Default << false << true << "row"
                                      << "  " << mlr << "L  M  (R)";
    // Missing lastname and type leave no separator behind, so the result is just "M".
    QTest::newRow("row, empty values skipped") << 2 << f2Default << false << true << "row"
                                               << "  " << Record{{"company", "M"}} << "M";
    // The three-string overload receives only company, lastname and type, so index 2 finds no
    // value and the result equals the two-field case.
    QTest::newRow("three strings ignore other fields") << 1 << QList<int>{2, 4, 1} << false << true << "three"
                                                       << "  " << mr << "M  (R)";
    QTest::newRow("three strings, shared brackets") << 1 << QList<int>{4, 3, 1} << true << true << "three"
                                                    << "  " << mlr << "M  (L,  R)";
    // An empty lastname passed as a string drops out in the same way as in the row form.
    QTest::newRow("three strings, empty lastname") << 2 << f2Default << false << true << "three"
                                                   << "  " << mr << "M  (R)";
}

void TestCompanyFormat::joining()
{
    QFETCH(int, format);
    QFETCH(QList<int>, fields);
    QFETCH(bool, firstBracket);
    QFETCH(bool, lastBracket);
    QFETCH(QString, variant);
    QFETCH(QString, separator);
    QFETCH(Record, record);
    QFETCH(QString, expected);

    // The setters change process-wide settings that the joiners read, so they must run before the
    // join. Format 2 reads fields[3], so its rows need four entries.
    if (format == 1) {
        KQRCompanyFormat::setCompanyOutputFormat1FieldIdx1(fields[0]);
        KQRCompanyFormat::setCompanyOutputFormat1FieldIdx2(fields[1]);
        KQRCompanyFormat::setCompanyOutputFormat1FieldIdx3(fields[2]);
        KQRCompanyFormat::setCompanyOutputFormat1Field2InBrackets(firstBracket);
        KQRCompanyFormat::setCompanyOutputFormat1Field3InBrackets(lastBracket);
    } else {
        KQRCompanyFormat::setCompanyOutputFormat2FieldIdx1(fields[0]);
        KQRCompanyFormat::setCompanyOutputFormat2FieldIdx2(fields[1]);
        KQRCompanyFormat::setCompanyOutputFormat2FieldIdx3(fields[2]);
        KQRCompanyFormat::setCompanyOutputFormat2FieldIdx4(fields[3]);
        KQRCompanyFormat::setCompanyOutputFormat2Field3InBrackets(firstBracket);
        KQRCompanyFormat::setCompanyOutputFormat2Field4InBrackets(lastBracket);
    }

    QString result;
    // A missing key yields an empty QString through QMap::value, which the joiner treats as
    // absent. The lambda holds a reference to record, which outlives the call.
    const auto lookup = [&record](const QString &f) { return record.value(f); };
    // Both "report" and "report-ml" take this branch; only the second sets multi-line.
    if (variant.startsWith("report")) {
        const bool ml = variant == "report-ml";
        result = format == 1 ? KQRCompanyFormat::getCompany4ReportFormat1(record, ml)
                             : KQRCompanyFormat::getCompany4ReportFormat2(record, ml);
    } else if (variant == "row") {
        result = format == 1 ? KQRCompanyFormat::getCompanyFormat1(lookup, separator)
                             : KQRCompanyFormat::getCompanyFormat2(lookup, separator);
    } else {
        // Only these three values reach the three-string overload.
        const QString c = record.value("company"), l = record.value("lastname"), t = record.value("type");
        result = format == 1 ? KQRCompanyFormat::getCompanyFormat1(c, l, t, separator)
                             : KQRCompanyFormat::getCompanyFormat2(c, l, t, separator);
    }
    QCOMPARE(result, expected);
}

// A default-constructed FieldLookup is empty. Both the row and report joiners return an empty
// string for it rather than calling it.
void TestCompanyFormat::nullLookupGivesEmpty()
{
    KQRCompanyFormat::setFormat1Defaults();
    QCOMPARE(KQRCompanyFormat::getCompanyFormat1(KQRCompanyFormat::FieldLookup(), "  "), QString());
    QCOMPARE(KQRCompanyFormat::getCompany4ReportFormat2(KQRCompanyFormat::FieldLookup(), true), QString());
}

// The list has twelve entries, 0 to 11. Entry 0 is "empty", and indices outside the range also
// give "empty". The loop checks that index, name and index again round-trip for every entry. A
// name that matches no entry exactly, such as "Company", maps to 0.
void TestCompanyFormat::fieldList()
{
    QCOMPARE(KQRCompanyFormat::getCompanyFieldByIndex(12), QString("empty"));
    QCOMPARE(KQRCompanyFormat::getCompanyFieldByIndex(-1), QString("empty"));
    QCOMPARE(KQRCompanyFormat::getCompanyFieldByIndex(0), QString("empty"));
    QCOMPARE(KQRCompanyFormat::getCompanyFieldByIndex(6), QString("plz"));
    QCOMPARE(KQRCompanyFormat::getListIdxByCompanyField("Company"), 0);
    QCOMPARE(KQRCompanyFormat::getListIdxByCompanyField("email"), 11);
    for (int i = 0; i < 12; ++i)
        QCOMPARE(KQRCompanyFormat::getListIdxByCompanyField(KQRCompanyFormat::getCompanyFieldByIndex(i)), i);

    // The output field name is empty both for the "empty" entry 0 and for the out-of-range 99;
    // only a real column such as index 11 gives a name.
    KQRCompanyFormat::setCompanyOutputFormat2FieldIdx1(0);
    KQRCompanyFormat::setCompanyOutputFormat2FieldIdx2(99);
    KQRCompanyFormat::setCompanyOutputFormat2FieldIdx3(11);
    QCOMPARE(KQRCompanyFormat::getCompanyFormat2OutputFieldName1(), QString());
    QCOMPARE(KQRCompanyFormat::getCompanyFormat2OutputFieldName2(), QString());
    QCOMPARE(KQRCompanyFormat::getCompanyFormat2OutputFieldName3(), QString("email"));
}

// writeSettings stores field names, not indices, under "CompanyOutputFormats": index 2 is written
// as "firstname" and index 0 as "empty". The defaults are then loaded so that only readSettings
// can bring the set values back.
void TestCompanyFormat::settingsRoundTrip()
{
    KQRCompanyFormat::setCompanyOutputFormat1FieldIdx1(2);
    KQRCompanyFormat::setCompanyOutputFormat1FieldIdx2(3);
    KQRCompanyFormat::setCompanyOutputFormat1FieldIdx3(7);
    KQRCompanyFormat::setCompanyOutputFormat1Field2InBrackets(true);
    KQRCompanyFormat::setCompanyOutputFormat1Field3InBrackets(false);
    KQRCompanyFormat::setCompanyOutputFormat2FieldIdx1(11);
    KQRCompanyFormat::setCompanyOutputFormat2FieldIdx2(0);
    KQRCompanyFormat::setCompanyOutputFormat2FieldIdx3(5);
    KQRCompanyFormat::setCompanyOutputFormat2FieldIdx4(6);
    KQRCompanyFormat::setCompanyOutputFormat2Field3InBrackets(true);
    KQRCompanyFormat::setCompanyOutputFormat2Field4InBrackets(false);
    KQRCompanyFormat::writeSettings();

    {
        QSettings s;
        s.beginGroup("CompanyOutputFormats");
        QCOMPARE(s.value("format1Field1").toString(), QString("firstname"));
        QCOMPARE(s.value("format1Field3").toString(), QString("city"));
        QCOMPARE(s.value("format2Field2").toString(), QString("empty"));
        QCOMPARE(s.value("format1Field2InBrackets").toBool(), true);
    }

    KQRCompanyFormat::setFormat1Defaults();
    KQRCompanyFormat::setFormat2Defaults();
    KQRCompanyFormat::readSettings();
    QCOMPARE(KQRCompanyFormat::companyOutputFormat1FieldIdx1(), 2);
    QCOMPARE(KQRCompanyFormat::companyOutputFormat1FieldIdx2(), 3);
    QCOMPARE(KQRCompanyFormat::companyOutputFormat1FieldIdx3(), 7);
    QCOMPARE(KQRCompanyFormat::companyOutputFormat1Field2InBrackets(), true);
    QCOMPARE(KQRCompanyFormat::companyOutputFormat1Field3InBrackets(), false);
    QCOMPARE(KQRCompanyFormat::companyOutputFormat2FieldIdx1(), 11);
    QCOMPARE(KQRCompanyFormat::companyOutputFormat2FieldIdx2(), 0);
    QCOMPARE(KQRCompanyFormat::companyOutputFormat2FieldIdx3(), 5);
    QCOMPARE(KQRCompanyFormat::companyOutputFormat2FieldIdx4(), 6);
    QCOMPARE(KQRCompanyFormat::companyOutputFormat2Field3InBrackets(), true);
    QCOMPARE(KQRCompanyFormat::companyOutputFormat2Field4InBrackets(), false);
}

void TestCompanyFormat::settingsDefaultsAndUnknownNames()
{
    // Start from empty storage, so every key except the one written below is missing.
    QSettings().clear();
    {
        QSettings s;
        // The name differs in case from the column "lastname", so it matches no entry.
        s.setValue("CompanyOutputFormats/format2Field2", "Lastname"); // not a column name
    }
    // Set to something other than the default 4, to show that readSettings replaces the value in
    // memory with the default when its key is missing.
    KQRCompanyFormat::setCompanyOutputFormat1FieldIdx2(9);
    KQRCompanyFormat::readSettings();
    QCOMPARE(KQRCompanyFormat::companyOutputFormat1FieldIdx1(), 0);
    QCOMPARE(KQRCompanyFormat::companyOutputFormat1FieldIdx2(), 4);
    QCOMPARE(KQRCompanyFormat::companyOutputFormat1FieldIdx3(), 1);
    QCOMPARE(KQRCompanyFormat::companyOutputFormat1Field2InBrackets(), false);
    QCOMPARE(KQRCompanyFormat::companyOutputFormat1Field3InBrackets(), true);
    // The unknown stored name is read as index 0, the "empty" entry, rather than as a default.
    QCOMPARE(KQRCompanyFormat::companyOutputFormat2FieldIdx2(), 0);
    QCOMPARE(KQRCompanyFormat::companyOutputFormat2FieldIdx3(), 4);
    QCOMPARE(KQRCompanyFormat::companyOutputFormat2FieldIdx4(), 1);
    QCOMPARE(KQRCompanyFormat::companyOutputFormat2Field4InBrackets(), true);
}

void TestCompanyFormat::firmaDescription_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("company");
    // A null addition selects the three-argument overload in firmaDescription. An empty string
    // such as "" selects the four-argument one.
    QTest::addColumn<QString>("addition");
    QTest::addColumn<bool>("multiLine");
    QTest::addColumn<QString>("expected");

    // Company, then the type in brackets after a blank; multi-line swaps that blank for a newline.
    QTest::newRow("both") << "R"
                          << "M" << QString() << false << "M (R)";
    QTest::newRow("both multi-line") << "R"
                                     << "M" << QString() << true << "M\n(R)";
    // Without a company the type stands alone and unbracketed, even in multi-line mode.
    QTest::newRow("no company") << "R"
                                << "" << QString() << true << "R";
    QTest::newRow("no type") << ""
                             << "M" << QString() << false << "M";
    // The addition follows the company after ", " and comes before the bracketed type.
    QTest::newRow("with addition") << "R"
                                   << "M"
                                   << "A" << false << "M, A (R)";
    QTest::newRow("addition only and type") << "R"
                                            << ""
                                            << "A" << false << "A (R)";
    // All three empty: the four-argument overload returns an empty string.
    QTest::newRow("nothing") << ""
                             << ""
                             << "" << false << "";
}

void TestCompanyFormat::firmaDescription()
{
    QFETCH(QString, type);
    QFETCH(QString, company);
    QFETCH(QString, addition);
    QFETCH(bool, multiLine);
    QFETCH(QString, expected);
    // isNull distinguishes QString() from "", which the data rows use to choose the overload.
    if (addition.isNull())
        QCOMPARE(KQRCompanyFormat::firma_description(type, company, multiLine), expected);
    else
        QCOMPARE(KQRCompanyFormat::firma_description(type, company, addition, multiLine), expected);
}

// The row variant over a real company model of a document.
void TestCompanyFormat::modelRows()
{
    // Two companies: id 1 with type, first name, last name and company set, and id 2 with only a
    // type. Every other text column is empty.
    const QString path = m_env->file("companies.wl2");
    QVERIFY(SchemaDocumentFixture::build(
        path, {"INSERT INTO company (id, category, type, firstname, lastname, company, street, plz, "
               "city, telephone, telefax, mobile, email, pos) VALUES "
               "(1, 2, 'Maurer', 'Max', 'Stein', 'Stein GmbH', '', '', '', '', '', '', '', 1), "
               "(2, 2, 'Dachdecker', '', '', '', '', '', '', '', '', '', '', 2)"}));

    KQRDocument doc;
    QVERIFY(doc.attachConnection(path));
    KQRSqlTableModel *model = doc.modelCompany2();
    QVERIFY(model);
    // The model holds no rows until select() runs, so rowCount is checked only afterwards.
    model->select();
    QCOMPARE(model->rowCount(), 2);

    KQRCompanyFormat::setCompanyOutputFormat1FieldIdx1(4);
    KQRCompanyFormat::setCompanyOutputFormat1FieldIdx2(3);
    KQRCompanyFormat::setCompanyOutputFormat1FieldIdx3(1);
    KQRCompanyFormat::setCompanyOutputFormat1Field2InBrackets(true);
    KQRCompanyFormat::setCompanyOutputFormat1Field3InBrackets(true);
    // The model's row order is not assumed; the test finds which row holds id 1.
    const int stein = model->data(0, "id", Qt::EditRole).toInt() == 1 ? 0 : 1;
    // Format 1 set to company (4), then lastname (3) and type (1) sharing brackets. The row joiner
    // writes company, the separator, then "(lastname," separator "type)".
    QCOMPARE(CWkShared::getCompanyFormat1(model, stein, "  "), QString("Stein GmbH  (Stein,  Maurer)"));
    // The second company has only a type, so the whole string is that type in brackets.
    QCOMPARE(CWkShared::getCompanyFormat1(model, 1 - stein, "  "), QString("(Dachdecker)"));
    KQRCompanyFormat::setFormat2Defaults();
    // The format 2 defaults order lastname, company and the bracketed type, each joined by a
    // single blank.
    QCOMPARE(CWkShared::getCompanyFormat2(model, stein, " "), QString("Stein Stein GmbH (Maurer)"));
    // A null model, or row -1 for either format, gives an empty string instead of reading data.
    QCOMPARE(CWkShared::getCompanyFormat1(nullptr, 0, "  "), QString());
    QCOMPARE(CWkShared::getCompanyFormat1(model, -1, "  "), QString());
    QCOMPARE(CWkShared::getCompanyFormat2(model, -1, "  "), QString());
    doc.detachConnection();
}

// The guiless main suffices here because nothing in this file paints.
QTEST_GUILESS_MAIN(TestCompanyFormat)
#include "tst_companyformat.moc"
