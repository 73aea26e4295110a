/*
 * Checks which editor kind KQREditorKinds assigns to each column, working on the document's models
 * and on plain maps, with no widget created. One document serves the whole run, and initTestCase
 * submits one address list so its item model exists. The model helper maps a short name to a model
 * of report 1 or to a document-wide model. prepareDelegate(model, locked) returns a column-to-kind
 * map and sets the model's editorsEnabled to the opposite of locked. Because the models are
 * shared, lockedViews turns editors back on after each row. editorKinds also accepts a hand-built
 * column description, which displayKindOverridesType feeds it.
 */
#include "document/models/kqreditorkinds.h"
#include "modelcheck.h"
#include "platform/scriptedprompter.h"
#include "reportfixture.h"
#include "testenv.h"

#include <QtTest>

#include <memory>

using K = KQREditorKinds;

// The editor kind of every column, computed without widgets from the document's own models.
class TestEditorKinds : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void kindsByColumn_data();
    void kindsByColumn();
    void displayKindOverridesType();
    void companyListOnlyByType();
    void lockedViews_data();
    void lockedViews();

private:
    // Returns the model for a short name, or nullptr for a name it does not know.
    KQRSqlTableModel *model(const QString &name);

    std::unique_ptr<TestEnv> env;
    std::unique_ptr<ScriptedPrompter> prompter;
    // Lives from initTestCase to cleanupTestCase, so every test function and data row sees the
    // same models.
    std::unique_ptr<KQRDocument> doc;
};

void TestEditorKinds::initTestCase()
{
    env = std::make_unique<TestEnv>();
    prompter = std::make_unique<ScriptedPrompter>();
    doc = std::make_unique<KQRDocument>();
    QVERIFY(doc->createDocument());
    // Submitted so that the addresslistitem model can find the list's id in row 0.
    QVERIFY(doc->appendAddresslist() >= 0);
    QVERIFY(doc->modelAddresslist()->submitAll());
}

void TestEditorKinds::cleanupTestCase()
{
    DocFixture::discard(*doc);
    doc.reset();
}

KQRSqlTableModel *TestEditorKinds::model(const QString &name)
{
    // Every per-report model is taken from report 1.
    const int entry = 1;
    // Pointers to member functions let one table serve every per-report getter, since each takes a
    // report id and returns a model.
    const QHash<QString, KQRSqlTableModel *(KQRDocument::*)(int)> perReport{
        {"attendee", &KQRDocument::modelEntryAttendee},
        {"workforce", &KQRDocument::modelEntryWorkforce},
        {"timerecording", &KQRDocument::modelEntryTimeRecording},
        {"delay", &KQRDocument::modelEntryDelay},
        {"obstruction", &KQRDocument::modelEntryObstruction},
        {"deficiency", &KQRDocument::modelEntryDfcy},
        {"acceptance", &KQRDocument::modelEntryAcceptance},
        {"directive", &KQRDocument::modelEntryDirective},
        {"additional", &KQRDocument::modelEntryAuxiliaryservice},
        {"measure", &KQRDocument::modelEntryConstructionmeasure},
        {"material", &KQRDocument::modelEntryConstructionmaterial},
        {"delivery", &KQRDocument::modelEntryScheduleddelivery},
        {"telephone", &KQRDocument::modelEntryTelephoneNotice},
        {"concern", &KQRDocument::modelEntryConcern},
        {"equipment", &KQRDocument::modelEntryEquipment},
        {"photo1", &KQRDocument::modelEntryPhoto1},
        {"photo2", &KQRDocument::modelEntryPhoto2}};
    if (perReport.contains(name))
        return (doc.get()->*perReport.value(name))(entry);
    if (name == "entry")
        return doc->modelEntryAll();
    if (name == "company")
        return doc->modelCompany2();
    if (name == "addresslistitem")
        return doc->modelAddresslistItem(doc->modelAddresslist()->data(0, "id", Qt::EditRole).toInt());
    return nullptr;
}

void TestEditorKinds::kindsByColumn_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("kind"); // -1: no entry

    // Each tuple is model name, field and expected kind; -1 expects no map entry at all for the
    // column, as for photo1.caption and entry.number.
    const QList<std::tuple<const char *, const char *, int>> table{
        {"deficiency", "description", K::DFCY_DESCRIPTION},
        {"deficiency", "roomname", K::DFCY_TEXT},
        {"deficiency", "company_id", K::DFCY_COMPANY_PICKER},
        {"deficiency", "date", K::PROGRESS_DATE},
        {"deficiency", "image_cnt", K::IMAGE_COUNT},
        {"delay", "description", K::DELAY_TEXT},
        {"delay", "roombook_number", K::DELAY_TEXT},
        {"delay", "company_id", K::COMPANY_PICKER},
        {"acceptance", "description", K::ACCEPTANCE_TEXT},
        {"obstruction", "description", K::OBSTRUCTION_TEXT},
        {"directive", "description", K::DIRECTIVE_DESCRIPTION},
        {"directive", "company_id", K::COMPANY_PICKER_FORMAT2},
        {"additional", "description", K::AUXILIARYSERVICE_DESCRIPTION},
        {"attendee", "company_id", K::PERSON_PICKER},
        {"attendee", "comment", K::ATTENDEE_COMMENT},
        {"workforce", "comment", K::WORKFORCE_COMMENT},
        {"workforce", "man_hours", K::READONLY_LINE_EDITOR},
        {"workforce", "person_count", K::READONLY_LINE_EDITOR},
        {"timerecording", "person_count", K::PERSON_COUNT},
        {"timerecording", "time_from", K::TIME_RECORDING_TIME},
        {"timerecording", "breaks", K::BREAKS_MINUTES},
        {"timerecording", "hours", K::TIME_RECORDING_HOURS},
        {"measure", "timefrom", K::TIME_EDITOR},
        {"measure", "location", K::CONSTRUCTIONMEASURE_LOCATION},
        {"measure", "kks", K::CONSTRUCTIONMEASURE_KKS},
        {"measure", "description", K::CONSTRUCTIONMEASURE_DESCRIPTION},
        {"material", "quantity", K::MATERIAL_QUANTITY},
        {"material", "document", K::DOCUMENT_PATH},
        {"material", "workflow", K::CONSTRUCTIONMATERIAL_WORKFLOW},
        {"delivery", "deliverydate", K::DATE_EDITOR},
        {"delivery", "company_id", K::PERSON_OR_COMPANY_PICKER},
        {"delivery", "deliveryindex", K::DELIVERY_INDEX},
        {"telephone", "time", K::TIME_EDITOR},
        {"telephone", "company_id", K::PERSON_OR_COMPANY_PICKER},
        {"telephone", "description", K::TELEPHONE_NOTICE_DESCRIPTION},
        {"concern", "description", K::CONCERN_DESCRIPTION},
        {"equipment", "downtime_reasons", K::EQUIPMENT_TEXT},
        {"equipment", "exit_time", K::EQUIPMENT_EXIT_TIME},
        {"equipment", "operating_time", K::EQUIPMENT_OPERATING_TIME},
        {"equipment", "downtime", K::EQUIPMENT_DOWNTIME},
        // The photo link gets the chooser though its display kind gives none.
        {"photo2", "relation_id", K::DFCY_CHOOSER},
        {"photo2", "company_id", K::DFCY_PHOTO_COMPANY_PICKER},
        {"photo2", "comment", K::PHOTO_COMMENT},
        {"photo2", "date", K::DATE_EDITOR},
        {"photo1", "company_id", K::COMPANY_PICKER},
        {"photo1", "caption", -1},
        {"entry", "inspection_date", K::DATE_EDITOR},
        {"entry", "env_time", K::TIME_EDITOR},
        {"entry", "number", -1},
        {"addresslistitem", "active", K::NO_EDITOR},
        {"addresslistitem", "bcc", K::NO_EDITOR},
    };
    // Row names come out as model.field, for example deficiency.company_id.
    for (const auto &row : table)
        QTest::addRow("%s.%s", std::get<0>(row), std::get<1>(row))
            << std::get<0>(row) << std::get<1>(row) << std::get<2>(row);
}

void TestEditorKinds::kindsByColumn()
{
    QFETCH(QString, model);
    QFETCH(QString, field);
    QFETCH(int, kind);
    KQRSqlTableModel *m = this->model(model);
    QVERIFY(m);
    // The column is looked up by name, so a renamed field fails here with its name printed, not
    // later as a wrong kind.
    const int column = m->fieldIndex(field);
    QVERIFY2(column >= 0, qPrintable(field));
    // Unlocked, prepareDelegate leaves editors enabled, as the next check confirms.
    const K::Map map = K::prepareDelegate(m, false);
    QVERIFY(m->editorsEnabled);
    QCOMPARE(map.contains(column) ? int(map.value(column)) : -1, kind);
    // A field that did not resolve must never have been entered under -1.
    QVERIFY(!map.contains(-1));
}

void TestEditorKinds::displayKindOverridesType()
{
    // A check-box column shown empty is edited only through its box.
    K::Columns columns;
    columns.table = QStringLiteral("addresslist_item");
    columns.types = {{2, QVariant::Bool}, {3, QVariant::Bool}, {4, QVariant::Date}};
    columns.displayKinds = {{2, KQRSqlTableModel::DISPLAY_EMPTY}, {5, KQRSqlTableModel::DISPLAY_MINUTES}};
    // No name resolves, so only the types and display kinds decide.
    columns.fieldIndex = [](const QString &) { return -1; };
    const K::Map map = K::editorKinds(columns);
    // Column 2 is Bool but shown empty and gets NO_EDITOR; column 3, a plain Bool, gets
    // BOOL_EDITOR; column 4 gets DATE_EDITOR by its type; column 5 has a display kind but no type
    // and gets no entry.
    QCOMPARE(map, (K::Map{{2, K::NO_EDITOR}, {3, K::BOOL_EDITOR}, {4, K::DATE_EDITOR}}));
}

void TestEditorKinds::companyListOnlyByType()
{
    // The company list's map must match one built here from columnType alone: Date, Time and Bool
    // columns get their editors, and every other column gets no entry.
    KQRSqlTableModel *companies = doc->modelCompany2();
    ModelCheck check(companies);
    const K::Map map = K::prepareDelegate(companies, false);
    K::Map byType;
    for (int column = 0; column < companies->columnCount(); ++column) {
        const QVariant::Type type = companies->columnType(column);
        if (type == QVariant::Date)
            byType.insert(column, K::DATE_EDITOR);
        else if (type == QVariant::Time)
            byType.insert(column, K::TIME_EDITOR);
        else if (type == QVariant::Bool)
            byType.insert(column, K::BOOL_EDITOR);
    }
    QCOMPARE(map, byType);
    VERIFY_MODEL_CHECK();
}

void TestEditorKinds::lockedViews_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("kind");
    // Locked, typed columns, company pickers and the photo link drop to NO_EDITOR, document paths
    // keep a read-only chooser, the report's number and date fall back to DEFAULT_EDITOR, and its
    // time gets none.
    QTest::newRow("typed column") << "measure"
                                  << "timefrom" << int(K::NO_EDITOR);
    QTest::newRow("displayed company") << "deficiency"
                                       << "company_id" << int(K::NO_EDITOR);
    QTest::newRow("photo link") << "photo2"
                                << "relation_id" << int(K::NO_EDITOR);
    QTest::newRow("document of a delivery") << "delivery"
                                            << "document" << int(K::DOCUMENT_PATH_READONLY);
    QTest::newRow("document of a material") << "material"
                                            << "document" << int(K::DOCUMENT_PATH_READONLY);
    QTest::newRow("report number") << "entry"
                                   << "number" << int(K::DEFAULT_EDITOR);
    QTest::newRow("report date") << "entry"
                                 << "inspection_date" << int(K::DEFAULT_EDITOR);
    QTest::newRow("report time") << "entry"
                                 << "env_time" << int(K::NO_EDITOR);
}

void TestEditorKinds::lockedViews()
{
    QFETCH(QString, model);
    QFETCH(QString, field);
    QFETCH(int, kind);
    KQRSqlTableModel *m = this->model(model);
    const int column = m->fieldIndex(field);
    QVERIFY(column >= 0);
    // Locked, prepareDelegate switches editors off on the model.
    const K::Map map = K::prepareDelegate(m, true);
    QVERIFY(!m->editorsEnabled);
    QCOMPARE(map.contains(column) ? int(map.value(column)) : -1, kind);
    // Unlocks again because the same models serve the rows that follow; left locked, those rows
    // would start with editors disabled.
    K::prepareDelegate(m, false);
    QVERIFY(m->editorsEnabled);
}

QTEST_MAIN(TestEditorKinds)
#include "tst_editorkinds.moc"
