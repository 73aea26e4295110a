#include "app/search/searchscan.h"

#include "document/kqrdocumentschema.h"
#include "document/kqrsqltablemodel.h"
#include "document/lifecycle/backgroundread.h"
#include "document/lifecycle/databasecheck.h"
#include "document/lifecycle/trackeddatabase.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QTime>
#include <QTreeWidgetItem>
#include <QtAlgorithms>

#include <sqlite3.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <cstring>
#include <limits>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

SearchMatcher::SearchMatcher(const QString &text, bool caseSensitive, bool wholeWord)
    : text(text), sensitivity(caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive), wholeWord(wholeWord)
{
    if (wholeWord) {
        // The typed text is literal; its ends must not touch a word character, which for a
        // text like "C++" is what a word boundary cannot express.
        pattern = QRegularExpression(QStringLiteral("(?<!\\w)") + QRegularExpression::escape(text) +
                                         QStringLiteral("(?!\\w)"),
                                     QRegularExpression::UseUnicodePropertiesOption);
    }
    // Bytes decide only for a text that is itself well-formed (no lone surrogate).
    const QByteArray utf8 = text.toUtf8();
    if (text.isEmpty() || QString::fromUtf8(utf8) != text)
        return;
    ascii = std::all_of(utf8.cbegin(), utf8.cend(), [](char c) { return uchar(c) < 0x80; });
    // Without letters, an ASCII text has no case, and no character folds into it.
    const bool letters = std::any_of(utf8.cbegin(), utf8.cend(), [](char c) {
        const char lower = char(c | 0x20);
        return lower >= 'a' && lower <= 'z';
    });
    if (wholeWord || caseSensitive || (ascii && !letters)) {
        // The whole word is found case for case too.
        bytes = utf8;
        // Looked for by its rarest byte in text: the fewer false starts, the faster memchr is.
        const auto commonness = [](uchar c) {
            static const char letters[] = "qxyjvpzkwfbmcoglu"
                                          "hdatsrine";
            if (c == ' ')
                return 30;
            const char *letter = c >= 'a' && c <= 'z' ? std::strchr(letters, c) : nullptr;
            return letter ? 4 + int(letter - letters) : c >= 0x80 ? 3 : 2;
        };
        for (int i = 1; i < bytes.size(); ++i) {
            if (commonness(uchar(bytes.at(i))) < commonness(uchar(bytes.at(keyAt))))
                keyAt = i;
        }
    } else if (ascii) {
        bytes = utf8.toLower();
        asciiFolded = true;
    }
}

const char *SearchMatcher::find(const char *from, const char *end) const
{
    const int n = bytes.size();
    const char key = bytes.at(keyAt);
    for (const char *at = from + keyAt; end - at >= n - keyAt; ++at) {
        at = static_cast<const char *>(std::memchr(at, key, size_t(end - at - (n - keyAt) + 1)));
        if (!at)
            return nullptr;
        if (std::memcmp(at - keyAt, bytes.constData(), size_t(n)) == 0)
            return at - keyAt;
    }
    return nullptr;
}

bool SearchMatcher::matches(const QString &shown) const
{
    if (wholeWord)
        return shown.contains(text) && pattern.match(shown).hasMatch();
    return shown.contains(text, sensitivity);
}

namespace
{
// Whether an ASCII text in lower case is in bytes, ASCII letters compared without case.
bool containsFolded(const char *bytes, int length, const QByteArray &lower)
{
    const int n = lower.size();
    const char *needle = lower.constData();
    const char *end = bytes + length;
    auto sameAt = [&](const char *at) {
        for (int j = 1; j < n; ++j) {
            const char c = (needle[j] >= 'a' && needle[j] <= 'z') ? char(at[j] | 0x20) : at[j];
            if (c != needle[j])
                return false;
        }
        return true;
    };
    const char first = needle[0];
    const char upper = (first >= 'a' && first <= 'z') ? char(first - 0x20) : first;
#if defined(__SSE2__)
    // The places of the first character in either case, sixteen bytes at a time.
    if (length < n)
        return false;
    const char *const last = end - n;
    const __m128i lowerFirst = _mm_set1_epi8(first);
    const __m128i upperFirst = _mm_set1_epi8(upper);
    const char *at = bytes;
    for (; last - at >= 15; at += 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i *>(at));
        auto places = uint(_mm_movemask_epi8(
            _mm_or_si128(_mm_cmpeq_epi8(chunk, lowerFirst), _mm_cmpeq_epi8(chunk, upperFirst))));
        for (; places; places &= places - 1) {
            if (sameAt(at + qCountTrailingZeroBits(places)))
                return true;
        }
    }
    for (; at <= last; ++at) {
        if ((*at == first || *at == upper) && sameAt(at))
            return true;
    }
    return false;
#else
    // The next place of the first character in either case, each found with memchr.
    auto next = [&](const char *from, char c) {
        const auto *at = from + n <= end
                             ? static_cast<const char *>(std::memchr(from, c, size_t(end - from - n + 1)))
                             : nullptr;
        return at ? at : end;
    };
    const char *atLower = next(bytes, first);
    const char *atUpper = upper == first ? end : next(bytes, upper);
    while (atLower != end || atUpper != end) {
        const bool lowerFirst = atLower < atUpper;
        const char *at = lowerFirst ? atLower : atUpper;
        if (sameAt(at))
            return true;
        if (lowerFirst)
            atLower = next(at + 1, first);
        else
            atUpper = next(at + 1, upper);
    }
    return false;
#endif
}

// Qt folds two characters beyond ASCII into ASCII letters: U+017F (long s) and U+212A (Kelvin
// sign). Whatever a conversion makes of bytes that are not well-formed, the last byte of a
// character carries its lowest six bits: BF for the one, AA for the other.
bool mayFoldIntoAscii(const char *bytes, int length)
{
    return std::memchr(bytes, '\xBF', size_t(length)) || std::memchr(bytes, '\xAA', size_t(length));
}

// A word character as the whole-word pattern takes it, where the byte alone tells: -1 for a
// byte beyond ASCII.
int wordByte(unsigned char c)
{
    if (c >= 0x80)
        return -1;
    const unsigned char lower = c | 0x20;
    return (c >= '0' && c <= '9') || (lower >= 'a' && lower <= 'z') || c == '_';
}

// A run of a date or time format as QLocale reads it: a character as often as it stands in a
// row, or quoted text (a quote, with the text between the quotes).
struct FormatRun {
    QChar c;
    int repeat;
    QString quoted;
};

QVector<FormatRun> formatRuns(const QString &format)
{
    QVector<FormatRun> runs;
    for (int i = 0; i < format.size();) {
        const QChar c = format.at(i);
        if (c == QLatin1Char('\'')) {
            // Quoted text, '' standing for a quote.
            const int end = format.indexOf(QLatin1Char('\''), i + 1);
            runs.append({c, 1, end < 0 ? format.mid(i + 1) : format.mid(i + 1, end - i - 1)});
            i = end < 0 ? format.size() : end + 1;
            continue;
        }
        int repeat = 1;
        while (i + repeat < format.size() && format.at(i + repeat) == c)
            ++repeat;
        runs.append({c, repeat, QString()});
        i += repeat;
    }
    return runs;
}

// Whether a run of a letter shows a number: of the day, month, year, hour, minute, second or
// millisecond.
bool numberRun(QChar letter, int repeat)
{
    const char16_t c = letter.unicode();
    return ((c == u'd' || c == u'M' || c == u'h' || c == u'H' || c == u'm' || c == u's') && repeat <= 2) ||
           (c == u'y' && (repeat == 2 || repeat == 4)) || (c == u'z' && (repeat == 1 || repeat == 3));
}
} // namespace

SearchMatcher::Answer SearchMatcher::decide(const char *utf8, int length) const
{
    if (bytes.isEmpty())
        return Unknown;
    // ASCII bytes are the same characters in any conversion, well-formed or not, and no other
    // bytes convert into them.
    if (asciiFolded) {
        if (containsFolded(utf8, length, bytes))
            return Yes;
        return mayFoldIntoAscii(utf8, length) ? Unknown : No;
    }
    // Beyond ASCII, a well-formed text holds another's characters exactly where it holds their
    // bytes.
    if (!ascii && !TrackedDatabase::wellFormedUtf8(reinterpret_cast<const unsigned char *>(utf8), length))
        return Unknown;
    const int n = bytes.size();
    const char *end = utf8 + length;
    bool unsure = false;
    for (const char *at = utf8; at + n <= end; ++at) {
        at = find(at, end);
        if (!at)
            break;
        if (!wholeWord)
            return Yes;
        // Neither end may touch a word character; beyond ASCII only the pattern can tell.
        const int before = at == utf8 ? 0 : wordByte(uchar(at[-1]));
        const int after = at + n == end ? 0 : wordByte(uchar(at[n]));
        if (before == 0 && after == 0)
            return Yes;
        unsure = unsure || ((before < 0 || after < 0) && before != 1 && after != 1);
    }
    return unsure ? Unknown : No;
}

DateDigits::DateDigits(const QString &format)
{
    int length = 0;
    for (const FormatRun &run : formatRuns(format)) {
        const bool date = run.c == QLatin1Char('d') || run.c == QLatin1Char('M') || run.c == QLatin1Char('y');
        if (run.c == QLatin1Char('\'') || run.c.unicode() >= 0x80 ||
            (run.c.isLetter() && !(date && numberRun(run.c, run.repeat)))) {
            parts.clear();
            return;
        }
        if (date) {
            parts.append({char(run.c.unicode()), run.repeat});
            length += run.c == QLatin1Char('y') ? 10 : 2;
        } else {
            // A character of its own, as often as it stands.
            for (int k = 0; k < run.repeat; ++k)
                parts.append({char(run.c.unicode()), 1});
            length += run.repeat;
        }
        if (length > Longest) {
            parts.clear();
            return;
        }
    }
}

int DateDigits::write(const QDate &date, char *out) const
{
    if (!date.isValid() || date.year() < 1)
        return -1;
    char *at = out;
    const auto number = [&](int value, int width) {
        char digits[16];
        const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
        for (int pad = width - int(end - digits); pad > 0; --pad)
            *at++ = '0';
        at = std::copy(static_cast<const char *>(digits), static_cast<const char *>(end), at);
    };
    for (const Part &part : parts) {
        switch (part.what) {
        case 'd':
            number(date.day(), part.width);
            break;
        case 'M':
            number(date.month(), part.width);
            break;
        case 'y':
            number(part.width == 2 ? date.year() % 100 : date.year(), part.width);
            break;
        default:
            *at++ = part.what;
        }
    }
    return int(at - out);
}

QString SearchScan::shownKey(const QVariant &stored, QVariant::Type type)
{
    QString key(2, QChar(ushort(type)));
    key[1] = QChar(ushort(stored.isNull() ? 0 : stored.userType()));
    if (!stored.isNull())
        key += stored.toString();
    return key;
}

QString SearchScan::displayText(const QVariant &value)
{
    // A translation or the default locale only where the value needs it: most values are texts,
    // and the search asks for every one.
    switch (value.userType()) {
    case QMetaType::Bool:
        return value.toBool() ? QCoreApplication::translate("KQRSearchWidget", "Ja")
                              : QCoreApplication::translate("KQRSearchWidget", "Nein");
    case QMetaType::QDate:
    case QMetaType::QTime:
    case QMetaType::QDateTime:
        return displayText(value, QLocale(), QString(), QString());
    default:
        return value.toString();
    }
}

QString SearchScan::displayText(const QVariant &value, const QLocale &locale, const QString &yes,
                                const QString &no)
{
    switch (value.userType()) {
    case QMetaType::Bool:
        return value.toBool() ? yes : no;
    case QMetaType::QDate:
        return locale.toString(value.toDate(), QLocale::ShortFormat);
    case QMetaType::QTime:
        return locale.toString(value.toTime(), QLocale::ShortFormat);
    case QMetaType::QDateTime:
        return locale.toString(value.toDateTime(), QLocale::ShortFormat);
    default:
        return value.toString();
    }
}

QVector<SearchScan::Group> SearchScan::groupsOf(const QVector<Table> &tables)
{
    QVector<Group> groups;
    for (int t = 0; t < tables.size(); ++t) {
        const Table &def = tables.at(t);
        auto group =
            std::find_if(groups.begin(), groups.end(), [&](const Group &g) { return g.table == def.table; });
        if (group == groups.end()) {
            groups.append(Group{def.table, {}, {}, {}, {}});
            group = groups.end() - 1;
        }
        group->members << t;
        group->rowTypes << def.rowType;
        QVector<int> at;
        for (const Column &c : def.columns) {
            int position = group->names.indexOf(c.name);
            if (position < 0) {
                position = group->names.size();
                group->names << c.name;
            }
            at << position;
        }
        group->positions << at;
    }
    return groups;
}

QString SearchScan::Group::statement(const QString &condition) const
{
    // Table and column names are the program's own constants; types are numbers.
    QString sql = QStringLiteral("SELECT entry_id, %1%2 FROM %3 WHERE %4")
                      .arg(byType() ? QStringLiteral("type, ") : QString(), names.join(QStringLiteral(", ")),
                           table, condition);
    if (byType()) {
        QStringList types;
        for (const int type : rowTypes)
            types << QString::number(type);
        sql += QStringLiteral(" AND type IN (%1)").arg(types.join(QLatin1Char(',')));
    }
    return sql;
}

namespace
{
// A part of the work: the reports with ids from first to last (group -1), or the rows of a
// group's table with row ids from first to last. Any table is read in row id order, so no
// index of the file is needed.
struct Share {
    int group;
    qint64 first;
    qint64 last;
};

// What the threads find, by report id less the lowest: each report's matching values per
// section (added to by several threads), and the report's id and number as the list gives them.
struct Tally {
    Tally(qint64 lowest, qint64 highest, int sections)
        : lowest(lowest), reports(int(highest - lowest + 1)), sections(sections),
          counts(new std::atomic<int>[size_t(reports) * size_t(sections)]), ids(size_t(reports)),
          numbers(size_t(reports)), listed(size_t(reports), 0)
    {
        for (size_t i = 0; i < size_t(reports) * size_t(sections); ++i)
            counts[i] = 0;
    }
    bool holds(qint64 report) const { return report >= lowest && report < lowest + reports; }
    void add(qint64 report, int section, int count)
    {
        counts[size_t(report - lowest) * size_t(sections) + size_t(section)].fetch_add(
            count, std::memory_order_relaxed);
    }
    const qint64 lowest;
    const int reports;
    const int sections;
    std::unique_ptr<std::atomic<int>[]> counts;
    // Each written by the one thread reading the report.
    std::vector<QVariant> ids;
    std::vector<QString> numbers;
    std::vector<char> listed;
};

// The answers for short stored values of a column type, in a table of fixed size where each
// value has one place: a value met again is found there, another one takes its place.
class ShortAnswers
{
public:
    static constexpr int Longest = 22;
    struct Slot {
        quint8 type = 0;
        quint8 kind = 0;
        quint8 size = 0;
        bool known = false;
        bool match = false;
        char bytes[Longest] = {};
    };

    // The place of the value; known is false where it holds no answer for it yet.
    Slot &slot(int type, int kind, const char *data, int size)
    {
        quint64 hash = 14695981039346656037ULL;
        const auto mix = [&](uchar byte) { hash = (hash ^ byte) * 1099511628211ULL; };
        mix(uchar(type));
        mix(uchar(kind));
        for (int i = 0; i < size; ++i)
            mix(uchar(data[i]));
        Slot &at = table[size_t(hash >> 50)];
        if (!at.known || at.type != quint8(type) || at.kind != quint8(kind) || at.size != size ||
            (size > 0 && std::memcmp(at.bytes, data, size_t(size)) != 0)) {
            at.type = quint8(type);
            at.kind = quint8(kind);
            at.size = quint8(size);
            at.known = false;
            // An empty value may come without bytes (a null pointer).
            if (size > 0)
                std::memcpy(at.bytes, data, size_t(size));
        }
        return at;
    }

private:
    std::vector<Slot> table = std::vector<Slot>(size_t(1) << 14);
};

// The characters a date or time format of numbers shows in locale; empty where it may show
// others (names of days or months, texts for before or after noon, time zones).
QString formatCharacters(const QString &format, const QLocale &locale)
{
    QString shown = QString(locale.negativeSign());
    for (char16_t digit = u'0'; digit <= u'9'; ++digit)
        shown += QChar(digit);
    for (const FormatRun &run : formatRuns(format)) {
        if (run.c == QLatin1Char('\''))
            shown += run.quoted + QLatin1Char('\'');
        else if (!run.c.isLetter())
            shown += QString(run.repeat, run.c);
        else if (!numberRun(run.c, run.repeat))
            return QString();
    }
    return shown;
}

// Whether a value of a type, as the search shows it in locale, can hold the text at all:
// numbers, flags and dates or times in formats of numbers show only a few characters.
bool mayShow(QVariant::Type type, const QString &text, const QLocale &locale, const QString &yes,
             const QString &no)
{
    QString shown;
    switch (type) {
    case QVariant::Bool:
        shown = yes + no;
        break;
    case QVariant::Int:
    case QVariant::UInt:
    case QVariant::LongLong:
    case QVariant::ULongLong:
    case QVariant::Double:
        // As QVariant shows them: C digits, signs, exponent, "inf" and "nan".
        shown = QStringLiteral("0123456789-+.einfa");
        break;
    case QVariant::Date:
    case QVariant::Time:
    case QVariant::DateTime:
        // Shown through the format only where the locale is not the system's.
        if (locale.zeroDigit() != QLatin1Char('0') || locale == QLocale::system())
            return true;
        shown = formatCharacters(type == QVariant::Date   ? locale.dateFormat(QLocale::ShortFormat)
                                 : type == QVariant::Time ? locale.timeFormat(QLocale::ShortFormat)
                                                          : locale.dateTimeFormat(QLocale::ShortFormat),
                                 locale);
        if (shown.isEmpty())
            return true;
        break;
    default:
        return true;
    }
    // A value holding the text holds each of its characters, in some case.
    return std::all_of(text.cbegin(), text.cend(),
                       [&](QChar c) { return shown.contains(c, Qt::CaseInsensitive); });
}

// By type: whether its values can show the text at all.
using Shows = std::array<bool, QVariant::DateTime + 1>;

// One thread's reading: shares taken one after the other while any is left.
class Reader
{
public:
    Reader(const SearchScan::Request &request, const QVector<SearchScan::Field> &fields,
           const QVector<SearchScan::Table> &tables, const QVector<SearchScan::Group> &groups,
           const DateDigits &dates, Tally &tally)
        : request(request), fields(fields), tables(tables), groups(groups), tally(tally),
          matcher(request.text, request.caseSensitive, request.wholeWord), dates(dates),
          locale(request.locale), yes(request.yes.constData(), request.yes.size()),
          no(request.no.constData(), request.no.size())
    {
    }

    bool read(sqlite3 *db, const Share &share)
    {
        return share.group < 0 ? readReports(db, share) : readRows(db, share);
    }

private:
    // Whether a value shows the text. Numbers show as their digits; dates and times repeat over
    // years of reports: the answer for each short stored value of a type is worked out once.
    bool shownMatches(sqlite3_stmt *row, int column, QVariant::Type type)
    {
        const auto work = [&] {
            return matcher.matches(SearchScan::displayText(
                KQRSqlTableModel::typedValue(TrackedDatabase::columnValue(row, column), type), locale, yes,
                no));
        };
        const int kind = sqlite3_column_type(row, column);
        // A stored date as the list reads it ("2014-03-04"): written in the format's digits, each
        // date of years of reports once.
        if (type == QVariant::Date && kind == SQLITE_TEXT && dates.usable()) {
            const QDate date = KQRDocumentSchema::dateOfText(
                reinterpret_cast<const char *>(sqlite3_column_text(row, column)),
                sqlite3_column_bytes(row, column));
            char shown[DateDigits::Longest];
            const int length = date.isValid() ? dates.write(date, shown) : -1;
            const SearchMatcher::Answer answer =
                length < 0 ? SearchMatcher::Unknown : matcher.decide(shown, length);
            if (answer != SearchMatcher::Unknown)
                return answer == SearchMatcher::Yes;
        }
        qint64 number = 0;
        double real = 0;
        const char *data = nullptr;
        int size = 0;
        switch (kind) {
        case SQLITE_TEXT:
            data = reinterpret_cast<const char *>(sqlite3_column_text(row, column));
            size = sqlite3_column_bytes(row, column);
            break;
        case SQLITE_INTEGER:
            number = sqlite3_column_int64(row, column);
            if (type == QVariant::LongLong ||
                (type == QVariant::Int && number >= std::numeric_limits<int>::min() &&
                 number <= std::numeric_limits<int>::max())) {
                char digits[24];
                const auto written = std::to_chars(digits, digits + sizeof digits, number);
                const SearchMatcher::Answer answer = matcher.decide(digits, int(written.ptr - digits));
                if (answer != SearchMatcher::Unknown)
                    return answer == SearchMatcher::Yes;
            }
            data = reinterpret_cast<const char *>(&number);
            size = int(sizeof number);
            break;
        case SQLITE_FLOAT:
            real = sqlite3_column_double(row, column);
            data = reinterpret_cast<const char *>(&real);
            size = int(sizeof real);
            break;
        case SQLITE_NULL:
            break;
        default:
            return work();
        }
        if (size > ShortAnswers::Longest)
            return work();
        ShortAnswers::Slot &slot = answers.slot(type, kind, data, size);
        if (!slot.known) {
            slot.known = true;
            slot.match = work();
        }
        return slot.match;
    }

    // Whether a column's value shows the text: a stored text of a text column from its bytes
    // where they decide, else from the text as shown.
    bool valueMatches(sqlite3_stmt *row, int column, QVariant::Type type)
    {
        if (type != QVariant::String)
            return shownMatches(row, column, type);
        if (sqlite3_column_type(row, column) == SQLITE_TEXT) {
            const char *text = reinterpret_cast<const char *>(sqlite3_column_text(row, column));
            const SearchMatcher::Answer answer = matcher.decide(text, sqlite3_column_bytes(row, column));
            if (answer != SearchMatcher::Unknown)
                return answer == SearchMatcher::Yes;
        }
        return matcher.matches(TrackedDatabase::columnValue(row, column).toString());
    }

    bool readReports(sqlite3 *db, const Share &share)
    {
        QStringList names;
        for (const SearchScan::Field &field : fields)
            names << field.name;
        // Field names are the program's own constants; the ids are numbers.
        const QString sql = QStringLiteral("SELECT id, number, %1 FROM entry WHERE id BETWEEN %2 AND %3")
                                .arg(names.join(QStringLiteral(", ")))
                                .arg(share.first)
                                .arg(share.last);
        return TrackedDatabase::eachRow(db, sql.toUtf8(), [&](sqlite3_stmt *row) {
            const qint64 report = sqlite3_column_int64(row, 0);
            if (!tally.holds(report) || request.skip.contains(int(report)))
                return;
            const int slot = int(report - tally.lowest);
            tally.listed[size_t(slot)] = 1;
            // As the list gives them.
            tally.ids[size_t(slot)] =
                KQRSqlTableModel::typedValue(TrackedDatabase::columnValue(row, 0), request.idType);
            tally.numbers[size_t(slot)] =
                KQRSqlTableModel::typedValue(TrackedDatabase::columnValue(row, 1), request.numberType)
                    .toString();
            for (int i = 0; i < fields.size(); ++i) {
                const SearchScan::Field &field = fields.at(i);
                bool match;
                if (field.specimen) {
                    const QVariant stored = TrackedDatabase::columnValue(row, i + 2);
                    match = matcher.matches(
                        KQRDocumentSchema::readFlag(KQRSqlTableModel::typedValue(stored, field.type))
                            ? request.specimen
                            : QString());
                } else {
                    match = valueMatches(row, i + 2, field.type);
                }
                if (match)
                    tally.add(report, field.section, 1);
            }
        });
    }

    bool readRows(sqlite3 *db, const Share &share)
    {
        const SearchScan::Group &group = groups.at(share.group);
        const int firstColumn = group.byType() ? 2 : 1;
        // Row ids are numbers.
        const QString sql =
            group.statement(QStringLiteral("rowid BETWEEN %1 AND %2").arg(share.first).arg(share.last));
        return TrackedDatabase::eachRow(db, sql.toUtf8(), [&](sqlite3_stmt *row) {
            if (sqlite3_column_type(row, 0) != SQLITE_INTEGER)
                return;
            const qint64 report = sqlite3_column_int64(row, 0);
            if (!tally.holds(report) || request.skip.contains(int(report)))
                return;
            const int member = group.member(group.byType() ? int(sqlite3_column_int64(row, 1)) : 0);
            if (member < 0)
                return;
            const SearchScan::Table &def = tables.at(group.members.at(member));
            const QVector<int> &at = group.positions.at(member);
            int count = 0;
            for (int i = 0; i < def.columns.size(); ++i) {
                const QVariant::Type type = def.columns.at(i).type;
                const int column = firstColumn + at.at(i);
                if (type == QVariant::Invalid) {
                    const QVariant stored = TrackedDatabase::columnValue(row, column);
                    count += !stored.isNull() && request.companies.contains(stored.toInt());
                } else {
                    count += valueMatches(row, column, type);
                }
            }
            if (count)
                tally.add(report, def.section, count);
        });
    }

    const SearchScan::Request &request;
    const QVector<SearchScan::Field> &fields;
    const QVector<SearchScan::Table> &tables;
    const QVector<SearchScan::Group> &groups;
    Tally &tally;
    const SearchMatcher matcher;
    ShortAnswers answers;
    const DateDigits &dates;
    // The window's locale and flag texts, each thread its own copy: copies of one value all
    // count their references in one place.
    const QLocale locale;
    const QString yes;
    const QString no;
};

// Runs work(db) on threads, each with a read-only connection of its own to file and one read
// transaction, and meanwhile on the calling thread; false when any could not open it or work
// failed.
template <class Work>
bool onThreads(const QString &file, int threads, Work work, const std::function<void()> &meanwhile)
{
    std::atomic<bool> failed{false};
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&] {
            sqlite3 *db = nullptr;
            // Each page is read once: a small cache.
            const bool ok =
                sqlite3_open_v2(QFile::encodeName(file).constData(), &db,
                                SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) == SQLITE_OK &&
                sqlite3_exec(db, DatabaseCheck::SmallCacheStatement, nullptr, nullptr, nullptr) ==
                    SQLITE_OK &&
                sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK &&
                !DatabaseCheck::holdsViews(db) && work(db, failed);
            sqlite3_close(db);
            if (!ok)
                failed = true;
        });
    }
    if (meanwhile)
        meanwhile();
    for (std::thread &worker : workers)
        worker.join();
    return !failed;
}

// A report found. Its texts and icon are those of the look its search shares among all the
// reports it found, and its sections' items are made when it is first expanded: a text in years
// of reports lists tens of thousands of reports, each with several sections, which only few
// look into. Each is made and deleted with a few allocations.
class ReportItem : public QTreeWidgetItem
{
public:
    static const int ItemType = QTreeWidgetItem::UserType + 1;
    ReportItem(const QVariant &id, QString number, const QVector<int> &counts, int total,
               SearchScan::SharedLook look)
        : QTreeWidgetItem(ItemType), id(id), number(std::move(number)), counts(counts), total(total),
          look(std::move(look))
    {
        setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    }

    QVariant data(int column, int role) const override
    {
        const bool shown = role == Qt::DisplayRole || role == Qt::EditRole;
        if (column == 0 && shown) {
            if (title.isNull())
                title = look->reportTitle.arg(number, 0, QLatin1Char(' '));
            return title;
        }
        if (column == 0 && role == Qt::DecorationRole)
            return look->icon;
        if (column == 0 && role == Qt::UserRole)
            return id;
        if (column == 1 && shown)
            return QString::number(total);
        return QTreeWidgetItem::data(column, role);
    }

    void addSections()
    {
        if (sectionsAdded)
            return;
        sectionsAdded = true;
        QList<QTreeWidgetItem *> sections;
        for (int section = 0; section < counts.size(); ++section) {
            if (counts.at(section) == 0)
                continue;
            auto *child = new QTreeWidgetItem();
            child->setText(0, look->sectionTitles.at(section));
            child->setIcon(0, look->icon);
            child->setData(0, Qt::UserRole, id);
            child->setText(1, QString::number(counts.at(section)));
            sections << child;
        }
        addChildren(sections);
        setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
    }

private:
    const QVariant id;
    const QString number;
    const QVector<int> counts;
    const int total;
    const SearchScan::SharedLook look;
    bool sectionsAdded = false;
    // Made when first shown.
    mutable QString title;
};
} // namespace

QTreeWidgetItem *SearchScan::reportItem(const QVariant &id, QString number, const QVector<int> &counts,
                                        const SharedLook &look)
{
    int total = 0;
    for (const int count : counts)
        total += count;
    if (total == 0)
        return nullptr;
    return new ReportItem(id, std::move(number), counts, total, look);
}

void SearchScan::addSectionItems(QTreeWidgetItem *report)
{
    if (report && report->type() == ReportItem::ItemType)
        static_cast<ReportItem *>(report)->addSections();
}

SearchScan::Items::~Items()
{
    qDeleteAll(made);
}

QTreeWidgetItem *SearchScan::Items::take(int report)
{
    if (report < lowest || report - lowest >= qint64(made.size()))
        return nullptr;
    return std::exchange(made[size_t(report - lowest)], nullptr);
}

bool SearchScan::run(const Request &request, Items *items, const std::function<void()> &meanwhile)
{
    qDeleteAll(items->made);
    items->made.clear();
    if (!request.state.isValid() || FileIdentity::of(request.file) != request.state)
        return false;
    // Here, not on the threads: the system's locale is looked up on this one.
    Shows shows;
    for (int type = 0; type < int(shows.size()); ++type)
        shows[size_t(type)] =
            mayShow(QVariant::Type(type), request.text, request.locale, request.yes, request.no);
    // Dates in the short format's digits where it holds nothing else (and the locale is not the
    // system's, which shows them its own way).
    const bool byFormat =
        request.locale.zeroDigit() == QLatin1Char('0') && request.locale != QLocale::system();
    const DateDigits dates(byFormat ? request.locale.dateFormat(QLocale::ShortFormat) : QString());
    // Columns that cannot show the text are not read: no number or date shows "Beton", and no
    // company id counts without a company whose name holds the text.
    const auto mayMatch = [&](QVariant::Type type) {
        if (type == QVariant::Invalid)
            return !request.companies.isEmpty();
        return size_t(type) >= shows.size() || shows[size_t(type)];
    };
    QVector<Field> fields;
    for (const Field &field : request.fields) {
        if (field.specimen || mayMatch(field.type))
            fields << field;
    }
    QVector<Table> tables;
    for (Table table : request.tables) {
        const auto unmatched = std::remove_if(table.columns.begin(), table.columns.end(),
                                              [&](const Column &c) { return !mayMatch(c.type); });
        table.columns.erase(unmatched, table.columns.end());
        if (!table.columns.isEmpty())
            tables << table;
    }
    const QVector<Group> groups = groupsOf(tables);
    // The reports' ids and each table's row ids, split into more shares than threads, taken one
    // after the other by whichever thread is free: the reports of some years hold more text.
    qint64 lowest = 0;
    qint64 highest = -1;
    QVector<Share> shares;
    const int threads = qMax(1, request.threads);
    // Ids are the file's, any 64-bit numbers: counted unsigned, no step runs past the top.
    const auto split = [&](int group, qint64 first, qint64 last) {
        const quint64 width = quint64(last) - quint64(first); // ids in the range, less one
        const quint64 parts = qMin<quint64>(quint64(threads) * 2, width + 1 == 0 ? width : width + 1);
        const quint64 span = width / parts + 1;
        for (qint64 from = first;; from = qint64(quint64(from) + span)) {
            if (quint64(last) - quint64(from) < span) {
                shares.append({group, from, last});
                break;
            }
            shares.append({group, from, qint64(quint64(from) + span - 1)});
        }
    };
    sqlite3 *db = nullptr;
    bool ok = sqlite3_open_v2(QFile::encodeName(request.file).constData(), &db, SQLITE_OPEN_READONLY,
                              nullptr) == SQLITE_OK &&
              sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK &&
              !DatabaseCheck::holdsViews(db);
    // Each bound asked on its own: SQLite finds a lone min() or max() at an end of the table,
    // both together (or a count) by reading the whole table.
    ok = ok && TrackedDatabase::eachRow(db, "SELECT (SELECT min(id) FROM entry), (SELECT max(id) FROM entry)",
                                        [&](sqlite3_stmt *row) {
                                            if (sqlite3_column_type(row, 0) == SQLITE_INTEGER) {
                                                lowest = sqlite3_column_int64(row, 0);
                                                highest = sqlite3_column_int64(row, 1);
                                            }
                                        });
    // Report ids beyond the list's int, or far apart (reports of other programs), would make the
    // tally larger than the reports: such a file is searched report by report.
    if (ok && highest >= lowest &&
        (lowest < std::numeric_limits<int>::min() || highest > std::numeric_limits<int>::max() ||
         highest - lowest >= 4 * qint64(request.reports) + 4096))
        ok = false;
    if (ok && highest >= lowest)
        split(-1, lowest, highest);
    for (int g = 0; ok && g < groups.size(); ++g) {
        // Table names are the program's own constants.
        ok = TrackedDatabase::eachRow(
            db,
            QStringLiteral("SELECT (SELECT min(rowid) FROM %1), (SELECT max(rowid) FROM %1)")
                .arg(groups.at(g).table)
                .toUtf8(),
            [&](sqlite3_stmt *row) {
                if (sqlite3_column_type(row, 0) == SQLITE_INTEGER)
                    split(g, sqlite3_column_int64(row, 0), sqlite3_column_int64(row, 1));
            });
    }
    sqlite3_close(db);
    if (!ok)
        return false;
    if (highest < lowest) {
        if (meanwhile)
            meanwhile();
        return FileIdentity::of(request.file) == request.state;
    }

    Tally tally(lowest, highest, request.sections);
    std::atomic<int> next{0};
    const BackgroundRead::Foreground foreground;
    ok = onThreads(
        request.file, threads,
        [&](sqlite3 *connection, const std::atomic<bool> &failed) {
            Reader reader(request, fields, tables, groups, dates, tally);
            for (int share = next++; share < shares.size() && !failed; share = next++) {
                if (!reader.read(connection, shares.at(share)))
                    return false;
            }
            return true;
        },
        meanwhile);
    // Written while it was read: what was read may not be what was copied.
    if (!ok || FileIdentity::of(request.file) != request.state)
        return false;

    // The items of the reports found, made on the threads too: years of reports found are tens
    // of thousands of items.
    std::vector<QTreeWidgetItem *> made(size_t(tally.reports), nullptr);
    const int block = 256;
    std::atomic<int> nextBlock{0};
    // Each thread its own copy of the texts and the icon: copies of one value all count their
    // references in one place, which the threads would keep taking from each other.
    std::vector<SharedLook> looks;
    for (int t = 0; t < threads; ++t) {
        auto look = std::make_shared<Look>(*request.look);
        look->reportTitle = QString(look->reportTitle.constData(), look->reportTitle.size());
        for (QString &title : look->sectionTitles)
            title = QString(title.constData(), title.size());
        look->icon.detach();
        looks.push_back(std::move(look));
    }
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            const SharedLook &look = looks.at(size_t(t));
            QVector<int> counts(request.sections);
            for (int from = nextBlock++ * block; from < tally.reports; from = nextBlock++ * block) {
                for (int slot = from; slot < qMin(tally.reports, from + block); ++slot) {
                    if (!tally.listed.at(size_t(slot)))
                        continue;
                    for (int section = 0; section < request.sections; ++section)
                        counts[section] =
                            tally.counts[size_t(slot) * size_t(request.sections) + size_t(section)];
                    // Taken, not copied: each report's number is let go here, and not one by
                    // one on the window's thread with the tally.
                    made[size_t(slot)] = reportItem(tally.ids.at(size_t(slot)),
                                                    std::move(tally.numbers[size_t(slot)]), counts, look);
                }
            }
        });
    }
    for (std::thread &worker : workers)
        worker.join();
    items->lowest = lowest;
    items->made = std::move(made);
    for (const SharedLook &look : looks)
        items->shared << look;
    return true;
}
