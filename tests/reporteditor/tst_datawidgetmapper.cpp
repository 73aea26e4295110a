// The data-widget mapper on the model of all reports: navigation, writing only changes,
// partial refreshes and the focus rule.
#include "editorfixture.h"

#include "editor/inputs/kqrtimeedit.h"
#include "editor/report/kqrdatawidgetmapper.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTextEdit>

using namespace EditorFixture;

class TestDataWidgetMapper : public QObject
{
    Q_OBJECT

private slots:
    // This test uses a plain TestEnv without germanEnvironment(), so no German default locale is
    // set.
    void initTestCase() { env = std::make_unique<TestEnv>(); }

    void navigation_data();
    void navigation();
    void commitWritesOnlyChanges();
    void partialDataChanged();
    void focusOutCommits_data();
    void focusOutCommits();
    void untouchedFieldWritesNothing_data();
    void untouchedFieldWritesNothing();

private:
    // The widgets are children of window and are deleted with it. Each is mapped to a column by
    // name together with the widget property the mapper reads and writes.
    struct Bound {
        QWidget window;
        QLineEdit *weather = new QLineEdit(&window);
        QLineEdit *temperature = new QLineEdit(&window);
        QCheckBox *sample = new QCheckBox(&window);
        KQRDataWidgetMapper mapper;
        Bound(KQRSqlTableModel *model, KQRDataWidgetMapper::SubmitPolicy policy)
        {
            mapper.setModel(model);
            mapper.setSubmitPolicy(policy);
            mapper.addMapping(weather, "env_weather1", "text");
            mapper.addMapping(temperature, "env_temperature", "text");
            mapper.addMapping(sample, "construction_material_sample", "checked");
        }
    };
    std::unique_ptr<TestEnv> env;
};

void TestDataWidgetMapper::navigation_data()
{
    QTest::addColumn<int>("reports");
    QTest::addColumn<int>("start");
    QTest::addColumn<QString>("step");
    QTest::addColumn<int>("expected");
    QTest::addColumn<bool>("result");
    // With no reports every step fails, the row stays at -1 and currentRowChanged is not emitted.
    for (const char *step : {"first", "last", "next", "previous"})
        QTest::newRow(qPrintable(QString("empty ") + step)) << 0 << -1 << step << -1 << false;
    // With 3 rows, next from row 2 wraps to 0 and previous from row 0 wraps to 2. From no row
    // (-1), next goes to 0 and previous to 2.
    QTest::newRow("next wraps") << 3 << 2 << "next" << 0 << true;
    QTest::newRow("previous wraps") << 3 << 0 << "previous" << 2 << true;
    QTest::newRow("next from none") << 3 << -1 << "next" << 0 << true;
    QTest::newRow("previous from none") << 3 << -1 << "previous" << 2 << true;
    QTest::newRow("last") << 3 << 0 << "last" << 2 << true;
}

void TestDataWidgetMapper::navigation()
{
    QFETCH(int, reports);
    QFETCH(int, start);
    QFETCH(QString, step);
    QFETCH(int, expected);
    QFETCH(bool, result);
    QStringList numbers;
    for (int i = 1; i <= reports; ++i)
        numbers << QString("%1").arg(i, 3, 10, QChar('0'));
    Document doc(*env, numbered(numbers));
    QVERIFY(doc.get());
    Bound b(doc->modelEntryAll(), KQRDataWidgetMapper::ManualSubmit);
    b.mapper.setCurrentRow(start);
    // The widgets hold values that are not in the model, so a failed step shows whether the mapper
    // clears them.
    b.weather->setText("alt");
    b.sample->setChecked(true);
    QSignalSpy changed(&b.mapper, &KQRDataWidgetMapper::currentRowChanged);
    bool ok = false;
    if (step == "first")
        ok = b.mapper.toFirst();
    else if (step == "last")
        ok = b.mapper.toLast();
    else if (step == "next")
        ok = b.mapper.toNext();
    else
        ok = b.mapper.toPrevious();
    QCOMPARE(ok, result);
    QCOMPARE(b.mapper.currentRow(), expected);
    QCOMPARE(changed.size(), result ? 1 : 0);
    if (!result) { // emptied widgets of their type
        QCOMPARE(b.weather->text(), QString());
        QVERIFY(!b.sample->isChecked());
    }
}

void TestDataWidgetMapper::commitWritesOnlyChanges()
{
    Document doc(*env, numbered({"001", "002"}));
    QVERIFY(doc.get());
    KQRSqlTableModel *all = doc->modelEntryAll();
    Bound b(all, KQRDataWidgetMapper::ManualSubmit);
    b.mapper.setCurrentRow(1);
    QSignalSpy changes(all, &QAbstractItemModel::dataChanged);
    // A submit while the widgets still match the model emits no dataChanged and leaves the model
    // clean. After one field changes, exactly one dataChanged follows.
    QVERIFY(b.mapper.submit());
    QCOMPARE(changes.size(), 0);
    QVERIFY(!all->isDirty());
    b.temperature->setText("21");
    QVERIFY(b.mapper.submit());
    QCOMPARE(changes.size(), 1);
    QCOMPARE(all->data(1, "env_temperature", Qt::EditRole).toString(), QString("21"));
}

void TestDataWidgetMapper::partialDataChanged()
{
    Document doc(*env, numbered({"001", "002"}));
    QVERIFY(doc.get());
    KQRSqlTableModel *all = doc->modelEntryAll();
    Bound b(all, KQRDataWidgetMapper::ManualSubmit);
    b.mapper.setCurrentRow(0);
    b.weather->setText("getippt");
    b.temperature->setText("getippt");
    all->setData(1, "env_weather1", "anderer Bericht"); // another row: nothing refreshed
    QCOMPARE(b.weather->text(), QString("getippt"));
    all->setData(0, "env_temperature", "5"); // only that column is re-read
    QCOMPARE(b.temperature->text(), QString("5"));
    QCOMPARE(b.weather->text(), QString("getippt"));
}

void TestDataWidgetMapper::focusOutCommits_data()
{
    QTest::addColumn<int>("policy");
    QTest::addColumn<int>("reason");
    QTest::addColumn<bool>("written");
    // Only AutoSubmit combined with a tab focus-out writes the field. A popup focus-out and the
    // ManualSubmit policy both leave the model unchanged.
    QTest::newRow("auto, tab") << int(KQRDataWidgetMapper::AutoSubmit) << int(Qt::TabFocusReason) << true;
    QTest::newRow("auto, popup") << int(KQRDataWidgetMapper::AutoSubmit) << int(Qt::PopupFocusReason)
                                 << false;
    QTest::newRow("manual, tab") << int(KQRDataWidgetMapper::ManualSubmit) << int(Qt::TabFocusReason)
                                 << false;
}

void TestDataWidgetMapper::focusOutCommits()
{
    QFETCH(int, policy);
    QFETCH(int, reason);
    QFETCH(bool, written);
    Document doc(*env, numbered({"001"}));
    QVERIFY(doc.get());
    KQRSqlTableModel *all = doc->modelEntryAll();
    Bound b(all, KQRDataWidgetMapper::SubmitPolicy(policy));
    b.mapper.setCurrentRow(0);
    b.weather->setText("Schnee");
    // The focus-out is sent straight to the widget, so it never needs real focus or a shown
    // window.
    QFocusEvent out(QEvent::FocusOut, Qt::FocusReason(reason));
    QCoreApplication::sendEvent(b.weather, &out);
    QCOMPARE(all->data(0, "env_weather1", Qt::EditRole).toString() == "Schnee", written);
}

void TestDataWidgetMapper::untouchedFieldWritesNothing_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("kind");
    // Each stored value is one the widget cannot show exactly: midnight shown empty, seconds, a
    // no-break space, CRLF line ends, and 40000 characters, more than QLineEdit's default
    // maxLength of 32767.
    QTest::newRow("midnight, shown empty") << "inspection_time_from" << QVariant("00:00:00") << "time";
    QTest::newRow("time with seconds") << "env_time" << QVariant("07:30:45") << "time";
    QTest::newRow("no-break space") << "progress" << QVariant(QString::fromUtf8("5\u00A0m Mauer, Größe ok"))
                                    << "plainText";
    QTest::newRow("Windows line ends") << "progress" << QVariant("Mauern\r\nPutzen") << "plainText";
    QTest::newRow("text longer than a line edit holds")
        << "env_weather1" << QVariant(QString(40000, QChar(0x00FC))) << "text";
}

// A field the user did not touch leaves its column alone, even where the widget cannot show
// the stored value exactly: leaving it must neither change the text nor mark the report edited.
void TestDataWidgetMapper::untouchedFieldWritesNothing()
{
    QFETCH(QString, column);
    QFETCH(QVariant, stored);
    QFETCH(QString, kind);
    Document doc(*env, [&](ReportFixture &f, QSqlDatabase db) {
        if (!numbered({"001"})(f, db))
            return false;
        QSqlQuery q(db);
        // The column name is put into the statement text, and the value is bound. The statement
        // has no WHERE clause, so it updates every entry row; numbered({"001"}) creates only one.
        q.prepare(QString("UPDATE entry SET %1 = ?").arg(column));
        q.addBindValue(stored);
        return q.exec();
    });
    QVERIFY(doc.get());
    KQRSqlTableModel *all = doc->modelEntryAll();
    QWidget window;
    QWidget *field = nullptr;
    // The widget class follows the mapped property: a KQRTimeEdit for "time", a QTextEdit for
    // "plainText", and a QLineEdit for "text".
    if (kind == "time")
        field = new KQRTimeEdit(&window);
    else if (kind == "plainText")
        field = new QTextEdit(&window);
    else
        field = new QLineEdit(&window);
    KQRDataWidgetMapper mapper;
    mapper.setModel(all);
    mapper.setSubmitPolicy(KQRDataWidgetMapper::AutoSubmit);
    mapper.addMapping(field, column, kind.toLatin1());
    QVERIFY(mapper.setCurrentRow(0));
    QSignalSpy changes(all, &QAbstractItemModel::dataChanged);
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(field, &out);
    // Both the tab focus-out and the explicit submit must leave the model clean, without a single
    // dataChanged.
    QVERIFY(mapper.submit());
    QCOMPARE(changes.size(), 0);
    QVERIFY(!all->isDirty());
}

QTEST_MAIN(TestDataWidgetMapper)
#include "tst_datawidgetmapper.moc"
