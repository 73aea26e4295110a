/*
 * Hosts the project data dialog: three tabs for the project row, the two company lists and the
 * company output formats, all disabled until a document is opened. slotDocumentOpened binds the
 * document's two company models and builds an AllCompanyModel behind the three address pickers,
 * then actionRevert fills the widgets from kqr row 1. exec records doc_modified in
 * savedDocModified and narrows the list filters. OK saves formats and column widths, and accept()
 * emits accepted, which runs actionSubmit to write both lists and the kqr row back. Cancel, Escape
 * and the close box go through reject, which restores the formats and doc_modified, and its
 * rejected signal then runs actionRevert.
 */
#include "projectdata/kqrprojectdatawidget.h"

#include "document/documenthost.h"
#include "document/kqrdocument.h"
#include "document/kqrsqltablemodel.h"
#include "editor/cells/cwkcompanycombobox.h"
#include "editor/tableview/kqrtableview.h"
#include "platform/prompter.h"
#include "platform/scrollingtabs.h"
#include "platform/storedtext.h"
#include "projectdata/allcompanymodel.h"
#include "projectdata/kqrcompanytableview.h"
#include "text/kqrspellcheckertextedit.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMetaMethod>
#include <QPushButton>
#include <QSettings>
#include <QTabWidget>
#include <QTextEdit>
#include <QVBoxLayout>

// Defined here with external linkage so other code can set it; showEvent reads it and clears it.
bool importedSettings = false;

const QString KQRProjectDataWidget::geometrySettingsGroup = QStringLiteral("Geometries/ProjectData");
// The wide filters also let in the negated categories '-1' and '-2'. exec switches to the narrow
// ones while the dialog runs, and both actionSubmit and actionRevert switch back to the wide ones.
const QString KQRProjectDataWidget::filterCompany1 = QStringLiteral("category = '1' OR category = '-1'");
const QString KQRProjectDataWidget::filterCompany2 = QStringLiteral("category = '2' OR category = '-2'");
const QString KQRProjectDataWidget::filterCompany1Narrow = QStringLiteral("category = '1'");
const QString KQRProjectDataWidget::filterCompany2Narrow = QStringLiteral("category = '2'");

namespace
{
// Returns its argument so a widget can be created, named and stored in one expression; the object
// name is what connectSlotsByName matches against the on_<name>_<signal> slots.
template <typename W> W *named(W *w, const char *name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

// The buddy makes the label's mnemonic move the focus to that field.
QLabel *labelFor(const QString &text, QWidget *buddy)
{
    auto *label = new QLabel(text);
    label->setBuddy(buddy);
    return label;
}

// The show boxes in the order of their kqr columns.
const char *const showColumns[] = {
    "show_projectname",    "show_projectnumber",      "show_headleft",     "show_headcenter",
    "show_headright",      "show_footerleft",         "show_footercenter", "show_footerright",
    "show_projectaddress", "show_projectdescription", "show_address1",     "show_address2",
    "show_address3"};
} // namespace

KQRProjectDataWidget::KQRProjectDataWidget(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("KQRProjectDataWidgetClass"));
    setWindowTitle(tr("Projektdaten"));
    resize(701, 621);
    setMinimumSize(665, 500);

    // The tabs are added in the order of SettingsType, so PROJECTDATA, COMPANYLIST and
    // COMPANYFORMAT double as tab indexes.
    tabWidget = named(new QTabWidget(this), "tabWidget");
    tabWidget->addTab(createProjectTab(), tr("Projektdaten"));
    tabWidget->addTab(createCompanyTab(), tr("Firmenliste"));
    tabWidget->addTab(createFormatTab(), tr("Firmendaten Ausgabeformat"));

    pbPrint = named(new QPushButton(QIcon(QStringLiteral(":/KQRMainWindow/Resources/icon-allgemein-ok.png")),
                                    tr("Drucken"), this),
                    "pbPrint");
    pushButtonOk =
        named(new QPushButton(QIcon(QStringLiteral(":/KQRMainWindow/Resources/icon-allgemein-ok.png")),
                              tr("OK"), this),
              "pushButtonOk");
    pushButtonCancel =
        named(new QPushButton(QIcon(QStringLiteral(":/KQRMainWindow/Resources/icon-allgemein-cancel.png")),
                              tr("Abbrechen"), this),
              "pushButtonCancel");
    // With auto-default off, Cancel never becomes the default button when it gets the focus, so
    // Enter does not cancel the dialog.
    pushButtonCancel->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(pbPrint);
    buttons->addStretch();
    buttons->addWidget(pushButtonOk);
    buttons->addWidget(pushButtonCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(tabWidget);
    layout->addLayout(buttons);

    // A page that needs more room than the dialog has scrolls; by default the dialog has room
    // for the largest page.
    makeTabPagesScroll(tabWidget);
    resize(size().expandedTo(sizeHint()));
    // The dialog opens on the format tab; it stays disabled until slotDocumentOpened enables it.
    tabWidget->setCurrentIndex(COMPANYFORMAT);
    setEnabled(false);

    QSettings settings;
    settings.beginGroup(geometrySettingsGroup);
    // A stored geometry overrides the size computed just above.
    if (settings.contains(QStringLiteral("Geometry")))
        restoreGeometry(settings.value(QStringLiteral("Geometry")).toByteArray());
    settings.endGroup();

    // These run after the slot's own steps, because accept() and reject() emit accepted and
    // rejected at their end: OK saves the settings first, and reject restores the formats first.
    connect(this, &QDialog::accepted, this, &KQRProjectDataWidget::actionSubmit);
    connect(this, &QDialog::rejected, this, &KQRProjectDataWidget::actionRevert);
    connect(pbPrint, &QPushButton::clicked, this, &KQRProjectDataWidget::sl_printProjectData);
    connect(tabWidget, &QTabWidget::currentChanged, this, &KQRProjectDataWidget::slot_tabChanged);
    // Must come after every named child exists, since only children present at this call get their
    // on_ slots connected.
    QMetaObject::connectSlotsByName(this);

    restoreCompanyOutputFormat2Settings();
    restoreCompanyOutputFormat1Settings();
    setFormatWidgets();
    connectFormatTab();
    // Nobody can have connected to the print signals yet, so the print button starts disabled;
    // exec repeats this check once receivers exist.
    slot_tabChanged(tabWidget->currentIndex());
}

QWidget *KQRProjectDataWidget::createProjectTab()
{
    auto *tab = named(new QWidget, "tab_projectdata");

    lineEditProjectname = named(new QLineEdit, "lineEditProjectname");
    lineEditProjectNumber = named(new QLineEdit, "lineEditProjectNumber");
    lineEditHeadlineLeft = named(new QLineEdit, "lineEditHeadlineLeft");
    lineEditHeadlineCenter = named(new QLineEdit, "lineEditHeadlineCenter");
    lineEditHeadlineRight = named(new QLineEdit, "lineEditHeadlineRight");
    lineEditFooterLeft = named(new QLineEdit, "lineEditFooterLeft");
    lineEditFooterCenter = named(new QLineEdit, "lineEditFooterCenter");
    lineEditFooterRight = named(new QLineEdit, "lineEditFooterRight");
    for (QLineEdit *edit :
         {lineEditProjectname, lineEditProjectNumber, lineEditHeadlineLeft, lineEditHeadlineCenter,
          lineEditHeadlineRight, lineEditFooterLeft, lineEditFooterCenter, lineEditFooterRight})
        StoredText::holdAnyLength(edit);
    lineEditHeadlineLeft->setAccessibleName(tr("Kopfzeile links"));
    lineEditHeadlineCenter->setAccessibleName(tr("Kopfzeile mitte"));
    lineEditHeadlineRight->setAccessibleName(tr("Kopfzeile rechts"));
    lineEditFooterLeft->setAccessibleName(tr("Fußzeile links"));
    lineEditFooterCenter->setAccessibleName(tr("Fußzeile mitte"));
    lineEditFooterRight->setAccessibleName(tr("Fußzeile rechts"));
    // Too long for one line of the dialog: shown on two, read as one.
    const QString emptyCategories =
        tr("Leere Kategorien (Anwesende Personen, Tagesdaten, etc...) im Ausdruck und in "
           "der PDF-Ausgabe anzeigen.");
    checkBoxEmptyCategories = named(new QCheckBox(inTwoLines(emptyCategories)), "checkBoxEmptyCategories");
    // The accessible name keeps the single-line text, without the break inTwoLines adds to the
    // label.
    checkBoxEmptyCategories->setAccessibleName(emptyCategories);

    auto *data = named(new QGroupBox(tr("Projektdaten")), "groupBoxProjectdata");
    auto *dataGrid = new QGridLayout(data);
    dataGrid->addWidget(labelFor(tr("Projektname:"), lineEditProjectname), 0, 0);
    dataGrid->addWidget(lineEditProjectname, 0, 1, 1, 6);
    dataGrid->addWidget(labelFor(tr("Projektnummer:"), lineEditProjectNumber), 1, 0);
    dataGrid->addWidget(lineEditProjectNumber, 1, 1, 1, 6);
    const QList<QPair<QString, QList<QLineEdit *>>> rows = {
        {tr("Kopfzeile:"), {lineEditHeadlineLeft, lineEditHeadlineCenter, lineEditHeadlineRight}},
        {tr("Fußzeile:"), {lineEditFooterLeft, lineEditFooterCenter, lineEditFooterRight}}};
    const QStringList places = {tr("Links:"), tr("Mitte:"), tr("Rechts:")};
    // Row 0 holds the project name and row 1 the project number, both spanning columns 1 to 6.
    // Each header and footer row puts its place label at column 1+2i and its edit at 2+2i; for
    // example, i = 2 gives "Rechts:" at column 5 and the edit at column 6.
    int gridRow = 2;
    for (const auto &row : rows) {
        dataGrid->addWidget(labelFor(row.first, row.second.first()), gridRow, 0);
        for (int i = 0; i < 3; ++i) {
            dataGrid->addWidget(labelFor(places.at(i), row.second.at(i)), gridRow, 1 + 2 * i);
            dataGrid->addWidget(row.second.at(i), gridRow, 2 + 2 * i);
        }
        ++gridRow;
    }
    dataGrid->addWidget(checkBoxEmptyCategories, gridRow, 0, 1, 7);

    const QStringList showTexts = {
        tr("Projektname"),      tr("Projektnummer"),       tr("Kopfzeile links"), tr("Kopfzeile mitte"),
        tr("Kopfzeile rechts"), tr("Fußzeile links"),      tr("Fußzeile mitte"),  tr("Fußzeile rechts"),
        tr("Projektanschrift"), tr("Projektbeschreibung"), tr("Adresse 1"),       tr("Adresse 2"),
        tr("Adresse 3")};
    const char *const boxNames[] = {
        "cb_projectname", "cb_projectnumber", "cb_headleft",  "cb_headcenter",     "cb_headright",
        "cb_footleft",    "cb_footcenter",    "cb_footright", "cb_projectaddress", "cb_projectdescription",
        "cb_address1",    "cb_address2",      "cb_address3"};
    // showTexts, boxNames and showColumns must keep the same thirteen entries in the same order,
    // because projectValues and actionRevert pair showBoxes with showColumns by index.
    for (int i = 0; i < showTexts.size(); ++i)
        showBoxes << named(new QCheckBox(showTexts.at(i)), boxNames[i]);

    te_projectaddress = named(new QTextEdit, "te_projectaddress");
    te_projectaddress->setAccessibleName(tr("Projektanschrift"));
    te_projectaddress->setTabChangesFocus(true);
    te_projectdescription = named(new KQRSpellCheckerTextEdit, "te_projectdescription");
    te_projectdescription->setAccessibleName(tr("Projektbeschreibung"));
    te_projectdescription->setTabChangesFocus(true);

    auto *sheet = named(new QGroupBox(tr("Daten für Projektdatenblatt wählen")), "groupBoxSheet");
    auto *sheetGrid = new QGridLayout(sheet);
    // Indexes 0 and 1 go on row 0, 2 to 4 (header) on row 1, 5 to 7 (footer) on row 2, 8 (address)
    // on row 3 and 9 (description) on row 5. Each text edit beside them spans two rows.
    sheetGrid->addWidget(showBoxes.at(0), 0, 0);
    sheetGrid->addWidget(showBoxes.at(1), 0, 1);
    for (int i = 0; i < 3; ++i) {
        sheetGrid->addWidget(showBoxes.at(2 + i), 1, i);
        sheetGrid->addWidget(showBoxes.at(5 + i), 2, i);
    }
    sheetGrid->addWidget(showBoxes.at(8), 3, 0, Qt::AlignTop);
    sheetGrid->addWidget(te_projectaddress, 3, 1, 2, 2);
    sheetGrid->addWidget(showBoxes.at(9), 5, 0, Qt::AlignTop);
    sheetGrid->addWidget(te_projectdescription, 5, 1, 2, 2);

    auto *people = named(new QGroupBox(tr("Projektbeteiligte")), "groupBoxAddresses");
    auto *peopleGrid = new QGridLayout(people);
    combo_address1 = named(new CWkCompanyComboBox4ProjectData, "combo_address1");
    combo_address2 = named(new CWkCompanyComboBox4ProjectData, "combo_address2");
    combo_address3 = named(new CWkCompanyComboBox4ProjectData, "combo_address3");
    const QList<CWkCompanyComboBox4ProjectData *> combos = pickers();
    // Show boxes 10 to 12 and their texts belong to the three address pickers, in picker order.
    for (int i = 0; i < 3; ++i) {
        combos.at(i)->setAccessibleName(showTexts.at(10 + i));
        peopleGrid->addWidget(showBoxes.at(10 + i), i, 0);
        peopleGrid->addWidget(combos.at(i), i, 1);
    }
    peopleGrid->setColumnStretch(1, 1);

    // The address, description and pickers can be filled whether they print or not; the
    // boxes beside them only decide what the project data sheet shows.

    auto *layout = new QVBoxLayout(tab);
    layout->addWidget(data);
    layout->addWidget(sheet);
    layout->addWidget(people);
    return tab;
}

// For example, "ab cd ef" has size 8 and middle 4, with blanks at 2 and 5. The distances are 2 and
// 1, so the blank at 5 is chosen and the result is "ab cd\nef". On a tie the earlier blank is
// kept, because only a strictly smaller distance replaces it.
QString KQRProjectDataWidget::inTwoLines(const QString &text)
{
    // At the blank nearest the middle; a text without one stays as it is.
    const int middle = text.size() / 2;
    int best = -1;
    for (int i = 0; i < text.size(); ++i)
        if (text.at(i) == QLatin1Char(' ') && (best < 0 || qAbs(i - middle) < qAbs(best - middle)))
            best = i;
    if (best < 0)
        return text;
    QString out = text;
    out[best] = QLatin1Char('\n');
    return out;
}

QList<CWkCompanyComboBox4ProjectData *> KQRProjectDataWidget::pickers() const
{
    return {combo_address1, combo_address2, combo_address3};
}

// The ids are read before select(), because reselecting can move rows and so change what each
// picker index points to. Afterwards each id is mapped back to its new index, and an id of 0
// leaves the picker with no choice (-1).
void KQRProjectDataWidget::refreshPickers()
{
    if (!allCompanyModel)
        return;
    QList<int> ids;
    for (auto *combo : pickers())
        ids << allCompanyModel->getIdForIndex(combo->currentIndex());
    allCompanyModel->select();
    for (int i = 0; i < 3; ++i)
        pickers().at(i)->setCurrentIndex(ids.at(i) ? allCompanyModel->getIndexForId(ids.at(i)) : -1);
}

void KQRProjectDataWidget::activateTab(SettingsType type)
{
    // The mapping is spelled out instead of casting the enum to an index.
    tabWidget->setCurrentIndex(type == PROJECTDATA ? 0 : type == COMPANYLIST ? 1 : 2);
}

void KQRProjectDataWidget::setFilters(bool narrow)
{
    if (modelCompany1)
        modelCompany1->setFilter(narrow ? filterCompany1Narrow : filterCompany1);
    if (modelCompany2)
        modelCompany2->setFilter(narrow ? filterCompany2Narrow : filterCompany2);
}

// savedDocModified is what reject restores doc_modified to, so a cancelled run leaves the modified
// flag as it found it, unless noteWrittenWhileRunning or printing raises it.
int KQRProjectDataWidget::exec()
{
    setFilters(true);
    refreshPickers();
    savedDocModified = doc_modified;
    slot_tabChanged(tabWidget->currentIndex());
    return QDialog::exec();
}

void KQRProjectDataWidget::slotDocumentOpened(KQRDocument *opened)
{
    document = opened;
    modelCompany1 = document->modelCompany1();
    modelCompany2 = document->modelCompany2();
    // A moved or copied row is written at once, together with what was pending in its list.
    for (KQRSqlTableModel *model : {modelCompany1, modelCompany2}) {
        if (!model)
            continue;
        // UniqueConnection keeps a model that is opened again from being connected twice, which
        // would call the slot twice per write.
        connect(model, &QSqlTableModel::beforeInsert, this, &KQRProjectDataWidget::noteWrittenWhileRunning,
                Qt::UniqueConnection);
        connect(model, &QSqlTableModel::beforeUpdate, this, &KQRProjectDataWidget::noteWrittenWhileRunning,
                Qt::UniqueConnection);
        connect(model, &QSqlTableModel::beforeDelete, this, &KQRProjectDataWidget::noteWrittenWhileRunning,
                Qt::UniqueConnection);
    }
    setupCompanyTable(tableViewCompanies1, modelCompany1);
    setupCompanyTable(tableViewCompanies2, modelCompany2);

    // Deleting the previous model (deleting null does nothing) before building one over the new
    // document's database and lists.
    delete allCompanyModel;
    allCompanyModel = new AllCompanyModel(this, *KQRDocument::database());
    allCompanyModel->setObjectName(QStringLiteral("allCompanyModel"));
    allCompanyModel->setLists({modelCompany1, modelCompany2});
    for (auto *combo : pickers()) {
        combo->setModel(allCompanyModel);
        combo->setModelColumn(1);
    }
    // Fills the widgets from the new document and takes the snapshots (loadedValues,
    // checkBoxSnapshot) that actionSubmit compares against.
    actionRevert();
    setEnabled(true);
}

void KQRProjectDataWidget::slotDocumentClosed(KQRDocument *)
{
    document = nullptr;
    setEnabled(false);
    // The views lose their models before the model pointers are cleared.
    tableViewCompanies1->setModel(nullptr);
    tableViewCompanies2->setModel(nullptr);
    modelCompany1 = nullptr;
    modelCompany2 = nullptr;
    for (QLineEdit *edit :
         {lineEditProjectname, lineEditProjectNumber, lineEditHeadlineLeft, lineEditHeadlineCenter,
          lineEditHeadlineRight, lineEditFooterLeft, lineEditFooterCenter, lineEditFooterRight})
        edit->clear();
    te_projectaddress->clear();
    te_projectdescription->clear();
    for (QCheckBox *box : showBoxes)
        box->setChecked(false);
    // The pickers fall back to an empty model when theirs goes.
    delete allCompanyModel;
    allCompanyModel = nullptr;
}

void KQRProjectDataWidget::showEvent(QShowEvent *event)
{
    // The flag is cleared even when neither view has a model, so imported widths are applied at
    // most at the first show after the import.
    if (importedSettings) {
        if (tableViewCompanies1->model())
            applyStoredWidths(tableViewCompanies1, Company1ColumnsKey);
        if (tableViewCompanies2->model())
            applyStoredWidths(tableViewCompanies2, Company2ColumnsKey);
        importedSettings = false;
    }
    QDialog::showEvent(event);
    setFormatWidgets();
}

void KQRProjectDataWidget::on_pushButtonOk_clicked()
{
    // The formats and widths are stored before accept(), whose accepted signal then submits the
    // data through actionSubmit.
    saveCompanyOutputFormat2Settings();
    saveCompanyOutputFormat1Settings();
    storeCompanyColumnWidths();
    accept();
}

void KQRProjectDataWidget::on_pushButtonCancel_clicked()
{
    reject();
}

void KQRProjectDataWidget::reject()
{
    // Cancel, Escape and the close box all end the same way: the formats in force go back to
    // the stored ones and the pending company edits are dropped, so nothing stays in effect
    // that the next run would forget.
    restoreCompanyOutputFormat2Settings();
    restoreCompanyOutputFormat1Settings();
    setFormatWidgets();
    // Puts back the flag recorded by exec, so edits that are about to be reverted do not leave the
    // document marked as changed.
    doc_modified = savedDocModified;
    storeCompanyColumnWidths();
    QDialog::reject();
}

QList<QPair<QString, QVariant>> KQRProjectDataWidget::projectValues() const
{
    // The order of this list matters: actionSubmit compares it with loadedValues, and list
    // equality is order-sensitive.
    QList<QPair<QString, QVariant>> values = {
        {QStringLiteral("name"), lineEditProjectname->text()},
        {QStringLiteral("headline_left"), lineEditHeadlineLeft->text()},
        {QStringLiteral("headline_center"), lineEditHeadlineCenter->text()},
        {QStringLiteral("headline_right"), lineEditHeadlineRight->text()},
        {QStringLiteral("footer_left"), lineEditFooterLeft->text()},
        {QStringLiteral("footer_center"), lineEditFooterCenter->text()},
        {QStringLiteral("footer_right"), lineEditFooterRight->text()},
        {QStringLiteral("display_empty_categories"), checkBoxEmptyCategories->isChecked()},
        {QStringLiteral("projectnumber"), lineEditProjectNumber->text()},
        {QStringLiteral("projectaddress"), keptAddress.text(te_projectaddress)},
        {QStringLiteral("projectdescription"), keptDescription.text(te_projectdescription)}};
    for (int i = 0; i < showBoxes.size(); ++i)
        values.append({QLatin1String(showColumns[i]), showBoxes.at(i)->isChecked() ? 1 : 0});
    const QList<CWkCompanyComboBox4ProjectData *> combos = pickers();
    for (int i = 0; i < 3; ++i) {
        // Each picker contributes its company id, or 0 when there is no company model.
        const int id = allCompanyModel ? allCompanyModel->getIdForIndex(combos.at(i)->currentIndex()) : 0;
        values.append({QStringLiteral("address%1").arg(i + 1), id});
    }
    return values;
}

quint64 KQRProjectDataWidget::checkBoxPattern() const
{
    quint64 pattern = 0;
    // Every checkbox of the dialog, on all tabs, adds one bit in findChildren order. For example,
    // checked, unchecked, checked gives binary 101, which is 5. Comparing two patterns only shows
    // whether some box changed, not which one.
    for (const QCheckBox *box : findChildren<QCheckBox *>())
        pattern = (pattern << 1) + (box->isChecked() ? 1 : 0);
    return pattern;
}

void KQRProjectDataWidget::actionSubmit()
{
    // The company lists are written first, then kqr row 1 gets every value through setDataById and
    // is submitted as a whole.
    if (modelCompany1)
        modelCompany1->submitAllReported();
    if (modelCompany2)
        modelCompany2->submitAllReported();
    if (document && document->modelKqr()) {
        KQRSqlTableModel *kqr = document->modelKqr();
        const QList<QPair<QString, QVariant>> values = projectValues();
        for (const auto &value : values)
            kqr->setDataById(1, value.first, value.second, Qt::EditRole);
        kqr->submitAllReported();
        // Mouse-only changes (a picked address, pasted text) count as well as typed ones.
        if (values != loadedValues)
            doc_modified = true;
    }
    // Submitted after the lists, so the pickers' model writes over the lists as they now stand.
    if (allCompanyModel)
        allCompanyModel->submitAll();
    // Boxes that are not part of projectValues, such as those on the format tab, only mark the
    // document through this comparison.
    if (checkBoxPattern() != checkBoxSnapshot)
        doc_modified = true;
    // Goes back to the wide filters once the dialog's changes are written.
    setFilters(false);
}

void KQRProjectDataWidget::actionRevert()
{
    // Pending list edits are dropped first, so the pickers reselect the stored lists below.
    if (modelCompany1)
        modelCompany1->revertAll();
    if (modelCompany2)
        modelCompany2->revertAll();
    if (document && document->modelKqr()) {
        KQRSqlTableModel *kqr = document->modelKqr();
        auto value = [&](const char *column) {
            return kqr->dataById(1, QLatin1String(column), Qt::EditRole);
        };
        lineEditProjectname->setText(value("name").toString());
        lineEditHeadlineLeft->setText(value("headline_left").toString());
        lineEditHeadlineCenter->setText(value("headline_center").toString());
        lineEditHeadlineRight->setText(value("headline_right").toString());
        lineEditFooterLeft->setText(value("footer_left").toString());
        lineEditFooterCenter->setText(value("footer_center").toString());
        lineEditFooterRight->setText(value("footer_right").toString());
        lineEditProjectNumber->setText(value("projectnumber").toString());
        checkBoxEmptyCategories->setChecked(value("display_empty_categories").toBool());
        // Both are stored as plain text; reading them back as rich text would drop what
        // looks like markup at the next save.
        keptAddress.fill(te_projectaddress, value("projectaddress").toString());
        keptDescription.fill(te_projectdescription, value("projectdescription").toString());
        for (int i = 0; i < showBoxes.size(); ++i)
            showBoxes.at(i)->setChecked(value(showColumns[i]).toBool());
        // The lists' edits were just dropped; the pickers offer what is stored.
        if (allCompanyModel)
            allCompanyModel->select();
        const QList<CWkCompanyComboBox4ProjectData *> combos = pickers();
        for (int i = 0; i < 3; ++i) {
            // The temporary QByteArray lasts until the end of the full expression, so constData
            // stays valid during value(); this reads address1 to address3.
            const int id = value(QStringLiteral("address%1").arg(i + 1).toLatin1().constData()).toInt();
            combos.at(i)->setCurrentIndex(allCompanyModel ? allCompanyModel->getIndexForId(id) : -1);
        }
        // Taken from the widgets after filling them, so the comparison in actionSubmit sees
        // exactly what the widgets would store.
        loadedValues = projectValues();
    }
    checkBoxSnapshot = checkBoxPattern();
    setFilters(false);
    // Both lists go back to ascending "pos" order on every revert.
    sortColumnCompany1 = QStringLiteral("pos");
    sortColumnCompany2 = QStringLiteral("pos");
    sortOrderCompany1 = Qt::AscendingOrder;
    sortOrderCompany2 = Qt::AscendingOrder;
}

void KQRProjectDataWidget::noteWrittenWhileRunning()
{
    // What is in the working copy stays there whatever the dialog ends with: a later Cancel
    // must not make the document look unchanged.
    if (isVisible())
        savedDocModified = true;
}

void KQRProjectDataWidget::sl_printProjectData()
{
    actionSubmit();
    // Stored now: a later Cancel takes back only what comes after.
    savedDocModified = savedDocModified || doc_modified;
    // actionSubmit switched to the wide filters, but the dialog stays open, so the narrow ones are
    // set again.
    setFilters(true);
    // The format tab has no printout, so printing there only submits.
    if (tabWidget->currentIndex() == PROJECTDATA)
        emit si_printProjectdata();
    else if (tabWidget->currentIndex() == COMPANYLIST)
        emit si_printCompanyList();
}

void KQRProjectDataWidget::slot_tabChanged(int index)
{
    // Persons and companies entered on the list tab are offered at once.
    if (index == PROJECTDATA)
        refreshPickers();
    // A request that nobody receives would print nothing: the button is offered only where
    // its printout exists.
    bool enabled = false;
    // On the format tab the button stays disabled.
    if (index == PROJECTDATA)
        enabled = isSignalConnected(QMetaMethod::fromSignal(&KQRProjectDataWidget::si_printProjectdata));
    else if (index == COMPANYLIST)
        enabled = isSignalConnected(QMetaMethod::fromSignal(&KQRProjectDataWidget::si_printCompanyList));
    pbPrint->setEnabled(enabled);
}

void KQRProjectDataWidget::on_lineEditHeadlineLeft_editingFinished()
{
    // The box takes the focus, which finishes the editing once more.
    if (reminderShown || lineEditHeadlineLeft->text() == lineEditProjectname->text())
        return;
    reminderShown = true;
    Prompter::information(
        this, tr("Projektname"),
        tr("Bitte denken Sie daran, den Projektnamen in der Kopfzeile zu platzieren (empfohlen)!"));
    // Cleared only after the box has closed, so the re-entrant call made while it was open was
    // skipped.
    reminderShown = false;
}

void KQRProjectDataWidget::slot_rehighlight()
{
    // Passes the request on to the description editor, the only spell-checked field here.
    te_projectdescription->slot_rehighlight();
}
