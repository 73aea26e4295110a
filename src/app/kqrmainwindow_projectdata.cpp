/*
 * Runs the project data dialog with its tabs, the company list import and export dialog, and the
 * printing of report templates. The project data sheet comes from a template path kept in
 * QSettings; the user's own reports come from a template chosen each time. Each print path needs a
 * valid document, stores pending edits and then hands a template path, an output kind and a PDF
 * name to printReportTemplate. printReportTemplate loads the template, reads the project record
 * and prints the lines the template yields. The project data dialog is built once, stays connected
 * to the window and follows the open document.
 */
#include "app/kqrmainwindow.h"

#include "app/documentfollower.h"
#include "app/reports/cwkprintouttemplate.h"
#include "app/reports/kqrreporttemplate.h"
#include "document/kqrdocument.h"
#include "platform/prompter.h"
#include "printing/cwkpdfname.h"
#include "projectdata/kqrexportoptionsdialog.h"
#include "projectdata/kqrprojectdatawidget.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QSqlRecord>

// Built on first use; later calls return the same widget. Its print requests are routed to the
// project data sheet and the company list print, and the window's rehighlight signal reaches its
// spell checking.
KQRProjectDataWidget *KQRMainWindow::projectDataDialog()
{
    if (projectDataWidget)
        return projectDataWidget;
    projectDataWidget = new KQRProjectDataWidget(this);
    projectDataWidget->setObjectName(QStringLiteral("projectDataWidget"));
    connect(this, &KQRMainWindow::rehighlightAllSpellCheckerWidgets, projectDataWidget,
            &KQRProjectDataWidget::slot_rehighlight);
    connect(projectDataWidget, &KQRProjectDataWidget::si_printProjectdata, this,
            &KQRMainWindow::sl_ProjectdataPreview);
    connect(projectDataWidget, &KQRProjectDataWidget::si_printCompanyList, this,
            &KQRMainWindow::on_actionFilePrintCompanyList_triggered);
    // followDocument returns the widget it is given, and that widget is what this function
    // returns.
    return followDocument(document, projectDataWidget);
}

void KQRMainWindow::runProjectDataWidget(int tab)
{
    // The shown report's rows are stored first: removing a company asks whether reports still
    // name it, and only stored rows can tell.
    slotCheckForSubmit();
    KQRProjectDataWidget *dialog = projectDataDialog();
    // The int tab is cast to SettingsType, so callers pass one of its values, such as PROJECTDATA.
    dialog->activateTab(KQRProjectDataWidget::SettingsType(tab));
    dialog->exec();
    // Runs after the modal dialog closes, so the window reflects what was changed in it.
    updateGui();
}

void KQRMainWindow::on_actionSettingsProjectData_triggered()
{
    runProjectDataWidget(KQRProjectDataWidget::PROJECTDATA);
}

void KQRMainWindow::on_actionSettingsCompanyList_triggered()
{
    runProjectDataWidget(KQRProjectDataWidget::COMPANYLIST);
}

void KQRMainWindow::on_actionFormatCompany_triggered()
{
    runProjectDataWidget(KQRProjectDataWidget::COMPANYFORMAT);
}

void KQRMainWindow::runCompanyListDialog(bool import)
{
    if (!document || !document->isStateValid())
        return;
    slotCheckForSubmit();
    // The import flag sets the direction of the dialog: true from the import command, false from
    // the export command.
    KQRExportoptionsDialog dialog(document, import, this);
    dialog.setObjectName(QStringLiteral("exportoptionsDialog"));
    dialog.exec();
}

void KQRMainWindow::on_actionEntryImportTextCompany_triggered()
{
    runCompanyListDialog(true);
}

void KQRMainWindow::on_actionEntryExportTextCompany_triggered()
{
    runCompanyListDialog(false);
}

// The project data sheet and the user's own reports are report templates of this program,
// printed over the project's data.
void KQRMainWindow::sl_ProjectdataPreview()
{
    // The project-data dialog's "Drucken": printed as the menu's paper command prints it.
    printProjectDataSheet(CWkPrintout::OutputPrinter);
}

void KQRMainWindow::on_actionProjektdatenblatt_triggered()
{
    printProjectDataSheet(CWkPrintout::OutputPrinter);
}

void KQRMainWindow::on_actionProjektdatenblatt2PDF_triggered()
{
    printProjectDataSheet(CWkPrintout::OutputPdf);
}

void KQRMainWindow::on_actionEigene_Berichte_triggered()
{
    printOwnReport(CWkPrintout::OutputPrinter);
}

void KQRMainWindow::on_actionReport2PDF_triggered()
{
    printOwnReport(CWkPrintout::OutputPdf);
}

namespace
{
QString chooseTemplate(QWidget *parent, const QString &folder)
{
    // Returns an empty string when the user cancels; every caller stops on an empty path.
    return Prompter::instance()->getOpenFileName(parent, KQRMainWindow::tr("Berichtsvorlage auswählen"),
                                                 folder,
                                                 KQRMainWindow::tr("Berichtsvorlage Dateien (*.xml)"));
}
} // namespace

void KQRMainWindow::printProjectDataSheet(int output)
{
    if (!document || !document->isStateValid())
        return;
    slotCheckForSubmit();
    QSettings settings;
    settings.beginGroup(KQRReportTemplate::SettingsGroup);
    // The path is the stored report folder, then "/", then the stored project data template name.
    // Each part has its own default.
    QString path = QStringLiteral("%1/%2").arg(
        settings.value(KQRReportTemplate::StdReportDirKey, KQRReportTemplate::defaultFolder()).toString(),
        settings.value(KQRReportTemplate::StdProjectDataRepKey, KQRReportTemplate::StdProjectDataRepDefault)
            .toString());
    // When that file is missing, the user is warned and picks another template. Only its folder is
    // stored, so the stored file name stays as it was.
    if (!QFileInfo(path).isFile()) {
        Prompter::warning(nullptr, tr("Fehler beim Öffnen der Berichtsvorlage"),
                          tr("Konnte die Berichtsvorlage %1 nicht öffnen, bitte Berichtsdatei auswählen.")
                              .arg(QDir::toNativeSeparators(path)));
        // The file dialog opens in the application folder, not in the stored report folder.
        path = chooseTemplate(this, QCoreApplication::applicationDirPath());
        if (path.isEmpty())
            return;
        settings.setValue(KQRReportTemplate::StdReportDirKey, QFileInfo(path).absolutePath());
    }
    // The PDF name is "<project> - Projektdatenblatt.pdf", with the project name passed through
    // CWkPdfName::component.
    printReportTemplate(path, output,
                        tr("%1 - Projektdatenblatt.pdf").arg(CWkPdfName::component(documentProjectName())));
}

void KQRMainWindow::printOwnReport(int output)
{
    if (!document || !document->isStateValid())
        return;
    slotCheckForSubmit();
    QSettings settings;
    settings.beginGroup(KQRReportTemplate::SettingsGroup);
    // The file dialog opens in the last folder used for the user's own reports, which is stored
    // again after each choice.
    const QString path = chooseTemplate(
        this,
        settings.value(KQRReportTemplate::UserReportDirKey, KQRReportTemplate::defaultFolder()).toString());
    if (path.isEmpty())
        return;
    settings.setValue(KQRReportTemplate::UserReportDirKey, QFileInfo(path).absolutePath());
    // The PDF name joins the project name and the template's complete base name, each passed
    // through CWkPdfName::component. For example, the template "Stunden.xml" contributes
    // "Stunden".
    printReportTemplate(path, output,
                        QStringLiteral("%1 - %2.pdf")
                            .arg(CWkPdfName::component(documentProjectName()),
                                 CWkPdfName::component(QFileInfo(path).completeBaseName())));
}

void KQRMainWindow::printReportTemplate(const QString &path, int output, const QString &pdfName)
{
    KQRReportTemplate report;
    QSqlRecord project;
    // The three steps run in order and stop at the first failure. Any failure gives the same
    // warning, with the template's error text.
    if (!report.load(path) || !CWkPrintoutTemplate::readProject(project) || !report.fitsProject(project)) {
        Prompter::warning(this, tr("Fehler beim Öffnen der Berichtsvorlage"),
                          tr("Die Berichtsvorlage %1 kann nicht gedruckt werden.\n%2")
                              .arg(QDir::toNativeSeparators(path), report.errorText()));
        return;
    }
    const QVector<KQRReportTemplate::Line> lines = report.lines(project, &CWkPrintoutTemplate::companyText);
    // No lines means nothing is selected for printing, so the user is pointed to the project data
    // setting instead.
    if (lines.isEmpty()) {
        Prompter::information(this, tr("Berichtsvorlage"),
                              tr("Für den Druck ist nichts ausgewählt. Wählen Sie in den Projektdaten unter "
                                 "\"Daten für Projektdatenblatt wählen\", was gedruckt werden soll."));
        return;
    }
    // A template without a title is named after its file's complete base name.
    const QString title = report.title().isEmpty() ? QFileInfo(path).completeBaseName() : report.title();
    CWkPrintoutTemplate printout(this, title, lines);
    printout.print(CWkPrintout::Output(output), pdfName, true);
}
