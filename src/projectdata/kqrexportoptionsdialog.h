#pragma once

#include <QDialog>
#include <QList>

class KQRDocument;
class KQRSqlTableModel;
class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QMainWindow;
class QPushButton;

// Writes the two company lists to a character-separated text file or reads such a file into
// them, with the lists, fields and separator the user chooses.
class KQRExportoptionsDialog : public QDialog
{
    Q_OBJECT

public:
    KQRExportoptionsDialog(KQRDocument *document, bool import, QWidget *parent = nullptr);

    bool DoExport();
    bool DoImport();

    // The company lists for the mobile device (*.wkd).
    static bool ExportCompanyListPocketPc(QMainWindow *parent, KQRDocument *document);
    // Its file contents: per row of list 1 then list 2 (copies of locked reports left out)
    // type, company and last name, the list number and an empty line.
    static QByteArray pocketPcText(KQRDocument *document);

    // The lines of an export, without the file (also used by the tests).
    static QString exportText(KQRDocument *document, int mask, QChar separator,
                              const QList<int> &fieldIndexes);
    // Reads records into the models; false with nothing left pending when any record is bad
    // or a submit fails. A list-number problem is reported through *listNumberError.
    static bool importText(KQRDocument *document, const QString &text, int mask, QChar separator,
                           const QList<int> &fieldIndexes, bool *listNumberError = nullptr);

private slots:
    void on_add_clicked();
    void on_substract_clicked();
    void on_up_clicked();
    void on_down_clicked();
    void on_listWidgetAvail_itemDoubleClicked(QListWidgetItem *item);
    void on_listWidgetSelected_itemDoubleClicked(QListWidgetItem *item);
    void on_ok_clicked();
    void on_cancel_clicked();

private:
    void loadChoice();
    void moveCurrent(QListWidget *from, QListWidget *to);
    void moveSelected(int step);
    QList<int> chosenFields() const;

    KQRDocument *document;
    bool importMode;
    int mask = 3;
    QChar separator = QLatin1Char(';');

    QListWidget *listWidgetAvail;
    QListWidget *listWidgetSelected;
    QPushButton *add;
    QPushButton *substract;
    QPushButton *up;
    QPushButton *down;
    QComboBox *comboBoxSeperator;
    QCheckBox *checkBoxCat1;
    QCheckBox *checkBoxCat2;
    QLabel *label_4;
    QPushButton *ok;
    QPushButton *cancel;
};
