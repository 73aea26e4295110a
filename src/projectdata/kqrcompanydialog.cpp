/*
 * Builds a modal dialog that collects a company, last name and type text for a new person or
 * company entry, and hands them back through a function stored in CWkCompanyComboBox. The
 * constructor lays out a group of two radio buttons above three line edits; the kind passed in
 * either hides that group, when only one thing may be created, or shows it with the company choice
 * checked. The radio slots keep the type label and m_mode in step, OK copies the three texts into
 * members and accepts unless all are empty, and install() wraps the whole exchange in one call for
 * the pickers. Slots are joined to widgets by object name, so each name set here must match its
 * on_<name>_<signal> slot.
 */
#include "projectdata/kqrcompanydialog.h"

#include "editor/cells/cwkcompanycombobox.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace
{
// Sets the object name that connectSlotsByName matches against the on_<name>_<signal> slots; a
// widget whose name no longer matches loses its slot without any error.
template <typename W> W *named(W *w, const char *name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

// A label at least 80 wide, right aligned, whose mnemonic moves focus to its buddy field.
QLabel *rightLabel(const QString &text, QWidget *buddy, const char *name)
{
    auto *label = named(new QLabel(text), name);
    label->setMinimumWidth(80);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setBuddy(buddy);
    return label;
}
} // namespace

KQRCompanyDialog::KQRCompanyDialog(int kind, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("KQRCompanyDialogClass"));
    setWindowModality(Qt::ApplicationModal);
    setWindowIcon(QIcon(QStringLiteral(":/KQRMainWindow/Resources/icon-company-anlegen.png")));
    resize(416, 243);
    setMinimumSize(400, 100);
    setSizeGripEnabled(true);

    gBx_changeType = named(new QGroupBox(tr("Bitte auswählen"), this), "gBx_changeType");
    rdBt_addPerson =
        named(new QRadioButton(tr("Am Bau beteiligte Person anlegen"), gBx_changeType), "rdBt_addPerson");
    rdBt_addCompany =
        named(new QRadioButton(tr("Gewerk/Baufirma anlegen"), gBx_changeType), "rdBt_addCompany");
    auto *groupLayout = new QVBoxLayout(gBx_changeType);
    groupLayout->addWidget(rdBt_addPerson);
    groupLayout->addWidget(rdBt_addCompany);
    // At least 75 high, and never lower than its two choices need.
    gBx_changeType->setMinimumHeight(qMax(75, gBx_changeType->minimumSizeHint().height()));

    le_company = named(new QLineEdit(this), "le_company");
    le_name = named(new QLineEdit(this), "le_name");
    le_type = named(new QLineEdit(this), "le_type");
    lbl_type = rightLabel(tr("Gewerk:"), le_type, "lbl_type");
    auto *form = new QFormLayout;
    form->addRow(rightLabel(tr("Firma:"), le_company, "lbl_company"), le_company);
    form->addRow(rightLabel(tr("Nachname:"), le_name, "lbl_name"), le_name);
    form->addRow(lbl_type, le_type);

    pBt_ok = named(new QPushButton(QIcon(QStringLiteral(":/KQRMainWindow/Resources/icon-allgemein-ok.png")),
                                   tr("OK"), this),
                   "pBt_ok");
    pBt_ok->setDefault(true);
    pBt_cancel =
        named(new QPushButton(QIcon(QStringLiteral(":/KQRMainWindow/Resources/icon-allgemein-cancel.png")),
                              tr("Abbrechen"), this),
              "pBt_cancel");
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(pBt_ok);
    buttons->addWidget(pBt_cancel);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(gBx_changeType);
    layout->addLayout(form);
    layout->addStretch();
    layout->addLayout(buttons);

    setTabOrder(rdBt_addPerson, rdBt_addCompany);
    setTabOrder(rdBt_addCompany, le_company);
    setTabOrder(le_company, le_name);
    setTabOrder(le_name, le_type);
    setTabOrder(le_type, pBt_ok);
    setTabOrder(pBt_ok, pBt_cancel);

    // Must come after every child has been named, since only names set by now are matched to
    // slots.
    QMetaObject::connectSlotsByName(this);

    QString title;
    // With companyLayout or personLayout only one thing may be created, so the choice group is
    // hidden and the dialog shortened to 125; any other kind shows the group. The default m_mode
    // addCompany already fits companyLayout, so only personLayout has to change it.
    if (kind == companyLayout || kind == personLayout) {
        title =
            kind == companyLayout ? tr("Gewerk / Baufirma anlegen") : tr("Am Bau beteiligte Person anlegen");
        gBx_changeType->hide();
        resize(width(), 125);
        if (kind == personLayout) {
            lbl_type->setText(tr("Typ:"));
            m_mode = addPerson;
        }
    } else {
        title = tr("Am Bau beteiligte Person / Baufirma anlegen");
        // The slots are already connected, so this check runs on_rdBt_addCompany_toggled, which
        // sets the label "Gewerk:" and m_mode addCompany.
        rdBt_addCompany->setChecked(true);
    }
    setWindowTitle(title);
    setToolTip(title);
    // Never so small that the choices and fields are squeezed.
    layout->activate();
    setMinimumSize(minimumSize().expandedTo(layout->totalMinimumSize()));
    resize(size().expandedTo(minimumSize()));
    le_company->setFocus();
}

// Only the button being switched on acts; the toggled(false) of the other button is ignored so the
// two slots do not undo each other.
void KQRCompanyDialog::on_rdBt_addPerson_toggled(bool on)
{
    if (!on)
        return;
    lbl_type->setText(tr("Typ:"));
    m_mode = addPerson;
}

void KQRCompanyDialog::on_rdBt_addCompany_toggled(bool on)
{
    if (!on)
        return;
    lbl_type->setText(tr("Gewerk:"));
    m_mode = addCompany;
}

// With all three fields empty the dialog is rejected, so the caller sees no accepted entry and
// creates no row, although the empty texts stay in the members.
void KQRCompanyDialog::on_pBt_ok_clicked()
{
    m_company = le_company->text();
    m_name = le_name->text();
    m_type = le_type->text();
    if (m_company.isEmpty() && m_name.isEmpty() && m_type.isEmpty())
        reject();
    else
        accept();
}

// Clearing the members means the getters give empty texts after a cancel.
void KQRCompanyDialog::on_pBt_cancel_clicked()
{
    m_company.clear();
    m_name.clear();
    m_type.clear();
    reject();
}

// The dialog lives only inside the stored function and runs with exec(), so its values are read
// before it is destroyed; the picker's layout value becomes the dialog's kind, and on rejection
// only accepted is set.
void KQRCompanyDialog::install()
{
    CWkCompanyComboBox::companyDialog = [](QWidget *parent, int layout) {
        KQRCompanyDialog dialog(layout, parent);
        CWkQuickCompany result;
        result.accepted = dialog.exec() == QDialog::Accepted;
        if (result.accepted) {
            result.mode = dialog.mode();
            result.company = dialog.company();
            result.name = dialog.name();
            result.type = dialog.type();
        }
        return result;
    };
}
