/*
 * Exercises KQRDocument against a fixture SQLite file with the built-in schema and a few rows.
 * Before each test, init builds a new file under a counter-numbered name, creates a KQRDocument
 * and attaches it; cleanup detaches and deletes it, so no test sees another's changes. The tests
 * look at the shared connection through the static KQRDocument::db and theDocument. They cover
 * nested transaction depth, parsing of CREATE TABLE text, meta accessors, temp file naming, and
 * model creation and caching. Helpers in the anonymous namespace query the connection with raw SQL
 * to check what the document methods really did.
 */
#include "document/kqrdocument.h"
#include "document/kqrsqltablemodel.h"
#include "documentfixture.h"
#include "platform/scriptedprompter.h"
#include "platform/tempfolder.h"
#include "testenv.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>

// QtTest calls initTestCase once, then calls init and cleanup around each test slot.
class TestDocument : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void attachOpensExclusiveConnection();
    void detachDropsModelsAndConnection();
    void nestedTransactionsCommitAtOutermostEnd();
    void innerRollbackRollsBackEverything();
    void resetRollsBackOpenLevels();
    void runSchemaRollsBackOnFailure();
    void readFieldsInfo_data();
    void readFieldsInfo();
    void readTablesInfoOfDocument();
    void metaValues();
    void failedMetaSubmitIsReported();
    void tempFilesArePrivateAndUnique();
    void documentLevelModelsExist();
    void perReportModelsAreCreatedOnceAndCached();
    void addresslistItemModelsPerList();

private:
    // Created once in initTestCase and kept for the whole run; each test's fixture path comes from
    // its file().
    std::unique_ptr<TestEnv> m_env;
    // Owned by the test: created in init, deleted in cleanup and reset to nullptr between tests.
    KQRDocument *m_doc = nullptr;
    QString m_path;
    // Pre-incremented in init, so the first test gets doc1.wl2.workingcopy, the second
    // doc2.wl2.workingcopy, and so on.
    int m_count = 0;
};

void TestDocument::initTestCase()
{
    m_env = std::make_unique<TestEnv>();
}

void TestDocument::init()
{
    m_path = m_env->file(QStringLiteral("doc%1.wl2.workingcopy").arg(++m_count));
    // The file must be fully built before the document attaches to it; on failure init returns
    // with m_doc still nullptr.
    QVERIFY(DocumentFixture::build(m_path));
    m_doc = new KQRDocument;
    QVERIFY(m_doc->attachConnection(m_path));
}

void TestDocument::cleanup()
{
    // m_doc is nullptr when init returned before creating the document, because the previous
    // cleanup reset it.
    if (m_doc)
        m_doc->detachConnection();
    delete m_doc;
    m_doc = nullptr;
}

void TestDocument::attachOpensExclusiveConnection()
{
    QCOMPARE(KQRDocument::theDocument, m_doc);
    QVERIFY(m_doc->isStateValid());
    QVERIFY(m_doc->isStateModified());
    QCOMPARE(m_doc->getFilepathWorkingCopy(), m_path);
    QCOMPARE(KQRDocument::db.connectionName(), QString("WKBDOC"));
    // SQLite reports the connection's locking mode; exclusive keeps the file lock until the
    // connection closes, which is why the reattach in detachDropsModelsAndConnection needs the
    // detach first.
    QCOMPARE(DocumentFixture::rawValue("PRAGMA locking_mode").toString(), QString("exclusive"));
    // A second attach while a document is open is refused and changes nothing.
    const QString connectedTo = KQRDocument::db.databaseName();
    // other.wl2 is never built; the refusal is shown by the database name and working-copy path
    // staying the same.
    QVERIFY(!m_doc->attachConnection(m_env->file("other.wl2")));
    QCOMPARE(KQRDocument::db.databaseName(), connectedTo);
    QCOMPARE(m_doc->getFilepathWorkingCopy(), m_path);
}

void TestDocument::detachDropsModelsAndConnection()
{
    // A QPointer turns null when its object is destroyed, so the checks after the detach prove
    // these models were deleted, not just dropped from the document.
    QPointer<KQRSqlTableModel> dfcy = m_doc->modelEntryDfcy(1);
    QPointer<KQRSqlTableModel> meta = m_doc->modelMeta();
    m_doc->detachConnection();
    QVERIFY(!m_doc->isStateValid());
    QVERIFY(!dfcy);
    QVERIFY(!meta);
    QVERIFY(!m_doc->modelMeta());
    QVERIFY(!QSqlDatabase::contains(KQRDocument::ConnectionName));
    // The file is free again for another connection.
    QVERIFY(m_doc->attachConnection(m_path));
    // One row, matching the single kqr row in the fixture.
    QCOMPARE(m_doc->modelKqr()->rowCount(), 1);
}

namespace
{
// If BEGIN succeeds there was no open transaction, so it is rolled back at once to leave the
// connection as it was.
bool inTransaction()
{
    // SQLite refuses a BEGIN inside an open transaction.
    QSqlQuery probe(KQRDocument::db);
    if (probe.exec("BEGIN")) {
        probe.exec("ROLLBACK");
        return false;
    }
    return true;
}

// Counts the meta rows with this key; a failed query gives an invalid QVariant, whose toInt is 0.
int metaCount(const QString &key)
{
    return DocumentFixture::rawValue(QStringLiteral("SELECT count(*) FROM meta WHERE key = '%1'").arg(key))
        .toInt();
}

// The value is always 'v'; the exec result is returned so the caller's QVERIFY catches a refused
// insert.
bool insertMeta(const QString &key)
{
    QSqlQuery q(KQRDocument::db);
    return q.exec(QStringLiteral("INSERT INTO meta (key, value) VALUES ('%1', 'v')").arg(key));
}
} // namespace

void TestDocument::nestedTransactionsCommitAtOutermostEnd()
{
    // Two begins only raise the depth to 2; the SQLite state checks below show that a single
    // transaction spans both levels.
    QVERIFY(m_doc->beginTransaction());
    QVERIFY(m_doc->beginTransaction());
    QCOMPARE(m_doc->transactionDepth(), 2);
    QVERIFY(insertMeta("a"));
    QVERIFY(m_doc->endTransaction());
    QCOMPARE(m_doc->transactionDepth(), 1);
    // The inner end only lowered the depth, so the SQLite transaction is still open and nothing is
    // committed yet.
    QVERIFY(inTransaction());
    QVERIFY(m_doc->endTransaction());
    QCOMPARE(m_doc->transactionDepth(), 0);
    // Only the end that brings the depth back to 0 commits, after which a BEGIN succeeds again.
    QVERIFY(!inTransaction());
    QCOMPARE(metaCount("a"), 1);
    // An unpaired end does not drive the depth negative.
    QVERIFY(!m_doc->endTransaction());
    QCOMPARE(m_doc->transactionDepth(), 0);
}

void TestDocument::innerRollbackRollsBackEverything()
{
    m_doc->beginTransaction();
    QVERIFY(insertMeta("outer"));
    m_doc->beginTransaction();
    QVERIFY(insertMeta("inner"));
    // The rollback is issued at depth 2 and lowers it to 1; the checks below show the whole
    // transaction is discarded, not just the inner level.
    m_doc->rollbackTransaction(); // the inner work failed
    QCOMPARE(m_doc->transactionDepth(), 1);
    // Work after an inner rollback, still at depth 1, is expected to be discarded as well.
    QVERIFY(insertMeta("after"));
    // Once any level rolled back, the outermost end returns false; with "outer", "inner" and
    // "after" all counted, the sum must be 0.
    QVERIFY(!m_doc->endTransaction()); // nothing was committed
    QCOMPARE(m_doc->transactionDepth(), 0);
    QVERIFY(!inTransaction());
    QCOMPARE(metaCount("outer") + metaCount("inner") + metaCount("after"), 0);
    // The scheme is not stuck: the next transaction commits.
    m_doc->beginTransaction();
    QVERIFY(insertMeta("next"));
    QVERIFY(m_doc->endTransaction());
    QCOMPARE(metaCount("next"), 1);
}

void TestDocument::resetRollsBackOpenLevels()
{
    // A transaction still open from a failure is rolled back and the depth reset.
    m_doc->beginTransaction();
    m_doc->beginTransaction();
    QVERIFY(insertMeta("lost"));
    // Called at depth 2 with an uncommitted insert; it must both roll back the SQLite transaction
    // and clear the counter.
    m_doc->resetTransactions();
    QCOMPARE(m_doc->transactionDepth(), 0);
    QVERIFY(!inTransaction());
    QCOMPARE(metaCount("lost"), 0);
}

void TestDocument::runSchemaRollsBackOnFailure()
{
    // The fixture already has the tables: the first CREATE fails and nothing stays open.
    QString error;
    QVERIFY(!m_doc->runSchema(&error));
    QVERIFY2(error.contains("already exists"), qPrintable(error));
    // Both the counter and SQLite's own state are checked, since either could be left open on its
    // own.
    QCOMPARE(m_doc->transactionDepth(), 0);
    QVERIFY(!inTransaction());
}

// Each row gives the CREATE text, a column to look up, its expected declaration and the expected
// number of parsed columns.
void TestDocument::readFieldsInfo_data()
{
    QTest::addColumn<QString>("createText");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("declaration");
    QTest::addColumn<int>("columns");
    // A tab separates name and type, giving id and man_hours, with man_hours mapped to REAL.
    QTest::newRow("tab separator")
        << "CREATE TABLE entry_workforce (id INTEGER NOT NULL PRIMARY KEY, man_hours\tREAL)"
        << "man_hours"
        << "REAL" << 2;
    // Runs of spaces, newlines and tabs collapse into single spaces, and the space before the
    // comma is dropped, so "VARCHAR  (64)\n\tNOT NULL " becomes "VARCHAR (64) NOT NULL".
    QTest::newRow("runs of white space")
        << "CREATE TABLE t (\n  name   VARCHAR  (64)\n\tNOT NULL ,\n  pos INTEGER\n)"
        << "name"
        << "VARCHAR (64) NOT NULL" << 2;
    // Columns without a declared type add no entry, so this gives an empty hash, and value()
    // returns a null QString.
    QTest::newRow("sqlite_sequence") << "CREATE TABLE sqlite_sequence(name,seq)"
                                     << "name" << QString() << 0;
    // \v and \f act as separators like spaces, and the doubled \f and the trailing \r\n add
    // nothing, giving a and b.
    QTest::newRow("vertical tab and form feed separate") << "CREATE TABLE t (a\vINT,\fb\f\fTEXT\r\n)"
                                                         << "b"
                                                         << "TEXT" << 2;
    // U+00A0 does not split, so "a" and "INT" stay one piece and add no column; only b with TEXT
    // is read, giving one entry.
    QTest::newRow("other white space does not")
        << QString::fromUtf8("CREATE TABLE t (a\u00a0INT, b\u00a0 TEXT\u00a0)") << QString::fromUtf8("b")
        << "TEXT" << 1;
    // A repeated name overwrites the earlier declaration in the hash, leaving one entry, a mapped
    // to TEXT.
    QTest::newRow("later piece wins") << "CREATE TABLE t (a INT, a TEXT)"
                                      << "a"
                                      << "TEXT" << 1;
}

void TestDocument::readFieldsInfo()
{
    QFETCH(QString, createText);
    QFETCH(QString, column);
    QFETCH(QString, declaration);
    QFETCH(int, columns);
    // A static call working on the text alone, with no connection needed.
    const QHash<QString, QString> fields = KQRDocument::read_fields_info(createText);
    QCOMPARE(fields.size(), columns);
    QCOMPARE(fields.value(column), declaration);
}

void TestDocument::readTablesInfoOfDocument()
{
    const KQRDocument::TablesInfo tables = m_doc->read_tables_info();
    // 22 is the table count of the schema the fixture builds, including sqlite_sequence, which is
    // listed with no columns.
    QCOMPARE(tables.size(), 22);
    QVERIFY(tables.contains("sqlite_sequence"));
    QVERIFY(tables.value("sqlite_sequence").isEmpty());
    QCOMPARE(tables.value("entry_workforce").value("man_hours"), QString("REAL"));
    QCOMPARE(tables.value("kqr").size(), 36);
    // The declaration keeps its DEFAULT clause, not just the type.
    QCOMPARE(tables.value("kqr").value("address1"), QString("INTEGER DEFAULT -1"));
}

void TestDocument::metaValues()
{
    // Reads the stored version into the member that fileVersion returns, so it must come first.
    m_doc->getFileVersion();
    QCOMPARE(m_doc->fileVersion(), QString("0.3"));
    QCOMPARE(m_doc->noFileSizeWarning(), 0);
    // Called twice to show that a second call updates the existing row: the count stays 1 and the
    // value is "1".
    m_doc->setNoFileSizeWarning();
    m_doc->setNoFileSizeWarning();
    QCOMPARE(metaCount("NoFileSizeWarning"), 1);
    QCOMPARE(DocumentFixture::rawValue("SELECT value FROM meta WHERE key = 'NoFileSizeWarning'").toString(),
             QString("1"));
    QCOMPARE(m_doc->noFileSizeWarning(), 1);

    QVERIFY(!m_doc->exportedTo());
    QSqlQuery q(KQRDocument::db);
    QVERIFY(q.exec("INSERT INTO meta (key, value) VALUES ('exportedTo', '')"));
    // The row was inserted behind the model's back, so the model must be reselected before
    // exportedTo can see it.
    m_doc->modelMeta()->select();
    // The key alone sets the flag, even though its value is empty.
    QVERIFY(m_doc->exportedTo());
    QVERIFY(!m_doc->exportedFrom());

    // The fixture already has a fileversion row, so this is an update of the stored value.
    m_doc->setFileVersion("0.4");
    QCOMPARE(DocumentFixture::rawValue("SELECT value FROM meta WHERE key = 'fileversion'").toString(),
             QString("0.4"));
    QCOMPARE(m_doc->fileVersion(), QString("0.3")); // the member keeps the version read at open
}

void TestDocument::failedMetaSubmitIsReported()
{
    // Records the prompts raised during the test, so they can be counted by kind and searched for
    // text.
    ScriptedPrompter prompter;
    // The trigger aborts every UPDATE on meta, and SQLite passes the RAISE message on in the error
    // text.
    QVERIFY(QSqlQuery(KQRDocument::db)
                .exec("CREATE TRIGGER t BEFORE UPDATE ON meta BEGIN SELECT RAISE(ABORT, 'meta is "
                      "read-only'); END"));
    // The failed update must return false and raise exactly one Critical prompt carrying SQLite's
    // message.
    QVERIFY(!m_doc->setFileVersion("0.4"));
    QCOMPARE(prompter.count(Prompter::Critical), 1);
    QVERIFY2(prompter.hasText("meta is read-only"), qPrintable(prompter.dump()));
    QVERIFY(m_doc->modelMeta()->isDirty()); // the edit is kept, not lost
    // The kept edit is discarded so the next call starts from a clean model.
    m_doc->modelMeta()->revertAll();
    // The fixture has no NoFileSizeWarning row, so this inserts, which the UPDATE trigger does not
    // block; no new Critical prompt follows.
    QVERIFY(m_doc->setNoFileSizeWarning()); // an insert is not refused
    QCOMPARE(prompter.count(Prompter::Critical), 1);
}

void TestDocument::tempFilesArePrivateAndUnique()
{
    // Names are wkb_temp, two dot-separated digit runs and an optional .wl2 suffix.
    const QRegularExpression form(QStringLiteral("^wkb_temp\\.\\d+\\.\\d+(\\.wl2)?$"));
    const QString first = m_doc->findFreeTempFile();
    const QString second = m_doc->findFreeTempFile();
    const QString suffixed = m_doc->findFreeTempFile("wl2");
    QVERIFY(!first.isEmpty());
    QVERIFY(first != second);
    for (const QString &path : {first, second, suffixed}) {
        const QFileInfo info(path);
        QVERIFY2(form.match(info.fileName()).hasMatch(), qPrintable(path));
        QCOMPARE(info.absolutePath(), TempFolder::path()); // never the shared temp folder itself
        // The file already exists when the name is returned, so the name is reserved on disk.
        QVERIFY(info.exists());
    }
    QVERIFY(suffixed.endsWith(".wl2"));

    // Directories use the same naming form as files.
    const QString dir = m_doc->createTempDirectory();
    QVERIFY(QFileInfo(dir).isDir());
    QVERIFY(form.match(QFileInfo(dir).fileName()).hasMatch());

    // Files handed out by getFreeTempFile go with the document object.
    QString kept;
    {
        // A local document with no connection; leaving the block destroys it, and the test expects
        // its file to be deleted with it.
        KQRDocument other;
        kept = other.getFreeTempFile("tmp");
        QVERIFY(QFile::exists(kept));
    }
    QVERIFY(!QFile::exists(kept));
}

void TestDocument::documentLevelModelsExist()
{
    QVERIFY(m_doc->modelMeta());
    QVERIFY(m_doc->modelKqr());
    QVERIFY(m_doc->modelAddresslist());
    QVERIFY(m_doc->modelCompany1());
    QVERIFY(m_doc->modelCompany2());
    QVERIFY(m_doc->modelEntryAll());
    QVERIFY(m_doc->modelEntryAllTyped());
    QVERIFY(m_doc->modelExternalEntryNumber());
    QCOMPARE(m_doc->modelKqr()->objectName(), QString("KQR"));
    // The all-entries model has no object name, unlike the others checked here.
    QCOMPARE(m_doc->modelEntryAll()->objectName(), QString());
    QCOMPARE(m_doc->modelExternalEntryNumber()->objectName(), QString("Meta"));
    QCOMPARE(m_doc->modelExternalEntryNumber()->editStrategy(), QSqlTableModel::OnRowChange);
    QCOMPARE(m_doc->modelCompany1()->editStrategy(), QSqlTableModel::OnManualSubmit);
    QCOMPARE(m_doc->modelKqr()->rowCount(), 1);
    // Two rows, matching the two entry rows in the fixture.
    QCOMPARE(m_doc->modelEntryAll()->rowCount(), 2);
    // Calling it again keeps the existing models.
    KQRSqlTableModel *meta = m_doc->modelMeta();
    m_doc->createModels();
    QCOMPARE(m_doc->modelMeta(), meta);
}

void TestDocument::perReportModelsAreCreatedOnceAndCached()
{
    // Counted before any per-report model exists, to show what the first request creates.
    const int before = m_doc->findChildren<KQRSqlTableModel *>().size();
    KQRSqlTableModel *equipment = m_doc->modelEntryEquipment(1);
    // The first request for report 1 builds its whole set of 20 models as children of the
    // document; later requests for the same report add none.
    QCOMPARE(m_doc->findChildren<KQRSqlTableModel *>().size(), before + 20);
    KQRSqlTableModel *dfcy = m_doc->modelEntryDfcy(1);
    QCOMPARE(m_doc->findChildren<KQRSqlTableModel *>().size(), before + 20);
    QCOMPARE(m_doc->modelEntryDfcy(1), dfcy);
    QCOMPARE(m_doc->modelEntryEquipment(1), equipment);
    // dfcy shows entry_progress rows of type 4; in the fixture that is the single "Riss" row.
    QCOMPARE(dfcy->filter(), QString("entry_id = '1' AND type = '4'"));
    QCOMPARE(dfcy->subTableKind, 2);
    QCOMPARE(m_doc->modelEntryAttendee(1)->filter(), QString("entry_id = '1'"));

    // Each kind shows only its own rows.
    QCOMPARE(m_doc->modelEntryDelay(1)->rowCount(), 1);
    // Type 1 rows of report 1 hold only "Verzug".
    QCOMPARE(m_doc->modelEntryDelay(1)->data(0, "description", Qt::EditRole).toString(), QString("Verzug"));
    QCOMPARE(dfcy->data(0, "description", Qt::EditRole).toString(), QString("Riss"));
    QCOMPARE(m_doc->modelEntryObstruction(1)->data(0, "description", Qt::EditRole).toString(),
             QString("Behinderung"));
    QCOMPARE(m_doc->modelEntryAcceptance(1)->data(0, "description", Qt::EditRole).toString(),
             QString("Abnahme"));
    // Sorted by pos.
    QCOMPARE(m_doc->modelEntryAttendee(1)->data(0, "comment", Qt::EditRole).toString(), QString("erster"));

    // Five distinct photo models; an unknown report gives an empty, cached model.
    QSet<KQRSqlTableModel *> photos;
    // Kinds 1 to 5 each give their own model, so the set ends up with 5 entries.
    for (int kind = 1; kind <= 5; ++kind)
        photos.insert(m_doc->modelEntryPhoto(1, kind));
    QCOMPARE(photos.size(), 5);
    // Report 999 has no rows, yet a model is still built, and the same pointer is returned on the
    // next request.
    KQRSqlTableModel *missing = m_doc->modelEntryDelay(999);
    QVERIFY(missing);
    QCOMPARE(missing->rowCount(), 0);
    QCOMPARE(m_doc->modelEntryDelay(999), missing);

    // After destroyModels the next request builds a new set.
    QPointer<KQRSqlTableModel> old = dfcy;
    // The QPointer going null shows that destroyModels deletes the cached models; createModels
    // then rebuilds the document-level ones before the next request.
    m_doc->destroyModels();
    QVERIFY(!old);
    m_doc->createModels();
    KQRSqlTableModel *fresh = m_doc->modelEntryDfcy(1);
    QVERIFY(fresh);
    // The rebuilt model reads the same single "Riss" row.
    QCOMPARE(fresh->rowCount(), 1);
}

void TestDocument::addresslistItemModelsPerList()
{
    QSqlQuery q(KQRDocument::db);
    // One item each for lists 3 and 4; list 3's item is active, list 4's is not.
    QVERIFY(q.exec(
        "INSERT INTO addresslist_item (id, addresslist_id, active, bcc, type, lastname, company, email) "
        "VALUES (1, 3, 1, 0, '', 'A', '', 'a@x'), (2, 4, 0, 1, '', 'B', '', 'b@x')"));
    // One model per list id, cached like the per-report models.
    KQRSqlTableModel *three = m_doc->modelAddresslistItem(3);
    KQRSqlTableModel *four = m_doc->modelAddresslistItem(4);
    QVERIFY(three != four);
    QCOMPARE(m_doc->modelAddresslistItem(3), three);
    QCOMPARE(three->rowCount(), 1);
    QCOMPARE(three->data(0, "lastname", Qt::EditRole).toString(), QString("A"));
    QCOMPARE(four->data(0, "lastname", Qt::EditRole).toString(), QString("B"));
    // Bool columns with DISPLAY_EMPTY: empty text, the check state carries the value.
    QCOMPARE(three->data(0, "active", Qt::DisplayRole), QVariant(QString("")));
    // active = 1 gives Checked; list 4's active = 0 gives Unchecked.
    QCOMPARE(three->data(0, "active", Qt::CheckStateRole).toInt(), int(Qt::Checked));
    QCOMPARE(four->data(0, "active", Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
}

// QTEST_MAIN supplies main(), and the moc include is needed because the Q_OBJECT class is declared
// in this .cpp file.
QTEST_MAIN(TestDocument)
#include "tst_document.moc"
