#pragma once

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantMap>

class KQRDocument;

// Builds a follow-up document from the master data of the open document (the source): the
// schema, id counters, meta values, address lists, project data, the two company lists, the
// two logos and the source's report numbers, plus one new draft report. The source is only
// read; where its data went is recorded by the export command once the follow-up exists.
class KQRFollowUpBuilder
{
    Q_DECLARE_TR_FUNCTIONS(KQRFollowUpBuilder)
public:
    explicit KQRFollowUpBuilder(KQRDocument *source);

    // Builds into target (configured, not open; left open). True when the follow-up is
    // complete and committed; otherwise the user has been told and nothing is committed
    // beyond the schema.
    bool ExportMasterData(QSqlDatabase target);
    // Copies the rows of table that clause selects (with its bound values) from the source
    // into the same table of target, column by column by name, values bound as they are
    // (NULL stays NULL). The number of rows copied goes to *copied.
    bool insertMasterData(QSqlDatabase target, const QString &table, const QString &clause = QString(),
                          const QVariantMap &bindings = QVariantMap(), int *copied = nullptr);
    // Number of columns of the table in the source; -1 when there is no such table.
    int columnCount(const QString &table);

    // The draft number of the follow-up's report: "%0 (Entwurf)", at least three digits.
    static QString draftNumber(int highestSourceNumber);
    // Records in the source's working copy where its master data went, unless an earlier
    // export already did. False (reported) when the database refused it.
    bool recordExportedTo(const QString &targetPath);
    // The source's exportedTo value: found tells whether there is one; false with a null
    // text when the query failed (reported).
    static QString exportedToValue(bool &found);

private:
    bool copyMeta(QSqlDatabase target);
    bool copyLogos(QSqlDatabase target);
    bool copyReportNumbers(QSqlDatabase target);
    bool appendDraftReport(QSqlDatabase target);
    bool build(QSqlDatabase target);

    static QStringList columns(QSqlDatabase db, const QString &table);
    bool exportError();
    bool sqlWarning(const QString &text);

    KQRDocument *source;
    QString sourcePath;
};
