/*
 * Declares a dialog that picks a time of day with one button per hour and one per five minutes.
 * Each of the 24 hour slots and 12 minute slots forwards its own fixed value to hourClicked or
 * minuteClicked. The chosen time is kept in m_time, and okClicked hands it to receivers. The
 * buttons come from a generated Ui class that the dialog owns through ui; hourButton and
 * minuteButton take a value and return a button.
 */
#pragma once

#include <QDialog>
#include <QTime>

#include <memory>

class QPushButton;
// Kept incomplete here, which is why the destructor is declared out of line.
class Ui_KQRTimePickerWidgetClass;

// Chooses a time of day with one button per hour and one per five minutes.
class KQRTimePickerWidget : public QDialog
{
    Q_OBJECT

public:
    explicit KQRTimePickerWidget(QWidget *parent = nullptr);
    // unique_ptr needs the complete Ui type where it is destroyed, so this destructor must be
    // defined where that type is visible.
    ~KQRTimePickerWidget() override;

    QTime time() const { return m_time; }
    // An invalid time leaves the current one.
    void setTime(const QTime &t);

    // The minute button a shown time is rounded to (0, 5, ... 55).
    static int roundedMinute(int minute);

    void uncheckHourButtons();
    void uncheckMinuteButtons();
    void uncheckButtons();
    void keepTabStops();
    static void setButtonStyleSheet(QPushButton *button);

signals:
    void okClicked(const QTime &time);

public slots:
    // Every slot passes the value in its own name, from 0 to 23, so a new button needs a matching
    // slot here.
    void slot_hour0_clicked() { hourClicked(0); }
    void slot_hour1_clicked() { hourClicked(1); }
    void slot_hour2_clicked() { hourClicked(2); }
    void slot_hour3_clicked() { hourClicked(3); }
    void slot_hour4_clicked() { hourClicked(4); }
    void slot_hour5_clicked() { hourClicked(5); }
    void slot_hour6_clicked() { hourClicked(6); }
    void slot_hour7_clicked() { hourClicked(7); }
    void slot_hour8_clicked() { hourClicked(8); }
    void slot_hour9_clicked() { hourClicked(9); }
    void slot_hour10_clicked() { hourClicked(10); }
    void slot_hour11_clicked() { hourClicked(11); }
    void slot_hour12_clicked() { hourClicked(12); }
    void slot_hour13_clicked() { hourClicked(13); }
    void slot_hour14_clicked() { hourClicked(14); }
    void slot_hour15_clicked() { hourClicked(15); }
    void slot_hour16_clicked() { hourClicked(16); }
    void slot_hour17_clicked() { hourClicked(17); }
    void slot_hour18_clicked() { hourClicked(18); }
    void slot_hour19_clicked() { hourClicked(19); }
    void slot_hour20_clicked() { hourClicked(20); }
    void slot_hour21_clicked() { hourClicked(21); }
    void slot_hour22_clicked() { hourClicked(22); }
    void slot_hour23_clicked() { hourClicked(23); }
    // Minute slots step by five from 0 to 55, the same values roundedMinute returns.
    void slot_time00_clicked() { minuteClicked(0); }
    void slot_time05_clicked() { minuteClicked(5); }
    void slot_time10_clicked() { minuteClicked(10); }
    void slot_time15_clicked() { minuteClicked(15); }
    void slot_time20_clicked() { minuteClicked(20); }
    void slot_time25_clicked() { minuteClicked(25); }
    void slot_time30_clicked() { minuteClicked(30); }
    void slot_time35_clicked() { minuteClicked(35); }
    void slot_time40_clicked() { minuteClicked(40); }
    void slot_time45_clicked() { minuteClicked(45); }
    void slot_time50_clicked() { minuteClicked(50); }
    void slot_time55_clicked() { minuteClicked(55); }
    // With the on_<object name>_<signal> naming, QMetaObject::connectSlotsByName links these by
    // name; renaming the button or the slot drops the link without a compile error.
    void on_pushButtonOK_clicked();
    void on_pushButtonCancel_clicked();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void hourClicked(int hour);
    void minuteClicked(int minute);
    QPushButton *hourButton(int hour) const;
    QPushButton *minuteButton(int minute) const;

    std::unique_ptr<Ui_KQRTimePickerWidgetClass> ui;
    // A default QTime is null and invalid until a time is set.
    QTime m_time;
};
