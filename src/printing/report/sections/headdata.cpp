// Report number, inspection line and weather.
#include "printing/cwktexts.h"
#include "printing/report/cwkprintoutreport.h"
#include "printing/report/sections/sectionquery.h"

#include <QTime>

const QString CWkPrintoutReport::TimeFormat = QStringLiteral("hh:mm");

QString CWkPrintoutReport::reformat_time(const QString &time)
{
    // Surrounding spaces are trimmed before the ISO parse. An invalid time, or one whose hour and
    // minute are both 0 such as "00:00", gives an empty string; "07:30:00" gives "07:30".
    const QTime t = QTime::fromString(time.trimmed(), Qt::ISODate);
    if (!t.isValid() || (t.hour() == 0 && t.minute() == 0))
        return QString();
    return t.toString(TimeFormat);
}

QString CWkPrintoutReport::get_report_number() const
{
    QString number;
    SectionQuery q(QStringLiteral("SELECT number FROM entry WHERE id=:id"),
                   QStringLiteral("get_report_number"), __LINE__);
    // The id comes from currentReportId and not from an argument.
    q.bind(QStringLiteral(":id"), currentReportId);
    if (q.exec() && q.next()) {
        number = q.text(QStringLiteral("number"));
        // Everything from the first '(' onward is cut; "R-17 (2)" becomes "R-17 ", and the
        // trailing space goes with the trim after formatting.
        const int bracket = number.indexOf(QLatin1Char('('));
        if (bracket >= 0)
            number.truncate(bracket);
    }
    // With no row the number is empty and only text 39 itself, trimmed, is left.
    return CWkTexts::self()->text(39).arg(number).trimmed();
}

QString CWkPrintoutReport::get_inspection_datime() const
{
    QString line;
    SectionQuery q(
        QStringLiteral(
            "SELECT inspection_date, inspection_time_from, inspection_time_to FROM entry WHERE id=:id"),
        QStringLiteral("get_inspection_datime"), __LINE__);
    q.bind(QStringLiteral(":id"), currentReportId);
    if (q.exec() && q.next()) {
        line = reformat_date(q.text(QStringLiteral("inspection_date")));
        const QString from = reformat_time(q.text(QStringLiteral("inspection_time_from")));
        const QString to = reformat_time(q.text(QStringLiteral("inspection_time_to")));
        // From 07:30 to 16:00 gives "date 07:30-16:00 " plus text 4. Only a to time gives "date
        // 16:00" without text 4, and only a from time gives "date 07:30 " plus text 4.
        if (!from.isEmpty())
            line += QLatin1Char(' ') + from;
        if (!to.isEmpty())
            line += (from.isEmpty() ? QStringLiteral(" ") : QStringLiteral("-")) + to;
        if (!from.isEmpty())
            line += QLatin1Char(' ') + CWkTexts::self()->text(4);
    }
    return CWkTexts::self()->text(42).arg(line);
}

void CWkPrintoutReport::get_weather(int id, CColumn &column) const
{
    SectionQuery q(
        QStringLiteral("SELECT env_time, env_weather1, env_weather2, env_weather3, env_temperature, "
                       "env_humidity FROM entry WHERE id=:id"),
        QStringLiteral("get_weather"), __LINE__);
    q.bind(QStringLiteral(":id"), id);
    if (!q.exec() || !q.next())
        return;
    const CWkTexts *texts = CWkTexts::self();
    // The first weather part starts the line as it is; the later parts go through add, which skips
    // empty parts and puts ", " between them.
    QString line = q.text(QStringLiteral("env_weather1"));
    const auto add = [&line](const QString &part) {
        if (part.isEmpty())
            return;
        if (!line.isEmpty())
            line += QStringLiteral(", ");
        line += part;
    };
    add(q.text(QStringLiteral("env_weather2")));
    add(q.text(QStringLiteral("env_weather3")));
    const QString temperature = q.text(QStringLiteral("env_temperature"));
    if (!temperature.isEmpty())
        add(texts->text(1).arg(temperature));
    const QString humidity = q.text(QStringLiteral("env_humidity"));
    if (!humidity.isEmpty())
        add(texts->text(2).arg(humidity));
    const QString time = reformat_time(q.text(QStringLiteral("env_time")));
    // A time is added only after some weather text, so a lone time prints nothing. A found row
    // always adds one cell, even an empty one.
    if (!time.isEmpty() && !line.isEmpty())
        line += QLatin1Char(' ') + texts->text(3).arg(time);
    column.append({CText(line)});
}
