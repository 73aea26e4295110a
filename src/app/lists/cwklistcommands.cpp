/*
 * Runs the list dialog for the report named by the callback, which is held in one static shared by
 * all calls.
 */
#include "app/lists/cwklistcommands.h"

#include "app/lists/cwkmangellistedialog.h"

CWkListCommands::CurrentReport CWkListCommands::s_currentReport;

void CWkListCommands::setCurrentReport(CurrentReport source)
{
    s_currentReport = std::move(source);
}

int CWkListCommands::currentReportId()
{
    return s_currentReport ? s_currentReport() : -1;
}

void CWkListCommands::run(QWidget *window, int listType, bool pdf, const QString &projectName)
{
    const int id = currentReportId();
    // No callback, or a negative id from it, means no current report, and no dialog opens.
    if (id < 0)
        return;
    CWkMangelListeDialog dialog(window, id, listType, pdf);
    if (pdf)
        dialog.projectName = projectName;
    dialog.exec();
}
