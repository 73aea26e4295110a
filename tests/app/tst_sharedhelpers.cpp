/*
 * Unit tests for helpers used across the program: CWkShared's SQL error text, file-name clipping,
 * list conversion, window geometry and override-cursor stacking, the WkEventsController event bus,
 * and KQRFileDialogHelper's per-kind remembered folders. Receiver logs each event posted to it, so
 * the bus tests can compare types and values in the order they were delivered. The file dialog
 * tests run the dialogs through a ScriptedPrompter whose log records the start path as text. They
 * clear QSettings before and after, so stored folders do not leak between tests.
 */
#include "platform/kqrfiledialoghelper.h"
#include "platform/scriptedprompter.h"
#include "printing/cwkshared.h"
#include "printing/wkevent.h"
#include "printing/wkeventscontroller.h"
#include "testenv.h"

#include <QApplication>
#include <QSettings>
#include <QtTest>

namespace
{
// Records the bus events it gets, in order.
class Receiver : public QObject
{
public:
    // One delivered event: its type and the values it carried.
    struct Got {
        int type;
        QVector<QVariant> values;
    };
    QList<Got> got;

protected:
    // Receivers here only get events from the bus, so each one is read as a WkEvent.
    void customEvent(QEvent *e) override
    {
        auto *ev = static_cast<WkEvent *>(e);
        got.append({int(ev->type()), ev->values});
    }
};
} // namespace

class TestSharedHelpers : public QObject
{
    Q_OBJECT
private slots:
    // One environment shared by all tests.
    void initTestCase() { env.reset(new TestEnv); }

    void sqlErrorMessage_data();
    void sqlErrorMessage();
    void sqlErrorShowsOneCriticalBox();
    void clipDocnumber_data();
    void clipDocnumber();
    void listConversions();
    void sizedGeometry_data();
    void sizedGeometry();
    void nestedCursorsArePaired();

    void busPostsToRegisteredReceiversByType();
    void busIgnoresUnknownTypesAndRemovedReceivers();
    void busKeepsOrderAndForgetsDestroyedReceivers();

    void fileDialogRemembersByKind_data();
    void fileDialogRemembersByKind();
    void fileDialogFallbackAndCancel();
    void fileDialogStartNameAndMultiChoice();

private:
    QScopedPointer<TestEnv> env;
};

void TestSharedHelpers::sqlErrorMessage_data()
{
    QTest::addColumn<QString>("driver");
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("cls");
    QTest::addColumn<QString>("func");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("expected");
    // The message lists the driver text, then the database text (only once if they are equal),
    // then "Class name", "Function name" and "Line" lines. An empty class or function drops its
    // line, and a line of -1 drops the "Line" entry.
    QTest::newRow("equal texts once")
        << "no such table"
        << "no such table"
        << "CWkX"
        << "read" << 12 << "no such table\nClass name: CWkX\nFunction name: read\nLine: 12";
    QTest::newRow("database text alone") << ""
                                         << "locked"
                                         << ""
                                         << "" << -1 << "locked";
    QTest::newRow("both texts") << "drv"
                                << "db"
                                << ""
                                << "f.2" << 7 << "drv\ndb\nFunction name: f.2\nLine: 7";
    QTest::newRow("nothing to say") << ""
                                    << ""
                                    << ""
                                    << "" << -1 << "";
}

void TestSharedHelpers::sqlErrorMessage()
{
    QFETCH(QString, driver);
    QFETCH(QString, database);
    QFETCH(QString, cls);
    QFETCH(QString, func);
    QFETCH(int, line);
    QFETCH(QString, expected);
    // Arguments are the driver text, the database text and the error type.
    const QSqlError error(driver, database, QSqlError::StatementError);
    QCOMPARE(CWkShared::sql_error_message(error, cls, func, line), expected);
}

void TestSharedHelpers::sqlErrorShowsOneCriticalBox()
{
    ScriptedPrompter prompter;
    // Neither an error that is not set nor one with empty texts shows a box.
    CWkShared::check_sql_error(QSqlError(), "C", "f", 1); // no error set
    CWkShared::check_sql_error(QSqlError(QString(), QString(), QSqlError::StatementError), QString(),
                               QString(), -1);
    QCOMPARE(prompter.log().size(), 0);
    // A real error gives one critical box with an empty title, and its text is the
    // sql_error_message result.
    CWkShared::check_sql_error(QSqlError("d", "b", QSqlError::StatementError), "C", "f", 3);
    QCOMPARE(prompter.log().size(), 1);
    QCOMPARE(prompter.log().first().kind, Prompter::Critical);
    QCOMPARE(prompter.log().first().title, QString());
    QCOMPARE(prompter.log().first().text, QString("d\nb\nClass name: C\nFunction name: f\nLine: 3"));
}

void TestSharedHelpers::clipDocnumber_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    // A trailing "_digits" before the suffix is cut and the folder dropped. A bare trailing "_"
    // goes too, but a name starting with "_" and digits-only names stay. "abc_5" without a suffix
    // ends in "abc.", and a name with two dots is left as it is.
    QTest::newRow("counter cut") << "Plan_EG_12.pdf"
                                 << "Plan_EG.pdf";
    QTest::newRow("no counter") << "Plan_EG.pdf"
                                << "Plan_EG.pdf";
    QTest::newRow("folder dropped") << "/x/y/A_3.pdf"
                                    << "A.pdf";
    QTest::newRow("trailing underscore") << "Plan_.pdf"
                                         << "Plan.pdf";
    QTest::newRow("underscore first") << "_12.pdf"
                                      << "_12.pdf";
    QTest::newRow("digits only") << "2015.pdf"
                                 << "2015.pdf";
    QTest::newRow("no suffix") << "abc_5"
                               << "abc.";
    QTest::newRow("two dots") << "Plan.v2_4.tar.gz"
                              << "Plan.v2_4.tar.gz";
    QTest::newRow("empty") << ""
                           << "";
}

void TestSharedHelpers::clipDocnumber()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    QCOMPARE(CWkShared::clip_docnumber(name), expected);
}

void TestSharedHelpers::listConversions()
{
    // Text that is not a number, including an empty string, becomes 0; the conversion back and
    // forth is lossless for integers.
    QCOMPARE(CWkShared::strlist2intlist({"12", "x", "-3", ""}), QList<int>({12, 0, -3, 0}));
    QCOMPARE(CWkShared::intlist2strlist({5, -1, 0}), QStringList({"5", "-1", "0"}));
    QCOMPARE(CWkShared::strlist2intlist(CWkShared::intlist2strlist({100, 250, 40})),
             QList<int>({100, 250, 40}));
}

void TestSharedHelpers::sizedGeometry_data()
{
    QTest::addColumn<QRect>("available");
    QTest::addColumn<int>("wp");
    QTest::addColumn<int>("hp");
    QTest::addColumn<bool>("center");
    QTest::addColumn<QRect>("expected");
    // wp and hp are percentages of the available area: 80% of 1440 by 852 is 1152 by 681. Centring
    // gives x = (1440 - 1152) / 2 = 144 and y = (852 - 681) / 2 = 85, both offset by the area's
    // origin.
    QTest::newRow("80x80 centred") << QRect(0, 0, 1440, 852) << 80 << 80 << true << QRect(144, 85, 1152, 681);
    // A top panel of 24 pixels and a second screen to the right move the result.
    QTest::newRow("below a top panel")
        << QRect(0, 24, 1440, 852) << 80 << 80 << true << QRect(144, 109, 1152, 681);
    // 50% of 1000 by 800 is 500 by 400, placed at 1920 + 250 and 0 + 200.
    QTest::newRow("second screen") << QRect(1920, 0, 1000, 800) << 50 << 50 << true
                                   << QRect(2170, 200, 500, 400);
    // hp of -1 keeps the given height of 200; without centring, the result sits at the area's
    // origin.
    QTest::newRow("width only keeps height")
        << QRect(0, 0, 1000, 800) << 30 << -1 << false << QRect(0, 0, 300, 200);
}

void TestSharedHelpers::sizedGeometry()
{
    QFETCH(QRect, available);
    QFETCH(int, wp);
    QFETCH(int, hp);
    QFETCH(bool, center);
    QFETCH(QRect, expected);
    QCOMPARE(CWkShared::sized_geometry(available, QSize(400, 200), wp, hp, center), expected);
}

void TestSharedHelpers::nestedCursorsArePaired()
{
    QVERIFY(!QApplication::overrideCursor());
    CWkShared::set_cursor(QCursor(Qt::CrossCursor));
    // The second busy call is not pushed again, yet it still takes two restores to leave the wait
    // cursor and a third to remove the cross.
    CWkShared::set_busy_cursor();
    CWkShared::set_busy_cursor(); // already showing: not pushed twice
    QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    CWkShared::restore_cursor();
    QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    CWkShared::restore_cursor();
    QCOMPARE(QApplication::overrideCursor()->shape(), Qt::CrossCursor);
    CWkShared::restore_cursor();
    QVERIFY(!QApplication::overrideCursor());
    CWkShared::restore_cursor(); // one too many does nothing
    QVERIFY(!QApplication::overrideCursor());
}

void TestSharedHelpers::busPostsToRegisteredReceiversByType()
{
    // One bus for the whole program, owned by the application object.
    WkEventsController *bus = WkEventsController::instance();
    QCOMPARE(bus, WkEventsController::instance());
    QCOMPARE(bus->parent(), QCoreApplication::instance());
    Receiver a, b;
    QVERIFY(bus->append(&a, 1003));
    // A second registration for the same type returns false, so a send still gives one event.
    QVERIFY(!bus->append(&a, 1003)); // twice: refused, still one event per send
    QVERIFY(bus->append(&a, 1008));
    QVERIFY(bus->append(&b, 1008));
    QVERIFY(bus->exists(&a, 1003));
    QVERIFY(!bus->exists(&b, 1003));

    bus->send_event(1003, 7);
    bus->send_event(1008, 42, QString("x"));
    // send_event only posts; delivery waits for the posted events to be processed.
    QVERIFY(a.got.isEmpty()); // nothing arrives before the event loop runs
    QCoreApplication::sendPostedEvents();
    QCOMPARE(a.got.size(), 2);
    QCOMPARE(a.got.at(0).type, 1003);
    QCOMPARE(a.got.at(0).values, QVector<QVariant>({7}));
    QCOMPARE(a.got.at(1).type, 1008);
    QCOMPARE(a.got.at(1).values, QVector<QVariant>({42, QString("x")}));
    QCOMPARE(b.got.size(), 1);
    QCOMPARE(b.got.at(0).type, 1008);
    // The bus outlives these stack receivers, so they are unregistered before they go out of
    // scope; remove drops every type at once.
    bus->remove(&a);
    bus->remove(&b);
}

void TestSharedHelpers::busIgnoresUnknownTypesAndRemovedReceivers()
{
    WkEventsController *bus = WkEventsController::instance();
    Receiver a;
    bus->append(&a, 1001);
    bus->append(&a, 1006);
    // A type with no registered receiver is ignored.
    bus->send_event(1002, 1, 2); // nobody registered
    bus->remove(&a);
    QVERIFY(!bus->exists(&a, 1001));
    bus->send_event(1001, 3);
    bus->send_event(1006, true);
    QCoreApplication::sendPostedEvents();
    QVERIFY(a.got.isEmpty());
}

void TestSharedHelpers::busKeepsOrderAndForgetsDestroyedReceivers()
{
    WkEventsController *bus = WkEventsController::instance();
    Receiver a;
    for (int t : {1001, 1007, 1008})
        bus->append(&a, t);
    // Events arrive in the order they were sent, not the order the types were registered.
    bus->send_event(1007, 11);
    bus->send_event(1001, 2);
    bus->send_event(1008, 12);
    QCoreApplication::sendPostedEvents();
    QCOMPARE(a.got.size(), 3);
    QCOMPARE(a.got.at(0).type, 1007);
    QCOMPARE(a.got.at(1).type, 1001);
    QCOMPARE(a.got.at(2).type, 1008);
    bus->remove(&a);

    // A receiver destroyed without remove() gets nothing posted afterwards.
    auto *gone = new Receiver;
    bus->append(gone, 1003);
    // The pointer value is kept without dereferencing it, so exists can be asked about the deleted
    // object.
    volatile quintptr address = quintptr(gone);
    delete gone;
    QVERIFY(!bus->exists(reinterpret_cast<QObject *>(address), 1003));
    bus->send_event(1003, 1); // would crash on delivery if still registered
    QCoreApplication::sendPostedEvents();
}

void TestSharedHelpers::fileDialogRemembersByKind_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("stored");
    // Each kind has its own key in "fileDialogPaths". A chosen file stores its folder, kind 6
    // stores the chosen folder itself, kinds 1, 2 and 7 store the parent of the chosen path, and
    // kind 0 stores nothing.
    QTest::newRow("photo file") << 5 << "/home/a/Fotos/x.jpg"
                                << "imageAddPath"
                                << "/home/a/Fotos";
    QTest::newRow("photo folder itself") << 6 << "/home/a/Fotos/2015"
                                         << "imageAddDirectoryPath"
                                         << "/home/a/Fotos/2015";
    QTest::newRow("open: parent of a folder") << 1 << "/home/a/Bau/Halle"
                                              << "DBOpenPath"
                                              << "/home/a/Bau";
    QTest::newRow("save as") << 2 << "/home/a/neu.wl2"
                             << "DBSavePath"
                             << "/home/a";
    QTest::newRow("master data") << 7 << "/srv/x/f.wl2"
                                 << "masterDataExportPath"
                                 << "/srv/x";
    QTest::newRow("kind 0 stores nothing") << 0 << "/home/a/b.png"
                                           << ""
                                           << "";
}

void TestSharedHelpers::fileDialogRemembersByKind()
{
    QFETCH(int, kind);
    QFETCH(QString, chosen);
    QFETCH(QString, key);
    QFETCH(QString, stored);
    QSettings().clear();
    // The row's integer is used as a dialog kind.
    const auto k = KQRFileDialogHelper::KQRFileDialogType(kind);
    KQRFileDialogHelper::setDirectory(chosen, k);
    QSettings settings;
    settings.beginGroup("fileDialogPaths");
    if (key.isEmpty()) {
        QVERIFY(settings.childKeys().isEmpty());
        return;
    }
    // Exactly one key is written.
    QCOMPARE(settings.childKeys(), QStringList(key));
    QCOMPARE(settings.value(key).toString(), stored);
    QCOMPARE(KQRFileDialogHelper::getDirectory(k).path(), stored);
    // Other kinds are unaffected.
    const auto other = kind == 1 ? KQRFileDialogHelper::FD_DB_SAVE : KQRFileDialogHelper::FD_DB_OPEN;
    QVERIFY(KQRFileDialogHelper::getDirectory(other).path() != stored);
}

void TestSharedHelpers::fileDialogFallbackAndCancel()
{
    QSettings().clear();
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Without a stored path or a Documents folder, FD_DB_OPEN falls back to the home folder; once
    // Documents exists, it starts there.
    QDir(docs).removeRecursively();
    QCOMPARE(KQRFileDialogHelper::getDirectory(KQRFileDialogHelper::FD_DB_OPEN).path(), QDir::homePath());
    QVERIFY(QDir().mkpath(docs));
    QCOMPARE(KQRFileDialogHelper::getDirectory(KQRFileDialogHelper::FD_DB_OPEN).path(), docs);
    // FD_NONE and FD_IMAGE_ADD, with no folder of their own stored, use "currentDirectory".
    QSettings().setValue("currentDirectory", "/nirgendwo/da");
    QCOMPARE(KQRFileDialogHelper::getDirectory(KQRFileDialogHelper::FD_NONE).path(),
             QString("/nirgendwo/da"));
    QCOMPARE(KQRFileDialogHelper::getDirectory(KQRFileDialogHelper::FD_IMAGE_ADD).path(),
             QString("/nirgendwo/da"));

    // Nothing is queued, so the next dialog is cancelled.
    ScriptedPrompter prompter;
    KQRFileDialogHelper::setDirectory("/home/a/Fotos/x.jpg", KQRFileDialogHelper::FD_IMAGE_ADD);
    // Cancelled: empty result, the remembered folder stays.
    QVERIFY(KQRFileDialogHelper::getOpenFileName(nullptr, "Fotos", QString(), "*.jpg", nullptr, {},
                                                 KQRFileDialogHelper::FD_IMAGE_ADD)
                .isEmpty());
    // The dialog opened in the folder of the remembered photo.
    QCOMPARE(prompter.log().last().text, QString("/home/a/Fotos"));
    QCOMPARE(KQRFileDialogHelper::getDirectory(KQRFileDialogHelper::FD_IMAGE_ADD).path(),
             QString("/home/a/Fotos"));
    // Cleared so that the stored folders do not reach other tests.
    QSettings().clear();
}

void TestSharedHelpers::fileDialogStartNameAndMultiChoice()
{
    QSettings().clear();
    ScriptedPrompter prompter;
    KQRFileDialogHelper::setDirectory("/home/a/Bau/x.wl2", KQRFileDialogHelper::FD_DB_SAVE);
    prompter.answerText("/home/b/neu.wl2");
    QCOMPARE(KQRFileDialogHelper::getSaveFileName(nullptr, "Datei speichern", "Halle.wl2", "Werkolog (*.wl2)",
                                                  nullptr, {}, KQRFileDialogHelper::FD_DB_SAVE),
             QString("/home/b/neu.wl2"));
    // The bare start name was placed in the remembered folder, and the chosen file's folder then
    // replaced it.
    QCOMPARE(prompter.log().last().text, QString("/home/a/Bau/Halle.wl2")); // bare name: in the folder
    QCOMPARE(KQRFileDialogHelper::getDirectory(KQRFileDialogHelper::FD_DB_SAVE).path(), QString("/home/b"));
    KQRFileDialogHelper::getSaveFileName(nullptr, "S", "/abs/doc.wl2", "", nullptr, {},
                                         KQRFileDialogHelper::FD_DB_SAVE);
    QCOMPARE(prompter.log().last().text, QString("/abs/doc.wl2")); // absolute name unchanged

    // The newline-separated answer returns two files; the folder of the first one is remembered.
    prompter.answerText("/p/one/a.jpg\n/p/two/b.jpg");
    const QStringList files = KQRFileDialogHelper::getOpenFileNames(
        nullptr, "Fotos auswählen", QString(), "", nullptr, {}, KQRFileDialogHelper::FD_IMAGE_ADD);
    QCOMPARE(files, QStringList({"/p/one/a.jpg", "/p/two/b.jpg"}));
    QCOMPARE(KQRFileDialogHelper::getDirectory(KQRFileDialogHelper::FD_IMAGE_ADD).path(), QString("/p/one"));
    QSettings().clear();
}

QTEST_MAIN(TestSharedHelpers)
#include "tst_sharedhelpers.moc"
