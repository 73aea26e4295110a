// Second process for the crash tests of the daily report run.
//   print <document> <pdf> <id>...   prints the reports to the PDF without a dialog, again and
//                                    again; says "printing n" before and "printed n" after each run
#include "platform/scriptedprompter.h"
#include "printing/report/cwkprintoutreport.h"

#include <QApplication>
#include <QLocale>
#include <QSqlDatabase>

#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 5 || args.at(1) != QLatin1String("print"))
        return 2;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    ScriptedPrompter prompter; // a message would otherwise wait for a click
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), CWkPrintout::DocumentConnection);
    db.setDatabaseName(args.at(2));
    if (!db.open())
        return 3;
    QList<int> ids;
    for (int i = 4; i < args.size(); ++i)
        ids << args.at(i).toInt();
    for (int n = 1;; ++n) {
        std::printf("printing %d\n", n);
        std::fflush(stdout);
        CWkPrintoutReport report(nullptr, ids);
        if (!report.print(CWkPrintout::OutputPdf, args.at(3), false))
            return 4;
        std::printf("printed %d\n", n);
        std::fflush(stdout);
    }
}
