// The list print run behind the print button.
#include "app/lists/cwkmangellistedialog.h"

#include "editor/inputs/kqrdateedit.h"
#include "platform/prompter.h"
#include "printing/cwkpdfname.h"
#include "printing/equipment/cwkprintoutequipment.h"
#include "printing/lists/cwkmangelprintout.h"
#include "printing/lists/cwkprintoutdelays.h"
#include "printing/lists/cwkprintoutmembers.h"
#include "printing/lists/cwkprintoutobstructions.h"
#include "printing/timerecording/cwkprintouttimerecording.h"

#include <QBitArray>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QProgressDialog>
#include <QRadioButton>

#include <functional>
#include <memory>

namespace
{
// Printouts of the list types this build prints, with their column width fractions.
std::unique_ptr<CWkListPrintout> makePrintout(int type, QObject *parent, int currentReportId)
{
    switch (type) {
    case 0:
        return std::make_unique<CWkMangelPrintout>(parent, currentReportId);
    case 1:
        return std::make_unique<CWkPrintoutObstructions>(parent, currentReportId);
    case 2:
        return std::make_unique<CWkPrintoutDelays>(parent, currentReportId);
    case 3:
        return std::make_unique<CWkPrintoutDirectives>(parent, currentReportId);
    case 4:
        return std::make_unique<CWkPrintoutAuxiliaryServices>(parent, currentReportId);
    case 5:
        return std::make_unique<CWkPrintoutMaterials>(parent, currentReportId);
    case 6:
        return std::make_unique<CWkPrintoutMeasures>(parent, currentReportId);
    case 7:
        return std::make_unique<CWkPrintoutDeliveries>(parent, currentReportId);
    }
    return nullptr;
}

// The printed columns' width fractions per list type.
const QVector<double> &fractions(int type)
{
    static const QVector<QVector<double>> all = {
        {0.28, 0.28, 0.2, 0.24}, {0.3, 0.3, 0.2, 0.2}, {0.3, 0.3, 0.2, 0.2},      {0.4, 0.4, 0.2},
        {0.4, 0.4, 0.2},         {0.4, 0.4, 0.2},      {0.325, 0.325, 0.15, 0.2}, {0.3, 0.15, 0.4, 0.15}};
    return all.at(type);
}

// A long list run shows how far it is, keeps the windows painted and can be stopped. The bar
// comes with the run's first step and only for a run that takes a while; while the rows are
// still read their number is not known, and it shows that it is busy.
class RunProgress
{
public:
    explicit RunProgress(QDialog *dialog) : m_dialog(dialog) { m_started.start(); }

    std::function<void(int, int)> callback()
    {
        return [this](int done, int total) {
            if (!m_bar) {
                m_bar = std::make_unique<QProgressDialog>(
                    m_dialog->windowTitle(), CWkMangelListeDialog::tr("Abbrechen"), 0, 1, m_dialog);
                m_bar->setObjectName(QStringLiteral("listRunProgress"));
                m_bar->setWindowTitle(m_dialog->windowTitle());
                m_bar->setWindowModality(Qt::WindowModal);
                m_bar->setAutoReset(false);
                m_bar->setAutoClose(false);
                m_bar->setMinimumDuration(500);
                m_bar->setValue(0);
            }
            if (m_bar->wasCanceled())
                return;
            if (total <= 0) {
                // Reading: the bar cannot estimate the rest, so it comes after the same delay.
                m_bar->setRange(0, 0);
                if (!m_bar->isVisible() && m_started.elapsed() >= m_bar->minimumDuration())
                    m_bar->show();
                if (m_bar->isVisible())
                    QCoreApplication::processEvents();
                return;
            }
            m_bar->setMaximum(total);
            m_bar->setValue(qBound(0, done, m_bar->maximum()));
        };
    }

    bool wasCancelled() const { return m_bar && m_bar->wasCanceled(); }
    std::function<bool()> cancelled()
    {
        return [this] { return wasCancelled(); };
    }

private:
    QDialog *m_dialog;
    QElapsedTimer m_started;
    std::unique_ptr<QProgressDialog> m_bar;
};

// Hands the fractions to the print call of their column count.
void printColumns(CWkListPrintout &p, bool pdf, const QBitArray &filter, const QList<int> &ids,
                  const QString &file, const QVector<double> &f)
{
    if (f.size() == 3)
        p.print(pdf, filter, ids, file, f[0], f[1], f[2]);
    else
        p.print(pdf, filter, ids, file, f[0], f[1], f[2], f[3]);
}
} // namespace

bool CWkMangelListeDialog::hasPrintout(int listType)
{
    return listType >= 0 && listType <= 9;
}

QVector<double> CWkMangelListeDialog::printFractions(int listType)
{
    return listType >= 0 && listType <= 7 ? fractions(listType) : QVector<double>();
}

QString CWkMangelListeDialog::noCompanyTitle() const
{
    if (m_listType == 8)
        return tr("Baubesetzung drucken");
    if (m_listType == 9)
        return tr("Geräteeinsatz drucken");
    return windowTitle();
}

void CWkMangelListeDialog::print_clicked()
{
    QBitArray filter(3);
    QBitArray sortBits(2);
    QList<int> ids;
    QDate from;
    QDate to;

    if (radioButtonCurrent->isChecked())
        filter.setBit(0);
    if (checkBoxAnonymous->checkState() == Qt::Checked)
        filter.setBit(1);
    if (checkBoxFirma->checkState() == Qt::Checked) {
        filter.setBit(2);
        if (!read_ids(ids)) {
            Prompter::information(this, noCompanyTitle(), tr("Sie haben keine Firma gewählt!"));
            return;
        }
    }
    const bool useDates = checkBoxDate->isChecked();
    if (useDates) {
        from = dateQuietly(dateEditFrom);
        to = dateQuietly(dateEditTo);
    }
    if (radioButtonSortByDate->isChecked())
        sortBits.setBit(0);
    if (radioButtonAscending->isChecked())
        sortBits.setBit(1);

    save_settings(ids);

    const QString file = CWkPdfName::proposed(CWkPdfName::Kind(m_listType), projectName);
    RunProgress progress(this);
    if (m_listType == 8) {
        // The dialog stays open when nothing was printed.
        CWkPrintoutTimeRecording hours(this, m_currentReportId, {});
        hours.runProgress = progress.callback();
        hours.runCancelled = progress.cancelled();
        if (hours.printTable(m_pdf, filter, sortBits, useDates, from, to, ids, companyListFlag, file))
            accept();
        return;
    }
    if (m_listType == 9) {
        // Nothing printed (nothing found, dialog cancelled) keeps the dialog open.
        CWkPrintoutEquipment equipment(this, m_currentReportId, {});
        equipment.runProgress = progress.callback();
        equipment.runCancelled = progress.cancelled();
        if (equipment.printTable(m_pdf, filter, sortBits, useDates, from, to, ids, companyListFlag, file))
            accept();
        return;
    }
    std::unique_ptr<CWkListPrintout> printout = makePrintout(m_listType, this, m_currentReportId);
    if (!printout)
        return;
    printout->runProgress = progress.callback();
    printout->runCancelled = progress.cancelled();
    if (m_listType == 0) {
        auto *deficiencies = static_cast<CWkMangelPrintout *>(printout.get());
        if (deficiencies->read_data(filter, useDates, from, to, ids, imagesAsAnnexFlag)) {
            deficiencies->sort(sortBits);
            deficiencies->readImagesInfo(filter, useDates, from, to, ids, imagesAsAnnexFlag,
                                         unrelatedImagesFlag);
            deficiencies->imagesInList = imagesInListFlag;
            printColumns(*deficiencies, m_pdf, filter, ids, file, fractions(0));
        }
    } else if (printout->read_data(filter, useDates, from, to, ids)) {
        printout->sort(sortBits);
        printColumns(*printout, m_pdf, filter, ids, file, fractions(m_listType));
    }
    printout.reset();
    // A stopped run leaves the dialog open, its choices as they were.
    if (!progress.wasCancelled())
        accept();
}
