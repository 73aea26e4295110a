/*
 * Reads and writes a small JSON dialect by hand. parseString walks the text character by
 * character: a flag tells whether a key or a value is being collected, nested objects are handed
 * to parseSubJson, and arrays are copied through their closing bracket. Every value lands in
 * valueMap as its raw source text with a one-letter type tag; nested objects are stored as child
 * QDropboxJson objects that this object owns. The getters check the tag, unless force is set, and
 * convert the text on demand. The setters write text in the same form, so strContent can emit JSON
 * that parses back. Entries are heap objects freed only by removeEntry and emptyList.
 */
#include "qdropboxjson.h"

#include <QLocale>

namespace
{
// Fixed English names, so the wire format does not depend on the system locale; index 0 is Monday,
// matching the 1 to 7 range of QDate::dayOfWeek.
const char *const englishDays[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
const char *const englishMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
// Sentinel for names or numbers outside the tables; getTimestamp compares against it to reject a
// date.
const QString unknownName = QStringLiteral("<unknown>");
// Each nested object is read by a parser of its own; a text nested deeper than any answer of
// the service would run it out of stack.
constexpr int maxNesting = 64;

// Blanks and one comma after a nested value; the next key then starts cleanly.
int skipSeparator(const QString &text, int pos)
{
    while (pos < text.size() && text.at(pos).isSpace())
        ++pos;
    if (pos < text.size() && text.at(pos) == QLatin1Char(','))
        ++pos;
    return pos;
}

QString quoted(const QString &text)
{
    QString out = QStringLiteral("\"");
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '"':
            out += QLatin1String("\\\"");
            break;
        case '\\':
            out += QLatin1String("\\\\");
            break;
        case '\n':
            out += QLatin1String("\\n");
            break;
        case '\r':
            out += QLatin1String("\\r");
            break;
        case '\t':
            out += QLatin1String("\\t");
            break;
        default:
            if (c.unicode() < 0x20)
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    return out + QLatin1Char('"');
}
} // namespace

QDropboxJson::QDropboxJson(QObject *parent) : QObject(parent)
{
    _init();
}

QDropboxJson::QDropboxJson(const QString &strJson, QObject *parent) : QObject(parent)
{
    _init();
    parseString(strJson);
}

// Reparses the other object's serialised text instead of sharing its pointers, so each object owns
// a separate set of entries and children; nesting is not carried over and starts at 0.
QDropboxJson::QDropboxJson(const QDropboxJson &other) : QObject(other.parent())
{
    _init();
    parseString(other.strContent());
}

QDropboxJson::~QDropboxJson()
{
    emptyList();
}

// The argument is built before parseString empties this object, so assigning an object to itself
// rebuilds it from its own text instead of losing it.
QDropboxJson &QDropboxJson::operator=(const QDropboxJson &other)
{
    parseString(other.strContent());
    return *this;
}

void QDropboxJson::_init()
{
    valid = false;
    anonymousArray = false;
}

void QDropboxJson::parseString(QString strJson)
{
    // Emptied first, so a rejected text leaves no entries behind; valid starts true and only error
    // paths clear it.
    emptyList();
    valid = true;

    // The braces must sit exactly at both ends, so leading or trailing blanks make the text
    // invalid. A bare array "[1,2]" is wrapped as {"_anonArray":[1,2]} and then parsed as an
    // object.
    if (!(strJson.startsWith(QLatin1Char('{')) && strJson.endsWith(QLatin1Char('}')))) {
        if (strJson.startsWith(QLatin1Char('[')) && strJson.endsWith(QLatin1Char(']'))) {
            anonymousArray = true;
            strJson = QStringLiteral("{\"_anonArray\":") + strJson + QLatin1Char('}');
        } else {
            valid = false;
            return;
        }
    }

    QString buffer;
    QString key;
    bool readingKey = true;
    bool inString = false;
    const int n = strJson.size();
    // Keys are collected without their quotes, while values keep them, so interpretType can
    // recognise a string by its quotes.
    for (int i = 0; i < n; ++i) {
        const QChar c = strJson.at(i);
        if (inString) {
            // Inside quotes every character is text; an escape also takes the next one.
            if (c == QLatin1Char('"')) {
                inString = false;
                if (!readingKey)
                    buffer += c;
            } else if (c == QLatin1Char('\\') && i + 1 < n) {
                buffer += c;
                buffer += strJson.at(++i);
            } else {
                buffer += c;
            }
            continue;
        }
        switch (c.unicode()) {
        // At index 0 the brace is this object's own opening one. Any other brace starts a nested
        // object; when parseSubJson rejects it, it has already cleared valid, and the return
        // abandons the rest of the text.
        case '{': {
            if (i == 0)
                break;
            qdropboxjson_entry entry;
            const int end = parseSubJson(strJson, i, &entry);
            if (entry.type != 'J')
                return;
            removeEntry(key);
            valueMap.insert(key, entry);
            key.clear();
            buffer.clear();
            readingKey = true;
            // Set one before the next key, because the for loop increments i; skipSeparator has
            // already swallowed the comma, so no empty value is stored.
            i = skipSeparator(strJson, end) - 1;
            break;
        }
        // Nesting depth is counted only outside quotes. For "[1,[2,3]]" the depth goes 1, 2, 1, 0,
        // and the whole text is stored unsplit with tag 'A'.
        case '[': {
            buffer = QStringLiteral("[");
            bool inQuotes = false;
            int depth = 1;
            int j = i + 1;
            for (; j < n && depth > 0; ++j) {
                const QChar a = strJson.at(j);
                buffer += a;
                if (a == QLatin1Char('\\') && j + 1 < n) {
                    buffer += strJson.at(++j);
                } else if (a == QLatin1Char('"')) {
                    inQuotes = !inQuotes;
                } else if (!inQuotes && a == QLatin1Char('[')) {
                    ++depth;
                } else if (!inQuotes && a == QLatin1Char(']')) {
                    --depth;
                }
            }
            // The text ended before the brackets balanced.
            if (depth > 0) {
                valid = false;
                return;
            }
            store(key, buffer, 'A');
            key.clear();
            buffer.clear();
            readingKey = true;
            // j already points past the closing bracket.
            i = skipSeparator(strJson, j) - 1;
            break;
        }
        case '"':
            inString = true;
            if (!readingKey)
                buffer += c;
            break;
        // A comma ends a scalar value. The trimmed text is typed by interpretType; if the key is
        // empty, store drops the value.
        case ',': {
            const QString value = buffer.trimmed();
            buffer.clear();
            readingKey = true;
            store(key, value, interpretType(value));
            key.clear();
            break;
        }
        // Only the first colon of a pair splits the key from the value; a later colon outside a
        // string, as in 12:30, becomes part of the value.
        case ':':
            if (readingKey) {
                key = buffer.trimmed();
                buffer.clear();
                readingKey = false;
            } else {
                buffer += c;
            }
            break;
        // Only this object's own closing brace can reach this point, since nested objects are
        // consumed whole; the last value is stored after the loop.
        case '}':
            break;
        // Blanks between pairs are skipped. Blanks inside a value are kept and removed later by
        // trimmed().
        default:
            if (c.isSpace() && readingKey)
                break;
            buffer += c;
        }
    }

    // A truncated text leaves a string open or a key without its value.
    if (inString) {
        valid = false;
        return;
    }
    // The last pair has no trailing comma: {"a":1} ends with key a and buffer 1, which is stored
    // here.
    if (!key.isEmpty()) {
        const QString value = buffer.trimmed();
        if (value.isEmpty())
            valid = false;
        else
            store(key, value, interpretType(value));
    } else if (!buffer.trimmed().isEmpty()) {
        valid = false;
    }
}

// Scans from the opening brace at start to its matching close and returns the index just past it.
// The substring, braces included, is then parsed by a child object whose nesting is one deeper.
int QDropboxJson::parseSubJson(const QString &strJson, int start, qdropboxjson_entry *jsonEntry)
{
    int depth = 1;
    bool inQuotes = false;
    int i = start + 1;
    const int n = strJson.size();
    for (; i < n && depth > 0; ++i) {
        const QChar c = strJson.at(i);
        // Inside quotes, a backslash skips the next character, so an escaped quote does not end
        // the string.
        if (c == QLatin1Char('\\') && inQuotes)
            ++i;
        else if (c == QLatin1Char('"'))
            inQuotes = !inQuotes;
        else if (!inQuotes && c == QLatin1Char('{'))
            ++depth;
        else if (!inQuotes && c == QLatin1Char('}'))
            --depth;
    }
    // A backslash as the last character can carry i one past the end.
    i = qMin(i, n);

    // The child has no QObject parent; the entry owns it, and removeEntry or emptyList deletes it.
    auto *sub = new QDropboxJson();
    sub->nesting = nesting + 1;
    // Past maxNesting the child is never parsed; its valid flag stays false, so it is rejected
    // below.
    if (depth == 0 && sub->nesting <= maxNesting)
        sub->parseString(strJson.mid(start, i - start));
    if (depth == 0 && sub->isValid()) {
        jsonEntry->type = 'J';
        jsonEntry->json = sub;
    } else {
        delete sub;
        valid = false;
    }
    return i;
}

char QDropboxJson::interpretType(const QString &value) const
{
    const QString v = value.trimmed();
    if (v.size() >= 2 && v.startsWith(QLatin1Char('"')) && v.endsWith(QLatin1Char('"')))
        return 'S';
    bool ok = false;
    v.toInt(&ok);
    if (ok)
        return 'N';
    v.toUInt(&ok);
    if (ok)
        return 'U';
    if (v == QLatin1String("true") || v == QLatin1String("false"))
        return 'B';
    if (v.startsWith(QLatin1Char('[')) && v.endsWith(QLatin1Char(']')))
        return 'A';
    v.toDouble(&ok);
    if (ok)
        return 'F';
    return '?';
}

bool QDropboxJson::hasKey(const QString &key) const
{
    return valueMap.contains(key);
}

// Maps the tag to a numeric code 0 to 6; a missing key or an unknown tag gives 7.
int QDropboxJson::type(const QString &key) const
{
    const auto it = valueMap.constFind(key);
    if (it == valueMap.constEnd())
        return 7;
    switch (it->type) {
    case 'N':
        return 0;
    case 'S':
        return 1;
    case 'J':
        return 2;
    case 'A':
        return 3;
    case 'F':
        return 4;
    case 'B':
        return 5;
    case 'U':
        return 6;
    default:
        return 7;
    }
}

// Gives null for a nested object, since such entries carry only a json pointer.
const QString *QDropboxJson::convertible(const QString &key, bool force, char ownType) const
{
    const auto it = valueMap.constFind(key);
    if (it == valueMap.constEnd() || !it->value)
        return nullptr;
    if (!force && it->type != ownType)
        return nullptr;
    return it->value;
}

// Strips the first and last character, which for a string are its quotes; a forced one-character
// text such as 5 gives an empty string.
QString QDropboxJson::getString(const QString &key, bool force) const
{
    const QString *text = convertible(key, force, 'S');
    if (!text || text->size() < 2)
        return QString();
    return text->mid(1, text->size() - 2);
}

// QString::toInt gives 0 on failure, so a forced read of a value outside the int range, such as a
// 'U' entry, gives 0.
qint64 QDropboxJson::getInt(const QString &key, bool force) const
{
    const QString *text = convertible(key, force, 'N');
    return text ? qint64(text->toInt()) : 0;
}

quint64 QDropboxJson::getUInt(const QString &key, bool force) const
{
    const QString *text = convertible(key, force, 'U');
    return text ? quint64(text->toUInt()) : 0;
}

double QDropboxJson::getDouble(const QString &key, bool force) const
{
    const QString *text = convertible(key, force, 'F');
    return text ? text->toDouble() : 0.0;
}

bool QDropboxJson::getBool(const QString &key, bool force) const
{
    const QString *text = convertible(key, force, 'B');
    // Any text other than the literal false reads as true, so a forced 0 gives true.
    return text ? *text != QLatin1String("false") : false;
}

// Splits the array's top level on commas outside quotes and nesting. Quotes of top-level strings
// are dropped, while nested objects and arrays keep their whole text. For example, ["a", {"b":1},
// 2] gives a, {"b":1} and 2. A trailing empty element is not added.
QStringList QDropboxJson::getArray(const QString &key, bool force) const
{
    const QString *text = convertible(key, force, 'A');
    if (!text || text->size() < 2)
        return {};
    const QString inner = text->mid(1, text->size() - 2);

    QStringList result;
    QString element;
    int depth = 0;
    bool inQuotes = false;
    for (int i = 0; i < inner.size(); ++i) {
        const QChar c = inner.at(i);
        // Outside quotes at the top level, a backslash is treated as a plain character.
        if (c == QLatin1Char('\\') && (inQuotes || depth > 0) && i + 1 < inner.size()) {
            // An escape stays as written and never ends a string.
            element += c;
            element += inner.at(++i);
            continue;
        }
        if (c == QLatin1Char('"')) {
            inQuotes = !inQuotes;
            if (depth > 0)
                element += c;
            continue;
        }
        if (!inQuotes && (c == QLatin1Char('{') || c == QLatin1Char('[')))
            ++depth;
        else if (!inQuotes && depth > 0 && (c == QLatin1Char('}') || c == QLatin1Char(']')))
            --depth;
        else if (!inQuotes && depth == 0 && c == QLatin1Char(',')) {
            result << element;
            element.clear();
            continue;
        } else if (!inQuotes && depth == 0 && c.isSpace())
            continue;
        element += c;
    }
    if (!element.isEmpty())
        result << element;
    return result;
}

// Only a text that was parsed from a bare array has this key to read.
QStringList QDropboxJson::getArray() const
{
    if (!anonymousArray)
        return {};
    return getArray(QStringLiteral("_anonArray"), false);
}

// The caller gets the owned child, not a copy; it stays valid only until the key is replaced,
// removed or cleared.
QDropboxJson *QDropboxJson::getJson(const QString &key) const
{
    const auto it = valueMap.constFind(key);
    if (it == valueMap.constEnd() || it->type != 'J')
        return nullptr;
    return it->json;
}

QDateTime QDropboxJson::getTimestamp(const QString &key, bool force) const
{
    // "Sat, 21 Aug 2010 22:31:20 +0000", quotes included; the zone is not read.
    const QString *text = convertible(key, force, 'S');
    // Positions in the quoted text: day name at 1, day of month at 6, month at 9, and at 13 the 13
    // characters "2010 22:31:20". The 27-character minimum requires at least one character after
    // the time.
    if (!text || text->size() < 27 || !text->startsWith(QLatin1Char('"')))
        return QDateTime();
    const QString day = translateDay(text->mid(1, 3));
    const QString month = translateMonth(text->mid(9, 3));
    if (day == unknownName || month == unknownName)
        return QDateTime();
    // Rebuilt as "Sat 21 Aug 2010 22:31:20" for the C-locale format below; the result carries the
    // program's local time, since no zone is given.
    const QString reading = QStringLiteral("%1 %2 %3 %4").arg(day, text->mid(6, 2), month, text->mid(13, 13));
    return QLocale::c().toDateTime(reading, QStringLiteral("ddd dd MMM yyyy hh:mm:ss"));
}

void QDropboxJson::removeEntry(const QString &key)
{
    const auto it = valueMap.find(key);
    if (it == valueMap.end())
        return;
    delete it->value;
    delete it->json;
    valueMap.erase(it);
}

// A value without a key, for example one after a rejected key, is silently dropped.
void QDropboxJson::store(const QString &key, const QString &text, char type)
{
    if (key.isEmpty())
        return;
    removeEntry(key);
    qdropboxjson_entry entry;
    entry.type = type;
    entry.value = new QString(text);
    valueMap.insert(key, entry);
}

// An existing text entry is overwritten in place; only a missing key or a nested object gets a new
// entry.
void QDropboxJson::setText(const QString &key, const QString &text, char ownType)
{
    const auto it = valueMap.find(key);
    if (it != valueMap.end() && it->value) {
        *it->value = text;
        return;
    }
    // A nested object is replaced as a whole by the new text value.
    removeEntry(key);
    qdropboxjson_entry entry;
    entry.type = ownType;
    entry.value = new QString(text);
    valueMap.insert(key, entry);
}

void QDropboxJson::setString(const QString &key, const QString &value)
{
    // Stored like a parsed string, so strContent writes valid JSON and getString reads it.
    setText(key, quoted(value), 'S');
}

void QDropboxJson::setInt(const QString &key, qint64 value)
{
    setText(key, QString::number(value), 'N');
}

void QDropboxJson::setUInt(const QString &key, quint64 value)
{
    setText(key, QString::number(value), 'U');
}

void QDropboxJson::setDouble(const QString &key, double value)
{
    // Six significant digits: 3.14159265 is written as 3.14159, and 1234567 as 1.23457e+06, which
    // interpretType still reads as 'F'.
    setText(key, QString::number(value, 'g', 6), 'F');
}

void QDropboxJson::setBool(const QString &key, bool value)
{
    setText(key, value ? QStringLiteral("true") : QStringLiteral("false"), 'B');
}

void QDropboxJson::setTimestamp(const QString &key, const QDateTime &value)
{
    // Written in the form getTimestamp reads back.
    const int offset = value.offsetFromUtc();
    // offsetFromUtc is in seconds: an offset of -16200 gives 270 minutes and the zone -0430, and
    // 7200 gives +0200.
    const int minutes = qAbs(offset) / 60;
    const QString zone = QStringLiteral("%1%2%3")
                             .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
                             .arg(minutes / 60, 2, 10, QLatin1Char('0'))
                             .arg(minutes % 60, 2, 10, QLatin1Char('0'));
    const QDate date = value.date();
    // Day and year are zero-padded, so every field lands at the position getTimestamp reads, as in
    // "Sat, 21 Aug 2010 22:31:20 +0000" with its quotes.
    const QString text = QStringLiteral("\"%1, %2 %3 %4 %5 %6\"")
                             .arg(translateDay(date.dayOfWeek()))
                             .arg(date.day(), 2, 10, QLatin1Char('0'))
                             .arg(translateMonth(date.month()))
                             .arg(date.year(), 4, 10, QLatin1Char('0'))
                             .arg(value.time().toString(QStringLiteral("hh:mm:ss")), zone);
    setText(key, text, 'S');
}

void QDropboxJson::setJson(const QString &key, const QDropboxJson &value)
{
    const auto it = valueMap.find(key);
    if (it != valueMap.end() && it->json) {
        *it->json = value;
        return;
    }
    removeEntry(key);
    qdropboxjson_entry entry;
    entry.type = 'J';
    // Owned by this object, not by the other object's parent.
    entry.json = new QDropboxJson();
    *entry.json = value;
    valueMap.insert(key, entry);
}

QString QDropboxJson::translateDay(int day)
{
    return day >= 1 && day <= 7 ? QString::fromLatin1(englishDays[day - 1]) : unknownName;
}

QString QDropboxJson::translateMonth(int month)
{
    return month >= 1 && month <= 12 ? QString::fromLatin1(englishMonths[month - 1]) : unknownName;
}

// The C locale on both sides, so the reading in getTimestamp matches these names.
QString QDropboxJson::translateDay(const QString &day)
{
    // For the C locale, the short names equal the English ones, so "Aug" comes back as "Aug", and
    // the ddd and MMM parts of the format match.
    for (int i = 0; i < 7; ++i)
        if (day == QLatin1String(englishDays[i]))
            return QLocale::c().dayName(i + 1, QLocale::ShortFormat);
    return unknownName;
}

QString QDropboxJson::translateMonth(const QString &month)
{
    for (int i = 0; i < 12; ++i)
        if (month == QLatin1String(englishMonths[i]))
            return QLocale::c().monthName(i + 1, QLocale::ShortFormat);
    return unknownName;
}

// Returns 0 for equal and 1 otherwise, with no ordering. Texts are compared exactly, so 1.0 and 1
// differ, and nested objects are compared recursively.
int QDropboxJson::compare(const QDropboxJson &other) const
{
    if (valueMap.size() != other.valueMap.size())
        return 1;
    for (auto it = valueMap.constBegin(); it != valueMap.constEnd(); ++it) {
        const auto o = other.valueMap.constFind(it.key());
        if (o == other.valueMap.constEnd() || o->type != it->type)
            return 1;
        if (it->json || o->json) {
            if (!it->json || !o->json || it->json->compare(*o->json) != 0)
                return 1;
        } else if (!it->value || !o->value || *it->value != *o->value) {
            return 1;
        }
    }
    return 0;
}

// QMap iterates keys in sorted order, so the output is sorted by key, not kept in source order.
// Keys are written verbatim; since parsing keeps their escapes raw, they round-trip unchanged.
QString QDropboxJson::strContent() const
{
    // An object without entries gives an empty string, which parseString would reject; hence the
    // {} substitution for nested objects.
    if (valueMap.isEmpty())
        return QString();
    QStringList parts;
    for (auto it = valueMap.constBegin(); it != valueMap.constEnd(); ++it) {
        QString text;
        if (it->json) {
            text = it->json->strContent();
            // An empty nested object still has to read back as one.
            if (text.isEmpty())
                text = QStringLiteral("{}");
        } else if (it->value) {
            text = *it->value;
        }
        parts << QStringLiteral("\"%1\": %2").arg(it.key(), text);
    }
    return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
}

// Frees both pointers of every entry; deleting a null pointer does nothing, so each entry's unset
// one is harmless.
void QDropboxJson::emptyList()
{
    for (auto it = valueMap.begin(); it != valueMap.end(); ++it) {
        delete it->value;
        delete it->json;
    }
    valueMap.clear();
}

void QDropboxJson::clear()
{
    emptyList();
}
