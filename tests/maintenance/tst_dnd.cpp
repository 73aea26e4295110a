/*
 * Drives drag and drop on the document's table models by pairing a source model's mimeData with a
 * target model's dropMimeData, then checks what reached the database. init builds a fresh file per
 * test and data row, holding attendee, workforce, delay, obstruction, time recording and photo
 * rows plus a trigger that can block one attendee's position. It then attaches a KQRDocument to
 * that file, and cleanup detaches and destroys it. Each test takes models from the document, calls
 * drag, and compares ids ordered by position, the position sequence, emitted signals, doc_modified
 * and the prompter's log.
 */
#include "document/documenthost.h"
#include "document/kqrdocument.h"
#include "document/kqrsqltablemodel.h"
#include "maintfixture.h"
#include "testenv.h"

#include <QMimeData>
#include <QHeaderView>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QtTest>

using namespace MaintFixture;

// Qt Test runs every private slot as one test, with init before and cleanup after it, and once per
// row for slots that have a _data partner, so each row sees a newly built database.
class TestDnd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void moveRow_data();
    void moveRow();
    void refusedDrops_data();
    void refusedDrops();
    void copyWorkforceFromOtherReport();
    void copyKeepsSourceAndChecksType();
    void photoBlock_data();
    void photoBlock();
    void photoGapRefused();
    void refusedWriteUndoesWholeMove();
    void refusedDropKeepsViewInStep_data();
    void refusedDropKeepsViewInStep();
    void timeRecordingCopyStaysPending();

private:
    // Ids of a table's rows of one report (and kind), in the order of their positions.
    QList<int> idsByPos(const QString &table, const QString &where);
    // Positions of the matching rows in ascending order; a result of 1 to n after a move shows the
    // positions stayed dense, without gaps or duplicates.
    QList<int> positions(const QString &table, const QString &where);
    // Encodes the given source rows the way a real drag asks the source model to, drops the
    // payload onto row targetRow of the target model and returns what dropMimeData reported.
    bool drag(KQRSqlTableModel *from, const QList<int> &rows, KQRSqlTableModel *to, int targetRow,
              Qt::DropAction action);

    // env and prompter live for the whole run; doc is recreated for every test and path names its
    // file.
    std::unique_ptr<TestEnv> env;
    std::unique_ptr<ScriptedPrompter> prompter;
    std::unique_ptr<KQRDocument> doc;
    QString path;
};

void TestDnd::initTestCase()
{
    env = std::make_unique<TestEnv>();
    prompter = std::make_unique<ScriptedPrompter>();
}

void TestDnd::init()
{
    // Clearing the log and the modified flag lets each test assert that its own drop did or did
    // not prompt or mark the document as changed.
    prompter->clear();
    doc_modified = false;
    // The data tag goes into the file name with spaces turned into underscores, so the row "up: 2
    // onto 0" works on dnd-up:_2_onto_0.wl2; any file an earlier run left at that path is removed
    // before building.
    path = env->file(QStringLiteral("dnd-%1.wl2").arg(QTest::currentDataTag()).replace(' ', '_'));
    QFile::remove(path);
    // Ids make every row recognisable: attendee 15 and workforce 22 belong to report 2, progress
    // rows 31 and 32 are of type 1 and 33 of type 2, and time recordings 41 and 42 point at
    // workforce 21 and 22.
    QStringList extra{
        // Report 1: four attendees, positions 1 to 4.
        "INSERT INTO entry_attendee (id, entry_id, company_id, comment, pos) VALUES (11, 1, 1, 'a', 1), "
        "(12, 1, 2, 'b', 2), (13, 1, 3, 'c', 3), (14, 1, 1, 'd', 4), (15, 2, 1, 'x', 1)",
        "INSERT INTO entry_workforce (id, entry_id, company_id, comment, person_count, person_type, "
        "man_hours, "
        "pos) VALUES (21, 1, 1, 'Rohbau', 2, 'Maurer', 16.5, 1), (22, 2, 3, 'Dach ''oben''', 5, 'Zimmerer', "
        "40, 1)",
        // Delays (1) and obstructions (2) of report 1.
        "INSERT INTO entry_progress (id, entry_id, type, description, company_id, date, roomname, "
        "roombook_number, pos, image_cnt) VALUES (31, 1, 1, 'Verzug A', 1, NULL, '', '', 1, 0), "
        "(32, 1, 1, 'Verzug B', 2, NULL, 'Bad', '', 2, 0), (33, 1, 2, 'Behinderung', NULL, NULL, '', '', 1, "
        "0)",
        "INSERT INTO entry_time_recording (id, entry_id, workforce_id, person_count, person_type, time_from, "
        "time_to, breaks, hours, pos) VALUES (41, 1, 21, 2, 'Maurer', '07:00:00', '16:00:00', 45, 8.25, 1), "
        "(42, 1, 22, 1, 'Polier', '06:30:00', '12:00:00', 0, 5.5, 2)",
        // The database refuses any new position for attendee 14 once meta says so.
        "CREATE TRIGGER no_move_14 BEFORE UPDATE OF pos ON entry_attendee WHEN NEW.id = 14 AND "
        "(SELECT count(*) FROM meta WHERE key = 'lock14') > 0 BEGIN SELECT RAISE(ABORT, 'Position "
        "gesperrt'); END"};
    // Six photos of kind 1 in report 1, one of kind 2.
    for (int i = 1; i <= 6; ++i)
        extra << QStringLiteral(
                     "INSERT INTO entry_photo (id, entry_id, pos, type, photo_image_id, caption, "
                     "comment, company_id, date, relation_id) VALUES (%1, 1, %1, 1, NULL, 'Foto %1', '', "
                     "NULL, '2015-03-02', -1)")
                     .arg(i);
    // Photo 7 is of kind 2 and shares position 1 with photo 1, so moves within kind 1 can be shown
    // to leave it alone.
    extra
        << "INSERT INTO entry_photo (id, entry_id, pos, type, photo_image_id, caption, comment, company_id, "
           "date, relation_id) VALUES (7, 1, 1, 2, NULL, 'Skizze', '', NULL, '2015-03-02', -1)";
    // If a check in init fails, the test body does not run, so no test works on a half-built file.
    QVERIFY(build(path, extra));
    doc = std::make_unique<KQRDocument>();
    QVERIFY(doc->attachConnection(path));
}

void TestDnd::cleanup()
{
    // Releases the document's hold on this test's file and destroys the document, so the next test
    // starts with a new one.
    doc->detachConnection();
    doc.reset();
}

namespace
{
// Returns the first column of the first result row, or an invalid QVariant when there are no rows,
// in which case toInt gives 0 and toString an empty string.
QVariant storedValue(const QString &sql)
{
    const auto result = stored(sql);
    return result.isEmpty() ? QVariant() : result.first().first();
}
} // namespace

// Rows that share a position are ordered by id, so the result stays stable even then.
QList<int> TestDnd::idsByPos(const QString &table, const QString &where)
{
    QList<int> ids;
    for (const QVariantList &row :
         stored(QStringLiteral("SELECT id FROM %1 WHERE %2 ORDER BY pos, id").arg(table, where)))
        ids << row.first().toInt();
    return ids;
}

QList<int> TestDnd::positions(const QString &table, const QString &where)
{
    QList<int> result;
    for (const QVariantList &row :
         stored(QStringLiteral("SELECT pos FROM %1 WHERE %2 ORDER BY pos").arg(table, where)))
        result << row.first().toInt();
    return result;
}

bool TestDnd::drag(KQRSqlTableModel *from, const QList<int> &rows, KQRSqlTableModel *to, int targetRow,
                   Qt::DropAction action)
{
    QModelIndexList indexes;
    // One index per dragged row goes into mimeData: the caption column for entry_photo models, the
    // id column for all others.
    const int column = from->fieldIndex(from->tableName() == "entry_photo" ? "caption" : "id");
    for (int row : rows)
        indexes << from->index(row, column);
    // No QDrag takes ownership of the payload here, so the unique_ptr deletes it after the drop.
    std::unique_ptr<QMimeData> mime(from->mimeData(indexes));
    // Row and column -1 with a valid parent is Qt's form of a drop onto an item, here column 1 of
    // targetRow, as opposed to a drop between rows.
    return to->dropMimeData(mime.get(), action, -1, -1, to->index(targetRow, 1));
}

// Source and target are model rows and order is the expected ids by position; the dragged row
// takes the target's position and the rows in between shift by one, so 2 onto 0 puts 13 first and
// 0 onto 3 puts 11 last.
void TestDnd::moveRow_data()
{
    QTest::addColumn<int>("source");
    QTest::addColumn<int>("target");
    QTest::addColumn<QList<int>>("order");
    QTest::newRow("up: 2 onto 0") << 2 << 0 << QList<int>{13, 11, 12, 14};
    QTest::newRow("down: 0 onto 3") << 0 << 3 << QList<int>{12, 13, 14, 11};
    QTest::newRow("neighbour: 1 onto 2") << 1 << 2 << QList<int>{11, 13, 12, 14};
}

void TestDnd::moveRow()
{
    QFETCH(int, source);
    QFETCH(int, target);
    QFETCH(QList<int>, order);
    // Model row r of report 1 starts out holding attendee 11 + r, so after the move the target row
    // must hold 11 + source.
    KQRSqlTableModel *model = doc->modelEntryAttendee(1);
    // Exactly one focus request must follow the move, and it must name the target row.
    QSignalSpy focus(model, qOverload<const QModelIndex &>(&KQRSqlTableModel::setItemFocus));
    QVERIFY(drag(model, {source}, model, target, Qt::MoveAction));
    QCOMPARE(focus.count(), 1);
    QCOMPARE(focus.first().first().value<QModelIndex>().row(), target);
    QCOMPARE(model->data(target, "id", Qt::EditRole).toInt(), 11 + source);

    QCOMPARE(idsByPos("entry_attendee", "entry_id = 1"), order);
    // Dense positions 1 to 4 show that the rows in between were renumbered, not only the two rows
    // touched.
    QCOMPARE(positions("entry_attendee", "entry_id = 1"), (QList<int>{1, 2, 3, 4}));
    // Moved, not copied: ids and contents unchanged, the other report untouched.
    QCOMPARE(storedValue("SELECT comment FROM entry_attendee WHERE id = 13").toString(), QStringLiteral("c"));
    // Five attendee rows in all means the move inserted nothing; row 15 of report 2 must also keep
    // its position.
    QCOMPARE(storedValue("SELECT count(*) FROM entry_attendee").toInt(), 5);
    QCOMPARE(storedValue("SELECT pos FROM entry_attendee WHERE id = 15").toInt(), 1);
    // Written by the mouse alone, still a change the save question must know of.
    QVERIFY(doc_modified);
}

// Each row names a drop that must be refused without writing, prompting or marking the document
// changed.
void TestDnd::refusedDrops_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("onto itself") << "self";
    QTest::newRow("between rows") << "between";
    QTest::newRow("other report") << "report";
    QTest::newRow("delay onto obstruction") << "kind";
    QTest::newRow("other photo window") << "photokind";
    QTest::newRow("other process") << "process";
    QTest::newRow("row numbers only") << "oldpayload";
    QTest::newRow("list longer than the payload") << "hugelist";
}

void TestDnd::refusedDrops()
{
    QFETCH(QString, kind);
    KQRSqlTableModel *attendees = doc->modelEntryAttendee(1);
    // The condition "1" selects every attendee row of both reports, so a change anywhere in the
    // table would show.
    const QList<int> before = idsByPos("entry_attendee", "1");
    bool dropped = true;
    if (kind == "self") {
        // Row 1 dragged onto itself.
        dropped = drag(attendees, {1}, attendees, 1, Qt::MoveAction);
    } else if (kind == "between") {
        std::unique_ptr<QMimeData> mime(attendees->mimeData({attendees->index(0, 1)}));
        // Row 2, column 0 with an invalid parent is a drop between rows rather than onto one.
        dropped = attendees->dropMimeData(mime.get(), Qt::MoveAction, 2, 0, QModelIndex());
    } else if (kind == "report") {
        // A row of report 2 dropped into report 1's model.
        dropped = drag(doc->modelEntryAttendee(2), {0}, attendees, 0, Qt::MoveAction);
    } else if (kind == "kind") {
        // A delay copied onto an obstruction; the obstruction's description must stay as it was.
        dropped = drag(doc->modelEntryDelay(1), {0}, doc->modelEntryObstruction(1), 0, Qt::CopyAction);
        QCOMPARE(storedValue("SELECT description FROM entry_progress WHERE id = 33").toString(),
                 QStringLiteral("Behinderung"));
    } else if (kind == "photokind") {
        // A kind 2 photo moved into the kind 1 window must leave kind 1's order untouched.
        dropped = drag(doc->modelEntryPhoto2(1), {0}, doc->modelEntryPhoto1(1), 0, Qt::MoveAction);
        QCOMPARE(idsByPos("entry_photo", "type = 1"), (QList<int>{1, 2, 3, 4, 5, 6}));
    } else {
        // A payload of another running program, or one with row numbers as older versions sent.
        QByteArray bytes;
        if (kind == "process") {
            QDataStream stream(&bytes, QIODevice::WriteOnly);
            // A fixed stream version keeps the encoded bytes independent of the Qt version running
            // the test.
            stream.setVersion(QDataStream::Qt_5_15);
            // The header carries a pid one higher than this process's, in the same layout as the
            // hugelist payload.
            stream << qint64(QCoreApplication::applicationPid() + 1)
                   << qint32(KQRSqlTableModel::ENTRY_ATTENDEE) << qint32(1) << qint32(0) << QList<qint32>{13};
        } else if (kind == "hugelist") {
            // Any program can offer this type; a count of two thousand million ids, one given.
            QDataStream stream(&bytes, QIODevice::WriteOnly);
            stream.setVersion(QDataStream::Qt_5_15);
            // The quint32 sits where a QList<qint32> keeps its element count and is followed by a
            // single qint32, so the stream ends long before the announced count is met.
            stream << qint64(QCoreApplication::applicationPid()) << qint32(KQRSqlTableModel::ENTRY_ATTENDEE)
                   << qint32(1) << qint32(0) << quint32(0x7fffffff) << qint32(13);
        } else {
            // Bare bytes with no header at all.
            bytes = "2";
        }
        QMimeData mime;
        mime.setData("application/vnd.werkolog2.entry_attendee", bytes);
        dropped = attendees->dropMimeData(&mime, Qt::MoveAction, -1, -1, attendees->index(0, 1));
    }
    // Every refusal kind must pass the same four checks: false from the drop, no modified flag,
    // the same order over the whole table and an empty prompter log.
    QVERIFY(!dropped);
    QVERIFY(!doc_modified);
    QCOMPARE(idsByPos("entry_attendee", "1"), before);
    QVERIFY2(prompter->log().isEmpty(), qPrintable(prompter->dump()));
}

void TestDnd::copyWorkforceFromOtherReport()
{
    KQRSqlTableModel *target = doc->modelEntryWorkforce(1);
    QSignalSpy focus(target, qOverload<const QModelIndex &>(&KQRSqlTableModel::setItemFocus));
    // Row 0 of report 2 is workforce 22; it is copied onto row 0 of report 1, workforce 21, which
    // is overwritten in place.
    QVERIFY(drag(doc->modelEntryWorkforce(2), {0}, target, 0, Qt::CopyAction));
    QCOMPARE(focus.count(), 1);
    const auto copied =
        stored("SELECT id, entry_id, company_id, comment, person_count, person_type, man_hours, "
               "pos FROM entry_workforce ORDER BY id");
    // Still two rows, so the copy inserted nothing.
    QCOMPARE(copied.size(), 2);
    // The target keeps its id, report, position and counts; the rest comes from the dragged row.
    QCOMPARE(copied[0], (QVariantList{21, 1, 3, "Dach 'oben'", 2, "Maurer", 16.5, 1}));
    QCOMPARE(copied[1], (QVariantList{22, 2, 3, "Dach 'oben'", 5, "Zimmerer", 40.0, 1}));
    QVERIFY(doc_modified);
}

void TestDnd::copyKeepsSourceAndChecksType()
{
    KQRSqlTableModel *delays = doc->modelEntryDelay(1);
    // Row 1 (id 32) copied onto row 0 (id 31) of the delay model: 31 takes the description and
    // room name but keeps position 1, while 32 stays at position 2 with its own text.
    QVERIFY(drag(delays, {1}, delays, 0, Qt::CopyAction));
    QCOMPARE(
        storedValue("SELECT description || '|' || roomname || '|' || pos FROM entry_progress WHERE id = 31")
            .toString(),
        QStringLiteral("Verzug B|Bad|1"));
    QCOMPARE(storedValue("SELECT description || '|' || pos FROM entry_progress WHERE id = 32").toString(),
             QStringLiteral("Verzug B|2"));
}

// A dragged block moving up starts at the target row, and one moving down ends there: 3-5 onto 1
// puts photos 4, 5, 6 at rows 1 to 3 (start 1), while 0-1 onto 4 puts photos 1 and 2 at rows 3 and
// 4 (start 4 - 2 + 1 = 3).
void TestDnd::photoBlock_data()
{
    QTest::addColumn<QList<int>>("dragged");
    QTest::addColumn<int>("target");
    QTest::addColumn<QList<int>>("order");
    QTest::addColumn<int>("start");
    QTest::newRow("3-5 onto 1") << QList<int>{3, 4, 5} << 1 << QList<int>{1, 4, 5, 6, 2, 3} << 1;
    QTest::newRow("0-1 onto 4") << QList<int>{0, 1} << 4 << QList<int>{3, 4, 5, 1, 2, 6} << 3;
    QTest::newRow("single 5 onto 0") << QList<int>{5} << 0 << QList<int>{6, 1, 2, 3, 4, 5} << 0;
    QTest::newRow("onto its first row") << QList<int>{2, 3} << 2 << QList<int>{1, 2, 3, 4, 5, 6} << 2;
}

void TestDnd::photoBlock()
{
    QFETCH(QList<int>, dragged);
    QFETCH(int, target);
    QFETCH(QList<int>, order);
    QFETCH(int, start);
    KQRSqlTableModel *photos = doc->modelEntryPhoto1(1);
    // The photo model announces moves as its only drop action.
    QCOMPARE(photos->supportedDropActions(), Qt::DropActions(Qt::MoveAction));
    // reselectRows carries the start row and the length of the moved block, matched against start
    // and the size of dragged.
    QSignalSpy reselect(photos, &KQRSqlTableModel::reselectRows);
    QVERIFY(drag(photos, dragged, photos, target, Qt::MoveAction));
    QCOMPARE(reselect.count(), 1);
    QCOMPARE(reselect.first(), (QVariantList{start, dragged.size()}));
    QCOMPARE(idsByPos("entry_photo", "type = 1"), order);
    QCOMPARE(positions("entry_photo", "type = 1"), (QList<int>{1, 2, 3, 4, 5, 6}));
    // Photo 7 of kind 2 keeps position 1 even though kind 1 was renumbered.
    QCOMPARE(storedValue("SELECT pos FROM entry_photo WHERE id = 7").toInt(), 1);
    // A block dropped onto its own first row changes nothing.
    QCOMPARE(doc_modified, order != (QList<int>{1, 2, 3, 4, 5, 6}));
}

void TestDnd::photoGapRefused()
{
    KQRSqlTableModel *photos = doc->modelEntryPhoto1(1);
    // Rows 1 and 3 leave a gap, so the drop is refused with one error message and kind 1 keeps its
    // order.
    QVERIFY(!drag(photos, {1, 3}, photos, 5, Qt::MoveAction));
    QCOMPARE(prompter->log().size(), 1);
    QCOMPARE(prompter->log().first().title, QStringLiteral("Drag&Drop-Fehler"));
    QCOMPARE(prompter->log().first().text,
             QStringLiteral("Sie können nur einzelne Bilder oder geschlossene Bereiche verschieben!"));
    QCOMPARE(idsByPos("entry_photo", "type = 1"), (QList<int>{1, 2, 3, 4, 5, 6}));
}

void TestDnd::refusedWriteUndoesWholeMove()
{
    // The meta row arms the trigger: from here on, any position update of attendee 14 aborts.
    QVERIFY(stored("INSERT INTO meta (key, value) VALUES ('lock14', '1')").isEmpty());
    KQRSqlTableModel *model = doc->modelEntryAttendee(1);
    // Moving attendee 11 onto row 3 renumbers 12, 13 and 14, so the write reaches the trigger
    // after other rows may already have been written.
    QVERIFY(!drag(model, {0}, model, 3, Qt::MoveAction));
    // The database's abort message reaches the user through the prompter.
    QVERIFY2(prompter->hasText("Position gesperrt"), qPrintable(prompter->dump()));
    // Nothing lost, no position twice: the rows written before the refusal are rolled back.
    QCOMPARE(idsByPos("entry_attendee", "entry_id = 1"), (QList<int>{11, 12, 13, 14}));
    QCOMPARE(positions("entry_attendee", "entry_id = 1"), (QList<int>{1, 2, 3, 4}));
    // The model shows the four rows in their old order and has no pending changes.
    QCOMPARE(model->rowCount(), 4);
    QCOMPARE(model->data(0, "id", Qt::EditRole).toInt(), 11);
    QCOMPARE(model->data(0, "pos", Qt::EditRole).toInt(), 1);
    QVERIFY(!model->isDirty());
    QVERIFY(!doc_modified);
    // No transaction is left open after the refusal.
    QCOMPARE(doc->transactionDepth(), 0);
}

void TestDnd::refusedDropKeepsViewInStep_data()
{
    QTest::addColumn<bool>("photos");
    QTest::newRow("attendee onto itself") << false;
    QTest::newRow("photo block into itself") << true;
}

void TestDnd::refusedDropKeepsViewInStep()
{
    // A row removed but not yet saved, then a drop that is refused after the pending changes
    // were written: the view must hear that the removed row has gone.
    QFETCH(bool, photos);
    // The proxy keeps sorting by pos and the view reads the proxy, so a missed removal signal
    // would leave a stale row in the header.
    KQRSqlTableModel *model = photos ? doc->modelEntryPhoto1(1) : doc->modelEntryAttendee(1);
    QSortFilterProxyModel sorted;
    sorted.setSourceModel(model);
    sorted.setDynamicSortFilter(true);
    sorted.sort(model->fieldIndex("pos"));
    QTableView view;
    view.setModel(&sorted);
    const int rows = model->rowCount();
    QVERIFY(model->removeRows(rows - 1, 1));
    // The removed, unsaved row still shows in the view.
    QCOMPARE(view.verticalHeader()->count(), rows);
    const auto refused = [&] {
        // Attendee row 0 onto itself and photo rows 1 and 2 onto row 2 are both refused; row 2
        // lies inside the block but is not its first row.
        return photos ? !drag(model, {1, 2}, model, 2, Qt::MoveAction) : !drag(model, {0}, model, 0, Qt::MoveAction);
    };
    QVERIFY(refused());
    // The refused drop first wrote the pending removal, so model, proxy and header must all agree
    // on one row fewer.
    QCOMPARE(model->rowCount(), rows - 1);
    QCOMPARE(sorted.rowCount(), rows - 1);
    QCOMPARE(view.verticalHeader()->count(), rows - 1);
    // The first row by position is still photo 1 or attendee 11.
    QCOMPARE(sorted.index(0, model->fieldIndex("id")).data(Qt::EditRole).toInt(), photos ? 1 : 11);
    // With nothing pending, a refused drop leaves the view as it was.
    view.setCurrentIndex(sorted.index(1, 1));
    QVERIFY(refused());
    // The current row stays 1 after the second refusal.
    QCOMPARE(view.currentIndex().row(), 1);
}

void TestDnd::timeRecordingCopyStaysPending()
{
    KQRSqlTableModel *model = doc->modelEntryTimeRecording(1);
    QSignalSpy hours(model, &KQRSqlTableModel::calculateHours4TimeRecording);
    // Row 1 (id 42) is copied onto row 0 (id 41) and one hours calculation is requested for it.
    QVERIFY(drag(model, {1}, model, 0, Qt::CopyAction));
    QCOMPARE(hours.count(), 1);
    // The dialog's own OK writes it; until then the file is unchanged.
    QCOMPARE(storedValue("SELECT person_type FROM entry_time_recording WHERE id = 41").toString(),
             QStringLiteral("Maurer"));
    QVERIFY(model->isDirty());
    // After submitAll, row 41 keeps workforce_id 21 and position 1 but takes the person count,
    // person type and start time of row 42.
    QVERIFY(model->submitAll());
    QCOMPARE(
        stored("SELECT workforce_id, person_count, person_type, time_from, pos FROM entry_time_recording "
               "WHERE id = 41"),
        (QList<QVariantList>{{21, 1, "Polier", "06:30:00", 1}}));
}

QTEST_MAIN(TestDnd)
#include "tst_dnd.moc"
