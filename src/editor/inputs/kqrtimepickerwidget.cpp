/*
 * A modal picker with 24 hour buttons and 12 five-minute buttons, each found by its object name
 * and connected to a slot of its own. Choosing an hour only moves the hour mark and keeps the
 * minute. Choosing a minute, or pressing OK, emits okClicked with the time, accepts the dialog and
 * raises doc_modified. setTime stores a time that showEvent marks on the buttons, rounding the
 * minute to one of the shown fives. keepTabStops then leaves one Tab stop in each row.
 */
#include "editor/inputs/kqrtimepickerwidget.h"

#include "document/documenthost.h"
#include "ui_kqrtimepickerwidget.h"

#include <QButtonGroup>
#include <QPushButton>

#include <algorithm>

KQRTimePickerWidget::KQRTimePickerWidget(QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui_KQRTimePickerWidgetClass>())
{
    ui->setupUi(this);
    // The slot tables are indexed the same way as the buttons: entry h serves the button for hour
    // h, and entry m serves the button for minute 5·m.
    static const char *const hourSlots[24] = {
        SLOT(slot_hour0_clicked()),  SLOT(slot_hour1_clicked()),  SLOT(slot_hour2_clicked()),
        SLOT(slot_hour3_clicked()),  SLOT(slot_hour4_clicked()),  SLOT(slot_hour5_clicked()),
        SLOT(slot_hour6_clicked()),  SLOT(slot_hour7_clicked()),  SLOT(slot_hour8_clicked()),
        SLOT(slot_hour9_clicked()),  SLOT(slot_hour10_clicked()), SLOT(slot_hour11_clicked()),
        SLOT(slot_hour12_clicked()), SLOT(slot_hour13_clicked()), SLOT(slot_hour14_clicked()),
        SLOT(slot_hour15_clicked()), SLOT(slot_hour16_clicked()), SLOT(slot_hour17_clicked()),
        SLOT(slot_hour18_clicked()), SLOT(slot_hour19_clicked()), SLOT(slot_hour20_clicked()),
        SLOT(slot_hour21_clicked()), SLOT(slot_hour22_clicked()), SLOT(slot_hour23_clicked())};
    static const char *const minuteSlots[12] = {
        SLOT(slot_time00_clicked()), SLOT(slot_time05_clicked()), SLOT(slot_time10_clicked()),
        SLOT(slot_time15_clicked()), SLOT(slot_time20_clicked()), SLOT(slot_time25_clicked()),
        SLOT(slot_time30_clicked()), SLOT(slot_time35_clicked()), SLOT(slot_time40_clicked()),
        SLOT(slot_time45_clicked()), SLOT(slot_time50_clicked()), SLOT(slot_time55_clicked())};
    // A group per row keeps the hours and the minutes apart for Qt's keyboard handling (the
    // minutes lie in a frame inside the dialog, which Qt would count as one row with the hours);
    // the clicks keep each row exclusive.
    auto *hours = new QButtonGroup(this);
    auto *minutes = new QButtonGroup(this);
    // Because the groups are not exclusive, unchecking is left to the code below, which clears a
    // row before it checks one button.
    for (QButtonGroup *row : {hours, minutes})
        row->setExclusive(false);
    for (int h = 0; h < 24; ++h) {
        setButtonStyleSheet(hourButton(h));
        hours->addButton(hourButton(h));
        connect(hourButton(h), SIGNAL(clicked()), this, hourSlots[h]);
    }
    for (int m = 0; m < 12; ++m) {
        // m counts buttons, not minutes, so m 3 is the button for minute 15.
        setButtonStyleSheet(minuteButton(m * 5));
        minutes->addButton(minuteButton(m * 5));
        connect(minuteButton(m * 5), SIGNAL(clicked()), this, minuteSlots[m]);
    }
}

KQRTimePickerWidget::~KQRTimePickerWidget() = default;

QPushButton *KQRTimePickerWidget::hourButton(int hour) const
{
    // Hour button names have no leading zero, so hour 7 is pb_hour7.
    return findChild<QPushButton *>(QStringLiteral("pb_hour%1").arg(hour));
}

QPushButton *KQRTimePickerWidget::minuteButton(int minute) const
{
    // Minute button names always have two digits, so minute 5 is pb_time05.
    return findChild<QPushButton *>(QStringLiteral("pb_time%1").arg(minute, 2, 10, QLatin1Char('0')));
}

void KQRTimePickerWidget::setTime(const QTime &t)
{
    if (t.isValid())
        m_time = t;
}

// Rounds to the nearest five: 12 gives 14/5·5 = 10, 13 gives 15, 57 gives 55, and 58 gives 60,
// which the cap turns into 55.
int KQRTimePickerWidget::roundedMinute(int minute)
{
    // 58 and 59 stay in their hour: rounding up would change the hour, and 23:58
    // would become midnight, which the time edit shows as an empty field.
    return qMin(55, (minute + 2) / 5 * 5);
}

void KQRTimePickerWidget::setButtonStyleSheet(QPushButton *button)
{
    button->setFlat(true);
    button->setCheckable(true);
    button->setAutoExclusive(true);
    button->setStyleSheet(QStringLiteral(":checked { background-color: blue; color: white; }"));
}

void KQRTimePickerWidget::uncheckHourButtons()
{
    // Auto-exclusive buttons refuse to uncheck the checked one of their group.
    for (int h = 0; h < 24; ++h) {
        QPushButton *b = hourButton(h);
        b->setAutoExclusive(false);
        b->setChecked(false);
        b->setAutoExclusive(true);
    }
}

void KQRTimePickerWidget::uncheckMinuteButtons()
{
    for (int m = 0; m < 60; m += 5) {
        QPushButton *b = minuteButton(m);
        b->setAutoExclusive(false);
        b->setChecked(false);
        b->setAutoExclusive(true);
    }
}

void KQRTimePickerWidget::uncheckButtons()
{
    uncheckHourButtons();
    uncheckMinuteButtons();
}

void KQRTimePickerWidget::keepTabStops()
{
    // Tab reaches each row at its checked button, the arrow keys the others; unchecking them
    // one by one above leaves no button of a row in the Tab chain otherwise.
    QList<QPushButton *> hours, minutes;
    for (int h = 0; h < 24; ++h)
        hours << hourButton(h);
    for (int m = 0; m < 60; m += 5)
        minutes << minuteButton(m);
    for (const QList<QPushButton *> &row : {hours, minutes}) {
        const bool anyChecked =
            std::any_of(row.begin(), row.end(), [](QPushButton *b) { return b->isChecked(); });
        for (int i = 0; i < row.size(); ++i) {
            // With hour 7 checked, only pb_hour7 is a Tab stop. With nothing checked, the row's
            // first button (hour 0 or minute 00) is the Tab stop.
            const bool stop = anyChecked ? row.at(i)->isChecked() : i == 0;
            const Qt::FocusPolicy policy = row.at(i)->focusPolicy();
            // Only the Tab bit changes, so clicking and the other ways of taking focus stay as
            // they were.
            row.at(i)->setFocusPolicy(stop ? Qt::FocusPolicy(policy | Qt::TabFocus)
                                           : Qt::FocusPolicy(policy & ~Qt::TabFocus));
        }
    }
}

void KQRTimePickerWidget::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Without a valid time, the buttons keep whatever they showed when the picker last closed.
    if (m_time.isValid()) {
        uncheckButtons();
        hourButton(m_time.hour())->setChecked(true);
        const int minute = roundedMinute(m_time.minute());
        minuteButton(minute)->setChecked(true);
        // The stored time takes the rounded minute, so pressing OK at once returns what is marked:
        // 14:58 is shown and returned as 14:55.
        m_time = QTime(m_time.hour(), minute, 0);
    }
    keepTabStops();
}

void KQRTimePickerWidget::hourClicked(int hour)
{
    uncheckHourButtons();
    hourButton(hour)->setChecked(true);
    // Before any valid time exists, the minute starts at 0.
    m_time = QTime(hour, m_time.isValid() ? m_time.minute() : 0, 0);
    keepTabStops();
}

void KQRTimePickerWidget::minuteClicked(int minute)
{
    // A minute click completes the choice. If no valid time exists yet, the hour is 0.
    m_time = QTime(m_time.isValid() ? m_time.hour() : 0, minute, 0);
    emit okClicked(m_time);
    // accept ends the exec in the time edit after okClicked has already set the field's text.
    accept();
    doc_modified = true;
}

void KQRTimePickerWidget::on_pushButtonOK_clicked()
{
    // m_time is still invalid here if no valid time was ever set or clicked, and the time edit's
    // slot ignores an invalid time.
    emit okClicked(m_time);
    accept();
    doc_modified = true;
}

void KQRTimePickerWidget::on_pushButtonCancel_clicked()
{
    // Closes without emitting okClicked, so the field keeps its text.
    reject();
}
