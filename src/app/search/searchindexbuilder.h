#pragma once

#include "app/search/searchindex.h"
#include "app/search/searchindexfile.h"

#include <QHash>
#include <QLocale>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

// What the index reads of each report and how its values read as the search compares them.
// Made on the window's thread (it knows the models' column types and the texts of the
// interface) and read by any thread.
struct SearchIndexSource {
    // The rows of a table of a report's sections: a statement selecting the report id and the
    // columns, ":type" bound to type when not -1; QVariant::Invalid types a company column.
    struct Rows {
        QString statement;
        int type = -1;
        QVector<QVariant::Type> columns;
    };
    QStringList reportFields;
    QVector<QVariant::Type> reportTypes;
    QVector<Rows> rows;
    // The report field that is a flag indexed as the word specimen when set.
    QString specimenField;
    QString specimen;
    QString yes;
    QString no;
    QLocale locale;
};

// Reads reports of a connection piece by piece in ascending id order into an index begun for
// them, from the report after the one given up to upTo.
class SearchIndexReader
{
public:
    SearchIndexReader(const SearchIndexSource &source, QSqlDatabase db, qint64 after, qint64 upTo);
    // Hands index the values of up to count reports after the last one read; *end when no report
    // of the range follows them. False when the connection could not read them.
    bool readPiece(SearchIndex *index, int count, bool *end);
    // Hands index every report of the range; false when stopped or they could not be read.
    bool readAll(SearchIndex *index, const std::atomic<bool> &stopping);
    // Lets go of the statements, so nothing of the index is open on the connection.
    void release() { statements.clear(); }

    // A stored value of a column of that type, as the search compares it, case folded.
    QString folded(const QVariant &stored, QVariant::Type type);

private:
    // The statements of the reports (then limit) and of each table's rows up to rowsUpTo.
    bool prepare(const QString &limit, const QString &rowsUpTo);
    bool readReports(QSqlQuery *query, int count, QVector<int> *ids, QVector<QVariant> *values);
    void addReport(SearchIndex *index, int report, const QVariant *values);
    void addRow(SearchIndex *index, const SearchIndexSource::Rows &table, int report, const QVariant *values);

    const SearchIndexSource &source;
    QSqlDatabase db;
    qint64 after;
    const qint64 upTo;
    QVector<QSqlQuery> statements;
    // Dates and times as shown by stored text: they repeat over years of reports.
    QHash<QString, QString> shown;
};

// Makes the index of a document file on threads of their own, each reading a range of its
// reports through a read-only connection, behind the window's own work. The ranges' indexes are
// joined into one in report order and kept for the file's next open. Nothing is made when the
// file is not in the identity given when the reading starts and ends, or when stopped.
class SearchIndexBuilder
{
public:
    // Starts at once; done runs on a builder's thread when the index is made (or could not be),
    // not when stopped.
    SearchIndexBuilder(const QString &path, const SearchIndexFile::Identity &identity,
                       const SearchIndexSource &source, const QString &key, int threads,
                       std::function<void()> done = {});
    ~SearchIndexBuilder();
    SearchIndexBuilder(const SearchIndexBuilder &) = delete;
    SearchIndexBuilder &operator=(const SearchIndexBuilder &) = delete;

    bool isDone() const;
    // Waits for the threads; the whole index of the file (finished), or false when it could not
    // be made.
    bool take(SearchIndex *whole);
    // Stops the reading as soon as SQLite can and waits for the threads.
    void stop();
    QString key() const { return buildKey; }
    // The threads a builder uses on this computer: one core is left to the window.
    static int defaultThreads();

private:
    void run(int threads, std::function<void()> done);
    bool reportRanges(int parts, QVector<qint64> *bounds);
    bool readRange(qint64 after, qint64 upTo, SearchIndex *part);
    bool openReadOnly(QSqlDatabase *db, const QString &connection);

    const QString file;
    const SearchIndexFile::Identity identity;
    const SearchIndexSource source;
    const QString buildKey;
    std::atomic<bool> stopping{false};
    mutable std::mutex mutex;
    bool ended = false;
    bool made = false;
    SearchIndex result;
    std::thread thread;
};
