#pragma once

#include "document/lifecycle/fileidentity.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QVariant>
#include <QVector>

// Whether a value as shown holds the search text: literally, as part of the value or as a
// whole word, with or without regard to case.
class SearchMatcher
{
public:
    SearchMatcher() = default;
    SearchMatcher(const QString &text, bool caseSensitive, bool wholeWord);
    bool matches(const QString &shown) const;

private:
    QString text;
    Qt::CaseSensitivity sensitivity = Qt::CaseInsensitive;
    bool wholeWord = false;
    QRegularExpression pattern;
};

// Counts the matching values of each section of every report stored in a document file, on
// several threads with a read-only connection each. The caller reads the reports it names in
// skip itself (those changed since the file was copied, or with edits still pending).
class SearchScan
{
public:
    struct Field {
        QString name;
        QVariant::Type type; // as the list of all reports types it
        int section;
        bool specimen; // a flag shown as the specimen text when set
    };
    struct Column {
        QString name;
        QVariant::Type type; // QVariant::Invalid: a company id
    };
    // The rows of a section kept in a table, with rowType >= 0 where a table holds several.
    struct Table {
        QString table;
        int rowType;
        int section;
        QVector<Column> columns;
    };
    struct Request {
        QString file;
        FileIdentity state; // the file as it was copied; another state is not read
        QString text;
        bool caseSensitive = false;
        bool wholeWord = false;
        QVector<Field> fields;
        QVector<Table> tables;
        QSet<int> companies; // the companies whose names hold the text
        QString specimen;
        int sections = 0;
        QSet<int> skip;
        int threads = 1;
    };
    // Report id -> matching values per section, for the reports with at least one. False when
    // the file could not be read as it was copied: nothing is known then.
    static bool run(const Request &request, QHash<int, QVector<int>> *hits);

    // A value as the search compares it: flags as "Ja"/"Nein", dates and times in the short
    // format of the interface, everything else as text.
    static QString displayText(const QVariant &value);
};
