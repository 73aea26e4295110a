#pragma once

#include <QDate>
#include <QList>
#include <QWidget>

class AdvancedCalendar;
class QHBoxLayout;

// Month calendar of the report days; a click, or Return on a day, asks to show the report of that day.
class KQREntryDateWidget : public QWidget
{
    Q_OBJECT

public:
    explicit KQREntryDateWidget(QWidget *parent = nullptr);

    AdvancedCalendar *calendar() const { return calendarWidget; }
    QDate lastAcceptedDate() const { return last_accepted; }

signals:
    // accepted starts false; a receiver sets it when it now shows a report of that day.
    void dateSelected(const QDate &date, bool &accepted);

public slots:
    void setAvailableDates(const QList<QDate> &dates);
    void slot_dateSelected(const QDate &date);
    void on_calendarWidget_clicked(const QDate &date);

private:
    QHBoxLayout *hboxLayout = nullptr;
    AdvancedCalendar *calendarWidget = nullptr;
    QDate last_accepted;
};
