#pragma once

#include <QDate>
#include <QLineEdit>

class QCalendarWidget;
class QToolButton;

// A date as "dd.MM.yyyy" with a pop-up calendar; two-digit years mean 20yy.
class KQRDateEdit : public QLineEdit
{
    Q_OBJECT
    Q_PROPERTY(QDate date READ date WRITE setDate USER true)

public:
    explicit KQRDateEdit(QWidget *parent = nullptr);

    // Never invalid: an unreadable or empty field becomes today, with a warning.
    QDate date();
    // As date(), but an empty field reads as a null date without warning.
    QDate date2();
    // A null date shows today; always marks the document modified.
    void setDate(const QDate &date);

    // The text as a date, or a null date when it cannot be read.
    static QDate parse(const QString &text);

    QToolButton *popupButton() const { return toolButtonPopup; }
    // The pop-up calendar, built on its first use: most fields are never opened, and each
    // calendar costs more to build than the rest of the field.
    QCalendarWidget *calendar();

    // True only while the calendar is shown, so a cell editor is not closed under it.
    bool calendarActive = false;

public slots:
    void showFormatWarning();
    void on_toolButtonPopup_clicked(bool checked = false);
    void on_calendarWidget_clicked(const QDate &date);

    QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QDate read(bool emptyIsNull);

    QToolButton *toolButtonPopup;
    // Opened by Alt+Down: the pop-up goes below the field, not to the mouse.
    bool openingByKey = false;
    QCalendarWidget *calendarPopup = nullptr;
    // The edit's tool tip as it was at construction names the calendar's window.
    QString calendarTitle;
};
