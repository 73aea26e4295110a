/*
 * Builds, in code, the options dialog for one of ten list types and collects the user's choices
 * into flag fields and company id lists. The constructor clamps the type, creates the widgets,
 * sets their texts from the type's row of Texts, checks the defaults and lays everything out, and
 * only then connects the slots, so the defaults reach none of them. The companies are read from
 * the print database on the first showing; read_ids turns the checked items into company ids and
 * select_ids sets the checks from such a list. The slots keep the flag fields in step with their
 * check boxes.
 */
#include "app/lists/cwkmangellistedialog.h"

#include "document/documenthost.h"
#include "document/kqrcompanyformat.h"
#include "editor/inputs/kqrdateedit.h"
#include "platform/clock.h"
#include "printing/cwkprintout.h"
#include "printing/cwkshared.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace
{
// Six translatable texts for one list type, in the order the table's comment names;
// QT_TRANSLATE_NOOP only marks them under the class context, so tr() in CWkMangelListeDialog finds
// their translations when they are used.
struct TypeTexts {
    const char *window;
    const char *selection;
    const char *all;
    const char *current;
    const char *onlyCompany;
    const char *withoutCompany;
};

// Window title, selection group, all-reports, current-report, only-company, without-company.
// An Alt letter serves one control of the dialog: A, D and Z belong to its buttons and boxes.
const TypeTexts Texts[10] = {
    {QT_TRANSLATE_NOOP("CWkMangelListeDialog", "Mängelliste drucken"),
     QT_TRANSLATE_NOOP("CWkMangelListeDialog", "Auswahl der Mängel"),
     QT_TRANSLATE_NOOP("CWkMangelListeDialog", "&Mängel aller Bauberichte"),
     QT_TRANSLATE_NOOP("CWkMangelListeDialog", "Mängel aus aktuellem &Baubericht"),
     QT_TRANSLATE_NOOP("CWkMangelListeDialog", "Nur Mängel der &Firma"),
     QT_TRANSLATE_NOOP("CWkMangelListeDialog", "Mängel &ohne Firmenzuordnung")},
    {QT_TRANSLATE_NOOP("CWkMangelListeDialog", "Liste der Behinderungen drucken"),
     QT_TRANSLATE_NOOP("CWkMangelListeDialog", "Auswahl der Behinderungen"),
     QT_TRANSLATE_NOOP("CWkMangelListeDialog", "&Behinderungen aller Bauberichte"),
     QT_TRANSLATE_NOOP("CWkMangelListeDialog", "Behinderungen aus a&ktuellem Baubericht"),
     QT_TRANSLATE_NOOP("CWkMangelListeDialog", "Nur Behinderungen der &Firma"),
     QT_TRANSLATE_NOOP("CWkMangelListeDialog", "Behinderungen &ohne Firmenzuordnung")},
    {QT_TRANSLATE_NOOP("CWkMangelListeDialog", "Liste der Verzüge drucken"),
     QT_TRANSLATE_NOOP("CWkMangelListeDialog", "Auswahl der Verzüge"),
     QT_TRANSLATE_NOOP("CWkMangelListeDialog", "&Verzüge aller Bauberichte"),
     QT_TRANSLATE_NOOP("CWkMangelListeDialog", "Verzüge aus aktuellem &Baubericht"),
     QT_TRANSLATE_NOOP("CWkMangelListeDialog", "Nur Verzüge der &Firma"),
     QT_TRANSLATE_NOOP("CWkMangelListeDialog", "Verzüge &ohne Firmenzuordnung")},
    {QT_TRANSLATE_NOOP("CWkMangelListeDialog", "Liste der Weisungen drucken"),
     QT_TRANSLATE_NOOP("CWkMangelListeDialog", "Auswahl der Weisungen"),
     QT_TRANSLATE_NOOP("CWkMangelListeDialog", "&Weisungen aller Bauberichte"),
     QT_TRANSLATE_NOOP("CWkMangelListeDialog", "Weisungen aus aktuellem &Baubericht"),
     QT_TRANSLATE_NOOP("CWkMangelListeDialog", "Nur Weisungen der &Firma"),
     QT_TRANSLATE_NOOP("CWkMangelListeDialog", "Weisungen &ohne Firmenzuordnung")},
    {QT_TRANSLATE_NOOP("CWkMangelListeDialog", "Liste der Zusatzleistungen drucken"),
     QT_TRANSLATE_NOOP("CWkMangelListeDialog", "Auswahl der Zusatzleistungen"),
     QT_TRANSLATE_NOOP("CWkMangelListeDialog", "&Zusatzleistungen aller Bauberichte"),
     QT_TRANSLATE_NOOP("CWkMangelListeDialog", "Zusatzleistungen aus aktuellem &Baubericht"),
     QT_TRANSLATE_NOOP("CWkMangelListeDialog", "Nur Zusatzleistungen der &Firma"),
     QT_TRANSLATE_NOOP("CWkMangelListeDialog", "Zusatzleistungen &ohne Firmenzuordnung")},
    {QT_TRANSLATE_NOOP("CWkMangelListeDialog", "Liste der Baustoffe drucken"),
     QT_TRANSLATE_NOOP("CWkMangelListeDialog", "Auswahl der Baustoffe"),
     QT_TRANSLATE_NOOP("CWkMangelListeDialog", "&Baustoffe aller Bauberichte"),
     QT_TRANSLATE_NOOP("CWkMangelListeDialog", "Baustoffe aus a&ktuellem Baubericht"),
     QT_TRANSLATE_NOOP("CWkMangelListeDialog", "Nur Baustoffe der &Firma"),
     QT_TRANSLATE_NOOP("CWkMangelListeDialog", "Baustoffe &ohne Firmenzuordnung")},
    {QT_TRANSLATE_NOOP("CWkMangelListeDialog", "Liste der wichtigen Baumaßnahmen drucken"),
     QT_TRANSLATE_NOOP("CWkMangelListeDialog", "Auswahl der Baumaßnahmen"),
     QT_TRANSLATE_NOOP("CWkMangelListeDialog", "&Baumaßnahmen aller Bauberichte"),
     QT_TRANSLATE_NOOP("CWkMangelListeDialog", "Baumaßnahmen aus a&ktuellem Baubericht"),
     QT_TRANSLATE_NOOP("CWkMangelListeDialog", "Nur Baumaßnahmen der &Firma"),
     QT_TRANSLATE_NOOP("CWkMangelListeDialog", "Baumaßnahmen &ohne Firmenzuordnung")},
    {QT_TRANSLATE_NOOP("CWkMangelListeDialog", "Liste der Pläne und Dokumente drucken"),
     QT_TRANSLATE_NOOP("CWkMangelListeDialog", "Auswahl der Pläne und Dokumente"),
     QT_TRANSLATE_NOOP("CWkMangelListeDialog", "&Pläne und Dokumente aller Bauberichte"),
     QT_TRANSLATE_NOOP("CWkMangelListeDialog", "Pläne und Dokumente aus aktuellem &Baubericht"),
     QT_TRANSLATE_NOOP("CWkMangelListeDialog", "Nur Pläne und Dokumente der &Firma"),
     QT_TRANSLATE_NOOP("CWkMangelListeDialog", "Pläne und Dokumente &ohne Firmenzuordnung")},
    {QT_TRANSLATE_NOOP("CWkMangelListeDialog", "Baubesetzung und Stundenlisten"),
     QT_TRANSLATE_NOOP("CWkMangelListeDialog", "Auswahl der Baubesetzung"),
     QT_TRANSLATE_NOOP("CWkMangelListeDialog", "&Baubesetzung aller Bauberichte"),
     QT_TRANSLATE_NOOP("CWkMangelListeDialog", "Baubesetzung aus a&ktuellem Baubericht"),
     QT_TRANSLATE_NOOP("CWkMangelListeDialog", "Nur Baubesetzung der &Firma"),
     QT_TRANSLATE_NOOP("CWkMangelListeDialog", "Auch Baubesetzung &ohne Firmenzuordnung")},
    {QT_TRANSLATE_NOOP("CWkMangelListeDialog", "Geräteeinsatz"),
     QT_TRANSLATE_NOOP("CWkMangelListeDialog", "Auswahl der Geräte und Maschinen"),
     QT_TRANSLATE_NOOP("CWkMangelListeDialog", "&Geräte und Maschinen aller Bauberichte"),
     QT_TRANSLATE_NOOP("CWkMangelListeDialog", "Geräte und Maschinen aus aktuellem &Baubericht"),
     QT_TRANSLATE_NOOP("CWkMangelListeDialog", "Nur Geräte und Maschinen der &Firma"),
     QT_TRANSLATE_NOOP("CWkMangelListeDialog", "Auch Geräte und Maschinen &ohne Firmenzuordnung")},
};

// A sunken horizontal rule that separates groups of options inside a box.
QFrame *separatorLine(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setMidLineWidth(0);
    line->setEnabled(false);
    return line;
}

// Sets the object name and hands the same widget back, so creating, naming and storing fit in one
// statement.
template <class W> W *named(W *widget, const char *name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}
} // namespace

// qBound keeps the type in 0..9, the ten rows of Texts: a type of 12 becomes 9 and -1 becomes 0,
// so every later Texts lookup and type test stays in range.
CWkMangelListeDialog::CWkMangelListeDialog(QWidget *parent, int currentReportId, int listType, bool pdf)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint), m_pdf(pdf),
      m_currentReportId(currentReportId), m_listType(qBound(0, listType, 9))
{
    setObjectName(QStringLiteral("CWkMangelListeDialog"));
    groupBoxSelection = named(new QGroupBox(this), "groupBoxSelection");
    // The selection box gets its title in setTexts; the companies box has a fixed one.
    groupBoxCompanies = named(new QGroupBox(tr("Firmen"), this), "groupBoxCompanies");
    pushButtonCancel =
        named(new QPushButton(QIcon(QStringLiteral(":/KQRMainWindow/Resources/icon-allgemein-cancel.png")),
                              tr("&Abbrechen"), this),
              "pushButtonCancel");
    pushButtonPrint =
        named(new QPushButton(QIcon(QStringLiteral(":/KQRMainWindow/Resources/icon-allgemein-ok.png")),
                              tr("&Drucken"), this),
              "pushButtonPrint");
    pushButtonCheck = named(new QPushButton(tr("Alle wählen"), this), "pushButtonCheck");
    pushButtonUncheck = named(new QPushButton(tr("Auswahl aufheben"), this), "pushButtonUncheck");
    pushButtonReverse = named(new QPushButton(tr("Auswahl umkehren"), this), "pushButtonReverse");
    // These radio buttons and check boxes get their texts in setTexts, from the row of the list
    // type.
    radioButtonAll = named(new QRadioButton(this), "radioButtonAll");
    radioButtonCurrent = named(new QRadioButton(this), "radioButtonCurrent");
    checkBoxFirma = named(new QCheckBox(this), "checkBoxFirma");
    checkBoxAnonymous = named(new QCheckBox(this), "checkBoxAnonymous");
    checkBoxDate = named(new QCheckBox(tr("Nach Da&tum"), this), "checkBoxDate");
    dateEditFrom = named(new KQRDateEdit(this), "dateEditFrom");
    dateEditTo = named(new KQRDateEdit(this), "dateEditTo");
    radioButtonSortByDate = named(new QRadioButton(tr("Nach Datum"), this), "radioButtonSortByDate");
    radioButtonAscending = named(new QRadioButton(tr("Aufsteigend"), this), "radioButtonAscending");
    radioButtonDescending = named(new QRadioButton(tr("Absteigend"), this), "radioButtonDescending");
    radioButtonSortByCompany =
        named(new QRadioButton(tr("Nach Firmenname"), this), "radioButtonSortByCompany");
    listWidgetCompanies = named(new QListWidget(this), "listWidgetCompanies");
    // The accessible name gives the list the same name as its box for screen readers.
    listWidgetCompanies->setAccessibleName(tr("Firmen"));
    checkBoxCompanyList = named(new QCheckBox(tr("&Zusätzliche Firmenliste mit Gesamtstundenanzahl"), this),
                                "checkBoxCompanyList");
    checkBoxImagesInList =
        named(new QCheckBox(tr("Ausgabe der Bilder innerhalb der Liste"), this), "checkBoxImagesInList");
    checkBoxImagesAsAnnex =
        named(new QCheckBox(tr("Ausgabe der Bilder als Anhang"), this), "checkBoxImagesAsAnnex");
    checkBoxUnrelatedImages =
        named(new QCheckBox(tr("Bilder ohne Mangelzuordnung"), this), "checkBoxUnrelatedImages");

    // Exclusive groups decide which buttons belong together, not the common parent: until
    // the groups exist, the buttons must not switch one another off.
    const QList<QRadioButton *> radios = {radioButtonAll,        radioButtonCurrent,
                                          radioButtonSortByDate, radioButtonAscending,
                                          radioButtonDescending, radioButtonSortByCompany};
    for (QRadioButton *b : radios)
        b->setAutoExclusive(false);
    setTexts();
    // With auto-exclusion off, these three stay checked together although they share a parent;
    // otherwise checking the sort buttons would uncheck radioButtonCurrent.
    radioButtonCurrent->setChecked(true);
    radioButtonSortByDate->setChecked(true);
    radioButtonAscending->setChecked(true);
    // Starts with the company filter off: the company list and its buttons are disabled, and for
    // types 8 and 9 the without-company box is enabled. It runs before connectSignals, so it is
    // called directly.
    firma_changed(Qt::Unchecked);
    buildLayout();
    // Grouped, they stay exclusive by their groups; auto-exclusive again, a screen reader reads
    // them as the radio buttons they are, not as check boxes.
    for (QRadioButton *b : radios)
        b->setAutoExclusive(true);
    // Connected only after all defaults are set, so none of the setChecked calls above reaches a
    // slot or changes a flag.
    connectSignals();

    // A type whose printout is not part of this build cannot print; nothing pretends to.
    pushButtonPrint->setEnabled(hasPrintout(m_listType));
    pushButtonPrint->setDefault(true);
}

void CWkMangelListeDialog::setTexts()
{
    // The row always exists because m_listType is clamped; type 5, for example, takes the
    // Baustoffe texts.
    const TypeTexts &t = Texts[m_listType];
    setWindowTitle(tr(t.window));
    groupBoxSelection->setTitle(tr(t.selection));
    radioButtonAll->setText(tr(t.all));
    radioButtonCurrent->setText(tr(t.current));
    checkBoxFirma->setText(tr(t.onlyCompany));
    checkBoxAnonymous->setText(tr(t.withoutCompany));
    // Type 0, the defect list, starts with all three image options on; these calls come before
    // connectSignals, so they reach none of the image slots.
    if (m_listType == 0) {
        for (QCheckBox *box : {checkBoxImagesInList, checkBoxImagesAsAnnex, checkBoxUnrelatedImages})
            box->setChecked(true);
    }
    // Type 9 replaces the company-list text set at construction with one naming total service
    // times instead of total hours.
    if (m_listType == 9)
        checkBoxCompanyList->setText(tr("&Zusätzliche Firmenliste mit Gesamtleistungszeiten"));
}

// Whatever setDate does to doc_modified is undone, so setting a date in this dialog leaves the
// document's modified flag as it was.
void CWkMangelListeDialog::setDateQuietly(KQRDateEdit *edit, const QDate &date)
{
    const bool modified = doc_modified;
    edit->setDate(date);
    doc_modified = modified;
}

// Reading the date the same way leaves doc_modified as it was before the call.
QDate CWkMangelListeDialog::dateQuietly(KQRDateEdit *edit)
{
    const bool modified = doc_modified;
    const QDate date = edit->date();
    doc_modified = modified;
    return date;
}

void CWkMangelListeDialog::buildLayout()
{
    // Types 8 and 9 (staffing and equipment) get no choice of sort key, only a direction, and an
    // output box with the company list option.
    const bool hoursOrEquipment = m_listType >= 8;

    auto *selection = new QVBoxLayout(groupBoxSelection);
    selection->addWidget(radioButtonCurrent);
    selection->addWidget(radioButtonAll);
    selection->addWidget(separatorLine(groupBoxSelection));
    selection->addWidget(checkBoxFirma);
    selection->addWidget(checkBoxAnonymous);
    selection->addWidget(separatorLine(groupBoxSelection));
    selection->addWidget(checkBoxDate);
    auto *dates = new QHBoxLayout;
    auto *fromLabel = new QLabel(tr("von"), groupBoxSelection);
    auto *toLabel = new QLabel(tr("bis"), groupBoxSelection);
    fromLabel->setBuddy(dateEditFrom);
    toLabel->setBuddy(dateEditTo);
    dates->addWidget(fromLabel);
    dates->addWidget(dateEditFrom);
    dates->addStretch();
    dates->addWidget(toLabel);
    dates->addWidget(dateEditTo);
    selection->addLayout(dates);
    // Both dates start at today from Clock and stay disabled until the date filter is checked; the
    // box is unchecked here before dateFilterChanged is connected, so the edits are disabled
    // directly.
    const QDate today = Clock::today();
    for (KQRDateEdit *edit : {dateEditFrom, dateEditTo}) {
        edit->setMinimumWidth(75);
        setDateQuietly(edit, today);
        edit->setEnabled(false);
    }
    checkBoxDate->setChecked(false);
    // Ids 0 for all reports and 1 for the current report let the group tell the chosen scope by
    // number.
    auto *reports = new QButtonGroup(this);
    reports->setExclusive(true);
    reports->addButton(radioButtonAll, 0);
    reports->addButton(radioButtonCurrent, 1);

    auto *sortBox = named(new QGroupBox(tr("Sortierung"), this), "groupBoxSort");
    auto *sort = new QGridLayout(sortBox);
    sort->setColumnMinimumWidth(0, 10);
    if (!hoursOrEquipment) {
        sort->addWidget(radioButtonSortByDate, 0, 1);
        sort->addWidget(radioButtonSortByCompany, 1, 1);
        sort->addWidget(separatorLine(sortBox), 2, 1);
        sort->addWidget(radioButtonAscending, 3, 1);
        sort->addWidget(radioButtonDescending, 4, 1);
        // The two sort keys form their own exclusive group, apart from the direction group below,
        // so one key and one direction are checked at the same time.
        auto *by = new QButtonGroup(this);
        by->addButton(radioButtonSortByDate);
        by->addButton(radioButtonSortByCompany);
    } else {
        sort->addWidget(radioButtonAscending, 0, 1);
        sort->addWidget(radioButtonDescending, 1, 1);
        // For types 8 and 9 the sort keys are hidden and in no group; they keep the check set in
        // the constructor.
        radioButtonSortByDate->hide();
        radioButtonSortByCompany->hide();
    }
    auto *direction = new QButtonGroup(this);
    direction->addButton(radioButtonAscending);
    direction->addButton(radioButtonDescending);

    auto *left = new QVBoxLayout;
    left->addWidget(groupBoxSelection);
    left->addWidget(sortBox);
    if (hoursOrEquipment) {
        auto *output = named(new QGroupBox(tr("Ausgabe"), this), "groupBoxOutput");
        auto *grid = new QGridLayout(output);
        grid->setColumnMinimumWidth(0, 10);
        grid->addWidget(checkBoxCompanyList, 0, 1);
        // Types 8 and 9 start with the extra company list on.
        checkBoxCompanyList->setChecked(true);
        left->addWidget(output);
    } else {
        checkBoxCompanyList->hide();
    }
    if (m_listType == 0) {
        auto *images = named(new QGroupBox(tr("Bilder"), this), "groupBoxImages");
        auto *box = new QVBoxLayout(images);
        box->addWidget(checkBoxImagesInList);
        box->addWidget(checkBoxImagesAsAnnex);
        box->addWidget(checkBoxUnrelatedImages);
        checkBoxCompanyList->setChecked(true);
        left->addWidget(images);
    } else {
        for (QCheckBox *b : {checkBoxImagesInList, checkBoxImagesAsAnnex, checkBoxUnrelatedImages})
            b->hide();
    }
    left->addStretch();
    // The flag takes the box's starting state, since its slot is connected later and only for
    // types 8 and 9: Qt::Checked for types 0, 8 and 9, Qt::Unchecked for the rest.
    companyListFlag = checkBoxCompanyList->isChecked() ? Qt::Checked : Qt::Unchecked;

    auto *companies = new QVBoxLayout(groupBoxCompanies);
    companies->addWidget(listWidgetCompanies);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(0);
    buttons->addStretch();
    buttons->addWidget(pushButtonCheck);
    buttons->addWidget(pushButtonUncheck);
    buttons->addWidget(pushButtonReverse);
    buttons->addStretch();
    companies->addLayout(buttons);
    auto *right = new QVBoxLayout;
    right->addWidget(groupBoxCompanies);

    // The options column stands left, the company box right, and Print and Cancel sit
    // right-aligned below both.
    auto *columns = new QHBoxLayout;
    columns->addLayout(left);
    columns->addLayout(right);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(pushButtonPrint);
    bottom->addWidget(pushButtonCancel);
    auto *dialog = new QVBoxLayout(this);
    dialog->addLayout(columns);
    dialog->addLayout(bottom);
}

void CWkMangelListeDialog::connectSignals()
{
    connect(checkBoxFirma, &QCheckBox::stateChanged, this, &CWkMangelListeDialog::firma_changed);
    connect(pushButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(pushButtonCheck, &QPushButton::clicked, this, &CWkMangelListeDialog::check_clicked);
    connect(pushButtonUncheck, &QPushButton::clicked, this, &CWkMangelListeDialog::uncheck_clicked);
    connect(pushButtonReverse, &QPushButton::clicked, this, &CWkMangelListeDialog::reverse_clicked);
    connect(pushButtonPrint, &QPushButton::clicked, this, &CWkMangelListeDialog::print_clicked);
    connect(checkBoxDate, &QCheckBox::stateChanged, this, &CWkMangelListeDialog::dateFilterChanged);
    // The company list box is shown only for types 8 and 9, so only they update companyListFlag.
    if (m_listType >= 8)
        connect(checkBoxCompanyList, &QCheckBox::stateChanged, this,
                &CWkMangelListeDialog::companyListOutputChanged);
    // The image options exist only for type 0; other types leave the image flags untouched.
    if (m_listType == 0) {
        connect(checkBoxImagesInList, &QCheckBox::stateChanged, this,
                &CWkMangelListeDialog::imagesInListOutputChanged);
        connect(checkBoxImagesAsAnnex, &QCheckBox::stateChanged, this,
                &CWkMangelListeDialog::imagesAsAnnexOutputChanged);
        connect(checkBoxUnrelatedImages, &QCheckBox::stateChanged, this,
                &CWkMangelListeDialog::unrelatedImagesOutputChanged);
    }
}

void CWkMangelListeDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Minimising and restoring shows the dialog again: fill and restore only once, so no
    // company is listed twice and the user's choices stay.
    if (m_filled)
        return;
    m_filled = true;
    read_data();
    restore_settings();
}

void CWkMangelListeDialog::read_data()
{
    // Only companies whose category is 2 are listed; type and name are simplified before the label
    // is built, and a company whose label comes out empty is left out.
    static const QString text = QStringLiteral("SELECT id,type,company FROM company WHERE category=2");
    QSqlQuery q(CWkPrintout::database());
    if (q.exec(text)) {
        while (q.next()) {
            const QString type = q.value(1).toString().simplified();
            const QString company = q.value(2).toString().simplified();
            const QString label = KQRCompanyFormat::firma_description(type, company, false);
            if (label.isEmpty())
                continue;
            auto *item = new QListWidgetItem(label, listWidgetCompanies);
            // The company id stays with the item under Qt::UserRole; read_ids and select_ids go by
            // it, not by the label.
            item->setData(Qt::UserRole, q.value(0).toInt());
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
        }
    }
    // Reports the query's last error with class and method name once the loop ends, whether or not
    // the query ran.
    CWkShared::check_sql_error(q.lastError(), QStringLiteral("CWkMangelListeDialog"),
                               QStringLiteral("read_data"), 1);
}

// Turns the checked items into company ids, widening each to every row with the same company name:
// if item 7 has the name shared by rows 7 and 12, both 7 and 12 are added. An item whose lookup
// fails, whose name is blank or whose name finds no row adds its own id alone.
bool CWkMangelListeDialog::read_ids(QList<int> &ids) const
{
    ids.clear();
    QSqlQuery name(CWkPrintout::database());
    QSqlQuery same(CWkPrintout::database());
    name.prepare(QStringLiteral("SELECT company FROM company WHERE id=:id"));
    same.prepare(QStringLiteral("SELECT id FROM company WHERE company=:name"));
    for (int i = 0; i < listWidgetCompanies->count(); ++i) {
        const QListWidgetItem *item = listWidgetCompanies->item(i);
        if (item->checkState() != Qt::Checked)
            continue;
        const int id = item->data(Qt::UserRole).toInt();
        int added = 0;
        name.bindValue(QStringLiteral(":id"), id);
        if (name.exec() && name.next()) {
            const QString company = name.value(0).toString();
            // Frees the result of name before same runs and before name is bound again for the
            // next item.
            name.finish();
            // An empty name would match every nameless company and person: such an
            // item stands for itself.
            if (!company.trimmed().isEmpty()) {
                same.bindValue(QStringLiteral(":name"), company);
                if (same.exec()) {
                    while (same.next()) {
                        ids.append(same.value(0).toInt());
                        ++added;
                    }
                }
            }
        }
        if (added == 0)
            ids.append(id);
    }
    // False only when no item is checked, since every checked item adds at least one id.
    return !ids.isEmpty();
}

// Checks exactly the items whose stored id is in ids and unchecks all others; ids without an item
// are ignored.
void CWkMangelListeDialog::select_ids(const QList<int> &ids)
{
    for (int i = 0; i < listWidgetCompanies->count(); ++i) {
        QListWidgetItem *item = listWidgetCompanies->item(i);
        item->setCheckState(ids.contains(item->data(Qt::UserRole).toInt()) ? Qt::Checked : Qt::Unchecked);
    }
}

// Converts in base 10; a string that is not a number becomes 0.
QList<int> CWkMangelListeDialog::str_list2int_list(const QStringList &list) const
{
    QList<int> out;
    for (const QString &s : list)
        out.append(s.toInt(nullptr, 10));
    return out;
}

// The inverse of str_list2int_list: each id as its decimal string.
QStringList CWkMangelListeDialog::int_list2str_list(const QList<int> &list) const
{
    QStringList out;
    for (int i : list)
        out.append(QString::number(i));
    return out;
}

// Enables the company list and its three buttons only while the only-company box is checked. For
// types 8 and 9, where the other box adds entries without a company, choosing companies also
// unchecks and disables that box; unchecking enables it again without checking it.
void CWkMangelListeDialog::firma_changed(int state)
{
    const bool on = state == Qt::Checked;
    for (QWidget *w : {static_cast<QWidget *>(listWidgetCompanies), static_cast<QWidget *>(pushButtonCheck),
                       static_cast<QWidget *>(pushButtonUncheck), static_cast<QWidget *>(pushButtonReverse)})
        w->setEnabled(on);
    if (m_listType >= 8) {
        if (on)
            checkBoxAnonymous->setChecked(false);
        checkBoxAnonymous->setEnabled(!on);
    }
}

// The from and to edits follow the date filter box; their dates are kept while they are disabled.
void CWkMangelListeDialog::dateFilterChanged(int state)
{
    dateEditFrom->setEnabled(state == Qt::Checked);
    dateEditTo->setEnabled(state == Qt::Checked);
}

void CWkMangelListeDialog::check_clicked()
{
    for (int i = 0; i < listWidgetCompanies->count(); ++i)
        listWidgetCompanies->item(i)->setCheckState(Qt::Checked);
}

void CWkMangelListeDialog::uncheck_clicked()
{
    for (int i = 0; i < listWidgetCompanies->count(); ++i)
        listWidgetCompanies->item(i)->setCheckState(Qt::Unchecked);
}

// Flips each item's check: checked becomes unchecked, any other state becomes checked.
void CWkMangelListeDialog::reverse_clicked()
{
    for (int i = 0; i < listWidgetCompanies->count(); ++i) {
        QListWidgetItem *item = listWidgetCompanies->item(i);
        item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    }
}

void CWkMangelListeDialog::companyListOutputChanged(int state)
{
    // Keeps the raw check state as an int, unlike the image flags, which are bools.
    companyListFlag = state;
}

void CWkMangelListeDialog::imagesInListOutputChanged(int state)
{
    // Any state but unchecked counts as on.
    imagesInListFlag = state != Qt::Unchecked;
}

void CWkMangelListeDialog::imagesAsAnnexOutputChanged(int state)
{
    imagesAsAnnexFlag = state != Qt::Unchecked;
    // The unrelated-images box is usable only while the annex box is fully checked; when it is
    // disabled, its state and its flag stay as they were.
    checkBoxUnrelatedImages->setEnabled(state == Qt::Checked);
}

void CWkMangelListeDialog::unrelatedImagesOutputChanged(int state)
{
    // Like the other image flags, on for any state but unchecked.
    unrelatedImagesFlag = state != Qt::Unchecked;
}
