/*
 * Exercises the document object that KQRScriptDocument::setupScriptEngine puts into a
 * QScriptEngine, together with the shipped exchange and album scripts that KQRScriptEnv runs on
 * top of it. It covers how values cross between SQL and script, how transactions begun by a script
 * end, how images get ids and upload files, and how exchange files are written, read back and
 * partly refused. init resets the fixture, opens the full report and binds the class's engine to
 * the current doc before every test. Results are read through eval, which turns an uncaught
 * exception into text, and straight from the database through QSqlQuery or sqlValue.
 */
#include "../lifecycle/tinymount.h"
#include "document/kqrsqltablemodel.h"
#include "platform/clock.h"
#include "platform/opener.h"
#include "platform/tempfolder.h"
#include "script/kqrscriptdocument.h"
#include "scripttestbase.h"

#include <QImage>
#include <QLocale>
#include <QScriptEngine>
#include <QSqlQuery>

// The document as scripts see it, and the report exchange scripts over it.
class TestScriptDocument : public QObject, ScriptTestBase
{
    Q_OBJECT

    QScriptEngine engine;

    // Gives the first column of the first row, or an invalid QVariant when the query fails or has
    // no row; callers then read that as 0 or an empty string.
    static QVariant sqlValue(const QString &sql)
    {
        QSqlQuery q(*KQRDocument::database());
        return q.exec(sql) && q.next() ? q.value(0) : QVariant();
    }

    // Clears the exception before returning so the next eval starts clean; the 'EXCEPTION ' prefix
    // makes any throw fail a comparison with an expected plain result.
    QString eval(const QString &code)
    {
        const QScriptValue v = engine.evaluate(code);
        if (engine.hasUncaughtException()) {
            const QString e = engine.uncaughtException().toString();
            engine.clearExceptions();
            return "EXCEPTION " + e;
        }
        return v.toString();
    }

private slots:
    void initTestCase()
    {
        setUp();
        // Set once for the whole class; number2Locale's expected '1.234,50' depends on these
        // separators.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    }
    void init()
    {
        reset();
        QVERIFY(openFullReport() > 0);
        // Binding after openFullReport makes the script's document global refer to the document
        // just opened.
        KQRScriptDocument::setupScriptEngine(doc.get(), &engine);
    }

    // The document and the models it hands out show their own methods and nothing of QObject.
    void objectsShowOnlyTheirOwnMethods()
    {
        QCOMPARE(
            eval(
                "var hidden = ['objectName', 'objectNameChanged', 'destroyed', 'deleteLater'];"
                "function inherited(o) { return hidden.filter(function (n) { return o[n] !== undefined; "
                "}).join('+'); }"
                "var m = document.modelEntryAll();"
                "[inherited(document), inherited(m), typeof document.modelKqr, typeof m.rowCount].join('|')"),
            QString("||function|function"));
    }

    void datesAreIsoTextsAndRoundTrip()
    {
        // Dates reach scripts as ISO strings, not Date objects, and times keep their seconds.
        QCOMPARE(
            eval(
                "var m = document.modelEntryAll(); var r = m.rowById(1); typeof m.data(r, 'inspection_date') "
                "+ ' ' + m.data(r, 'inspection_date') + ' ' + m.data(r, 'inspection_time_from')"),
            QString("string 2014-03-04 08:00:00"));
        // setData takes the ISO string and submitAll stores it; the table is then read without the
        // model to prove the stored text changed.
        QCOMPARE(eval("m.setData(r, 'inspection_date', '2013-05-07') + ' ' + m.submitAll()"),
                 QString("true true"));
        QSqlQuery q(*KQRDocument::database());
        QVERIFY(q.exec("SELECT inspection_date FROM entry WHERE id=1") && q.next());
        QCOMPARE(q.value(0).toString(), QString("2013-05-07"));
        // A row past the end and an unknown column both read as null, and writing an unknown
        // column returns false instead of throwing.
        QCOMPARE(
            eval("m.data(99, 'number') === null && m.data(r, 'nope') === null && !m.setData(r, 'nope', 1)"),
            QString("true"));
    }

    void largeIntegersStayExact()
    {
        const struct {
            QVariant stored;
            QString seen;
        } cases[] = {
            {QVariant(qlonglong(4294967296LL)), "4294967296"},             // past 32 bits, exact
            {QVariant(qlonglong(9007199254740991LL)), "9007199254740991"}, // 2^53 - 1
            {QVariant(qulonglong(18446744073709551615ULL)), "18446744073709551615"},
            {QVariant(QByteArray("ab")), "ab"},
            {QVariant(), "null"},
        };
        // Each value's text must equal its exact decimal form. A double would print 2^64 − 1 as
        // 18446744073709552000, so the largest case only passes if it is not handed over as a
        // plain number; up to 2^53 − 1 a double is exact. A byte array becomes its text and a null
        // QVariant becomes null.
        for (const auto &c : cases)
            QCOMPARE(KQRScriptSqlTableModel::toScript(&engine, c.stored).toString(), c.seen);
        // 2^40 lies below 2^53, so it must stay a JavaScript number.
        QVERIFY(KQRScriptSqlTableModel::toScript(&engine, QVariant(qlonglong(1) << 40)).isNumber());
    }

    void rowCountFetchesEveryRow()
    {
        QSqlQuery q(*KQRDocument::database());
        QVERIFY(q.exec("BEGIN"));
        // The 600 inserts run in one transaction; the expected 601 means one concern exists
        // before, and rowCount must cover every row, not only a first fetched batch.
        for (int i = 0; i < 600; ++i)
            QVERIFY(q.exec(
                QString("INSERT INTO entry_concern (id, entry_id, description, pos) VALUES (%1, 1, 'c', %2)")
                    .arg(1000 + i)
                    .arg(i + 2)));
        QVERIFY(q.exec("COMMIT"));
        QCOMPARE(eval("document.modelEntryConcern(1).rowCount()"), QString("601"));
    }

    void photoAppendWithoutImageIsDatedToday()
    {
        // Passing 0 as the image leaves photo_image_id null, and the row gets today's date from
        // Clock::today() in ISO form; the appended row index is at least 0.
        QCOMPARE(
            eval(
                "var p = document.modelEntryPhoto2(1); var r = document.appendEntryPhoto2(1, 'Ansicht', 0);"
                "(r >= 0) + ' ' + p.data(r, 'caption') + ' ' + p.data(r, 'photo_image_id') + ' ' + p.data(r, "
                "'date') + ' ' + p.submitAll()"),
            QString("true Ansicht null %1 true").arg(Clock::today().toString(Qt::ISODate)));
    }

    void translationsNumbersAndUploadPaths()
    {
        // Ids 1 to 3 give fixed texts, the first still holding an HTML entity, and id 4 gives an
        // empty string.
        QCOMPARE(eval("[document.getTranslation(1), document.getTranslation(2), document.getTranslation(3), "
                      "document.getTranslation(4)].join('|')"),
                 QString("zur&uumlck|weiter|Fotoalbum: |"));
        // German grouping and decimal marks with two decimals: 1234.5 becomes '1.234,50'.
        QCOMPARE(eval("document.number2Locale(1234.5)"), QString("1.234,50"));

        QImage img(40, 30, QImage::Format_RGB32);
        img.fill(Qt::red);
        const QString jpg = env->file("bild.jpg");
        QVERIFY(img.save(jpg));
        // createImage returns the new id, which eval hands back as text.
        const QString id = eval(QString("document.createImage('%1')").arg(jpg));
        QVERIFY(id.toInt() > 0);
        // The upload name is built from the id, and the call adds the file's full path to the
        // document's upload list.
        QCOMPARE(eval(QString("document.getImagePath4Upload(%1)").arg(id)), QString("image-%1.jpg").arg(id));
        QCOMPARE(doc->getListOfUploadImages().size(), 1);
        const QString full = doc->getListOfUploadImages().first();
        QVERIFY(QFile::exists(full));
        const QDateTime written = QFileInfo(full).lastModified();
        // A second call after a short wait must not rewrite the file: the unchanged modification
        // time shows that the existing file is reused.
        QTest::qWait(20);
        QCOMPARE(eval(QString("document.getImagePath4Upload(%1)").arg(id)), QString("image-%1.jpg").arg(id));
        QCOMPARE(QFileInfo(full).lastModified(), written);
        // The document stores pictures scaled; the proportions stay.
        QCOMPARE(
            eval(QString("var md = document.getImageMetadata(%1); md.image_width * 3 === md.image_height * 4 "
                         "&& md.thumbnail_width > 0")
                     .arg(id)),
            QString("true"));
        // An unknown image id gives an object without properties rather than null or an exception,
        // and a file that does not exist gives -1.
        QCOMPARE(eval("var e = document.getImageMetadata(99999); var n = 0; for (var k in e) ++n; n"),
                 QString("0"));
        QCOMPARE(eval("document.createImage('/nonexistent.jpg')"), QString("-1"));
    }

    void exchangeExportOntoAFullDiskIsReported()
    {
        useShippedScripts();
        const QString folder = env->file("voll");
        TinyMount disk(folder, "64k");
        if (!disk.ok())
            QSKIP("a full disk is simulated with a small tmpfs, which needs root");
        {
            QFile spacer(folder + "/spacer");
            QVERIFY(spacer.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
            // The spacer fills the mounted file system in 4 KiB unbuffered blocks until a write
            // comes back short, and it is closed before the export begins.
            const QByteArray block(4096, 's');
            while (spacer.write(block) == block.size()) {
            }
        }
        // The save dialog answer points into the full folder.
        prompter->answerText(folder + "/bericht.wlb");
        KQRScriptEnv host;
        QSignalSpy spy(&host, &KQRScriptEnv::scriptErrorOccured);
        // The run itself returns true and raises no script error; the failed write shows up only
        // as one critical prompt with a fixed German text.
        QVERIFY(host.processImportExport(1, KQRScriptEnv::EXPORT_ENTRY, doc.get(), 1));
        QVERIFY(spy.isEmpty());
        QCOMPARE(prompter->count(Prompter::Critical), 1);
        QVERIFY(prompter->hasText("Die Datei konnte nicht geschrieben werden."));
    }

    void exchangeRoundTripGivesAnEqualReport()
    {
        useShippedScripts();
        const QString file = env->file("bericht.wlb");
        // Each run gets the same file as its dialog answer, first to write the export, then to
        // read it back.
        prompter->answerText(file);
        KQRScriptEnv host;
        QSignalSpy spy(&host, &KQRScriptEnv::scriptErrorOccured);
        QVERIFY(host.processImportExport(1, KQRScriptEnv::EXPORT_ENTRY, doc.get(), 1));
        QVERIFY(QFile::exists(file));
        prompter->answerText(file);
        QVERIFY(host.processImportExport(1, KQRScriptEnv::IMPORT_ENTRIES, doc.get(), -1));
        if (!spy.isEmpty())
            QFAIL(qPrintable(spy.first().at(0).toString() + ":" + spy.first().at(1).toString() + " " +
                             spy.first().at(2).toString()));
        QCOMPARE(prompter->count(Prompter::Critical), 0);

        // Every table of the report, compared without ids, entry ids, number and lock, and without
        // the picture counts of deficiencies: pictures do not travel in the file.
        QSqlDatabase db = *KQRDocument::database();
        QSqlQuery q(db);
        // The largest entry id after the import is the copy, which must differ from entry 1.
        QVERIFY(q.exec("SELECT max(id) FROM entry") && q.next());
        const int copy = q.value(0).toInt();
        QVERIFY(copy != 1);
        auto dump = [&](int entry) {
            QStringList out;
            for (const char *table :
                 {"entry", "entry_attendee", "entry_workforce", "entry_time_recording", "entry_progress",
                  "entry_task", "entry_constructionmeasure", "entry_constructionmaterial",
                  "entry_scheduleddelivery", "entry_telephone_notice", "entry_concern", "entry_equipment"}) {
                QSqlQuery r(db);
                // The entry row is found by its own id, every other table by entry_id.
                const QString key = QString(table) == "entry" ? "id" : "entry_id";
                // Both dumps order rows by type and pos with id as the last tie-break, so rows
                // line up by their place in the report; a query error is added to the dump as
                // text.
                if (!r.exec(QString("SELECT * FROM %1 WHERE %2=%3 ORDER BY %4")
                                .arg(table, key)
                                .arg(entry)
                                .arg(QString(table) == "entry" ? "id" : "type, pos, id")))
                    out << r.lastError().text();
                while (r.next()) {
                    QStringList values;
                    const QSqlRecord rec = r.record();
                    for (int i = 0; i < rec.count(); ++i) {
                        const QString name = rec.fieldName(i);
                        // Besides the fields named in the comment above, workforce_id and any
                        // field starting with 'persistent' are left out as well.
                        if (name == "id" || name == "entry_id" || name == "workforce_id" ||
                            name == "number" || name == "locked" || name == "image_cnt" ||
                            name.startsWith("persistent"))
                            continue;
                        values << name + "=" + rec.value(i).toString();
                    }
                    out << QString(table) + ": " + values.join(", ");
                }
            }
            return out;
        };
        const QStringList original = dump(1);
        // More than 15 lines make sure the fixture report fills the tables, so equality cannot
        // come from two empty dumps.
        QVERIFY(original.size() > 15);
        QCOMPARE(dump(copy), original);
    }

    // A run that fails after it began a transaction leaves none open: what it began is rolled
    // back, the models show the stored rows again, and the next transaction and save work.
    void failingRunRollsBackWhatItBegan()
    {
        KQRSqlTableModel *concerns = doc->modelEntryConcern(1);
        const int before = concerns->rowCount();
        {
            QScriptEngine run;
            KQRScriptDocument::setupScriptEngine(doc.get(), &run);
            // The script begins a transaction, appends and submits a concern, begins a second
            // transaction, then throws on null.boom().
            run.evaluate("document.beginTransaction(); var m = document.modelEntryConcern(1);"
                         "var r = document.appendEntryConcern(1); m.setData(r, 'description', 'halb');"
                         "m.submitAll(); document.beginTransaction(); null.boom();");
            // The engine is destroyed when the block ends; the checks below expect everything the
            // script began to be rolled back by then.
            QVERIFY(run.hasUncaughtException());
        }
        // The caller's model shows the stored row count again, and no 'halb' row reached the
        // database.
        QCOMPARE(concerns->rowCount(), before);
        QCOMPARE(sqlValue("SELECT count(*) FROM entry_concern WHERE description = 'halb'").toInt(), 0);
        // A fresh transaction begins and ends, and saving returns 0, so nothing was left open.
        QVERIFY(doc->beginTransaction());
        QVERIFY(doc->endTransaction());
        QCOMPARE(doc->saveDocument(doc->getFilepath()), 0);
        // An end or rollback the script did not begin touches nothing of its caller's.
        QVERIFY(doc->beginTransaction());
        // Inside the caller's transaction the script's endTransaction returns false; the comma
        // expression yields 'ok' once rollbackTransaction has run without throwing, and the
        // caller's endTransaction still succeeds afterwards.
        QCOMPARE(eval("document.endTransaction() + ' ' + (document.rollbackTransaction(), 'ok')"),
                 QString("false ok"));
        QVERIFY(doc->endTransaction());
    }

    // Values that do not fit their column are refused, never stored empty in their place.
    void valuesMustFitTheirColumn_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("taken");
        // Each row names a column of entry_delay, a value as text, and whether setData on row 0
        // must accept it.
        QTest::newRow("date") << "date"
                              << "2014-03-04" << true;
        // A well-formed ISO text with an impossible month and day is refused just like plain
        // words, while an empty date is taken.
        QTest::newRow("impossible date") << "date"
                                         << "9999-99-99" << false;
        QTest::newRow("date text") << "date"
                                   << "gestern" << false;
        QTest::newRow("empty date") << "date"
                                    << "" << true;
        QTest::newRow("count") << "company_id"
                               << "12" << true;
        // 26 digits exceed any 64-bit integer, which has at most 20, so company_id refuses them;
        // description, a text column, takes the same string.
        QTest::newRow("26 digits") << "company_id"
                                   << "12345678901234567890123456" << false;
        QTest::newRow("text") << "description"
                              << "12345678901234567890123456" << true;
    }
    void valuesMustFitTheirColumn()
    {
        QFETCH(QString, column);
        QFETCH(QString, value);
        QFETCH(bool, taken);
        QCOMPARE(
            eval(QString("var m = document.modelEntryDelay(1); m.setData(0, '%1', '%2')").arg(column, value)),
            taken ? QString("true") : QString("false"));
        // revertAll drops the accepted edit, so the stored rows stay unchanged for the next data
        // row.
        doc->modelEntryDelay(1)->revertAll();
    }

    // An exchange file with hostile record names and bad values: the import keeps what is
    // sound, names every refusal, and leaves no transaction open.
    void hostileExchangeFile()
    {
        useShippedScripts();
        const QString file = env->file("feindlich.wlb");
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The file mixes sound fields with section and field names such as __proto__,
            // constructor and hasOwnProperty, an impossible date, a 26-digit person_count, and a
            // time record whose workforce_id is __proto__ instead of a section id.
            f.write("WERKOLOG-BERICHT 1\n@entry\ninspection_date=2014-03-04\nprogress=gut\n"
                    "hasOwnProperty=1\n__proto__=x\n"
                    "@constructor 1\ndescription=a\n@__proto__ 2\ndescription=b\n@hasOwnProperty 3\n"
                    "@entry_delay 4\ndescription=Verzug\ndate=9999-99-99\nhasOwnProperty=1\n"
                    "@entry_workforce 5\ncomment=Team\nperson_count=12345678901234567890123456\n"
                    "@entry_time_recording 6\nworkforce_id=__proto__\nhours=2\n"
                    "@entry_time_recording 7\nworkforce_id=5\nhours=3\n@end\n");
        }
        QSqlQuery q(*KQRDocument::database());
        QVERIFY(q.exec("SELECT max(id) FROM entry") && q.next());
        const int last = q.value(0).toInt();
        prompter->answerText(file);
        KQRScriptEnv host;
        QSignalSpy spy(&host, &KQRScriptEnv::scriptErrorOccured);
        QVERIFY(host.processImportExport(1, KQRScriptEnv::IMPORT_ENTRIES, doc.get(), -1));
        QVERIFY2(spy.isEmpty(), spy.isEmpty() ? "" : qPrintable(spy.first().at(2).toString()));

        const int copy = sqlValue("SELECT max(id) FROM entry").toInt();
        // Exactly one new entry, and it keeps its sound progress field.
        QCOMPARE(copy, last + 1);
        QCOMPARE(sqlValue(QString("SELECT progress FROM entry WHERE id = %1").arg(copy)).toString(),
                 QString("gut"));
        KQRSqlTableModel *delays = doc->modelEntryDelay(copy);
        QCOMPARE(delays->rowCount(), 1);
        QCOMPARE(delays->data(0, "description", Qt::EditRole).toString(), QString("Verzug"));
        // The delay row is kept while its bad date is dropped, so the date reads as invalid.
        QVERIFY(!delays->data(0, "date", Qt::EditRole).toDate().isValid());
        QCOMPARE(
            sqlValue(QString("SELECT comment FROM entry_workforce WHERE entry_id = %1").arg(copy)).toString(),
            QString("Team"));
        // Only the time record naming section 5 survives: one row of 3 hours, whose sum reads back
        // as '3.0'.
        QCOMPARE(sqlValue(QString("SELECT count(*) || ':' || sum(hours) FROM entry_time_recording "
                                  "WHERE entry_id = %1")
                              .arg(copy))
                     .toString(),
                 QString("1:3.0"));

        QStringList warnings;
        for (const auto &e : prompter->log())
            if (e.kind == Prompter::Warning)
                warnings << e.text;
        // All refusals come together in a single warning.
        QCOMPARE(warnings.size(), 1);
        const QString text = warnings.first();
        // „ and “ are the German quotation marks around each refused value.
        for (const char *refusal :
             {"entry_delay: date = \u201e9999-99-99\u201c ist kein g\u00fcltiger Wert",
              "entry_workforce: person_count = \u201e12345678901234567890123456\u201c ist kein g\u00fcltiger "
              "Wert",
              "entry_time_recording: ohne ihre Zeile der Baustellenbesetzung",
              "unbekannter Abschnitt \u201econstructor\u201c", "unbekannter Abschnitt \u201e__proto__\u201c",
              "unbekannter Abschnitt \u201ehasOwnProperty\u201c"})
            QVERIFY2(text.contains(QString::fromUtf8(refusal)), qPrintable(text));

        // A transaction can begin and end afterwards and the save returns 0, so the import left
        // none open.
        QVERIFY(doc->beginTransaction());
        QVERIFY(doc->endTransaction());
        QCOMPARE(doc->saveDocument(doc->getFilepath()), 0);
    }

    // The device lists workforce rows in its own order, not by position: each time record
    // still goes with the workforce row it names.
    void timeRecordsKeepTheirWorkforceRow()
    {
        useShippedScripts();
        const QString file = env->file("reihenfolge.wlb");
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The workforce rows carry pos in the opposite order to their section ids, and each
            // time record names its workforce row by section id; a time record's person_type
            // repeats its workforce comment so the pairs can be checked.
            f.write(
                "WERKOLOG-BERICHT 1\n@entry\ninspection_date=2014-03-04\n"
                "@entry_workforce 11\ncomment=Maurer\nperson_count=3\nperson_type=Gesellen\npos=3\n"
                "@entry_workforce 12\ncomment=Zimmerer\nperson_count=2\nperson_type=Gesellen\npos=2\n"
                "@entry_workforce 13\ncomment=Elektriker\nperson_count=1\nperson_type=Meister\npos=1\n"
                "@entry_time_recording 21\nworkforce_id=11\nperson_count=3\nperson_type=Maurer\npos=1\n"
                "@entry_time_recording 22\nworkforce_id=12\nperson_count=2\nperson_type=Zimmerer\npos=2\n"
                "@entry_time_recording 23\nworkforce_id=13\nperson_count=1\nperson_type=Elektriker\npos=3\n"
                "@end\n");
        }
        prompter->answerText(file);
        KQRScriptEnv host;
        QSignalSpy spy(&host, &KQRScriptEnv::scriptErrorOccured);
        QVERIFY(host.processImportExport(1, KQRScriptEnv::IMPORT_ENTRIES, doc.get(), -1));
        QVERIFY2(spy.isEmpty(), spy.isEmpty() ? "" : qPrintable(spy.first().at(2).toString()));
        // No critical or warning prompt appears, since every value in the file is sound.
        QCOMPARE(prompter->count(Prompter::Critical) + prompter->count(Prompter::Warning), 0);

        const int copy = sqlValue("SELECT max(id) FROM entry").toInt();
        QSqlQuery q(*KQRDocument::database());
        QVERIFY(q.exec(QString("SELECT w.comment, t.person_type FROM entry_time_recording t "
                               "JOIN entry_workforce w ON w.id = t.workforce_id "
                               "WHERE t.entry_id = %1 ORDER BY t.pos")
                           .arg(copy)));
        QStringList pairs;
        while (q.next())
            pairs << q.value(0).toString() + ":" + q.value(1).toString();
        // Joined on the stored workforce_id, every pair must match, which only holds if section
        // ids 11 to 13 were mapped to the new rows rather than to their positions.
        QCOMPARE(pairs, QStringList({"Maurer:Maurer", "Zimmerer:Zimmerer", "Elektriker:Elektriker"}));
    }

    // A device file of two reports gives two reports, each with its own rows.
    void everyReportOfTheFileKeepsItsRows()
    {
        useShippedScripts();
        const QString file = env->file("zwei.wlb");
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // Both reports use the section ids 1, 2 and 3; the second report's time record must
            // join its own workforce row, not the first report's.
            f.write("WERKOLOG-BERICHT 1\n@entry\ninspection_date=2014-03-04\nprogress=Montag\n"
                    "@entry_workforce 1\ncomment=Maurer\nperson_count=3\nperson_type=Gesellen\n"
                    "@entry_time_recording 2\nworkforce_id=1\nperson_count=3\nperson_type=Maurer\n"
                    "@entry_concern 3\ndescription=Statik\n"
                    "@entry\ninspection_date=2014-03-05\nprogress=Dienstag\n"
                    "@entry_workforce 1\ncomment=Zimmerer\nperson_count=2\nperson_type=Gesellen\n"
                    "@entry_time_recording 2\nworkforce_id=1\nperson_count=2\nperson_type=Zimmerer\n"
                    "@entry_concern 3\ndescription=Dach\n@end\n");
        }
        const int last = sqlValue("SELECT max(id) FROM entry").toInt();
        prompter->answerText(file);
        KQRScriptEnv host;
        QSignalSpy spy(&host, &KQRScriptEnv::scriptErrorOccured);
        QVERIFY(host.processImportExport(1, KQRScriptEnv::IMPORT_ENTRIES, doc.get(), -1));
        QVERIFY2(spy.isEmpty(), spy.isEmpty() ? "" : qPrintable(spy.first().at(2).toString()));
        QVERIFY2(prompter->log().size() == 1, qPrintable(prompter->dump())); // the file dialog only

        QSqlQuery q(*KQRDocument::database());
        // One line per imported entry: its progress and date, its concerns, and each workforce
        // comment paired with its time record's person_type, gathered with group_concat.
        QVERIFY(q.exec(
            QString("SELECT e.progress, e.inspection_date, "
                    "(SELECT group_concat(description) FROM entry_concern WHERE entry_id = e.id), "
                    "(SELECT group_concat(w.comment || '/' || t.person_type) FROM entry_time_recording t "
                    " JOIN entry_workforce w ON w.id = t.workforce_id WHERE t.entry_id = e.id) "
                    "FROM entry e WHERE e.id > %1 ORDER BY e.id")
                .arg(last)));
        QStringList reports;
        while (q.next())
            reports << QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                                   q.value(3).toString()}
                           .join(" ");
        // Two entries, each holding only its own concern and its own workforce pair.
        QCOMPARE(reports, QStringList({"Montag 2014-03-04 Statik Maurer/Maurer",
                                       "Dienstag 2014-03-05 Dach Zimmerer/Zimmerer"}));
    }

    void localAlbumPagesStayPrivateAndTheFirstOpens()
    {
        useShippedScripts();
        QImage img(40, 30, QImage::Format_RGB32);
        img.fill(Qt::blue);
        const QString jpg = env->file("foto.jpg");
        QVERIFY(img.save(jpg));
        const int image = doc->createImage(jpg);
        QVERIFY(image > 0);
        // Fourteen photos with <, > and & in their captions; the expected album escapes them and
        // puts 12 table rows on page 1 of 2.
        for (int i = 0; i < 14; ++i)
            QVERIFY(doc->appendEntryPhoto1(1, QDate(2014, 3, 4), QString("Foto <%1> & mehr").arg(i), image) >=
                    0);
        QVERIFY(doc->modelEntryPhoto1(1)->submitAll());

        // The opener's opened list collects the URLs the run asks to open.
        RecordingOpener opener;
        KQRScriptEnv host;
        QSignalSpy spy(&host, &KQRScriptEnv::scriptErrorOccured);
        QVERIFY(host.processPhotoAlbum(doc.get(), 0));
        QCOMPARE(spy.count(), 0);
        // Only the first page of the album is opened.
        QCOMPARE(opener.opened.size(), 1);
        const QString first = opener.opened.first().toLocalFile();
        // The pages are written into the private temp folder.
        QVERIFY(first.startsWith(TempFolder::path()));
        QFile f(first);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(f.readAll());
        QVERIFY(html.contains("Foto &lt;0&gt; &amp; mehr"));
        QVERIFY(html.contains("1/2"));
        QVERIFY(html.contains(">weiter</a>"));
        QCOMPARE(html.count("<tr>"), 12);
    }
};

// Each of these files is its own test executable, with main supplied by QTEST_MAIN.
QTEST_MAIN(TestScriptDocument)
#include "tst_scriptdocument.moc"
