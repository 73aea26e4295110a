#pragma once

#include <QCoreApplication>
#include <QString>
#include <QVector>

#include <functional>

class QSqlRecord;

// A report template of this program: an XML file that names what a printout of the project
// shows, and nothing else (it holds no code). The root element "report" carries the title;
// each "field" prints a column of the project row under its label, each "company" the
// project participant whose company row a column names. An item with a "show" column prints
// only while that column is set, as the project-data dialog's boxes choose.
class KQRReportTemplate
{
    Q_DECLARE_TR_FUNCTIONS(KQRReportTemplate)
public:
    struct Item {
        bool company = false;
        QString label;
        QString column;
        QString show;
    };
    // One printed entry: its label and its text (lines separated by '\n').
    struct Line {
        QString label;
        QString text;
    };

    // Where the template commands look, settings group "Reports".
    static const QString SettingsGroup;            // "Reports"
    static const QString StdReportDirKey;          // "stdReportDir", folder of the project data sheet
    static const QString StdProjectDataRepKey;     // "stdProjectDataRep", its file name
    static const QString StdProjectDataRepDefault; // "ProjectDataReport.xml"
    static const QString UserReportDirKey;         // "userReportDir", folder of the last own template
    // The default of both folders: "reports" in the program's folder.
    static QString defaultFolder();

    // A template is a few KB; a file far beyond that is no template of this program.
    static constexpr qint64 MaxFileSize = 1024 * 1024;
    static constexpr int MaxItems = 1000;

    // Reads the template; false with errorText() saying why.
    bool load(const QString &path);
    // Every column the items name exists in the project row; false with errorText() naming
    // the first that does not.
    bool fitsProject(const QSqlRecord &project);
    // The entries to print for this project; company gives the text of a company row by id
    // (empty when there is none).
    QVector<Line> lines(const QSqlRecord &project, const std::function<QString(int id)> &company) const;

    QString title() const { return m_title; }
    const QVector<Item> &items() const { return m_items; }
    QString errorText() const { return m_error; }

private:
    QString m_title;
    QVector<Item> m_items;
    QString m_error;
};
