#pragma once

#include <QLineEdit>
#include <QTime>

class QToolButton;
class KQRTimePickerWidget;

// A time of day as "hh:mm", with a button that opens the hour and five-minute picker.
class KQRTimeEdit : public QLineEdit
{
    Q_OBJECT
    Q_PROPERTY(QTime time READ time WRITE setTime USER true)

public:
    explicit KQRTimeEdit(QWidget *parent = nullptr);

    // An empty or unreadable field reads as 00:00:10, so callers can tell it from midnight.
    QTime time();
    // As time(), but an empty or unreadable field reads as a null time.
    QTime time2();
    // Midnight and the first minute after it show as an empty field.
    void setTime(const QTime &t);

    QToolButton *pickerButton() const { return tb_timePicker; }
    // The picker, built on its first use (most fields are never opened).
    KQRTimePickerWidget *picker();

    // True while the picker runs, so a cell editor is not closed under it.
    bool timePickerActive = false;

public slots:
    void on_tb_timePicker_clicked(bool checked = false);
    void slot_timePickerWidgetOK(const QTime &t);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QTime parse(const QTime &fallback);

    QToolButton *tb_timePicker;
    // Opened by Alt+Down: the pop-up goes below the field, not to the mouse.
    bool openingByKey = false;
    KQRTimePickerWidget *timePickerWidget = nullptr;
    // The edit's tool tip as it was at construction names the picker's window.
    QString pickerTitle;
};
