/*
 * Declares the margin dialog. The min/max constants bound the spin boxes built in the constructor,
 * the public widget pointers stay null until it has run, and the two slots are wired to the
 * Defaults and OK buttons.
 */
#pragma once

#include <QDialog>

class QPushButton;
class QSpinBox;

// "Druckeinstellungen": the page margins in millimetres.
class CWkPrintoutSettings : public QDialog
{
    Q_OBJECT
public:
    explicit CWkPrintoutSettings(QWidget *parent = nullptr);

    static constexpr int MinHMarginValue = 0;
    static constexpr int MaxHMarginValue = 70;
    static constexpr int MinVMarginValue = 0;
    static constexpr int MaxVMarginValue = 99;

    QSpinBox *leftSpin = nullptr;
    QSpinBox *rightSpin = nullptr;
    QSpinBox *topSpin = nullptr;
    QSpinBox *bottomSpin = nullptr;
    QPushButton *defaultButton = nullptr;
    QPushButton *okButton = nullptr;
    QPushButton *cancelButton = nullptr;

public slots:
    void save_clicked();
    void default_clicked();
};
