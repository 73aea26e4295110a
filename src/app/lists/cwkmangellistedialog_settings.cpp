// The dialog's choices in the settings group shared by all ten list types.
#include "app/lists/cwkmangellistedialog.h"

#include "editor/inputs/kqrdateedit.h"
#include "printing/cwksettings.h"

#include <QCheckBox>
#include <QDate>
#include <QRadioButton>
#include <QVariant>

// Keeps the dialog's choices in one settings group under the keys defined here, so every list type
// starts from the last run's choices. save_settings writes them when the print button is pressed,
// taking the company ids read_ids produced, and restore_settings applies them back to the widgets.
// The three image options are stored and restored only for list type 0; the other types skip them.
// Stored company ids are kept as strings and converted back with str_list2int_list before
// select_ids marks them.
const QString CWkMangelListeDialog::CurrentReportSettingsKey =
    QStringLiteral("MangelPrintDialog/Current Report");
const QString CWkMangelListeDialog::SelectedFirmaSettingsKey =
    QStringLiteral("MangelPrintDialog/Selected Firma");
const QString CWkMangelListeDialog::SelectedFirmsSettingsKey = QStringLiteral("MangelPrintDialog/Firms");
const QString CWkMangelListeDialog::AnonymousSettingsKey = QStringLiteral("MangelPrintDialog/Anonymous");
const QString CWkMangelListeDialog::SortByDateSettingsKey = QStringLiteral("MangelPrintDialog/Sort By Date");
const QString CWkMangelListeDialog::SortAscendingSettingsKey =
    QStringLiteral("MangelPrintDialog/Sort Ascending");
const QString CWkMangelListeDialog::dateFilterActiveSettingsKey =
    QStringLiteral("MangelPrintDialog/dateFilter");
const QString CWkMangelListeDialog::fromDateSettingsKey = QStringLiteral("MangelPrintDialog/fromDate");
const QString CWkMangelListeDialog::toDateSettingsKey = QStringLiteral("MangelPrintDialog/toDate");
const QString CWkMangelListeDialog::companyOutputSettingsKey =
    QStringLiteral("MangelPrintDialog/companyOutput");
const QString CWkMangelListeDialog::imagesInListOutputSettingsKey =
    QStringLiteral("MangelPrintDialog/imagesInListOutput");
const QString CWkMangelListeDialog::imagesAsAnnexOutputSettingsKey =
    QStringLiteral("MangelPrintDialog/imagesAsAnnexOutput");
const QString CWkMangelListeDialog::unrelatedImagesOutputSettingsKey =
    QStringLiteral("MangelPrintDialog/unrelatedImagesOutput");

namespace
{
void check(QCheckBox *box, bool on)
{
    // A stored bool only ever gives checked or unchecked, never the partial state.
    box->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}
} // namespace

void CWkMangelListeDialog::restore_settings()
{
    CWkSettings settings;
    QVariant v;
    // Each key is applied only when the read succeeds; a missing key leaves the widget as it was
    // built. Both radio buttons of a pair are set, so neither is left stale.
    if (settings.read(CurrentReportSettingsKey, v)) {
        radioButtonCurrent->setChecked(v.toBool());
        radioButtonAll->setChecked(!v.toBool());
    }
    if (settings.read(SelectedFirmaSettingsKey, v)) {
        check(checkBoxFirma, v.toBool());
        QVariant firms;
        // Stored firms are only looked at when the company filter key exists.
        if (settings.read(SelectedFirmsSettingsKey, firms))
            select_ids(str_list2int_list(firms.toStringList()));
    }
    if (settings.read(AnonymousSettingsKey, v)) {
        // Working hours and equipment: "only these companies" excludes rows without one.
        const bool on = m_listType >= 8 && !checkBoxAnonymous->isEnabled() ? false : v.toBool();
        check(checkBoxAnonymous, on);
    }
    if (settings.read(SortByDateSettingsKey, v)) {
        radioButtonSortByDate->setChecked(v.toBool());
        radioButtonSortByCompany->setChecked(!v.toBool());
    }
    if (settings.read(SortAscendingSettingsKey, v)) {
        radioButtonAscending->setChecked(v.toBool());
        radioButtonDescending->setChecked(!v.toBool());
    }
    if (settings.read(dateFilterActiveSettingsKey, v))
        checkBoxDate->setChecked(v.toBool());
    if (settings.read(fromDateSettingsKey, v))
        setDateQuietly(dateEditFrom, v.toDate());
    if (settings.read(toDateSettingsKey, v))
        setDateQuietly(dateEditTo, v.toDate());
    if (settings.read(companyOutputSettingsKey, v)) {
        check(checkBoxCompanyList, v.toBool());
        // The print run reads companyListFlag as 1 or 0, not the box, so both are set together.
        companyListFlag = v.toBool() ? 1 : 0;
    }
    // Types other than 0 return here, keeping the image flags at their defaults of true.
    if (m_listType != 0)
        return;
    if (settings.read(imagesInListOutputSettingsKey, v)) {
        check(checkBoxImagesInList, v.toBool());
        imagesInListFlag = v.toBool();
    }
    if (settings.read(imagesAsAnnexOutputSettingsKey, v)) {
        check(checkBoxImagesAsAnnex, v.toBool());
        imagesAsAnnexFlag = v.toBool();
        // The unrelated-images box is usable only while images go to the annex, matching the
        // stored annex choice.
        checkBoxUnrelatedImages->setEnabled(v.toBool());
    }
    if (settings.read(unrelatedImagesOutputSettingsKey, v)) {
        check(checkBoxUnrelatedImages, v.toBool());
        unrelatedImagesFlag = v.toBool();
    }
}

void CWkMangelListeDialog::save_settings(const QList<int> &ids)
{
    CWkSettings settings;
    settings.save(CurrentReportSettingsKey, radioButtonCurrent->isChecked());
    const bool onlyCompanies = checkBoxFirma->checkState() == Qt::Checked;
    settings.save(SelectedFirmaSettingsKey, onlyCompanies);
    // Firms are written only with the filter on, so the last chosen companies survive a run
    // printed without it.
    if (onlyCompanies)
        settings.save(SelectedFirmsSettingsKey, int_list2str_list(ids));
    settings.save(AnonymousSettingsKey, checkBoxAnonymous->checkState() == Qt::Checked);
    settings.save(SortByDateSettingsKey, radioButtonSortByDate->isChecked());
    settings.save(SortAscendingSettingsKey, radioButtonAscending->isChecked());
    settings.save(dateFilterActiveSettingsKey, checkBoxDate->isChecked());
    // Both dates are saved even with the date filter off; unreadable text is saved as today,
    // without marking the document modified.
    settings.save(fromDateSettingsKey, dateQuietly(dateEditFrom));
    settings.save(toDateSettingsKey, dateQuietly(dateEditTo));
    settings.save(companyOutputSettingsKey, checkBoxCompanyList->isChecked());
    // Same split as restore_settings: only list type 0 stores image options.
    if (m_listType != 0)
        return;
    settings.save(imagesInListOutputSettingsKey, checkBoxImagesInList->isChecked());
    settings.save(imagesAsAnnexOutputSettingsKey, checkBoxImagesAsAnnex->isChecked());
    settings.save(unrelatedImagesOutputSettingsKey, checkBoxUnrelatedImages->isChecked());
}
