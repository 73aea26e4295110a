#pragma once

#include "app/reports/kqrreporttemplate.h"
#include "printing/cwkprintout.h"

#include <QFont>
#include <QString>
#include <QVector>

class QSqlRecord;

// The printout of a report template: the project's page frame with the template's title, then
// one entry per template line, its label in bold on the left and its text beside it, over as
// many pages as the entries need (a long text continues on the next page).
class CWkPrintoutTemplate : public CWkPrintout
{
    Q_OBJECT
public:
    CWkPrintoutTemplate(QObject *parent, const QString &title, const QVector<KQRReportTemplate::Line> &lines);

    bool init(Output o, const QString &path, bool ask) override;
    void print(Output o, const QString &path, bool ask);

    // The project row of the open document; false when there is none.
    static bool readProject(QSqlRecord &project);
    // A company or person of the company list as an address block; empty for no such row.
    static QString companyText(int id);

    // One line on paper: a piece of the label (on an entry's first lines) beside a piece of its
    // text. An entry's first line starts a new entry.
    struct PaperLine {
        QString label;
        QString text;
        bool entryStart = false;
    };
    // The index of the first paper line of every page: a page takes lines while they fit below
    // what is there (an entry after the first on a page is preceded by gap), and always one.
    static QVector<int> page_starts(const QVector<PaperLine> &lines, int lineHeight, int gap, int bodyHeight);

    QFont labelFont;

private:
    QVector<PaperLine> layout(QPainter &painter, int labelWidth, int textWidth) const;

    QVector<KQRReportTemplate::Line> m_lines;
};
