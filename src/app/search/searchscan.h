#pragma once

#include "document/lifecycle/fileidentity.h"

#include <QDate>
#include <QHash>
#include <QIcon>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>
#include <memory>
#include <vector>

// Whether a value as shown holds the search text: literally, as part of the value or as a
// whole word, with or without regard to case.
class SearchMatcher
{
public:
    SearchMatcher() = default;
    SearchMatcher(const QString &text, bool caseSensitive, bool wholeWord);
    bool matches(const QString &shown) const;

    // What a stored text's UTF-8 bytes alone tell (text that is not well-formed taken as SQLite
    // converts it): Unknown where only matches() on the text can (a whole word next to a
    // character beyond ASCII, characters that fold into the search text's case).
    enum Answer { No, Yes, Unknown };
    Answer decide(const char *utf8, int length) const;

private:
    QString text;
    Qt::CaseSensitivity sensitivity = Qt::CaseInsensitive;
    bool wholeWord = false;
    QRegularExpression pattern;
    // The text's bytes as compared: as they are, or (asciiFolded) an ASCII text in lower case.
    QByteArray bytes;
    bool asciiFolded = false;
    // The text is ASCII.
    bool ascii = false;
    // The byte of bytes that memchr looks for, and the next place of bytes in [from, end).
    int keyAt = 0;
    const char *find(const char *from, const char *end) const;
};

class QTreeWidgetItem;

// A date written as QLocale writes it in a format of day, month and year numbers alone
// ("dd.MM.yy"), without QLocale: the search shows years of reports' dates.
class DateDigits
{
public:
    DateDigits() = default;
    // usable() only where the format holds day, month and year numbers and no other letters
    // (names) or quotes.
    explicit DateDigits(const QString &format);
    bool usable() const { return !parts.isEmpty(); }
    // The date's text in out (room for Longest bytes), and its length; -1 where it is not
    // written (a date before the year 1).
    static const int Longest = 64;
    int write(const QDate &date, char *out) const;

private:
    // A number of the date with its width (1: as long as it is), or a character of the format.
    struct Part {
        char what; // 'd', 'M', 'y' or a character
        int width;
    };
    QVector<Part> parts;
};

// Counts the matching values of each section of every report stored in a document file, on
// several threads with a read-only connection each, and makes the items of the reports found. The caller
// reads the reports it names in skip itself (those changed since the file was copied, or with edits still
// pending).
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
    // How a report found is listed: "Bericht <number>", a child for each section holding the text.
    struct Look {
        QString reportTitle;
        QStringList sectionTitles;
        QIcon icon;
    };
    // Shared by the items of the reports one thread or window found.
    using SharedLook = std::shared_ptr<const Look>;
    // The sections kept in one table, read in one pass over it (told apart by a type column
    // where several).
    struct Group {
        QString table;
        QVector<int> members;            // indexes into the tables grouped
        QVector<int> rowTypes;           // of each member
        QStringList names;               // the columns read, each once
        QVector<QVector<int>> positions; // of each member's columns among names
        bool byType() const { return rowTypes.value(0, -1) >= 0; }
        // Selects the report id, the type where needed and the columns of the rows meeting
        // condition.
        QString statement(const QString &condition) const;
        // The member a row of statement() with that type belongs to (any type without a type
        // column); -1 for none.
        int member(int type) const { return byType() ? rowTypes.indexOf(type) : 0; }
    };
    static QVector<Group> groupsOf(const QVector<Table> &tables);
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
        // How values are shown: the window's locale and the texts of a flag set or not.
        QLocale locale;
        QString yes;
        QString no;
        QVariant::Type idType = QVariant::Int; // as the list of all reports types them
        QVariant::Type numberType = QVariant::String;
        SharedLook look;
        int sections = 0;
        QSet<int> skip;
        int reports = 0; // about as many as the file holds (ids far beyond are not read)
        int threads = 1;
    };
    // The item of each report with at least one matching value, by report id; those not taken
    // go with it.
    class Items
    {
    public:
        Items() = default;
        Items(const Items &) = delete;
        Items &operator=(const Items &) = delete;
        ~Items();
        // The caller's to keep; null for none.
        QTreeWidgetItem *take(int report);
        // The looks the items share, one for each thread that made them.
        const QVector<SharedLook> &looks() const { return shared; }

    private:
        friend class SearchScan;
        qint64 lowest = 0;
        std::vector<QTreeWidgetItem *> made;
        QVector<SharedLook> shared;
    };
    // False when the file could not be read as it was copied: nothing is known then. meanwhile
    // (if any) runs on the calling thread while the threads read, and always before true.
    static bool run(const Request &request, Items *items, const std::function<void()> &meanwhile = {});
    // The item of a report with counts matching values per section; null when none matches.
    // Its sections' items are added by addSectionItems() (when the report is first expanded).
    static QTreeWidgetItem *reportItem(const QVariant &id, QString number, const QVector<int> &counts,
                                       const SharedLook &look);
    static void addSectionItems(QTreeWidgetItem *report);

    // A value as the search compares it: flags as "Ja"/"Nein", dates and times in the short
    // format of the interface, everything else as text.
    static QString displayText(const QVariant &value);
    // The same in a given locale with given texts for flags (for threads that must not read the
    // default locale while the window may set it).
    static QString displayText(const QVariant &value, const QLocale &locale, const QString &yes,
                               const QString &no);
    // The key of a stored date or time among those shown once: the same text shows otherwise in
    // another column type, or stored as a blob.
    static QString shownKey(const QVariant &stored, QVariant::Type type);
};
