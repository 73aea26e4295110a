#pragma once

#include <QDialog>
#include <QList>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QRadioButton;
class KQRDocument;

// "Bautagesberichte auswählen": the user picks which daily reports a command works on:
// all, all completed, all drafts, the current one, or a range of report numbers. The dialog
// only hands back the mode and the range; chosenIds turns them into report ids.
class KQREntrySelectorWidget : public QDialog
{
    Q_OBJECT
public:
    explicit KQREntrySelectorWidget(QWidget *parent = nullptr);

    void setLabelText(const QString &text);
    // 1 to 5; any other value leaves every button unchecked.
    void setSelectedMode(int mode);
    // The first checked mode, 0 when none is.
    int getSelectedMode() const;
    void setSelectionMode5From(int number);
    void setSelectionMode5To(int number);
    // The field read as a decimal number; 0 when it is none.
    int getSelectionMode5From() const;
    int getSelectionMode5To() const;

    // The ids of the reports a mode takes, in the row order of the all-reports model.
    // currentRow is the report shown in the editor, -1 when none is.
    static QList<int> chosenIds(KQRDocument *document, int mode, int from, int to, int currentRow);
    // Smallest and largest report number; false when no report has a number below 99999.
    static bool numberRange(KQRDocument *document, int &smallest, int &largest);

private slots:
    void on_pushButtonOk_clicked();
    void on_pushButtonCancel_clicked();

private:
    QLabel *m_label = nullptr;
    QList<QRadioButton *> m_buttons;
    QLineEdit *m_from = nullptr;
    QLineEdit *m_to = nullptr;
};
