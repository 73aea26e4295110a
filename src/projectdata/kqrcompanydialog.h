#pragma once

#include "editor/cells/cwkcompanycombobox.h"

#include <QDialog>
#include <QString>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// Collects a new person or company for a company picker; the picker creates the row.
class KQRCompanyDialog : public QDialog
{
    Q_OBJECT

public:
    // What may be created (the picker's kind) and what is to be created; the picker's values.
    static constexpr int companyLayout = CWkCompanyComboBox::companyLayout;
    static constexpr int personLayout = CWkCompanyComboBox::personLayout;
    static constexpr int bothLayout = CWkCompanyComboBox::bothLayout;
    static constexpr int addPerson = CWkCompanyComboBox::addPerson;
    static constexpr int addCompany = CWkCompanyComboBox::addCompany;

    KQRCompanyDialog(int kind, QWidget *parent = nullptr);

    QString company() const { return m_company; }
    QString name() const { return m_name; }
    QString type() const { return m_type; }
    int mode() const { return m_mode; }

    // Gives the company pickers this dialog behind their "Neu..." entry.
    static void install();

private slots:
    void on_rdBt_addPerson_toggled(bool on);
    void on_rdBt_addCompany_toggled(bool on);
    void on_pBt_ok_clicked();
    void on_pBt_cancel_clicked();

private:
    QGroupBox *gBx_changeType;
    QRadioButton *rdBt_addPerson;
    QRadioButton *rdBt_addCompany;
    QLabel *lbl_type;
    QLineEdit *le_company;
    QLineEdit *le_name;
    QLineEdit *le_type;
    QPushButton *pBt_ok;
    QPushButton *pBt_cancel;

    QString m_company;
    QString m_name;
    QString m_type;
    int m_mode = addCompany;
};
