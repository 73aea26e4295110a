/*
 * Tests that the SQL error report joins the driver and database texts with the class name,
 * function name and line into one message. It also checks that show() and showFailure() put that
 * message into critical boxes with no title. Each data row builds a QSqlError and compares text()
 * with the expected message. It then counts the boxes a ScriptedPrompter logs: show() must stay
 * silent on an empty report, while showFailure() always shows one.
 */
#include "document/sqlerrorreport.h"
#include "platform/scriptedprompter.h"
#include "testenv.h"

#include <QtTest>

#include <memory>

class TestSqlErrorReport : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void report_data();
    void report();

private:
    std::unique_ptr<TestEnv> m_env;
};

void TestSqlErrorReport::initTestCase()
{
    // One environment is made before all rows and kept for the whole run.
    m_env = std::make_unique<TestEnv>();
}

// shown: what show() puts in its one critical box ("" = no box at all);
// failure: what showFailure() puts there (it always shows one).
void TestSqlErrorReport::report_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("driver");
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("cls");
    QTest::addColumn<QString>("func");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("failure");

    const int statement = QSqlError::StatementError;
    // Equal driver and database texts appear once, so "no such table" is not repeated.
    QTest::newRow("equal texts once")
        << statement << "no such table"
        << "no such table"
        << "CWkX"
        << "read" << 12 << "no such table\nClass name: CWkX\nFunction name: read\nLine: 12"
        << "no such table\nClass name: CWkX\nFunction name: read\nLine: 12";
    // Empty class and function names and a line of -1 add no lines to the message.
    QTest::newRow("database text alone") << statement << ""
                                         << "locked"
                                         << ""
                                         << "" << -1 << "locked"
                                         << "locked";
    QTest::newRow("both texts") << statement << "drv"
                                << "db"
                                << ""
                                << "f.2" << 7 << "drv\ndb\nFunction name: f.2\nLine: 7"
                                << "drv\ndb\nFunction name: f.2\nLine: 7";
    QTest::newRow("no line") << statement << "d"
                             << "b"
                             << "C"
                             << "f" << -1 << "d\nb\nClass name: C\nFunction name: f"
                             << "d\nb\nClass name: C\nFunction name: f";
    // With nothing to report, show() gives no box, while showFailure() falls back to "Unknown
    // error".
    QTest::newRow("nothing to say") << statement << ""
                                    << ""
                                    << ""
                                    << "" << -1 << ""
                                    << "Unknown error";
    // With the type NoError, text() is empty even though class and function are set, yet
    // showFailure() still reports them under "Unknown error".
    QTest::newRow("error not set") << int(QSqlError::NoError) << ""
                                   << ""
                                   << "KQRDocument"
                                   << "appendEntry" << -1 << ""
                                   << "Unknown error\nClass name: KQRDocument\nFunction name: appendEntry";
    // Driver text alone does not make text() non-empty under NoError, but showFailure() uses that
    // text in place of "Unknown error".
    QTest::newRow("texts without a type") << int(QSqlError::NoError) << "COMMIT failed"
                                          << ""
                                          << "C"
                                          << "lockEntry" << -1 << ""
                                          << "COMMIT failed\nClass name: C\nFunction name: lockEntry";
}

void TestSqlErrorReport::report()
{
    QFETCH(int, type);
    QFETCH(QString, driver);
    QFETCH(QString, database);
    QFETCH(QString, cls);
    QFETCH(QString, func);
    QFETCH(int, line);
    QFETCH(QString, shown);
    QFETCH(QString, failure);
    // The type column is held as an int in the data table and is cast back to the enum here.
    const QSqlError error(driver, database, QSqlError::ErrorType(type));

    QCOMPARE(SqlErrorReport::text(error, cls, func, line), shown);

    // The counts below assume that this local prompter's log holds only this row's boxes.
    ScriptedPrompter prompter;
    SqlErrorReport::show(error, cls, func, line);
    QCOMPARE(prompter.log().size(), shown.isEmpty() ? 0 : 1);
    SqlErrorReport::showFailure(error, cls, func, line);
    QCOMPARE(prompter.log().size(), shown.isEmpty() ? 1 : 2);
    for (const auto &box : prompter.log()) {
        QCOMPARE(box.kind, Prompter::Critical);
        QCOMPARE(box.title, QString());
    }
    // The first box belongs to show() only when a message was expected; otherwise the single box
    // is showFailure()'s, which last() checks.
    if (!shown.isEmpty())
        QCOMPARE(prompter.log().first().text, shown);
    QCOMPARE(prompter.log().last().text, failure);
}

QTEST_MAIN(TestSqlErrorReport)
#include "tst_sqlerrorreport.moc"
