#pragma once

#include <QCalendarWidget>
#include <QColor>
#include <QDate>
#include <QList>

// A month calendar that shows the days with daily reports in bold.
class AdvancedCalendar : public QCalendarWidget
{
    Q_OBJECT

public:
    explicit AdvancedCalendar(QWidget *parent = nullptr);

    bool dateIsValid(const QDate &date) const;

    // How one day cell is drawn.
    struct CellFormat {
        bool bold = false;
        QColor text;
        QColor background; // invalid: the calendar's own
    };
    CellFormat cellFormat(const QDate &date) const;

public slots:
    void setAvailableDates(const QList<QDate> &dates);

protected:
    void paintCell(QPainter *painter, const QRect &rect, const QDate &date) const override;

private:
    QList<QDate> m_availableDates;
};
