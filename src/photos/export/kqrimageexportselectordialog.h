#pragma once

#include <QBitArray>
#include <QDialog>
#include <QList>

#include <functional>

class KQRDocument;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

// Chooses the reports, photo kinds, folder and format of the image export of reports.
class KQRImageExportSelectorDialog : public QDialog
{
    Q_OBJECT

public:
    explicit KQRImageExportSelectorDialog(QWidget *parent = nullptr);

    void setDocument(KQRDocument *document) { m_document = document; }
    // The report editor's current row in the all-reports model; without it "current report" finds none.
    void setCurrentRowProvider(std::function<int()> provider) { m_currentRow = std::move(provider); }

    QList<int> selectedEntries() const { return m_entries; }
    QBitArray selectedPhotoCategories() const { return m_categories; }
    QString selectedExportFolder() const { return m_folder; }
    int selectedFileFormat() const { return m_format; }
    int selectedEntryMode() const;

    int fromEntryNumber() const;
    int toEntryNumber() const;
    void setFromEntryNumber(int number);
    void setToEntryNumber(int number);
    void resetFromEntryNumber();
    void resetToEntryNumber();

    void getSelectedEntries();
    void getSelectedCategories();
    void getSelectedFileFormat();

private slots:
    void on_pbExportFolder_clicked();
    void on_pbCancel_clicked();
    void on_pbOk_clicked();
    void slotEntriesByRangeToggled(bool on);

private:
    QList<QRadioButton *> m_entryButtons;
    QList<QCheckBox *> m_categoryBoxes;
    QList<QRadioButton *> m_formatButtons;
    QLineEdit *leFromEntry;
    QLineEdit *leToEntry;

    KQRDocument *m_document = nullptr;
    std::function<int()> m_currentRow;
    QList<int> m_entries;
    QBitArray m_categories{5};
    QString m_folder;
    int m_format = 0;
};
