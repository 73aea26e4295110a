/*
 * Paints a month calendar in which a day is bold only when it appears in the list of available
 * dates given to setAvailableDates. paintCell asks cellFormat for each day's weight, text colour
 * and optional background, so the colour rules can be checked without a painter. The selected day
 * follows its own rule and ignores the weekend and month rules.
 */
#include "editor/inputs/advancedcalendar.h"

#include <QPainter>

AdvancedCalendar::AdvancedCalendar(QWidget *parent) : QCalendarWidget(parent)
{
    // Set once: each call throws away the calendar's size and lays out the window around it again.
    setGridVisible(false);
}

void AdvancedCalendar::setAvailableDates(const QList<QDate> &dates)
{
    m_availableDates = dates;
    // Repaints every cell at once, because each day's weight depends on the new list.
    updateCells();
}

bool AdvancedCalendar::dateIsValid(const QDate &date) const
{
    return m_availableDates.contains(date);
}

AdvancedCalendar::CellFormat AdvancedCalendar::cellFormat(const QDate &date) const
{
    CellFormat f;
    const bool available = dateIsValid(date);
    if (date == selectedDate()) {
        f.text = Qt::red;
        f.bold = available;
        f.background = QColor(Qt::lightGray).lighter(115);
        return f;
    }
    // Qt numbers Saturday 6 and Sunday 7, so both count as weekend.
    const bool weekend = date.dayOfWeek() >= Qt::Saturday;
    // Days of the neighbouring months fill the edges of the grid and are drawn paler.
    const bool shownMonth = date.month() == monthShown();
    f.bold = available;
    if (available) {
        if (shownMonth)
            f.text = weekend ? QColor(Qt::red) : QColor(Qt::black);
        else
            f.text = weekend ? QColor(Qt::red).lighter(140) : QColor(Qt::gray).lighter(105);
    } else {
        if (shownMonth)
            f.text = weekend ? QColor(Qt::red).lighter(150) : QColor(Qt::gray).lighter(120);
        else
            f.text = QColor(Qt::lightGray);
    }
    return f;
}

void AdvancedCalendar::paintCell(QPainter *painter, const QRect &rect, const QDate &date) const
{
    const CellFormat f = cellFormat(date);
    // Saving and restoring the painter keeps this cell's font and pen from reaching the next cell
    // Qt paints.
    painter->save();
    // Nothing is filled when the format has no valid background.
    if (f.background.isValid())
        painter->fillRect(rect, f.background);
    QFont font = painter->font();
    font.setWeight(f.bold ? QFont::Bold : QFont::Normal);
    painter->setFont(font);
    QPen pen = painter->pen();
    pen.setColor(f.text);
    painter->setPen(pen);
    painter->drawText(rect, Qt::AlignCenter, QString::number(date.day()));
    painter->restore();
}
