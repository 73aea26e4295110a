/*
 * A line edit for dates in day.month.year form, with a down-arrow button that opens a calendar
 * window built on first use. Reading the date parses the text. When the text cannot be read, the
 * field falls back to today and shows a warning afterwards. Writing a date formats it as
 * dd.MM.yyyy and raises doc_modified. calendarActive stays true from the button's click until the
 * calendar is hidden in any way, which the event filter catches.
 */
#include "editor/inputs/kqrdateedit.h"
#include "editor/inputs/arrowbutton.h"

#include "document/documenthost.h"
#include "platform/clock.h"
#include "platform/prompter.h"

#include <QCalendarWidget>
#include <QCursor>
#include <QEvent>
#include <QKeyEvent>
#include <QTimer>
#include <QToolButton>

KQRDateEdit::KQRDateEdit(QWidget *parent) : QLineEdit(parent)
{
    toolButtonPopup = new QToolButton(this);
    toolButtonPopup->setObjectName(QStringLiteral("toolButtonPopup"));
    toolButtonPopup->setArrowType(Qt::DownArrow);
    toolButtonPopup->setCursor(Qt::ArrowCursor);
    setUpArrowButton(this, toolButtonPopup, tr("Datum auswählen"));
    toolButtonPopup->show();
    connect(toolButtonPopup, &QToolButton::clicked, this, &KQRDateEdit::on_toolButtonPopup_clicked);

    // The title is read once here, so a tool tip set later does not rename the calendar.
    calendarTitle = toolTip().isEmpty() ? tr("Datum auswählen") : toolTip();
}

QCalendarWidget *KQRDateEdit::calendar()
{
    if (calendarPopup)
        return calendarPopup;
    calendarPopup = new QCalendarWidget(this);
    calendarPopup->setObjectName(QStringLiteral("calendarPopup"));
    // The calendar is a separate tool window kept above the others, so it stays open until a day
    // is picked or it is hidden.
    calendarPopup->setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint);
    calendarPopup->setWindowTitle(calendarTitle);
    calendarPopup->hide();
    connect(calendarPopup, &QCalendarWidget::clicked, this, &KQRDateEdit::on_calendarWidget_clicked);
    // A click also moves the selection, so the clicked day is highlighted before the calendar
    // hides.
    connect(calendarPopup, &QCalendarWidget::clicked, calendarPopup, &QCalendarWidget::setSelectedDate);
    // Return on a day takes it as a click does.
    connect(calendarPopup, &QCalendarWidget::activated, this, &KQRDateEdit::on_calendarWidget_clicked);
    // However the calendar goes away, it no longer holds the edit open.
    calendarPopup->installEventFilter(this);
    return calendarPopup;
}

QDate KQRDateEdit::parse(const QString &text)
{
    // Qt reads yy as a year from 1900 to 1999, so 5.3.24 gives 1924 and is moved forward a century
    // to 2024 below. A four-digit year fails here and goes to the long format.
    QDate d = QDate::fromString(text, tr("d.M.yy", "Kurz-Format zum Parsen eines Datum-Strings"));
    if (d.isValid()) {
        if (d.year() <= 1999)
            d = d.addYears(100);
        return d;
    }
    return QDate::fromString(text, tr("d.M.yyyy", "Lang-Format zum Parsen eines Datum-Strings"));
}

QDate KQRDateEdit::read(bool emptyIsNull)
{
    // Only date2 lets an empty field through; date() treats an empty field like any other
    // unreadable text.
    if (emptyIsNull && text().isEmpty())
        return QDate();
    QDate d = parse(text());
    if (!d.isValid()) {
        // The field is rewritten to today's date, so the next read gives the same day without a
        // second warning.
        d = Clock::today();
        setDate(d);
        // The warning is deferred to the event loop, so the caller gets its date before the
        // warning's dialog appears.
        QTimer::singleShot(0, this, &KQRDateEdit::showFormatWarning);
    }
    return d;
}

QDate KQRDateEdit::date()
{
    return read(false);
}

QDate KQRDateEdit::date2()
{
    return read(true);
}

void KQRDateEdit::setDate(const QDate &date)
{
    const QDate d = date.isValid() ? date : Clock::today();
    setText(d.toString(tr("dd.MM.yyyy", "Lang-Format zum Generieren eines Datum-Strings")));
    doc_modified = true;
}

void KQRDateEdit::showFormatWarning()
{
    Prompter::warning(
        this, tr("Format-Fehler"),
        tr("Das eingegebene Datum ist nicht korrekt. Bitte verwenden Sie das Format TT.MM.JJJJ!"));
}

void KQRDateEdit::on_toolButtonPopup_clicked(bool)
{
    QCalendarWidget *popup = calendar();
    // When opened by a key, the calendar goes under the field's left corner; when opened by a
    // click, it goes to the mouse.
    popup->move(openingByKey ? mapToGlobal(QPoint(0, height())) : QCursor::pos());
    popup->resize(popup->sizeHint());
    // date() may replace unreadable text with today and queue the warning before the calendar
    // opens.
    popup->setSelectedDate(date());
    popup->setSelectionMode(QCalendarWidget::SingleSelection);
    calendarActive = true;
    popup->show();
    popup->activateWindow();
}

void KQRDateEdit::on_calendarWidget_clicked(const QDate &date)
{
    setDate(date);
    // A picked day is the user's, even the one the field showed already.
    setModified(true);
    calendar()->hide();
    calendarActive = false;
}

bool KQRDateEdit::eventFilter(QObject *watched, QEvent *event)
{
    // Any hide ends the active state, including one caused by the window's own close button.
    if (watched == calendarPopup && event->type() == QEvent::Hide)
        calendarActive = false;
    // Escape closes the calendar and goes back to the field, nothing chosen.
    if (watched == calendarPopup && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        calendarPopup->hide();
        // Focus goes back to the field's window, because the calendar is a separate tool window.
        activateWindow();
        setFocus(Qt::OtherFocusReason);
        return true;
    }
    return QLineEdit::eventFilter(watched, event);
}

QSize KQRDateEdit::minimumSizeHint() const
{
    // A date at the end of a year is as wide as any.
    return fieldSizeFor(
        this,
        QDate(2000, 12, 28).toString(tr("dd.MM.yyyy", "Lang-Format zum Generieren eines Datum-Strings")));
}

void KQRDateEdit::keyPressEvent(QKeyEvent *event)
{
    if (!arrowKeyOpens(event, toolButtonPopup, &openingByKey))
        QLineEdit::keyPressEvent(event);
}

void KQRDateEdit::resizeEvent(QResizeEvent *event)
{
    QLineEdit::resizeEvent(event);
    // The button follows the field's right edge after every resize.
    placeArrowButton(this, toolButtonPopup);
}
