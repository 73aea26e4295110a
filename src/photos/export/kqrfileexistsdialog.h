#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;

// The replace-or-keep question: accepted means replace, rejected keep; "Für alle" answers the rest.
class KQRFileExistsDialog : public QDialog
{
    Q_OBJECT

public:
    KQRFileExistsDialog(QWidget *parent, const QString &title, const QString &text);

    bool forAllStatus() const { return m_forAll; }

private slots:
    void on_pushButtonReplaceFile_clicked();
    void on_pushButtonKeepFile_clicked();

private:
    QLabel *labelMessage;
    QCheckBox *checkBoxForAll;
    QPushButton *pushButtonReplaceFile;
    QPushButton *pushButtonKeepFile;
    // Escape keeps this one file only.
    bool m_forAll = false;
};
