#include "docfixture.h"
#include "document/completerstore.h"
#include "platform/clock.h"
#include "platform/scriptedprompter.h"
#include "testenv.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QtTest>

#include <memory>

using namespace DocFixture;

class TestNewDocument : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void contents();
    void stateAfterCreate();
    void createWhileOpen();
    void completionListsOnlyWhereMissing();
    void firstStartSeedsAllFactoryLists();

private:
    std::unique_ptr<TestEnv> env;
    std::unique_ptr<ScriptedPrompter> prompter;
    std::unique_ptr<KQRDocument> doc;
};

void TestNewDocument::initTestCase()
{
    env = std::make_unique<TestEnv>();
    prompter = std::make_unique<ScriptedPrompter>();
    Clock::setFixed(QDateTime(QDate(2026, 3, 5), QTime(7, 30, 15)));
}

void TestNewDocument::init()
{
    QSettings().clear();
    QSettings().setValue(CompleterStore::LanguageSettingsKey, 42);
    prompter->clear();
    doc = std::make_unique<KQRDocument>();
}

void TestNewDocument::cleanup()
{
    discard(*doc);
    doc.reset();
}

void TestNewDocument::contents()
{
    QVERIFY(doc->createDocument());
    QVERIFY2(prompter->log().isEmpty(), qPrintable(prompter->dump()));

    // Read what reached the file, not what the models hold.
    const QString path = doc->getFilepathWorkingCopy();
    doc->detachConnection();
    {
        KQRDocument reader;
        QVERIFY(reader.openConnection(path));

        QCOMPARE(rows("SELECT key, value FROM meta"), QStringList({"fileversion|0.3"}));
        QCOMPARE(rows("SELECT id_table, id_counter FROM id_generator ORDER BY id_table"),
                 QStringList({"company|3", "entry|1", "kqr|1"}));

        QCOMPARE(
            rows(
                "SELECT id, name, logo_image_id, logo_align, logo2_image_id, headline_left, headline_center, "
                "headline_right, footer_left, footer_center, entrycounter, email_subject, email_body, "
                "display_empty_categories, projectnumber, address1 FROM kqr"),
            QStringList({"1|Neues Werkolog|<null>|2|0|Neues Werkolog|||Quelmar|Werkolog|1|||0|<null>|-1"}));
        QVERIFY(!value("SELECT footer_right FROM kqr").toString().isEmpty());
        QVERIFY(value("SELECT createdate FROM kqr").toString().startsWith("2026-03-05"));

        QCOMPARE(
            rows("SELECT id, category, type, firstname, lastname, company, street, plz, city, telephone, "
                 "telefax, mobile, email, pos FROM company ORDER BY pos"),
            QStringList(
                {"1|1|Bauherr|||||||||||1", "2|1|Bauleitung|||||||||||2", "3|1|Architekt|||||||||||3"}));

        QCOMPARE(
            rows("SELECT id, locked, persistent_document, persistent_document_ct, number, inspection_date, "
                 "inspection_time_from, inspection_time_to, env_time, env_weather1, env_weather2, "
                 "env_weather3, env_temperature, env_humidity, progress, deficiencies, tests, "
                 "interventions, special_incidents, construction_material_sample, notice, print_notice, "
                 "print_telephone_notice FROM entry"),
            QStringList({"1|0|<null>|<null>|001 (Entwurf)|2026-03-05|07:30:15|07:30:15|07:30:15|||||||||||"
                         "0||1|1"}));
        verifyCountersMatchIds();
        reader.detachConnection();
    }
    QFile::remove(path);
}

void TestNewDocument::stateAfterCreate()
{
    QSignalSpy opened(doc.get(), &KQRDocument::documentOpened);
    doc_modified = true;
    QVERIFY(doc->createDocument());

    QVERIFY(!doc_modified);
    QCOMPARE(opened.count(), 1);
    QVERIFY(doc->isStateValid());
    QVERIFY(doc->isStateNew());
    QVERIFY(doc->getFilepath().isEmpty());
    const QFileInfo workingCopy(doc->getFilepathWorkingCopy());
    QVERIFY(workingCopy.isFile());
    QVERIFY2(QRegularExpression("^wkb_temp\\.\\d+\\.\\d+$").match(workingCopy.fileName()).hasMatch(),
             qPrintable(workingCopy.fileName()));
    QVERIFY(QFileInfo(doc->getTempDirectory()).isDir());
    QCOMPARE(doc->fileVersion(), QStringLiteral("0.3"));
    QVERIFY(!doc->isDemoProject() && !doc->isFormatUpgraded() && !doc->isStructureExtended());
    QVERIFY(doc->filesToRemove().isEmpty());

    // The first contents skip the flush to disk; the user's edits that follow do not.
    QSqlQuery flushMode(*KQRDocument::database());
    QVERIFY(flushMode.exec("PRAGMA synchronous") && flushMode.next());
    QCOMPARE(flushMode.value(0).toInt(), 2);
    flushMode.finish();

    // The models show the new rows, nothing pending.
    QCOMPARE(doc->modelCompany1()->rowCount(), 3);
    QCOMPARE(doc->modelEntryAll()->rowCount(), 1);
    QVERIFY(!doc->modelEntryAll()->isDirty());
    QVERIFY(!doc->modelKqr()->isDirty());
    QCOMPARE(doc->modelEntryAll()->data(0, "number", Qt::EditRole).toString(),
             QStringLiteral("001 (Entwurf)"));
}

void TestNewDocument::createWhileOpen()
{
    QVERIFY(doc->createDocument());
    const QString path = doc->getFilepathWorkingCopy();
    doc->modelKqr()->setData(0, "name", "Rohbau Nord", Qt::EditRole);
    prompter->clear();

    QSignalSpy opened(doc.get(), &KQRDocument::documentOpened);
    QVERIFY(!doc->createDocument());
    QVERIFY(prompter->log().isEmpty());
    QCOMPARE(opened.count(), 0);
    QVERIFY(doc->isStateValid());
    QCOMPARE(doc->getFilepathWorkingCopy(), path);
    // The open document's pending edit is untouched.
    QCOMPARE(doc->modelKqr()->data(0, "name", Qt::EditRole).toString(), QStringLiteral("Rohbau Nord"));
    QCOMPARE(value("SELECT count(*) FROM entry").toInt(), 1);
}

void TestNewDocument::completionListsOnlyWhereMissing()
{
    CompleterStore::writeEntry(2, QString::fromUtf8("Mängel"), "Raumname", {"Keller", "Dach"});
    QVERIFY(doc->createDocument());

    QSettings settings;
    settings.beginGroup("completer_42");
    QCOMPARE(settings.value(QString::fromUtf8("Mängel/Raumname/values/size")).toInt(), 2);
    QCOMPARE(settings.value(QString::fromUtf8("Mängel/Raumname/values/1/centry")).toString(),
             QStringLiteral("Keller"));
    QCOMPARE(settings.value(QString::fromUtf8("Mängel/Raumbuch-Nr./values/size")).toInt(), 4);
    QCOMPARE(settings.value("Baustoffe/Einheit/values/size").toInt(), 5);
    QCOMPARE(settings.value("Baustoffe/Einheit/regIdx").toInt(), 5);
}

void TestNewDocument::firstStartSeedsAllFactoryLists()
{
    // An empty profile: the document made at start must not leave only its own lists.
    QVERIFY(doc->createDocument());
    QSettings settings;
    settings.beginGroup("completer_42");
    int lists = 0;
    for (const QString &table : settings.childGroups()) {
        settings.beginGroup(table);
        lists += settings.childGroups().size();
        settings.endGroup();
    }
    QCOMPARE(lists, 11);
    QCOMPARE(settings.value(QString::fromUtf8("Witterung Bewölkung/simple/values/size")).toInt(), 5);
}

QTEST_MAIN(TestNewDocument)
#include "tst_newdocument.moc"
