#pragma once

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

// Which reports may hold a search text, so the search reads those reports and no others.
//
// Every searchable value of every report, in the form the search compares it (dates and times
// as shown, case folded), is cut into words: runs of letters, digits and "_". Each word keeps
// the reports it occurs in, each company the reports whose rows name it. A text can only occur
// in a report whose words hold every word piece of the text; reports changed since the index
// was made are always read (the document's connection notes them through triggers of its
// own, kept in its temporary schema, never in the file). The index never decides a hit: the
// search compares the candidates' values as before, so it finds exactly what it found before.
class SearchIndex
{
public:
    // One value of a report: its text as the search compares it, or a company id.
    struct Value {
        QString text;
        int company = 0;
    };
    // Reads every report's searchable values on the connection and hands them out one by one.
    using Reader =
        std::function<bool(QSqlDatabase db, const std::function<void(int report, const Value &)> &)>;

    // Makes the index from what the connection holds now and starts noting changes; key names
    // what the texts depend on besides the data (the formats of dates and times).
    bool build(QSqlDatabase db, const Reader &reader, const QString &key);
    // Forgets the index; the connection (when open) stops noting changes.
    void clear(QSqlDatabase db);
    bool isBuilt() const { return built; }
    QString key() const { return buildKey; }
    // Reports changed since the index was made; false when they cannot be read.
    static bool changedReports(QSqlDatabase db, QSet<int> *reports);

    // The reports that may hold the text (case folded) or name one of the companies. False
    // when the text has no word piece to look up: then every report may hold it.
    bool candidates(const QString &foldedText, const QSet<int> &companies, QSet<int> *reports) const;

    // The word pieces of a case-folded text.
    static QStringList wordPieces(const QString &folded);
    static bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

    // For the benchmark: words and bytes of the report lists.
    int wordCount() const { return words.size(); }
    qint64 postingBytes() const;

private:
    int wordId(const QChar *text, int length);
    void addPosting(QVector<quint32> &list, int report);
    static QByteArray encode(QVector<quint32> &reports);
    static void decodeInto(const QByteArray &encoded, QSet<int> *reports);
    static bool installTriggers(QSqlDatabase db, QString *error);
    static void dropTriggers(QSqlDatabase db);

    bool built = false;
    QString buildKey;
    // Words and their report lists (sorted ids, each the difference to the one before it in
    // seven-bit groups).
    QVector<QString> words;
    QVector<QByteArray> wordReports;
    QHash<int, QByteArray> companyReports;
    // Open addressing over the words while the index is made.
    QVector<int> wordSlots;
};
