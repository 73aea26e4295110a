#pragma once

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVector>

#include <limits>

// Which reports may hold a search text, so the search reads those reports and no others.
//
// Every searchable value of every report, in the form the search compares it (dates and times
// as shown, case folded), is cut into words: runs of letters, digits and "_". Each word keeps
// the reports it occurs in, each company the reports whose rows name it. A text can only occur
// in a report whose words hold every word piece of the text; reports changed since the index
// was begun, also while it was made, are always read (the document's connection notes them
// through triggers of its own, kept in its temporary schema, never in the file). The index
// never decides a hit: the search compares the candidates' values as before, so it finds
// exactly what it found before.
class SearchIndex
{
    // A report list: sorted ids, each the difference to the one before it in seven-bit groups.
    // A list read from kept bytes points into them and holds them: copied into new memory, the
    // lists of years of reports cost the first search after an open up to 20 ms.
    struct Postings {
        QByteArray storage;
        QByteArray bytes;
        quint32 last = 0;
    };

public:
    // One value of a report: its text as the search compares it, or a company id.
    struct Value {
        QString text;
        int company = 0;
        bool isCompany = false; // 0 is a company id too
    };

    // Made in pieces of up to PieceReports reports in ascending id order, so a window can make
    // it between other work: begin() starts noting changes before the first value is read;
    // beginPiece() names the piece's reports, add() takes their values (those of other reports
    // are dropped), endPiece() files them; finish() makes the index usable. key names what the
    // texts depend on besides the data (the formats of dates and times).
    static const int PieceReports = 64;
    bool begin(QSqlDatabase db, const QString &key);
    void beginPiece(const QVector<int> &reports);
    void add(int report, const Value &value);
    void endPiece();
    void finish();
    // The same without noting changes: an index of some reports of a file, made to be joined.
    void beginPart(const QString &key);
    // Appends the reports of part (finished), all of them after those of this index.
    void join(const SearchIndex &part);
    // Takes whole (finished, of the same key) in place of an index just begun, whose notes of
    // changes go on; false when they do not fit.
    bool adopt(SearchIndex &&whole);
    // Forgets the index; the connection (when open) stops noting changes.
    void clear(QSqlDatabase db);
    bool isBuilt() const { return built; }
    bool isBuilding() const { return building; }
    QString key() const { return buildKey; }
    // Reports changed since the index was begun; false when they cannot be read.
    static bool changedReports(QSqlDatabase db, QSet<int> *reports);

    // The whole index and the reports changed since it was begun, as bytes to keep between runs;
    // and an index just begun made whole from such bytes, its change notes joined by the kept
    // changed reports (so they are read). restore() checks every length and report
    // list and keeps nothing of bytes that do not hold together, were made for another key or
    // name more than maxChanged changed reports; *changed tells how many they named.
    QByteArray save(const QSet<int> &changed) const;
    bool restore(QSqlDatabase db, const QByteArray &bytes, const QString &key, int maxChanged, int *changed);
    // The same in two steps: the bytes read on any thread, then taken on the connection's.
    struct Kept {
        QString key;
        QVector<QString> words;
        QVector<Postings> wordReports;
        QHash<int, Postings> companyReports;
        QVector<int> changed;
    };
    static bool read(const QByteArray &bytes, const QString &key, int maxChanged, Kept *kept);
    bool restore(QSqlDatabase db, Kept &&kept, int *changed);

    // The reports that may hold the text (case folded) or name one of the companies. False
    // when the text has no word piece to look up, or may be in more than most reports: then
    // every report is read.
    bool candidates(const QString &foldedText, const QSet<int> &companies, QSet<int> *reports,
                    int most = std::numeric_limits<int>::max()) const;

    // The word pieces of a case-folded text.
    static QStringList wordPieces(const QString &folded);
    static bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

    // For the benchmark: words and bytes of the report lists.
    int wordCount() const { return words.size(); }
    qint64 postingBytes() const;

private:
    int wordId(const QChar *text, int length);
    static void append(Postings &list, quint32 report);
    // Appends a list of later reports.
    static void append(Postings &list, const Postings &later);
    void dropBuildState();
    static void decodeInto(const QByteArray &encoded, QSet<int> *reports);
    static int countOf(const QByteArray &encoded);
    // Whether encoded is a list of ascending reports ending with last.
    static bool wellFormed(const QByteArray &encoded, quint32 last);
    static bool installTriggers(QSqlDatabase db, QString *error);
    static void dropTriggers(QSqlDatabase db);

    bool built = false;
    bool building = false;
    QString buildKey;
    QVector<QString> words;
    QVector<Postings> wordReports;
    QHash<int, Postings> companyReports;
    // While the index is made: open addressing over the words, and for each word or company the
    // piece's reports holding it as bits, filed in report order when the piece is whole.
    QVector<int> wordSlots;
    QVector<int> pieceReports;
    QVector<quint64> pieceWordBits;
    QVector<int> pieceWords;
    QHash<int, quint64> pieceCompanyBits;
};
