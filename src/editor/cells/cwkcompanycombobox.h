#pragma once

#include <QComboBox>
#include <QString>

#include <functional>

class KQRDocument;

// What the quick company dialog gave back.
struct CWkQuickCompany {
    bool accepted = false;
    int mode = 0; // 1 a person was added, 2 a company
    QString company;
    QString name;
    QString type;
};

// Picks a person or company for a company cell; opens its list as soon as it is shown and
// creates new entries through the quick company dialog behind "Neu...".
class CWkCompanyComboBox : public QComboBox
{
    Q_OBJECT

public:
    // Layouts and modes of the quick company dialog.
    enum { companyLayout = 1, personLayout = 2, bothLayout = 3 };
    enum { addPerson = 1, addCompany = 2 };

    explicit CWkCompanyComboBox(QWidget *parent = nullptr);

    // The quick company dialog with the parent and layout; the project data library sets it.
    // Unset, "Neu..." stays disabled.
    static std::function<CWkQuickCompany(QWidget *parent, int layout)> companyDialog;

    void setDocument(KQRDocument *d) { document = d; }
    KQRDocument *getDocument() const { return document; }
    void setKind(int k) { kind = k; }
    int getKind() const { return kind; }

    bool companyDialogActive = false;

    void showPopup() override;

signals:
    void clear();

public slots:
    void slot_selectedCompanyChanged(int index);
    void slot_selectedPersonChanged(int index);
    void slot_selectedEntryChanged(int index);

protected:
    void showEvent(QShowEvent *event) override;

private:
    // 0 person, 1 company, 2 either (the dialog's mode decides).
    void selected(int index, int which);
    KQRDocument *document = nullptr;
    int kind = 0;
};

// The project data dialog's pickers: they open only when clicked.
class CWkCompanyComboBox4ProjectData : public CWkCompanyComboBox
{
    Q_OBJECT

public:
    using CWkCompanyComboBox::CWkCompanyComboBox;

protected:
    void showEvent(QShowEvent *event) override;
};
