/*
 * Builds a fixed-size calendar in code and turns each click or activated day into a request. It
 * emits dateSelected with a flag that receivers may set to accept the day. A refused day gives way
 * to the last accepted date when that date is still in the shown month. slot_dateSelected lets
 * outside code move the selection and record the new date as accepted without asking receivers.
 */
#include "editor/list/kqrentrydatewidget.h"

#include "editor/inputs/advancedcalendar.h"
#include "platform/clock.h"

#include <QHBoxLayout>

KQREntryDateWidget::KQREntryDateWidget(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("KQREntryDateWidgetClass"));
    setWindowTitle(QStringLiteral("KQREntryDateWidget"));
    resize(229, 171);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    hboxLayout = new QHBoxLayout(this);
    hboxLayout->setObjectName(QStringLiteral("hboxLayout"));
    hboxLayout->setSpacing(6);
    hboxLayout->setContentsMargins(0, 0, 0, 0);
    calendarWidget = new AdvancedCalendar(this);
    calendarWidget->setObjectName(QStringLiteral("calendarWidget"));
    calendarWidget->setAccessibleName(tr("Bauberichts-Kalender"));
    hboxLayout->addWidget(calendarWidget);
    // A refused first click therefore falls back to today if today is in view.
    last_accepted = Clock::today();
    connect(calendarWidget, &AdvancedCalendar::clicked, this, &KQREntryDateWidget::on_calendarWidget_clicked);
    // Return on a day chosen with the arrow keys: the calendar tells no click then.
    connect(calendarWidget, &AdvancedCalendar::activated, this, &KQREntryDateWidget::on_calendarWidget_clicked);
}

void KQREntryDateWidget::setAvailableDates(const QList<QDate> &dates)
{
    calendarWidget->setAvailableDates(dates);
}

void KQREntryDateWidget::slot_dateSelected(const QDate &date)
{
    calendarWidget->setSelectedDate(date);
    // Recorded directly: dateSelected is not emitted, so no receiver is asked.
    last_accepted = date;
}

void KQREntryDateWidget::on_calendarWidget_clicked(const QDate &date)
{
    // Passed by reference; receivers on a direct connection can set it before emit returns. With
    // no receiver, or none that sets it, it stays false.
    bool accepted = false;
    emit dateSelected(date, accepted);
    if (accepted) {
        last_accepted = date;
        return;
    }
    // For example, when a day-15 click is refused and day 10 of the shown month was last accepted,
    // the selection returns to day 10; otherwise it stays on the refused day.
    if (last_accepted.isValid() && last_accepted.month() == calendarWidget->monthShown() &&
        last_accepted.year() == date.year())
        calendarWidget->setSelectedDate(last_accepted);
}
