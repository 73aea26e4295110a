/*
 * Tests the master data export, which builds a follow-up diary file from the open document and
 * switches the document to it. init gives each test a numbered folder with a source Quelle.wl2 and
 * a target Folge.wl2, plus a new document and TestHost. openSource builds and opens a source
 * holding meta values, an address list, logos, a photo and an external report number.
 * KQRMasterDataExport::run takes its file name and yes/no answers from the prompter and saves,
 * closes and opens through the host. The tests compare host->calls, the open path, the rows of
 * follow-up and source, and leftover files, and call KQRFollowUpBuilder directly for draft numbers
 * and failures.
 */
#include "document/kqrdocument.h"
#include "document/maintenance/kqrfollowupbuilder.h"
#include "document/maintenance/kqrmasterdataexport.h"
#include "maintfixture.h"
#include "platform/clock.h"
#include "testenv.h"

#include <QtTest>

#include <unistd.h>

using namespace MaintFixture;

namespace
{
// Both quote characters sit inside a value bound as a parameter, so the copy in the follow-up and
// the source's own row can be compared character for character.
const QString SourceMeta = QStringLiteral("Notiz 'eins' \"zwei\"");
} // namespace

class TestMasterDataExport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void followUpContents();
    void secondExportAsksWithFirstPath();
    void refusals_data();
    void refusals();
    void olderFormatSavedFirst();
    void failedCopyLeavesSourceUnmarked();
    void failedSourceSaveKeepsSourceOpen();
    void leftoverWorkingCopyAtTarget();
    void journalOfTheReplacedTarget();
    void completedNameIsAskedAbout();
    void workingCopyIsNoTarget();
    void syncMovesToFollowUp();
    void draftNumber_data();
    void draftNumber();
    void builderEdgeCases_data();
    void builderEdgeCases();

private:
    bool openSource(const QStringList &extra = {});

    std::unique_ptr<TestEnv> env;
    std::unique_ptr<ScriptedPrompter> prompter;
    std::unique_ptr<KQRDocument> doc;
    std::unique_ptr<TestHost> host;
    QString source;
    QString target;
    // Each test gets a numbered folder of its own, so source and target keep the same names in
    // every test.
    int round = 0;
};

void TestMasterDataExport::initTestCase()
{
    env = std::make_unique<TestEnv>();
    prompter = std::make_unique<ScriptedPrompter>();
    // The fixed clock makes the draft report's inspection date and time in the follow-up
    // predictable.
    Clock::setFixed(QDateTime(QDate(2026, 3, 5), QTime(7, 30, 15)));
}

void TestMasterDataExport::init()
{
    ++round;
    QDir(env->path()).mkpath(QString::number(round));
    source = env->file(QStringLiteral("%1/Quelle.wl2").arg(round));
    target = env->file(QStringLiteral("%1/Folge.wl2").arg(round));
    prompter->clear();
    doc_modified = false;
    doc = std::make_unique<KQRDocument>();
    host = std::make_unique<TestHost>(doc.get());
}

void TestMasterDataExport::cleanup()
{
    if (doc->isStateValid())
        doc->closeDocument();
    host.reset();
    doc.reset();
}

bool TestMasterDataExport::openSource(const QStringList &extra)
{
    // Source rows: meta values to carry over, an address list, logos pointing at images 1 and 2, a
    // photo pointing at image 3, and an external report number of a predecessor file; callers may
    // append more statements.
    const QStringList rows =
        QStringList{
            "INSERT INTO meta (key, value) VALUES ('imageDeletion', 'done'), ('NoFileSizeWarning', '1'), "
            "('exportedFrom', '/alt/Vorgänger.wl2'), ('notiz', ?)",
            "INSERT INTO addresslist (id, name) VALUES (1, 'Verteiler ''A''')",
            "INSERT INTO addresslist_item (id, addresslist_id, active, bcc, type, lastname, company, email) "
            "VALUES (1, 1, 1, 0, 'Bauherr', 'O''Neil', '', 'a@example.org')",
            "UPDATE kqr SET logo_image_id = 1, logo2_image_id = 2",
            "INSERT INTO entry_photo (id, entry_id, pos, type, photo_image_id, caption, comment, company_id, "
            "date, relation_id) VALUES (1, 1, 1, 1, 3, 'Foto', '', NULL, '2015-03-02', -1)",
            "INSERT INTO external_entry_number (number, filepath) VALUES ('007', '/alt/Vorgänger.wl2')"} +
        extra;
    const bool built = build(source, {}, [&](QSqlDatabase db) {
        bool ok = true;
        for (const QString &statement : rows)
            ok = ok &&
                 exec(db, statement, statement.contains('?') ? QVariantList{SourceMeta} : QVariantList{});
        // Four images, of which only 1 and 2 are logos; 3 belongs to the photo and 4 to nothing.
        for (int id : {1, 2, 3, 4})
            ok = ok && addImage(db, id, 40);
        return ok;
    });
    if (!built)
        return false;
    // The source is opened like a user's file, and prompts from the open are cleared.
    if (doc->openDocument(source) != 0)
        return false;
    prompter->clear();
    return true;
}

void TestMasterDataExport::followUpContents()
{
    QVERIFY(openSource());
    // The logo's image and thumbnail as stored in the source, for comparison with the follow-up.
    const auto logo = rows(source, "SELECT image, thumbnail FROM image WHERE id = 1");
    prompter->answerText(env->file(QStringLiteral("%1/Folge").arg(round))); // no suffix: ".wl2" is added
    QVERIFY2(KQRMasterDataExport(doc.get()).run(), qPrintable(prompter->dump()));
    QVERIFY2(prompter->count(Prompter::Warning) + prompter->count(Prompter::Critical) == 0,
             qPrintable(prompter->dump()));
    // The host saves the source, closes it and opens the follow-up, in this order.
    QCOMPARE(host->calls, (QStringList{"save 0 1", "close 0", QStringLiteral("open %1 1 1").arg(target)}));
    QCOMPARE(doc->getFilepath(), target);

    // The follow-up, through the now open document.
    QCOMPARE(stored("SELECT name, projectnumber IS NULL, logo_image_id, logo2_image_id FROM kqr"),
             (QList<QVariantList>{{"Neubau O'Brien", 1, 1, 2}}));
    QCOMPARE(stored("SELECT id, company FROM company ORDER BY id"),
             (QList<QVariantList>{{1, ""}, {2, ""}, {3, "Stein \"&\" Söhne's GmbH"}}));
    // exportedFrom now names the source instead of the predecessor; other meta rows come across
    // unchanged and no exportedTo is copied.
    QCOMPARE(stored("SELECT key, value FROM meta ORDER BY key"),
             (QList<QVariantList>{{"NoFileSizeWarning", "1"},
                                  {"exportedFrom", source},
                                  {"fileversion", "0.3"},
                                  {"imageDeletion", "done"},
                                  {"notiz", SourceMeta}}));
    QCOMPARE(stored("SELECT name FROM addresslist"), (QList<QVariantList>{{"Verteiler 'A'"}}));
    QCOMPARE(stored("SELECT lastname FROM addresslist_item"), (QList<QVariantList>{{"O'Neil"}}));
    // Only the two logo images come across; the photo and its image stay behind.
    QCOMPARE(stored("SELECT id, image, thumbnail FROM image ORDER BY id").size(), 2);
    QCOMPARE(stored("SELECT image, thumbnail FROM image WHERE id = 1"), logo);
    QCOMPARE(stored("SELECT count(*) FROM entry_photo"), (QList<QVariantList>{{0}}));
    // The predecessor's number comes first, followed by two numbers that point at the source.
    QCOMPARE(
        stored("SELECT number, filepath FROM external_entry_number ORDER BY rowid"),
        (QList<QVariantList>{{"007", "/alt/Vorgänger.wl2"}, {"001", source}, {"041 (Entwurf)", source}}));
    // The follow-up holds one unlocked draft report with id 3, the number draftNumber gives for
    // 41, the clock's date and time, and empty text fields.
    QCOMPARE(stored("SELECT id, locked, number, inspection_date, inspection_time_from, env_weather1, tests, "
                    "print_notice FROM entry"),
             (QList<QVariantList>{{3, 0, "042 (Entwurf)", "2026-03-05", "07:30:15", "", "", 0}}));
    // The entry counter stands at the draft's id 3.
    QCOMPARE(stored("SELECT id_counter FROM id_generator WHERE id_table = 'entry'"),
             (QList<QVariantList>{{3}}));

    // The source names the follow-up, and only now that it exists.
    QCOMPARE(value(source, "SELECT value FROM meta WHERE key = 'exportedTo'").toString(), target);
    QCOMPARE(value(source, "SELECT value FROM meta WHERE key = 'notiz'").toString(), SourceMeta);
    // No working copy is left beside the source once it is closed.
    QVERIFY(!QFile::exists(source + ".workingcopy"));

    // The export folder is remembered on its own for the next export.
    QCOMPARE(QSettings().value(QStringLiteral("fileDialogPaths/masterDataExportPath")).toString(),
             QFileInfo(target).absolutePath());
}

void TestMasterDataExport::secondExportAsksWithFirstPath()
{
    // The source already names an earlier follow-up.
    QVERIFY(openSource({"INSERT INTO meta (key, value) VALUES ('exportedTo', '/erste/Folge.wl2')"}));
    prompter->answer(QMessageBox::No);
    // Answering No to the question refuses the export.
    QVERIFY(!KQRMasterDataExport(doc.get()).run());
    QCOMPARE(prompter->log().size(), 1);
    QCOMPARE(prompter->log().first().text,
             QStringLiteral(
                 "Die Stammdaten dieser Datei wurden bereits exportiert nach /erste/Folge.wl2.\nExport der "
                 "Stammdaten fortsetzen?"));

    // Going on keeps the first path in the source.
    prompter->clear();
    prompter->answer(QMessageBox::Yes);
    prompter->answerText(target);
    QVERIFY2(KQRMasterDataExport(doc.get()).run(), qPrintable(prompter->dump()));
    QCOMPARE(value(source, "SELECT value FROM meta WHERE key = 'exportedTo'").toString(),
             QStringLiteral("/erste/Folge.wl2"));
    // The follow-up itself carries no exportedTo row.
    QCOMPARE(stored("SELECT count(*) FROM meta WHERE key = 'exportedTo'"), (QList<QVariantList>{{0}}));
}

// Each row names a refused export and the text it must show; an empty text skips the message
// check.
void TestMasterDataExport::refusals_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("text");
    QTest::newRow("own file") << "own"
                              << "Sie können nicht in die Originaldatei exportieren!";
    QTest::newRow("dialog cancelled") << "cancel"
                                      << "";
    QTest::newRow("modified, No") << "modified"
                                  << "Die Datei wird vor dem Exportieren der Stammdaten gespeichert!";
    QTest::newRow("sample project") << "demo"
                                    << "Ein Stammdaten-Export ist für das Musterprojekt nicht möglich.";
}

void TestMasterDataExport::refusals()
{
    QFETCH(QString, kind);
    QFETCH(QString, text);
    // The sample marker counts only in the program's own sample project.
    KQRDocument::setSampleProjectPath(kind == "demo" ? source : QString());
    QVERIFY(openSource(kind == "demo" ? QStringList{"INSERT INTO meta (key, value) VALUES ('isdp', '42')"}
                                      : QStringList{}));
    // The source's own path given as the target.
    if (kind == "own")
        prompter->answerText(source);
    if (kind == "modified") {
        // A changed document whose save question is answered No.
        doc_modified = true;
        prompter->answer(QMessageBox::No);
    }
    QVERIFY(!KQRMasterDataExport(doc.get()).run());
    if (!text.isEmpty())
        QVERIFY2(prompter->hasText(text), qPrintable(prompter->dump()));
    // No refusal reaches the host, switches files, marks the source or creates the target.
    QVERIFY(host->calls.isEmpty());
    QCOMPARE(doc->getFilepath(), source);
    QVERIFY(stored("SELECT value FROM meta WHERE key = 'exportedTo'").isEmpty());
    QVERIFY(!QFile::exists(target));
}

void TestMasterDataExport::olderFormatSavedFirst()
{
    QVERIFY(openSource());
    // The open document is marked as upgraded from an older format, and the file's bytes are kept
    // for comparison.
    doc->setFormatUpgraded(true);
    const QByteArray before = [&] {
        QFile f(source);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    // Cancel: nothing changes.
    prompter->answer(QMessageBox::Cancel);
    QVERIFY(!KQRMasterDataExport(doc.get()).run());
    // Cancel leaves the flag and every byte of the source as they were.
    QVERIFY(prompter->log().first().text.startsWith(
        "Das Dokument wurde mit einer früheren Programmversion erstellt."));
    QVERIFY(doc->isFormatUpgraded());
    QFile file(source);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll() == before);
    file.close();

    // OK: saved in the current format without the save's own question, then exported.
    prompter->clear();
    prompter->answer(QMessageBox::Ok);
    prompter->answerText(target);
    QVERIFY2(KQRMasterDataExport(doc.get()).run(), qPrintable(prompter->dump()));
    QCOMPARE(messages(*prompter).size(), 1);
    // The source was saved in the current file version before the export.
    QCOMPARE(value(source, "SELECT value FROM meta WHERE key = 'fileversion'").toString(),
             QStringLiteral("0.3"));
    QCOMPARE(doc->getFilepath(), target);
}

void TestMasterDataExport::failedCopyLeavesSourceUnmarked()
{
    QVERIFY(openSource());
    // A target in a folder that does not exist makes building the follow-up database fail.
    prompter->answerText(env->file("kein/Ordner/Folge.wl2"));
    QVERIFY(!KQRMasterDataExport(doc.get()).run());
    QCOMPARE(prompter->log().last().kind, Prompter::Critical);
    QCOMPARE(prompter->log().last().text, QStringLiteral("Export-Datenbank konnte nicht erstellt werden!"));
    QVERIFY(host->calls.isEmpty());
    QCOMPARE(doc->getFilepath(), source);
    // The source stays open and usable.
    QVERIFY(doc->isStateValid());
    // Neither the working copy nor the file claim an export that did not happen.
    QVERIFY(stored("SELECT value FROM meta WHERE key = 'exportedTo'").isEmpty());
    QVERIFY(!doc->exportedTo());
    // No temporary follow-up is left behind.
    QCOMPARE(
        QDir(QFileInfo(doc->getFreeTempFile()).absolutePath()).entryList({"wkb_temp.*"}, QDir::Files).size(),
        1);
}

void TestMasterDataExport::failedSourceSaveKeepsSourceOpen()
{
    QVERIFY(openSource());
    // The host's save of the source is made to fail after the follow-up has been written.
    host->failSave = true;
    prompter->answerText(target);
    QVERIFY(!KQRMasterDataExport(doc.get()).run());
    // Only the save was attempted; no close or open followed.
    QCOMPARE(host->calls, QStringList{"save 0 1"});
    QCOMPARE(doc->getFilepath(), source);
    // The follow-up exists, so the working copy may say so; the next save carries it.
    QVERIFY(QFile::exists(target));
    QCOMPARE(stored("SELECT value FROM meta WHERE key = 'exportedTo'"), (QList<QVariantList>{{target}}));
    QVERIFY(doc->exportedTo());
}

void TestMasterDataExport::leftoverWorkingCopyAtTarget()
{
    QVERIFY(openSource());
    // An old target with a working copy left by a crashed run.
    QVERIFY(build(target, {"INSERT INTO meta (key, value) VALUES ('alt', '1')"}));
    // The copy beside the target has the name the target's own working copy would have.
    QVERIFY(QFile::copy(target, target + ".workingcopy"));
    prompter->answerText(target);
    QVERIFY2(KQRMasterDataExport(doc.get()).run(), qPrintable(prompter->dump()));
    QCOMPARE(doc->getFilepath(), target);
    QCOMPARE(stored("SELECT number FROM entry"), (QList<QVariantList>{{"042 (Entwurf)"}}));
    // The old target's content is gone, replaced by the follow-up.
    QVERIFY(stored("SELECT value FROM meta WHERE key = 'alt'").isEmpty());
    // Opened without a recovery question about the old working copy.
    QCOMPARE(prompter->log().size(), 1);
    // The only prompt is the file dialog.
    QCOMPARE(prompter->log().first().kind, Prompter::SaveFile);
}

void TestMasterDataExport::journalOfTheReplacedTarget()
{
    QVERIFY(openSource());
    // The old target, left half-way through a transaction by a crashed writer: beside it the hot
    // journal that belongs to its pages, not to the follow-up that replaces it.
    QVERIFY(build(target, {"CREATE TABLE filler(data BLOB)",
                           "INSERT INTO filler VALUES(randomblob(65536)), (randomblob(65536)), "
                           "(randomblob(65536)), (randomblob(65536))"}));
    // The torn copy is taken while the transaction is open and then moved over the target.
    const QString torn = env->file(QStringLiteral("%1/torn.wl2").arg(round));
    bool written = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "torn");
        db.setDatabaseName(target);
        QVERIFY(db.open());
        QSqlQuery q(db);
        // A cache of ten pages makes SQLite spill changed pages into the database file before
        // commit, so the file copied mid-transaction holds half-written pages and the journal
        // holds their originals.
        written = q.exec("PRAGMA cache_size = 10") && q.exec("BEGIN") &&
                  q.exec("UPDATE filler SET data = zeroblob(65536)") && QFile::copy(target, torn) &&
                  QFile::copy(target + "-journal", torn + "-journal");
        // The rollback restores the original target; only the copies keep the torn state.
        q.exec("ROLLBACK");
        q.finish();
        db.close();
    }
    // The QSqlDatabase object left scope above, so the connection can be removed.
    QSqlDatabase::removeDatabase("torn");
    QVERIFY(written);
    // The torn file replaces the target and its journal becomes the target's journal, which SQLite
    // treats as hot and rolls back into whatever file sits at that path.
    QVERIFY(QFile::remove(target) && QFile::rename(torn, target) &&
            QFile::rename(torn + "-journal", target + "-journal"));

    prompter->answerText(target);
    QVERIFY2(KQRMasterDataExport(doc.get()).run(), qPrintable(prompter->dump()));
    QCOMPARE(doc->getFilepath(), target);
    // The old journal must be gone, or opening the follow-up would write the old target's pages
    // into it.
    QVERIFY(!QFile::exists(target + "-journal"));
    QCOMPARE(stored("SELECT number FROM entry"), (QList<QVariantList>{{"042 (Entwurf)"}}));
    QCOMPARE(stored("PRAGMA integrity_check"), (QList<QVariantList>{{"ok"}}));
    doc->closeDocument();
    // Read from the closed file, the project name is the source's.
    QCOMPARE(value(target, "SELECT name FROM kqr").toString(), QStringLiteral("Neubau O'Brien"));
}

void TestMasterDataExport::completedNameIsAskedAbout()
{
    QVERIFY(openSource());
    // Another diary under the name the added suffix makes; the dialog asked about "Folge" only.
    QVERIFY(build(target, {"INSERT INTO meta (key, value) VALUES ('alt', '1')"}));
    prompter->answerText(env->file(QStringLiteral("%1/Folge").arg(round)));
    prompter->answer(QMessageBox::No);
    // Answering No to the overwrite question refuses the export.
    QVERIFY(!KQRMasterDataExport(doc.get()).run());
    // The warning names the completed file name, not the one typed.
    QCOMPARE(prompter->count(Prompter::Warning), 1);
    QVERIFY2(prompter->hasText(QStringLiteral("Folge.wl2 already exists.")), qPrintable(prompter->dump()));
    // The other diary keeps its meta row, and the source is neither left nor marked.
    QCOMPARE(value(target, "SELECT value FROM meta WHERE key = 'alt'").toString(), QStringLiteral("1"));
    QCOMPARE(doc->getFilepath(), source);
    QVERIFY(value(source, "SELECT value FROM meta WHERE key = 'exportedTo'").isNull());

    prompter->clear();
    prompter->answerText(env->file(QStringLiteral("%1/Folge").arg(round)));
    prompter->answer(QMessageBox::Yes);
    // Answering Yes overwrites the other diary.
    QVERIFY2(KQRMasterDataExport(doc.get()).run(), qPrintable(prompter->dump()));
    QCOMPARE(doc->getFilepath(), target);
    QVERIFY(stored("SELECT value FROM meta WHERE key = 'alt'").isEmpty());
}

// The open document's working copy, typed into the dialog, is refused: written over, the
// follow-up would be saved into the source file in place of the diary. So is a name the open
// of the follow-up would refuse.
void TestMasterDataExport::workingCopyIsNoTarget()
{
    QVERIFY(openSource());
    // The working copy lies beside the source with the .workingcopy suffix.
    const QString workingCopy = doc->getFilepathWorkingCopy();
    QCOMPARE(workingCopy, source + ".workingcopy");
    // A snapshot of the source's reports, to show that neither the file nor the open document
    // changes.
    const auto reports = rows(source, "SELECT id, number FROM entry");
    prompter->answerText(workingCopy);
    QVERIFY(!KQRMasterDataExport(doc.get()).run());
    QCOMPARE(prompter->log().last().kind, Prompter::Critical);
    QCOMPARE(prompter->log().last().text,
             QStringLiteral("Die Datei\n%1\ngehört zu einem geöffneten Dokument und kann nicht "
                            "überschrieben werden.")
                 .arg(workingCopy));
    QVERIFY(host->calls.isEmpty());
    QVERIFY(doc->isStateValid());
    QCOMPARE(doc->getFilepath(), source);
    QCOMPARE(rows(source, "SELECT id, number FROM entry"), reports);
    QCOMPARE(stored("SELECT id, number FROM entry"), reports);
    QVERIFY(stored("SELECT value FROM meta WHERE key = 'exportedTo'").isEmpty());

    // A name too long for the open is refused before anything is written or closed.
    const int longest = int(::pathconf(QFile::encodeName(env->path()).constData(), _PC_NAME_MAX)) - 29;
    const QString longTarget =
        env->file(QStringLiteral("%1/").arg(round) + QString(longest - 3, 'f') + ".wl2");
    prompter->answerText(longTarget);
    QVERIFY(!KQRMasterDataExport(doc.get()).run());
    QCOMPARE(prompter->log().last().kind, Prompter::Critical);
    QVERIFY2(
        prompter->log().last().text.contains(QStringLiteral("ihr Name ist zu lang (%1 Bytes, erlaubt sind "
                                                            "höchstens %2 Bytes)")
                                                 .arg(longest + 1)
                                                 .arg(longest)),
        qPrintable(prompter->dump()));
    QVERIFY(host->calls.isEmpty());
    QVERIFY(doc->isStateValid());
    QCOMPARE(doc->getFilepath(), source);
    // No file of that name was created.
    QVERIFY(!QFile::exists(longTarget));
}

void TestMasterDataExport::syncMovesToFollowUp()
{
    QVERIFY(openSource());
    // The host reports synchronisation as switched on for the source.
    host->syncList << source;
    prompter->answerText(target);
    // Yes answers the question about synchronisation, whose text names the source.
    prompter->answer(QMessageBox::Yes);
    QVERIFY2(KQRMasterDataExport(doc.get()).run(), qPrintable(prompter->dump()));
    QVERIFY(prompter->hasText(
        QStringLiteral("Für die Datei\n%1\nist die Dropbox Synchronisation eingeschaltet.").arg(source)));
    // Synchronisation is stopped for the source before it is closed and started for the follow-up
    // after it is opened.
    QCOMPARE(host->calls,
             (QStringList{"save 0 1", "stop " + source, "close 0", QStringLiteral("open %1 1 1").arg(target),
                          "start " + target, "actions 1"}));
}

// The draft number is the highest number plus one, padded to three digits and followed by "
// (Entwurf)"; 0 gives 001, and 1234 becomes 1235 without being cut.
void TestMasterDataExport::draftNumber_data()
{
    QTest::addColumn<int>("highest");
    QTest::addColumn<QString>("number");
    QTest::newRow("no reports") << 0 << "001 (Entwurf)";
    QTest::newRow("after 41") << 41 << "042 (Entwurf)";
    QTest::newRow("after 1234") << 1234 << "1235 (Entwurf)";
}

void TestMasterDataExport::draftNumber()
{
    QFETCH(int, highest);
    QFETCH(QString, number);
    QCOMPARE(KQRFollowUpBuilder::draftNumber(highest), number);
}

// Without an entry counter the builder still succeeds and gives the draft id 1; without a project
// row or the address list item table it fails and no draft exists.
void TestMasterDataExport::builderEdgeCases_data()
{
    QTest::addColumn<QStringList>("extra");
    QTest::addColumn<bool>("built");
    QTest::addColumn<int>("draftId");
    QTest::newRow("no entry counter")
        << QStringList{"DELETE FROM id_generator WHERE id_table = 'entry'"} << true << 1;
    QTest::newRow("no project row") << QStringList{"DELETE FROM kqr"} << false << 0;
    QTest::newRow("missing address list table") << QStringList{"DROP TABLE addresslist_item"} << false << 0;
}

void TestMasterDataExport::builderEdgeCases()
{
    QFETCH(QStringList, extra);
    QFETCH(bool, built);
    QFETCH(int, draftId);
    QVERIFY(build(source, extra));
    // The document is attached without being opened, so no open prompts occur before the builder
    // reads from it.
    QVERIFY(doc->attachConnection(source));
    const QString file = env->file(QStringLiteral("%1/direct.db").arg(round));
    bool ok = false;
    {
        // A separate SQLite connection to a new file, handed to the builder as the export target.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "direct");
        db.setDatabaseName(file);
        ok = KQRFollowUpBuilder(doc.get()).ExportMasterData(db);
        db.close();
    }
    // The connection object went out of scope before its name is removed, as QSqlDatabase
    // requires.
    QSqlDatabase::removeDatabase("direct");
    doc->detachConnection();
    QVERIFY2(ok == built, qPrintable(prompter->dump()));
    if (built) {
        // The draft's id and the entry counter agree.
        QCOMPARE(value(file, "SELECT id FROM entry").toInt(), draftId);
        QCOMPARE(value(file, "SELECT id_counter FROM id_generator WHERE id_table = 'entry'").toInt(),
                 draftId);
        QVERIFY(prompter->log().isEmpty());
    } else {
        // A failed build ends with this message.
        QCOMPARE(prompter->log().last().text,
                 QStringLiteral("Export-Datenbank konnte nicht erstellt werden!"));
        // Nothing but the schema was committed.
        QCOMPARE(value(file, "SELECT count(*) FROM meta").toInt(), 0);
        QCOMPARE(value(file, "SELECT count(*) FROM entry").toInt(), 0);
    }
}

QTEST_MAIN(TestMasterDataExport)
#include "tst_masterdataexport.moc"
