#include "photos/export/kqrimageexportselectordialog.h"

#include "document/kqrdocument.h"
#include "document/kqrdocumentschema.h"
#include "document/kqrsqltablemodel.h"
#include "photos/export/imageexportnames.h"
#include "platform/kqrfiledialoghelper.h"
#include "platform/prompter.h"

#include <QCheckBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace
{

template <typename T> T *named(T *widget, const char *name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

} // namespace

KQRImageExportSelectorDialog::KQRImageExportSelectorDialog(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint)
{
    setObjectName(QStringLiteral("KQRImageExportSelectorDialogClass"));
    setWindowTitle(tr("Bilder Export"));
    setWindowIcon(QIcon(QStringLiteral(":/KQRMainWindow/Resources/icon-fotos.png")));
    resize(630, 480);

    auto *groupBoxEntries = named(new QGroupBox(this), "groupBoxEntries");
    auto *entriesLayout = new QVBoxLayout(groupBoxEntries);
    const std::pair<const char *, QString> entryButtons[] = {
        {"rbAllEntries", tr("Alle Bautagesberichte")},
        {"rbAllLockedEntries", tr("Alle abgeschlossenen Bautagesberichte")},
        {"rbAllDraftEntries", tr("Alle Entwürfe")},
        {"rbActualEntry", tr("Aktuellen Bautagesbericht")},
        {"rbEntriesByRange", tr("Bestimmte Bautagesberichte (Bautagesbericht-Nr.):")}};
    for (const auto &b : entryButtons) {
        auto *button = named(new QRadioButton(b.second, groupBoxEntries), b.first);
        entriesLayout->addWidget(button);
        m_entryButtons << button;
    }
    m_entryButtons.first()->setChecked(true);
    auto *rangeRow = new QHBoxLayout;
    leFromEntry = named(new QLineEdit(groupBoxEntries), "leFromEntry");
    leToEntry = named(new QLineEdit(groupBoxEntries), "leToEntry");
    for (QLineEdit *edit : {leFromEntry, leToEntry}) {
        edit->setMaximumWidth(100);
        edit->setEnabled(false);
    }
    auto *fromLabel = named(new QLabel(tr("Von:"), groupBoxEntries), "label_2");
    fromLabel->setBuddy(leFromEntry);
    auto *toLabel = named(new QLabel(tr("Bis:"), groupBoxEntries), "label_3");
    toLabel->setBuddy(leToEntry);
    rangeRow->addWidget(fromLabel);
    rangeRow->addWidget(leFromEntry);
    rangeRow->addWidget(toLabel);
    rangeRow->addWidget(leToEntry);
    rangeRow->addStretch();
    entriesLayout->addLayout(rangeRow);

    auto *groupBoxCategories = named(new QGroupBox(this), "groupBoxCategories");
    auto *categoriesLayout = new QVBoxLayout(groupBoxCategories);
    const std::pair<const char *, QString> categoryBoxes[] = {
        {"cbxPerformanceLevel", tr("Leistungsstand")},
        {"cbxDeficiencies", tr("Mängel")},
        {"cbxObstructions", tr("Behinderungen")},
        {"cbxConstructionMeasures", tr("Wichtige Baumaßnahmen")},
        {"cbxConstructionMaterial", tr("Baustoffe")}};
    for (const auto &b : categoryBoxes) {
        auto *box = named(new QCheckBox(b.second, groupBoxCategories), b.first);
        box->setChecked(true);
        categoriesLayout->addWidget(box);
        m_categoryBoxes << box;
    }

    auto *groupBoxFileFormat = named(new QGroupBox(this), "groupBoxFileFormat");
    auto *formatLayout = new QVBoxLayout(groupBoxFileFormat);
    const std::pair<const char *, QString> formatButtons[] = {
        {"rbFormatPNG", tr("Portable Network Graphics (*.png)")},
        {"rbFormatJPG", tr("Joint Photographic Experts Group (*.jpg)")},
        {"rbFormatTIF", tr("Tagged Image File (*.tif)")},
        {"rbFormatBMP", tr("Windows Bitmap (*.bmp)")}};
    for (const auto &b : formatButtons) {
        auto *button = named(new QRadioButton(b.second, groupBoxFileFormat), b.first);
        formatLayout->addWidget(button);
        m_formatButtons << button;
    }
    m_formatButtons.first()->setChecked(true);
    // At least the sizes they always had, and never less than their contents need.
    const QList<QPair<QGroupBox *, QSize>> boxes = {
        {groupBoxEntries, {300, 160}}, {groupBoxCategories, {200, 150}}, {groupBoxFileFormat, {350, 150}}};
    for (const auto &box : boxes)
        box.first->setMinimumSize(box.first->minimumSizeHint().expandedTo(box.second));

    auto *lblReports =
        named(new QLabel(tr("Bitte wählen Sie hier die Bautagesberichte aus:"), this), "lblReports");
    lblReports->setBuddy(m_entryButtons.first());
    auto *lblCategories =
        named(new QLabel(tr("Bitte wählen Sie hier die Fotokategorien aus:"), this), "lblCategories");
    lblCategories->setBuddy(m_categoryBoxes.first());
    auto *lblFormat = named(new QLabel(tr("Bitte wählen Sie hier das Datei-Format aus:"), this), "lblFormat");
    lblFormat->setBuddy(m_formatButtons.first());

    auto *pbExportFolder = named(new QPushButton(tr("Export-Ordner wählen"), this), "pbExportFolder");
    auto *pbOk =
        named(new QPushButton(QIcon(QStringLiteral(":/KQRMainWindow/Resources/icon-allgemein-ok.png")),
                              tr("OK"), this),
              "pbOk");
    auto *pbCancel =
        named(new QPushButton(QIcon(QStringLiteral(":/KQRMainWindow/Resources/icon-allgemein-cancel.png")),
                              tr("Abbrechen"), this),
              "pbCancel");
    for (QPushButton *button : {pbExportFolder, pbOk, pbCancel})
        button->setAutoDefault(false);

    auto *grid = named(new QGridLayout(this), "gridLayout");
    grid->setSpacing(6);
    auto *reports = new QVBoxLayout;
    reports->addWidget(lblReports);
    reports->addWidget(groupBoxEntries);
    auto *reportsRow = new QHBoxLayout;
    reportsRow->addLayout(reports);
    grid->addLayout(reportsRow, 0, 0);
    grid->addItem(new QSpacerItem(20, 10), 1, 0);
    auto *categories = new QVBoxLayout;
    categories->addWidget(lblCategories);
    categories->addWidget(groupBoxCategories);
    auto *formats = new QVBoxLayout;
    formats->addWidget(lblFormat);
    formats->addWidget(groupBoxFileFormat);
    auto *middle = new QHBoxLayout;
    middle->addLayout(categories);
    middle->addStretch();
    middle->addLayout(formats);
    grid->addLayout(middle, 2, 0);
    grid->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 3, 0);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(pbExportFolder);
    buttons->addStretch();
    buttons->addWidget(pbOk);
    buttons->addWidget(pbCancel);
    grid->addLayout(buttons, 4, 0);
    // At least as wide as it was always opened, and as its texts need.
    setMinimumWidth(qMax(630, grid->minimumSize().width()));
    resize(size().expandedTo(minimumSizeHint()));

    connect(m_entryButtons.last(), &QRadioButton::toggled, this,
            &KQRImageExportSelectorDialog::slotEntriesByRangeToggled);
    QMetaObject::connectSlotsByName(this);
}

int KQRImageExportSelectorDialog::selectedEntryMode() const
{
    for (int i = 0; i < m_entryButtons.size(); ++i) {
        if (m_entryButtons.at(i)->isChecked())
            return i + 1;
    }
    return -1;
}

int KQRImageExportSelectorDialog::fromEntryNumber() const
{
    return leFromEntry->text().toInt();
}

int KQRImageExportSelectorDialog::toEntryNumber() const
{
    return leToEntry->text().toInt();
}

void KQRImageExportSelectorDialog::setFromEntryNumber(int number)
{
    leFromEntry->setText(QString::number(number));
}

void KQRImageExportSelectorDialog::setToEntryNumber(int number)
{
    leToEntry->setText(QString::number(number));
}

void KQRImageExportSelectorDialog::resetFromEntryNumber()
{
    leFromEntry->clear();
}

void KQRImageExportSelectorDialog::resetToEntryNumber()
{
    leToEntry->clear();
}

void KQRImageExportSelectorDialog::getSelectedEntries()
{
    m_entries.clear();
    if (!m_document)
        return;
    KQRSqlTableModel *model = m_document->modelEntryAll();
    const int mode = selectedEntryMode();
    if (mode == 4) {
        const int row = m_currentRow ? m_currentRow() : -1;
        if (row >= 0)
            m_entries << model->data(row, QStringLiteral("id"), Qt::EditRole).toInt();
        return;
    }
    if (mode < 1)
        return;
    model->fetch_all();
    const int from = fromEntryNumber();
    const int to = toEntryNumber();
    for (int row = 0; row < model->rowCount(); ++row) {
        bool take = mode == 1;
        if (mode == 2 || mode == 3) {
            take = KQRDocumentSchema::reportLocked(model, row) == (mode == 2);
        } else if (mode == 5) {
            const int number = m_document->entryNumberInt(row);
            take = number >= from && number <= to;
        }
        if (take)
            m_entries << model->data(row, QStringLiteral("id"), Qt::EditRole).toInt();
    }
}

void KQRImageExportSelectorDialog::getSelectedCategories()
{
    m_categories.fill(false, 5);
    for (int i = 0; i < m_categoryBoxes.size(); ++i)
        m_categories.setBit(i, m_categoryBoxes.at(i)->isChecked());
}

void KQRImageExportSelectorDialog::getSelectedFileFormat()
{
    m_format = 0;
    for (int i = 0; i < m_formatButtons.size(); ++i) {
        if (m_formatButtons.at(i)->isChecked()) {
            m_format = i + 1;
            return;
        }
    }
}

void KQRImageExportSelectorDialog::on_pbExportFolder_clicked()
{
    if (!m_document)
        return;
    const QString start = ImageExportNames::exportStartFolder(m_document->getFilepath());
    const QString folder = KQRFileDialogHelper::getExistingDirectory(
        this, tr("Export-Ordner wählen"), start, QFileDialog::ShowDirsOnly, KQRFileDialogHelper::FD_NONE);
    if (folder.isEmpty())
        return;
    m_folder = QDir::fromNativeSeparators(folder);
    ImageExportNames::saveImageExportPathToSettings(m_folder);
}

void KQRImageExportSelectorDialog::on_pbCancel_clicked()
{
    m_entries.clear();
    m_categories = QBitArray();
    m_folder.clear();
    m_format = 0;
    reject();
}

void KQRImageExportSelectorDialog::on_pbOk_clicked()
{
    getSelectedEntries();
    if (m_entries.isEmpty()) {
        Prompter::warning(this, tr("Bilder-Export"), tr("Sie haben keinen Bericht ausgewählt."));
        return;
    }
    getSelectedCategories();
    if (m_categories.count(true) == 0) {
        Prompter::warning(this, tr("Bilder-Export"), tr("Sie haben keine Foto-Kategorie ausgewählt."));
        return;
    }
    if (m_folder.isEmpty())
        on_pbExportFolder_clicked();
    if (m_folder.isEmpty()) {
        on_pbCancel_clicked();
        return;
    }
    getSelectedFileFormat();
    accept();
}

void KQRImageExportSelectorDialog::slotEntriesByRangeToggled(bool on)
{
    leFromEntry->setEnabled(on);
    leToEntry->setEnabled(on);
    if (!on || !m_document) {
        resetFromEntryNumber();
        resetToEntryNumber();
        return;
    }
    KQRSqlTableModel *model = m_document->modelEntryAll();
    model->fetch_all();
    int smallest = 99999;
    int largest = 1;
    for (int row = 0; row < model->rowCount(); ++row) {
        const int number = m_document->entryNumberInt(row);
        smallest = qMin(smallest, number);
        largest = qMax(largest, number);
    }
    setFromEntryNumber(smallest);
    setToEntryNumber(largest);
}
