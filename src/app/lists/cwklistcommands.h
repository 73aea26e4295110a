#pragma once

#include <QString>

#include <functional>

class QWidget;

// The list commands of the main window: the list dialog for the report being edited.
// Which report that is comes from the report editor through a callback the program sets
// at start; without one there is no current report and the commands do nothing.
class CWkListCommands
{
public:
    // Returns the id of the current report, or a negative number for none.
    using CurrentReport = std::function<int()>;
    static void setCurrentReport(CurrentReport source);
    static int currentReportId();

    // Runs the list dialog of the type modally; projectName only for PDF output.
    static void run(QWidget *window, int listType, bool pdf, const QString &projectName);

private:
    static CurrentReport s_currentReport;
};
