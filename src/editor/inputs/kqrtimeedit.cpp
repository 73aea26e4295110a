/*
 * A line edit for a time of day, filtered by CWkTimeValidator, with a down-arrow button that opens
 * a modal hour and minute picker built on first use. Reading the time rewrites the text as hh:mm.
 * Writing a time in the minute after midnight leaves the field empty. timePickerActive is set
 * around the picker's exec call.
 */
#include "editor/inputs/kqrtimeedit.h"
#include "editor/inputs/arrowbutton.h"

#include "editor/inputs/cwktimevalidator.h"
#include "editor/inputs/kqrtimepickerwidget.h"

#include <QCursor>
#include <QToolButton>

KQRTimeEdit::KQRTimeEdit(QWidget *parent) : QLineEdit(parent)
{
    setValidator(new CWkTimeValidator(this));

    tb_timePicker = new QToolButton(this);
    tb_timePicker->setObjectName(QStringLiteral("tb_timePicker"));
    tb_timePicker->setArrowType(Qt::DownArrow);
    tb_timePicker->setCursor(Qt::ArrowCursor);
    setUpArrowButton(this, tb_timePicker, tr("Uhrzeit auswählen"));
    tb_timePicker->show();
    connect(tb_timePicker, &QToolButton::clicked, this, &KQRTimeEdit::on_tb_timePicker_clicked);

    pickerTitle = toolTip().isEmpty() ? tr("Uhrzeit auswählen") : toolTip();
}

KQRTimePickerWidget *KQRTimeEdit::picker()
{
    if (timePickerWidget)
        return timePickerWidget;
    timePickerWidget = new KQRTimePickerWidget(this);
    timePickerWidget->setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint);
    timePickerWidget->setWindowTitle(pickerTitle);
    connect(timePickerWidget, &KQRTimePickerWidget::okClicked, this, &KQRTimeEdit::slot_timePickerWidgetOK);
    return timePickerWidget;
}

QTime KQRTimeEdit::parse(const QTime &fallback)
{
    QString t = text();
    if (t.isEmpty())
        return fallback;
    int pos = 0;
    // Text the validator rejects gives the fallback, for example an hour of 24 that setText put in
    // without validation.
    if (validator()->validate(t, pos) != QValidator::Acceptable)
        return fallback;
    QString hours, minutes;
    CWkTimeValidator::split(t, &hours, &minutes);
    // "7:" has an empty minute, which reads as 0, so the field is rewritten as 07:00; "9:5"
    // becomes 09:05.
    const QTime result(hours.toInt(), minutes.toInt(), 0);
    setText(result.toString(QStringLiteral("hh:mm")));
    return result;
}

QTime KQRTimeEdit::time()
{
    return parse(QTime(0, 0, 10));
}

QTime KQRTimeEdit::time2()
{
    return parse(QTime());
}

void KQRTimeEdit::setTime(const QTime &t)
{
    clear();
    if (t.isValid() && !(t.hour() == 0 && t.minute() == 0))
        setText(t.toString(QStringLiteral("hh:mm")));
}

void KQRTimeEdit::on_tb_timePicker_clicked(bool)
{
    KQRTimePickerWidget *dialog = picker();
    // Reading the field may rewrite it as hh:mm. An empty field opens the picker at 00:00:10,
    // shown as hour 0 and minute 00.
    dialog->setTime(time());
    dialog->move(openingByKey ? mapToGlobal(QPoint(0, height())) : QCursor::pos());
    timePickerActive = true;
    // exec blocks until the picker is accepted or rejected, so the flag covers the whole time the
    // picker is open.
    dialog->exec();
    timePickerActive = false;
}

void KQRTimeEdit::slot_timePickerWidgetOK(const QTime &t)
{
    if (t.isValid())
        setTime(t);
    picker()->hide();
}

QSize KQRTimeEdit::minimumSizeHint() const
{
    return fieldSizeFor(this, QStringLiteral("00:00"));
}

QSize KQRTimeEdit::sizeHint() const
{
    // The preferred width is the same as the least width, so a layout does not widen the field
    // beyond "00:00" and its button.
    return minimumSizeHint();
}

void KQRTimeEdit::keyPressEvent(QKeyEvent *event)
{
    if (!arrowKeyOpens(event, tb_timePicker, &openingByKey))
        QLineEdit::keyPressEvent(event);
}

void KQRTimeEdit::resizeEvent(QResizeEvent *event)
{
    QLineEdit::resizeEvent(event);
    placeArrowButton(this, tb_timePicker);
}
