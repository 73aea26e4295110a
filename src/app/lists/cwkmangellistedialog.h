#pragma once

#include <QDialog>
#include <QList>
#include <QString>
#include <QVector>
#include <QStringList>

class KQRDateEdit;
class QCheckBox;
class QGroupBox;
class QListWidget;
class QPushButton;
class QRadioButton;
class QShowEvent;

// The one dialog through which every list drawn from the daily reports is printed: which
// reports (all or the current one, optionally a date range), which companies, the order and,
// per list type, extra output options. Its print button runs the list print run.
// List types: 0 deficiencies, 1 obstructions, 2 delays, 3 directives, 4 additional
// services, 5 materials, 6 measures, 7 plans and documents, 8 working hours, 9 equipment.
class CWkMangelListeDialog : public QDialog
{
    Q_OBJECT
public:
    CWkMangelListeDialog(QWidget *parent, int currentReportId, int listType, bool pdf);

    // Fills ids with the company ids the checked items stand for: every company row of the
    // same name (hidden copies and persons included); an item without a name by its own id.
    bool read_ids(QList<int> &ids) const;
    void save_settings(const QList<int> &ids);
    void restore_settings();
    void select_ids(const QList<int> &ids);
    QList<int> str_list2int_list(const QStringList &list) const;
    QStringList int_list2str_list(const QList<int> &list) const;
    // Whether the print run has a printout for this list type.
    static bool hasPrintout(int listType);
    // The printed columns' width fractions of a table list type; empty for others.
    static QVector<double> printFractions(int listType);

    // The project name of the proposed PDF file name; set by the caller before showing.
    QString projectName;

    static const QString CurrentReportSettingsKey;
    static const QString SelectedFirmaSettingsKey;
    static const QString SelectedFirmsSettingsKey;
    static const QString AnonymousSettingsKey;
    static const QString SortByDateSettingsKey;
    static const QString SortAscendingSettingsKey;
    static const QString dateFilterActiveSettingsKey;
    static const QString fromDateSettingsKey;
    static const QString toDateSettingsKey;
    static const QString companyOutputSettingsKey;
    static const QString imagesInListOutputSettingsKey;
    static const QString imagesAsAnnexOutputSettingsKey;
    static const QString unrelatedImagesOutputSettingsKey;

protected:
    void showEvent(QShowEvent *event) override;

private slots:
    void firma_changed(int state);
    void dateFilterChanged(int state);
    void print_clicked();
    void check_clicked();
    void uncheck_clicked();
    void reverse_clicked();
    void companyListOutputChanged(int state);
    void imagesInListOutputChanged(int state);
    void imagesAsAnnexOutputChanged(int state);
    void unrelatedImagesOutputChanged(int state);

private:
    void read_data();
    void setTexts();
    void buildLayout();
    void connectSignals();
    // Sets a date edit without marking the document modified: the dialog only prints.
    static void setDateQuietly(KQRDateEdit *edit, const QDate &date);
    // Reads a date edit; the today an unreadable text turns into does not mark it either.
    static QDate dateQuietly(KQRDateEdit *edit);
    // The message title of the list type when no company is chosen.
    QString noCompanyTitle() const;

    QGroupBox *groupBoxSelection;
    QGroupBox *groupBoxCompanies;
    QPushButton *pushButtonCancel;
    QPushButton *pushButtonPrint;
    QPushButton *pushButtonCheck;
    QPushButton *pushButtonUncheck;
    QPushButton *pushButtonReverse;
    QRadioButton *radioButtonAll;
    QRadioButton *radioButtonCurrent;
    QCheckBox *checkBoxFirma;
    QCheckBox *checkBoxAnonymous;
    QCheckBox *checkBoxDate;
    KQRDateEdit *dateEditFrom;
    KQRDateEdit *dateEditTo;
    QRadioButton *radioButtonSortByDate;
    QRadioButton *radioButtonAscending;
    QRadioButton *radioButtonDescending;
    QRadioButton *radioButtonSortByCompany;
    QListWidget *listWidgetCompanies;
    bool m_pdf;
    int m_currentReportId;
    int m_listType;
    QCheckBox *checkBoxCompanyList;
    QCheckBox *checkBoxImagesInList;
    QCheckBox *checkBoxImagesAsAnnex;
    QCheckBox *checkBoxUnrelatedImages;
    int companyListFlag = 0;
    bool imagesInListFlag = true;
    bool imagesAsAnnexFlag = true;
    bool unrelatedImagesFlag = true;
    bool m_filled = false; // the company list is filled and the settings applied once
};
