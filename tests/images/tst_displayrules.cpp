/*
 * Checks what the document's table models return for each role: company ids turned into formatted
 * text, minutes, deficiency links, thumbnail tool tips, the camera icon, the colours of rows
 * waiting to be inserted or removed, check boxes and typed values. Each test function gets a fresh
 * document from init. init creates it, stores two 400 x 300 pictures as ids 1 and 2, and adds four
 * companies and two telephone notices on top of the report fixture. cleanup discards it. The
 * company formats are set to their defaults once in initTestCase, so every row reads the same
 * formats. Most tests wrap the model in a ModelCheck and end with VERIFY_MODEL_CHECK.
 */
#include "document/kqrcompanyformat.h"
#include "document/models/kqrdisplayrules.h"
#include "modelcheck.h"
#include "platform/scriptedprompter.h"
#include "reportfixture.h"
#include "testenv.h"

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QtTest>

#include <memory>

using DocFixture::rows;
using DocFixture::value;

// What the document's table models show: company names, minutes, deficiency descriptions,
// thumbnails as tool tips, the camera symbol, pending-row colours, check boxes and typed values.
class TestDisplayRules : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void companyKinds_data();
    void companyKinds();
    void changedCompanyShowsAtOnce();
    void minutes();
    void deficiencyDescriptionOfTheRowsOwnReport();
    void photoToolTip();
    void cameraOnDeficiencies();
    void pendingRowBackgrounds();
    void checkState();
    void typedValues();
    void dateTimeNarrowed();

private:
    // Reads a cell by record id rather than by row position, so a test does not depend on the
    // order the model holds its rows in; the role defaults to the display text.
    QVariant shown(KQRSqlTableModel *model, int id, const QString &field, int role = Qt::DisplayRole)
    {
        return model->data(model->rowById(id), field, role);
    }

    // The environment and the scripted prompter live for the whole run.
    std::unique_ptr<TestEnv> env;
    std::unique_ptr<ScriptedPrompter> prompter;
    // Replaced in init and reset in cleanup, so edits made by one test function never reach the
    // next.
    std::unique_ptr<KQRDocument> doc;
};

void TestDisplayRules::initTestCase()
{
    env = std::make_unique<TestEnv>();
    prompter = std::make_unique<ScriptedPrompter>();
    // Both company formats go back to their defaults before any document exists, so the expected
    // strings of companyKinds_data depend on the defaults alone.
    KQRCompanyFormat::setFormat1Defaults();
    KQRCompanyFormat::setFormat2Defaults();
}

void TestDisplayRules::init()
{
    doc = std::make_unique<KQRDocument>();
    QVERIFY(doc->createDocument());
    // The two compares pin the first picture ids of a fresh document to 1 and 2, in that order.
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QCOMPARE(doc->createImage(QPixmap::fromImage(image)), 1);
    QCOMPARE(doc->createImage(QPixmap::fromImage(image)), 2);
    // Companies 5 to 8 add a person without a company name, a person with one, a company of
    // category 2 and one of category -2. Workforce row 12 points at company 8 and row 13 at id 0,
    // every telephone notice points at company 7, and notices 57 and 58 add one for company 5 and
    // one with a NULL company.
    QVERIFY(ReportFixture::build(
        *doc, {"INSERT INTO company (id, category, type, firstname, lastname, company, street, plz, city, "
               "telephone, telefax, mobile, email, pos) VALUES "
               "(5, 1, 'Bauherr', 'Anna', 'Berg', '', '', '', '', '', '', '', '', 1), "
               "(6, 1, 'Architekt', 'Otto', 'Plan', 'Plan & Partner', '', '', '', '', '', '', '', 2), "
               "(7, 2, 'Maurer', '', 'Stein', 'Stein GmbH', '', '', '', '', '', '', '', 1), "
               "(8, -2, 'Zimmerer', '', '', 'Holz AG', '', '', '', '', '', '', '', 2)",
               "UPDATE entry_workforce SET company_id = 8 WHERE id = 12",
               "UPDATE entry_workforce SET company_id = 0 WHERE id = 13",
               "UPDATE entry_telephone_notice SET company_id = 7",
               "INSERT INTO entry_telephone_notice (id, entry_id, description, company_id, time, pos) VALUES "
               "(57, 1, 'Rückruf', 5, '11:00:00', 2), (58, 1, 'Fax', NULL, '12:00:00', 3)"}));
}

void TestDisplayRules::cleanup()
{
    // Discards the working copy through the live document, then destroys the document.
    DocFixture::discard(*doc);
    doc.reset();
}

void TestDisplayRules::companyKinds_data()
{
    // Each row names a section model, a record id and the text expected in its company_id cell; an
    // empty expected text means the cell shows "" and not the stored number.
    QTest::addColumn<QString>("section");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("expected");

    // Format 1 is company and type, format 2 name, company and type (the default formats).
    QTest::newRow("1 person") << "attendee" << 1 << "Berg  (Bauherr)";
    // Id 3 is read from the attendee model of report 2 (see companyKinds); it still shows the name
    // and type of company 5.
    QTest::newRow("1 company id is no person") << "attendee" << 3 << "Berg  (Bauherr)";
    QTest::newRow("2 company") << "workforce" << 11 << "Stein GmbH  (Maurer)";
    // Workforce row 12 refers to company 8, whose category is -2; it still shows its company and
    // type.
    QTest::newRow("2 snapshot of a locked report") << "workforce" << 12 << "Holz AG  (Zimmerer)";
    // Row 13 was set to company id 0, which matches no company, so the cell shows an empty string.
    QTest::newRow("2 id 0") << "workforce" << 13 << "";
    // Format 2 joins last name, company and type with two spaces each: "Stein", "Stein GmbH",
    // "(Maurer)".
    QTest::newRow("3 company in format 2") << "directive" << 41 << "Stein  Stein GmbH  (Maurer)";
    QTest::newRow("3 empty cell") << "additional" << 42 << "";
    QTest::newRow("5 only in list 2") << "telephone" << 54 << "Stein  Stein GmbH  (Maurer)";
    // Notice 57 points at company 5, notice 58 at NULL; the NULL gives an empty text, not an
    // invalid value.
    QTest::newRow("5 person") << "telephone" << 57 << "Berg  (Bauherr)";
    QTest::newRow("5 nobody") << "telephone" << 58 << "";
    QTest::newRow("10 deficiency photo") << "dfcyphoto" << 61 << "Stein  Stein GmbH  (Maurer)";
    QTest::newRow("11 deficiency") << "deficiency" << 33 << "Stein  Stein GmbH  (Maurer)";
    QTest::newRow("2 delay") << "delay" << 31 << "Stein GmbH  (Maurer)";
}

void TestDisplayRules::companyKinds()
{
    QFETCH(QString, section);
    QFETCH(int, id);
    QFETCH(QString, expected);
    // Every model is taken from report 1; only the row for id 3 reads report 2's attendee model.
    const QHash<QString, KQRSqlTableModel *> models{{"attendee", doc->modelEntryAttendee(id == 3 ? 2 : 1)},
                                                    {"workforce", doc->modelEntryWorkforce(1)},
                                                    {"directive", doc->modelEntryDirective(1)},
                                                    {"additional", doc->modelEntryAuxiliaryservice(1)},
                                                    {"telephone", doc->modelEntryTelephoneNotice(1)},
                                                    {"dfcyphoto", doc->modelEntryPhoto2(1)},
                                                    {"deficiency", doc->modelEntryDfcy(1)},
                                                    {"delay", doc->modelEntryDelay(1)}};
    KQRSqlTableModel *model = models.value(section);
    ModelCheck check(model);
    // Read in the display role, where the model replaces the stored id with the formatted company
    // text.
    const QVariant text = shown(model, id, "company_id");
    QVERIFY(text.isValid()); // "", never an invalid value or the number
    QCOMPARE(text.toString(), expected);
    VERIFY_MODEL_CHECK();
}

void TestDisplayRules::changedCompanyShowsAtOnce()
{
    // The first compare fixes the text before the edit, so the later compares show a change and
    // not a coincidence.
    KQRSqlTableModel *workforce = doc->modelEntryWorkforce(1);
    QCOMPARE(shown(workforce, 11, "company_id").toString(), QStringLiteral("Stein GmbH  (Maurer)"));
    // The edit goes through the company model, and the workforce model is not selected again
    // before the next read, yet it shows the new name.
    KQRSqlTableModel *companies = doc->modelCompany2();
    QVERIFY(companies->setDataById(7, "company", "Stein & Söhne", Qt::EditRole));
    QCOMPARE(shown(workforce, 11, "company_id").toString(), QStringLiteral("Stein & Söhne  (Maurer)"));
    // A removed company shows as nothing, not as its number.
    companies->removeRows(companies->rowById(7), 1);
    // Once the removal is submitted, the display role gives an empty text while the edit role
    // still holds the stored id 7.
    QVERIFY(companies->submitAll());
    QCOMPARE(shown(workforce, 11, "company_id").toString(), QString());
    QCOMPARE(shown(workforce, 11, "company_id", Qt::EditRole).toInt(), 7);
}

void TestDisplayRules::minutes()
{
    KQRSqlTableModel *records = doc->modelEntryTimeRecording(1);
    ModelCheck check(records);
    // Stored minutes show with a " min" suffix, 30 giving "30 min"; the edit role keeps the plain
    // integer.
    QCOMPARE(shown(records, 21, "breaks").toString(), QStringLiteral("30 min"));
    QVERIFY(!shown(records, 25, "breaks").isValid()); // 0 shows as an empty cell
    QVERIFY(!shown(records, 23, "breaks").isValid()); // NULL too
    QCOMPARE(shown(records, 21, "breaks", Qt::EditRole).toInt(), 30);
    VERIFY_MODEL_CHECK();
}

void TestDisplayRules::deficiencyDescriptionOfTheRowsOwnReport()
{
    // No photo window shows any report (the host answers 0): the row's own report counts.
    QVERIFY(DocFixture::exec("UPDATE entry_photo SET relation_id = 34 WHERE id = 62"));
    QVERIFY(DocFixture::exec("UPDATE entry_photo SET relation_id = 33, type = 2 WHERE id = 65")); // report 2
    KQRSqlTableModel *photos = doc->modelEntryPhoto2(1);
    // The updates went around the model by SQL, so it is selected again to load them.
    photos->select();
    ModelCheck check(photos);
    // The display role shows the linked deficiency's description; the edit role keeps its id, 33
    // for photo 61.
    QCOMPARE(shown(photos, 61, "relation_id").toString(), QStringLiteral("Riss"));
    QCOMPARE(shown(photos, 62, "relation_id").toString(), QStringLiteral("Fleck"));
    QCOMPARE(shown(photos, 61, "relation_id", Qt::EditRole).toInt(), 33);

    KQRSqlTableModel *other = doc->modelEntryPhoto2(2);
    other->select();
    // Photo 65 sits in report 2 but links deficiency 33, which is shown by report 1's deficiency
    // model.
    const QVariant foreign = shown(other, 65, "relation_id");
    QVERIFY(foreign.isValid());
    QCOMPARE(foreign.toString(), QString()); // a deficiency of another report is no link

    // An id of -1 matches no deficiency and shows as an empty text.
    QVERIFY(photos->setDataById(61, "relation_id", -1, Qt::EditRole));
    QCOMPARE(shown(photos, 61, "relation_id").toString(), QString());
    VERIFY_MODEL_CHECK();
}

void TestDisplayRules::photoToolTip()
{
    KQRSqlTableModel *photos = doc->modelEntryPhoto2(1);
    ModelCheck check(photos);
    // The caption's tool tip is an HTML img element that carries the thumbnail as base64 JPEG,
    // delivered as a QByteArray and not a QString.
    const QVariant tip = shown(photos, 61, "caption", Qt::ToolTipRole);
    QCOMPARE(tip.userType(), int(QMetaType::QByteArray));
    const QByteArray html = tip.toByteArray();
    const QByteArray head("<img src=\"data:image/jpg;base64,");
    QVERIFY(html.startsWith(head));
    QVERIFY(html.endsWith("\"/>"));
    // The base64 payload lies between the head and the closing three characters.
    const QByteArray jpeg = QByteArray::fromBase64(html.mid(head.size(), html.size() - head.size() - 3));
    // The payload must open with the JPEG start marker and decode to the thumbnail size, 240 x
    // 180.
    QVERIFY(jpeg.startsWith("\xFF\xD8"));
    QCOMPARE(QImage::fromData(jpeg).size(), QSize(240, 180));

    // No image: an empty tip; other tables have none of their own.
    KQRSqlTableModel *noImage = doc->modelEntryPhoto3(1);
    // Photo 64 of the third photo model has no picture, so its tip is valid but empty; the
    // attendee comment has no tip at all, an invalid value.
    const QVariant none = shown(noImage, 64, "caption", Qt::ToolTipRole);
    QVERIFY(none.isValid());
    QCOMPARE(none.toString(), QString());
    QVERIFY(!shown(doc->modelEntryAttendee(1), 1, "comment", Qt::ToolTipRole).isValid());
    VERIFY_MODEL_CHECK();
}

void TestDisplayRules::cameraOnDeficiencies()
{
    KQRSqlTableModel *deficiencies = doc->modelEntryDfcy(1);
    // Only the image_cnt column of the deficiency model carries an icon; its other columns and the
    // delay model's image_cnt give none.
    const QVariant icon = shown(deficiencies, 33, "image_cnt", Qt::DecorationRole);
    QCOMPARE(icon.userType(), qMetaTypeId<QIcon>());
    QVERIFY(!shown(deficiencies, 33, "description", Qt::DecorationRole).isValid());
    QVERIFY(!shown(doc->modelEntryDelay(1), 31, "image_cnt", Qt::DecorationRole).isValid());
}

void TestDisplayRules::pendingRowBackgrounds()
{
    KQRSqlTableModel *attendees = doc->modelEntryAttendee(1);
    ModelCheck check(attendees);
    // A row loaded from the database has no background.
    QVERIFY(!attendees->data(0, "comment", Qt::BackgroundRole).isValid());

    const int added = doc->appendEntryAttendee(1);
    // A row appended but not yet submitted is painted opaque green, 120, 255, 120.
    QCOMPARE(attendees->data(added, "comment", Qt::BackgroundRole).value<QColor>(),
             QColor(120, 255, 120, 255));
    // A row removed before submit stays in the model, painted opaque red, 255, 120, 120, in every
    // column, pos as well as comment.
    QVERIFY(attendees->removeRows(0, 1));
    QCOMPARE(attendees->data(0, "comment", Qt::BackgroundRole).value<QColor>(), QColor(255, 120, 120, 255));
    QCOMPARE(attendees->data(0, "pos", Qt::BackgroundRole).value<QColor>(), QColor(255, 120, 120, 255));

    // After submit, no row keeps either colour.
    QVERIFY(attendees->submitAll());
    for (int row = 0; row < attendees->rowCount(); ++row)
        QVERIFY(!attendees->data(row, "comment", Qt::BackgroundRole).isValid());
    VERIFY_MODEL_CHECK();
}

void TestDisplayRules::checkState()
{
    // The address list is submitted first so that it has a database id for its items.
    QVERIFY(doc->appendAddresslist() >= 0);
    QVERIFY(doc->modelAddresslist()->submitAll());
    const int list = doc->modelAddresslist()->data(0, "id", Qt::EditRole).toInt();
    KQRSqlTableModel *items = doc->modelAddresslistItem(list);
    ModelCheck check(items);
    const int row = doc->appendAddresslistItem(list);
    QVERIFY(row >= 0);
    // Check boxes are offered only while editorsEnabled is true, as the end of this test shows.
    items->editorsEnabled = true;
    const QModelIndex active = items->index(row, "active");
    QVERIFY(items->flags(active) & Qt::ItemIsUserCheckable);

    QVERIFY(items->setData(active, int(Qt::Checked), Qt::CheckStateRole));
    QCOMPARE(items->data(active, Qt::CheckStateRole).toInt(), int(Qt::Checked));
    // A checked Bool cell shows its box only; the display text is empty.
    QCOMPARE(items->data(active, Qt::DisplayRole).toString(), QString()); // the box, not "true"
    QVERIFY(items->submitAll());
    // The checked box is stored as 1; the list has this one item, so the query yields a single
    // value.
    QCOMPARE(value(QStringLiteral("SELECT active FROM addresslist_item WHERE addresslist_id = %1").arg(list))
                 .toInt(),
             1);
    // After the submit, the new item is row 0, since it is the list's only item.
    QVERIFY(items->setData(items->index(0, "active"), int(Qt::Unchecked), Qt::CheckStateRole));
    QVERIFY(items->submitAll());
    QCOMPARE(value(QStringLiteral("SELECT active FROM addresslist_item WHERE addresslist_id = %1").arg(list))
                 .toInt(),
             0);
    QCOMPARE(items->data(items->index(0, "active"), Qt::CheckStateRole).toInt(), int(Qt::Unchecked));

    items->editorsEnabled = false;
    // With editors disabled, the same cell loses its user-checkable flag.
    QVERIFY(!(items->flags(items->index(0, "active")) & Qt::ItemIsUserCheckable));
    // A column of another type has no check box.
    QVERIFY(!items->data(items->index(0, "id"), Qt::CheckStateRole).isValid());
    VERIFY_MODEL_CHECK();
}

void TestDisplayRules::typedValues()
{
    KQRSqlTableModel *material = doc->modelEntryConstructionmaterial(1);
    ModelCheck check(material);
    const QModelIndex quantity = material->index(0, "quantity");
    // A Double column is right aligned and shows as a number, 2.5, not as text.
    QCOMPARE(material->data(quantity, Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight));
    QCOMPARE(material->data(quantity, Qt::DisplayRole), QVariant(2.5));
    // An invalid variant is stored as NULL, and the display role then gives no value.
    QVERIFY(material->setData(quantity, QVariant(), Qt::EditRole));
    QVERIFY(material->submitAll());
    QVERIFY(value("SELECT quantity FROM entry_constructionmaterial WHERE id = 52").isNull());
    QVERIFY(!material->data(material->index(0, "quantity"), Qt::DisplayRole).isValid()); // empty Double

    // A null Int stays a typed null; an emptied text column stores NULL.
    const QVariant company = material->data(0, "company_id", Qt::EditRole);
    QVERIFY(material->setData(0, "company_id", QVariant(), Qt::EditRole));
    QVERIFY(material->setData(0, "unit", QVariant(), Qt::EditRole));
    QVERIFY(material->submitAll());
    QVERIFY(company.isValid());
    const QVariant nullCompany = material->data(0, "company_id", Qt::EditRole);
    QVERIFY(nullCompany.isNull());
    // Once cleared, the Int column reads back as a null of type Int and not as an untyped invalid
    // variant.
    QCOMPARE(nullCompany.userType(), int(QMetaType::Int));
    // "1|1" is the two IS NULL results of the row joined by rows().
    QCOMPARE(rows("SELECT company_id IS NULL, unit IS NULL FROM entry_constructionmaterial WHERE id = 52"),
             QStringList{"1|1"});
    VERIFY_MODEL_CHECK();
}

void TestDisplayRules::dateTimeNarrowed()
{
    const QDateTime moment(QDate(2015, 3, 4), QTime(10, 20));
    KQRSqlTableModel *deficiencies = doc->modelEntryDfcy(1);
    // A full QDateTime is written both into a date column and into a time column.
    QVERIFY(deficiencies->setDataById(33, "date", moment, Qt::EditRole));
    QVERIFY(deficiencies->submitAll());
    KQRSqlTableModel *notes = doc->modelEntryTelephoneNotice(1);
    ModelCheck check(notes);
    QVERIFY(notes->setDataById(54, "time", moment, Qt::EditRole));
    QVERIFY(notes->submitAll());

    // Only the part the column holds is stored: 2015-03-04 in entry_progress, the table behind the
    // deficiency model, and 10:20:00 for the notice.
    QCOMPARE(value("SELECT date FROM entry_progress WHERE id = 33").toString(), QStringLiteral("2015-03-04"));
    QCOMPARE(value("SELECT time FROM entry_telephone_notice WHERE id = 54").toString(),
             QStringLiteral("10:20:00"));
    // The edit role gives back a QTime and a QDate, not the QDateTime that was written.
    QCOMPARE(shown(notes, 54, "time", Qt::EditRole), QVariant(QTime(10, 20)));
    QCOMPARE(shown(deficiencies, 33, "date", Qt::EditRole), QVariant(QDate(2015, 3, 4)));
    VERIFY_MODEL_CHECK();
}

QTEST_MAIN(TestDisplayRules)
#include "tst_displayrules.moc"
