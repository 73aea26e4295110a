#include "document/documenthost.h"
#include "editor/inputs/advancedcalendar.h"
#include "editor/inputs/cwktimevalidator.h"
#include "editor/inputs/kqrdateedit.h"
#include "editor/inputs/kqrtimeedit.h"
#include "editor/inputs/kqrtimepickerwidget.h"
#include "platform/clock.h"
#include "platform/scriptedprompter.h"
#include "testenv.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <memory>

class tst_Inputs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void validator_data();
    void validator();
    void typingIsFiltered_data();
    void typingIsFiltered();
    void timeReadings_data();
    void timeReadings();
    void setTimeShowsMidnightEmpty_data();
    void setTimeShowsMidnightEmpty();

    void pickerRounding_data();
    void pickerRounding();
    void pickerHourKeepsMinutesAndSendsNothing();
    void pickerMinuteSendsAndCloses();
    void pickerFromEditOkAndCancel();

    void dateParsing_data();
    void dateParsing();
    void unreadableDateWarnsOnce();
    void emptyDate();
    void setNullDateShowsToday();
    void calendarClickWritesDateAndClearsActive();
    void calendarActiveOnlyWhileShown();

    void calendarCellFormats();

private:
    std::unique_ptr<TestEnv> m_env;
};

void tst_Inputs::initTestCase()
{
    m_env = std::make_unique<TestEnv>();
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    Clock::setFixed(QDateTime(QDate(2026, 3, 17), QTime(9, 30)));
}

void tst_Inputs::init()
{
    doc_modified = false;
}

void tst_Inputs::validator_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("acceptable");
    QTest::newRow("empty") << "" << true;
    QTest::newRow("hour") << "7" << true;
    QTest::newRow("hour 23") << "23" << true;
    QTest::newRow("hour 24") << "24" << false;
    QTest::newRow("hour 25") << "25" << false;
    QTest::newRow("colon alone") << ":" << false;
    QTest::newRow("leading colon") << ":30" << false;
    QTest::newRow("trailing colon") << "12:" << true;
    QTest::newRow("23:59") << "23:59" << true;
    QTest::newRow("23:60") << "23:60" << false;
    QTest::newRow("two colons") << "1:2:3" << false;
    QTest::newRow("letter") << "1a" << false;
    QTest::newRow("blank") << "1 :00" << false;
    QTest::newRow("07:05") << "07:05" << true;
    QTest::newRow("three hour digits") << "007" << false;
    QTest::newRow("three minute digits") << "7:005" << false;
    QTest::newRow("eleven nines") << "99999999999" << false;
    QTest::newRow("overflowing zeros") << "00000000000" << false;
}

void tst_Inputs::validator()
{
    QFETCH(QString, text);
    QFETCH(bool, acceptable);
    CWkTimeValidator v;
    int pos = 0;
    QCOMPARE(v.validate(text, pos), acceptable ? QValidator::Acceptable : QValidator::Invalid);
}

void tst_Inputs::typingIsFiltered_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::newRow("25 refused at 5") << "25"
                                     << "2";
    QTest::newRow("colon first") << ":"
                                 << "";
    QTest::newRow("second colon") << "1:2:"
                                  << "1:2";
    QTest::newRow("third digit") << "123"
                                 << "12";
    QTest::newRow("full time") << "23:59"
                               << "23:59";
}

void tst_Inputs::typingIsFiltered()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    KQRTimeEdit edit;
    QTest::keyClicks(&edit, typed);
    QCOMPARE(edit.text(), shown);
}

void tst_Inputs::timeReadings_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QTime>("time");
    QTest::addColumn<QTime>("time2");
    QTest::addColumn<QString>("after");
    QTest::newRow("12:") << "12:" << QTime(12, 0) << QTime(12, 0) << "12:00";
    QTest::newRow("7:5") << "7:5" << QTime(7, 5) << QTime(7, 5) << "07:05";
    QTest::newRow("empty") << "" << QTime(0, 0, 10) << QTime() << "";
    QTest::newRow("0") << "0" << QTime(0, 0) << QTime(0, 0) << "00:00";
    QTest::newRow("00:00") << "00:00" << QTime(0, 0) << QTime(0, 0) << "00:00";
    QTest::newRow("not acceptable") << "24" << QTime(0, 0, 10) << QTime() << "24";
}

void tst_Inputs::timeReadings()
{
    QFETCH(QString, text);
    QFETCH(QTime, time);
    QFETCH(QTime, time2);
    QFETCH(QString, after);
    KQRTimeEdit edit;
    edit.setText(text); // bypasses the validator, as a model value may
    QCOMPARE(edit.time(), time);
    QCOMPARE(edit.text(), after);
    edit.setText(text);
    QCOMPARE(edit.time2(), time2);
    QCOMPARE(edit.time2().isNull(), time2.isNull());
    QCOMPARE(edit.property("time").toTime(), time);
}

void tst_Inputs::setTimeShowsMidnightEmpty_data()
{
    QTest::addColumn<QTime>("time");
    QTest::addColumn<QString>("shown");
    QTest::newRow("midnight") << QTime(0, 0) << "";
    QTest::newRow("empty reading") << QTime(0, 0, 10) << "";
    QTest::newRow("first minute") << QTime(0, 0, 59) << "";
    QTest::newRow("one past") << QTime(0, 1) << "00:01";
    QTest::newRow("invalid") << QTime(25, 0) << "";
    QTest::newRow("seconds dropped") << QTime(14, 7, 33) << "14:07";
}

void tst_Inputs::setTimeShowsMidnightEmpty()
{
    QFETCH(QTime, time);
    QFETCH(QString, shown);
    KQRTimeEdit edit;
    edit.setText(QStringLiteral("11:11"));
    edit.setTime(time);
    QCOMPARE(edit.text(), shown);
}

void tst_Inputs::pickerRounding_data()
{
    QTest::addColumn<QTime>("shown");
    QTest::addColumn<QTime>("rounded");
    QTest::newRow("10:03") << QTime(10, 3) << QTime(10, 5);
    QTest::newRow("10:02") << QTime(10, 2) << QTime(10, 0);
    QTest::newRow("09:57") << QTime(9, 57) << QTime(9, 55);
    QTest::newRow("10:58 stays in its hour") << QTime(10, 58) << QTime(10, 55);
    QTest::newRow("23:59 never becomes midnight") << QTime(23, 59, 30) << QTime(23, 55);
    QTest::newRow("00:00:10") << QTime(0, 0, 10) << QTime(0, 0);
}

void tst_Inputs::pickerRounding()
{
    QFETCH(QTime, shown);
    QFETCH(QTime, rounded);
    KQRTimePickerWidget picker;
    picker.setTime(shown);
    QSignalSpy sent(&picker, &KQRTimePickerWidget::okClicked);
    picker.show();
    QCOMPARE(picker.time(), rounded);
    QVERIFY(picker.findChild<QPushButton *>(QStringLiteral("pb_hour%1").arg(rounded.hour()))->isChecked());
    const QString minute = QStringLiteral("pb_time%1").arg(rounded.minute(), 2, 10, QLatin1Char('0'));
    QVERIFY(picker.findChild<QPushButton *>(minute)->isChecked());
    int checked = 0;
    for (QPushButton *b : picker.findChildren<QPushButton *>())
        checked += b->isChecked();
    QCOMPARE(checked, 2);
    QCOMPARE(sent.count(), 0);
    QTest::mouseClick(picker.findChild<QPushButton *>(QStringLiteral("pushButtonOK")), Qt::LeftButton);
    QCOMPARE(sent.count(), 1);
    QCOMPARE(sent.at(0).at(0).toTime(), rounded);
    QVERIFY(doc_modified);
}

void tst_Inputs::pickerHourKeepsMinutesAndSendsNothing()
{
    KQRTimePickerWidget picker;
    picker.setTime(QTime(7, 40));
    picker.show();
    QSignalSpy sent(&picker, &KQRTimePickerWidget::okClicked);
    QTest::mouseClick(picker.findChild<QPushButton *>(QStringLiteral("pb_hour14")), Qt::LeftButton);
    QCOMPARE(picker.time(), QTime(14, 40));
    QVERIFY(picker.findChild<QPushButton *>(QStringLiteral("pb_hour14"))->isChecked());
    QVERIFY(!picker.findChild<QPushButton *>(QStringLiteral("pb_hour7"))->isChecked());
    QVERIFY(picker.isVisible());
    QCOMPARE(sent.count(), 0);
    QVERIFY(!doc_modified);
}

void tst_Inputs::pickerMinuteSendsAndCloses()
{
    KQRTimePickerWidget picker;
    picker.setTime(QTime(8, 12, 45));
    picker.show();
    QSignalSpy sent(&picker, &KQRTimePickerWidget::okClicked);
    QTest::mouseClick(picker.findChild<QPushButton *>(QStringLiteral("pb_time35")), Qt::LeftButton);
    QCOMPARE(sent.count(), 1);
    QCOMPARE(sent.at(0).at(0).toTime(), QTime(8, 35, 0));
    QVERIFY(!picker.isVisible());
    QCOMPARE(picker.result(), int(QDialog::Accepted));
    QVERIFY(doc_modified);
}

void tst_Inputs::pickerFromEditOkAndCancel()
{
    KQRTimeEdit edit;
    // Built at the first opening, named as the edit was at its construction (the form gives
    // the tool tip later), and reused.
    QVERIFY(!edit.findChild<KQRTimePickerWidget *>());
    edit.setToolTip(QStringLiteral("Beginn der Baubegehung"));
    // Cancel: the empty field stays empty; the picker showed hour 0, minute 00.
    bool sawMidnight = false;
    QTimer::singleShot(0, [&] {
        KQRTimePickerWidget *p = edit.picker();
        QVERIFY(edit.timePickerActive);
        sawMidnight = p->findChild<QPushButton *>(QStringLiteral("pb_hour0"))->isChecked() &&
                      p->findChild<QPushButton *>(QStringLiteral("pb_time00"))->isChecked();
        QTest::mouseClick(p->findChild<QPushButton *>(QStringLiteral("pushButtonCancel")), Qt::LeftButton);
    });
    QTest::mouseClick(edit.pickerButton(), Qt::LeftButton);
    QVERIFY(sawMidnight);
    QCOMPARE(edit.text(), QString());
    QVERIFY(!edit.timePickerActive);

    // A minute choice lands in the field.
    edit.setText(QStringLiteral("9:3"));
    QTimer::singleShot(0, [&] {
        QTest::mouseClick(edit.picker()->findChild<QPushButton *>(QStringLiteral("pb_time45")),
                          Qt::LeftButton);
    });
    QTest::mouseClick(edit.pickerButton(), Qt::LeftButton);
    QCOMPARE(edit.text(), QStringLiteral("09:45"));
    QCOMPARE(edit.findChildren<KQRTimePickerWidget *>().size(), 1);
    QCOMPARE(edit.picker()->windowTitle(), QStringLiteral("Uhrzeit auswählen"));
}

void tst_Inputs::dateParsing_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<bool>("warned");
    const QDate today(2026, 3, 17);
    QTest::newRow("two-digit year") << "1.2.12" << QDate(2012, 2, 1) << false;
    QTest::newRow("99 is 2099") << "1.2.99" << QDate(2099, 2, 1) << false;
    QTest::newRow("00 is 2000") << "1.2.00" << QDate(2000, 2, 1) << false;
    QTest::newRow("padded") << "01.02.2012" << QDate(2012, 2, 1) << false;
    QTest::newRow("four-digit") << "1.2.2012" << QDate(2012, 2, 1) << false;
    QTest::newRow("1999 unshifted") << "1.2.1999" << QDate(1999, 2, 1) << false;
    QTest::newRow("31 February") << "31.2.2012" << today << true;
    QTest::newRow("letters") << "abc" << today << true;
    QTest::newRow("no year") << "1.2." << today << true;
    QTest::newRow("empty") << "" << today << true;
}

void tst_Inputs::dateParsing()
{
    QFETCH(QString, text);
    QFETCH(QDate, date);
    QFETCH(bool, warned);
    ScriptedPrompter prompter;
    KQRDateEdit edit;
    edit.setText(text);
    QCOMPARE(edit.date(), date);
    if (warned)
        QCOMPARE(edit.text(), QStringLiteral("17.03.2026"));
    QCoreApplication::processEvents();
    QCOMPARE(prompter.count(Prompter::Warning), warned ? 1 : 0);
    if (warned) {
        QCOMPARE(prompter.log().first().title, QStringLiteral("Format-Fehler"));
        QCOMPARE(prompter.log().first().text,
                 QStringLiteral(
                     "Das eingegebene Datum ist nicht korrekt. Bitte verwenden Sie das Format TT.MM.JJJJ!"));
    }
}

void tst_Inputs::unreadableDateWarnsOnce()
{
    ScriptedPrompter prompter;
    KQRDateEdit edit;
    edit.setText(QStringLiteral("31.2.2012"));
    // A delegate may read the field more than once before the event loop runs.
    QCOMPARE(edit.date(), QDate(2026, 3, 17));
    QCOMPARE(edit.date2(), QDate(2026, 3, 17));
    QCOMPARE(edit.date(), QDate(2026, 3, 17));
    QCoreApplication::processEvents();
    QCOMPARE(prompter.count(Prompter::Warning), 1);
}

void tst_Inputs::emptyDate()
{
    ScriptedPrompter prompter;
    KQRDateEdit edit;
    QVERIFY(edit.date2().isNull());
    QCOMPARE(edit.text(), QString());
    QCoreApplication::processEvents();
    QCOMPARE(prompter.log().size(), 0);
    QVERIFY(!doc_modified);
}

void tst_Inputs::setNullDateShowsToday()
{
    KQRDateEdit edit;
    edit.setDate(QDate());
    QCOMPARE(edit.text(), QStringLiteral("17.03.2026"));
    QVERIFY(doc_modified);
    doc_modified = false;
    edit.setProperty("date", QDate(2012, 2, 1));
    QCOMPARE(edit.text(), QStringLiteral("01.02.2012"));
    QVERIFY(doc_modified);
}

void tst_Inputs::calendarClickWritesDateAndClearsActive()
{
    ScriptedPrompter prompter;
    KQRDateEdit edit;
    edit.show();
    QTest::mouseClick(edit.popupButton(), Qt::LeftButton);
    // The empty field is read as today, with the warning after the click.
    QCOMPARE(edit.text(), QStringLiteral("17.03.2026"));
    QCOMPARE(edit.calendar()->selectedDate(), QDate(2026, 3, 17));
    QVERIFY(edit.calendar()->isVisible());
    QVERIFY(edit.calendarActive);
    QCoreApplication::processEvents();
    QCOMPARE(prompter.count(Prompter::Warning), 1);

    emit edit.calendar()->clicked(QDate(2026, 4, 2));
    QCOMPARE(edit.text(), QStringLiteral("02.04.2026"));
    QVERIFY(!edit.calendar()->isVisible());
    QVERIFY(!edit.calendarActive);
}

void tst_Inputs::calendarActiveOnlyWhileShown()
{
    KQRDateEdit edit;
    // A new edit has no calendar up, so a cell editor can commit on focus loss; the calendar
    // is built at the first opening, named as the edit was at its construction, and reused.
    QVERIFY(!edit.calendarActive);
    QVERIFY(!edit.findChild<QCalendarWidget *>());
    edit.setToolTip(QStringLiteral("Datum der Baubegehung"));
    edit.setText(QStringLiteral("1.2.2012"));
    edit.show();
    for (int opening = 0; opening < 2; ++opening) {
        QTest::mouseClick(edit.popupButton(), Qt::LeftButton);
        QVERIFY(edit.calendarActive);
        edit.calendar()->hide();
        QVERIFY(!edit.calendarActive);
    }
    QCOMPARE(edit.findChildren<QCalendarWidget *>().size(), 1);
    QCOMPARE(edit.calendar()->windowTitle(), QStringLiteral("Datum auswählen"));
}

void tst_Inputs::calendarCellFormats()
{
    AdvancedCalendar cal;
    cal.setSelectedDate(QDate(2026, 3, 17)); // shows March 2026
    const QDate weekday(2026, 3, 4), weekend(2026, 3, 7), nextMonth(2026, 4, 2);
    auto f = cal.cellFormat(weekday);
    QVERIFY(!f.bold);
    QCOMPARE(f.text, QColor(Qt::gray).lighter(120));
    QVERIFY(!f.background.isValid());

    cal.setAvailableDates({weekday, weekend, nextMonth});
    QVERIFY(!cal.isGridVisible());
    f = cal.cellFormat(weekday);
    QVERIFY(f.bold);
    QCOMPARE(f.text, QColor(Qt::black));
    f = cal.cellFormat(weekend);
    QVERIFY(f.bold);
    QCOMPARE(f.text, QColor(Qt::red));
    f = cal.cellFormat(nextMonth);
    QVERIFY(f.bold);
    QCOMPARE(f.text, QColor(Qt::gray).lighter(105));
    f = cal.cellFormat(QDate(2026, 3, 8)); // Sunday without report
    QVERIFY(!f.bold);
    QCOMPARE(f.text, QColor(Qt::red).lighter(150));

    // The selected date: red on light grey, bold only with a report.
    f = cal.cellFormat(QDate(2026, 3, 17));
    QVERIFY(!f.bold);
    QCOMPARE(f.text, QColor(Qt::red));
    QCOMPARE(f.background, QColor(Qt::lightGray).lighter(115));
    cal.setSelectedDate(weekday);
    QVERIFY(cal.cellFormat(weekday).bold);

    cal.setAvailableDates({});
    QVERIFY(!cal.cellFormat(weekend).bold);

    // The calendar draws through those formats.
    cal.resize(400, 300);
    QVERIFY(!cal.grab().isNull());
}

QTEST_MAIN(tst_Inputs)
#include "tst_inputs.moc"
