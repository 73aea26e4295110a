#pragma once

#include "platform/storedtext.h"

#include <QDialog>
#include <QList>
#include <QStringList>
#include <QVariant>

class AllCompanyModel;
class CWkCompanyComboBox4ProjectData;
class KQRCompanyTableView;
class KQRDocument;
class KQRSpellCheckerTextEdit;
class KQRSqlTableModel;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTextEdit;

// Set by the settings-exchange import; the project data dialog applies the imported company
// column widths at its next show and clears it.
extern bool importedSettings;

// The project data dialog: the project row, the two company lists and the company output
// formats of the open document.
class KQRProjectDataWidget : public QDialog
{
    Q_OBJECT

public:
    enum SettingsType { PROJECTDATA = 0, COMPANYLIST = 1, COMPANYFORMAT = 2 };

    static const QString geometrySettingsGroup;            // "Geometries/ProjectData", key "Geometry"
    static const QString Company1ColumnsKey;               // "Geometries/ProjectData/Company1ColumnWidths"
    static const QString Company2ColumnsKey;               // "Geometries/ProjectData/Company2ColumnWidths"
    static const QString CompanyOutputFormatSettingsGroup; // "CompanyOutputFormats"
    static const QString filterCompany1;                   // "category = '1' OR category = '-1'"
    static const QString filterCompany2;                   // "category = '2' OR category = '-2'"
    static const QString filterCompany1Narrow;             // "category = '1'"
    static const QString filterCompany2Narrow;             // "category = '2'"

    explicit KQRProjectDataWidget(QWidget *parent = nullptr);

    void activateTab(SettingsType type);

    // Example line of a format over the example company (fields 1..n, parenthesis flags of
    // the last two fields); fields are joined by two blanks.
    static QString formatExample(const QList<int> &fields, bool firstInBrackets, bool lastInBrackets);
    static const QStringList &exampleCompany();

public slots:
    int exec() override;
    void reject() override;
    void slotDocumentOpened(KQRDocument *document);
    void slotDocumentClosed(KQRDocument *document);
    void slot_rehighlight();

signals:
    void si_printProjectdata();
    void si_printCompanyList();

protected slots:
    void actionSubmit();
    void actionRevert();

protected:
    void showEvent(QShowEvent *event) override;

private slots:
    void on_pushButtonOk_clicked();
    void on_pushButtonCancel_clicked();
    void on_lineEditHeadlineLeft_editingFinished();
    void on_lineEditProjectname_editingFinished() {}
    void sl_printProjectData();
    void noteWrittenWhileRunning();
    void slot_tabChanged(int index);

    void on_tableViewCompanies1_signalButtonAddClicked();
    void on_tableViewCompanies2_signalButtonAddClicked();
    void on_tableViewCompanies1_signalButtonDeleteClicked();
    void on_tableViewCompanies2_signalButtonDeleteClicked();

    void on_pbFormat1Defaults_clicked();
    void on_pbFormat2Defaults_clicked();
    void updateFormat1Example();
    void updateFormat2Example();

private:
    // A long text broken once, at the blank nearest its middle.
    static QString inTwoLines(const QString &text);
    // Construction of the three tabs (one file each).
    QWidget *createProjectTab();
    QWidget *createCompanyTab();
    QWidget *createFormatTab();
    void connectFormatTab();

    // Company lists.
    void setupCompanyTable(KQRCompanyTableView *view, KQRSqlTableModel *model);
    bool applyStoredWidths(KQRCompanyTableView *view, const QString &key);
    void deleteCompanyRow(KQRCompanyTableView *view, KQRSqlTableModel *model, bool markWithoutSelection);
    int openReportReferences(int companyId) const;

public:
    void storeCompanyColumnWidths();
    void saveCompanyOutputFormat1Settings();
    void saveCompanyOutputFormat2Settings();
    void restoreCompanyOutputFormat1Settings();
    void restoreCompanyOutputFormat2Settings();

private:
    void setFormatWidgets();
    void setFilters(bool narrow);
    quint64 checkBoxPattern() const;
    // The kqr values as the widgets would store them, in submit order.
    QList<QPair<QString, QVariant>> projectValues() const;
    QList<CWkCompanyComboBox4ProjectData *> pickers() const;
    // The pickers offer the company lists as they are now, each keeping its choice.
    void refreshPickers();

    KQRDocument *document = nullptr;
    AllCompanyModel *allCompanyModel = nullptr;
    KQRSqlTableModel *modelCompany1 = nullptr;
    KQRSqlTableModel *modelCompany2 = nullptr;
    quint64 checkBoxSnapshot = 0;
    QList<QPair<QString, QVariant>> loadedValues;
    StoredText::Kept keptAddress, keptDescription;
    bool savedDocModified = true;
    bool reminderShown = false;

    QTabWidget *tabWidget;
    QPushButton *pbPrint;
    QPushButton *pushButtonOk;
    QPushButton *pushButtonCancel;

    QLineEdit *lineEditProjectname;
    QLineEdit *lineEditProjectNumber;
    QLineEdit *lineEditHeadlineLeft;
    QLineEdit *lineEditHeadlineCenter;
    QLineEdit *lineEditHeadlineRight;
    QLineEdit *lineEditFooterLeft;
    QLineEdit *lineEditFooterCenter;
    QLineEdit *lineEditFooterRight;
    QCheckBox *checkBoxEmptyCategories;
    QList<QCheckBox *> showBoxes; // the thirteen show boxes in column order
    QTextEdit *te_projectaddress;
    KQRSpellCheckerTextEdit *te_projectdescription;
    CWkCompanyComboBox4ProjectData *combo_address1;
    CWkCompanyComboBox4ProjectData *combo_address2;
    CWkCompanyComboBox4ProjectData *combo_address3;

    KQRCompanyTableView *tableViewCompanies1;
    KQRCompanyTableView *tableViewCompanies2;

    QList<QComboBox *> format1Boxes;
    QList<QComboBox *> format2Boxes;
    QCheckBox *chbxFormat1Field2InBrackets;
    QCheckBox *chbxFormat1Field3InBrackets;
    QCheckBox *chbxFormat2Field3InBrackets;
    QCheckBox *chbxFormat2Field4InBrackets;
    QLineEdit *ldtFormat1Example;
    QLineEdit *ldtFormat2Example;
};
