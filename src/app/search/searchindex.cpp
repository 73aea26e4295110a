/*
 * Keeps an inverted index from words and company ids to the reports holding them, each list being
 * ascending report ids stored as deltas in seven-bit groups. A whole build runs begin, then any
 * number of beginPiece, add and endPiece rounds, then finish. Parts made without a database
 * (beginPart) can be joined into a build, or a finished index or a kept one can be taken whole by
 * adopt or restore. From begin on, temporary triggers write the id of every report whose rows
 * change into a temporary table, so changedReports tells which reports the lists may no longer
 * describe. save and read turn an index and its changed ids into bytes and back, checking every
 * list before it is taken.
 */
#include "app/search/searchindex.h"

#include "document/lifecycle/trackeddatabase.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QtDebug>

#include <algorithm>
#include <cstring>

namespace
{
// The tables whose rows the search reads, and the column naming their report.
const struct {
    const char *table;
    const char *report;
} Watched[] = {{"entry", "id"},
               {"entry_attendee", "entry_id"},
               {"entry_workforce", "entry_id"},
               {"entry_progress", "entry_id"},
               {"entry_task", "entry_id"},
               {"entry_telephone_notice", "entry_id"},
               {"entry_concern", "entry_id"},
               {"entry_constructionmeasure", "entry_id"},
               {"entry_constructionmaterial", "entry_id"},
               {"entry_scheduleddelivery", "entry_id"},
               {"entry_equipment", "entry_id"}};

// Each changed report id is noted at most once here: entry_id is the primary key, and the notes
// use INSERT OR IGNORE.
const char *const ChangedTable = "wk_search_changed";
} // namespace

bool SearchIndex::installTriggers(QSqlDatabase db, QString *error)
{
    // The table is emptied as well as made, so notes left from an earlier begin on this connection
    // do not count as changes of the new build.
    QStringList statements{QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS %1 (entry_id INTEGER PRIMARY KEY)")
                               .arg(QLatin1String(ChangedTable)),
                           QStringLiteral("DELETE FROM temp.%1").arg(QLatin1String(ChangedTable))};
    // Temporary triggers belong to this connection alone and never reach the file. Names are
    // our own constants.
    for (const auto &watched : Watched) {
        const QString table = QLatin1String(watched.table);
        const QString report = QLatin1String(watched.report);
        // %1 becomes the changed table now; %2.%3 is left for NEW or OLD and the report column.
        // For entry_task the update trigger's body reads "INSERT OR IGNORE INTO wk_search_changed
        // VALUES (OLD.entry_id); INSERT OR IGNORE INTO wk_search_changed VALUES (NEW.entry_id);".
        const QString note =
            QStringLiteral("INSERT OR IGNORE INTO %1 VALUES (%2.%3);").arg(QLatin1String(ChangedTable));
        // Updates note both the old and the new report, so a row moved to another report marks
        // both of them as changed.
        statements
            << QStringLiteral("CREATE TEMP TRIGGER IF NOT EXISTS wk_search_%1_insert AFTER INSERT ON main.%1 "
                              "BEGIN %2 END")
                   .arg(table, note.arg(QStringLiteral("NEW"), report))
            << QStringLiteral("CREATE TEMP TRIGGER IF NOT EXISTS wk_search_%1_update AFTER UPDATE ON main.%1 "
                              "BEGIN %2 %3 END")
                   .arg(table, note.arg(QStringLiteral("OLD"), report),
                        note.arg(QStringLiteral("NEW"), report))
            << QStringLiteral("CREATE TEMP TRIGGER IF NOT EXISTS wk_search_%1_delete AFTER DELETE ON main.%1 "
                              "BEGIN %2 END")
                   .arg(table, note.arg(QStringLiteral("OLD"), report));
    }
    QSqlQuery query(db);
    // The statements run in order and stop at the first failure; those already run stay, which is
    // why begin drops the triggers after a failure.
    for (const QString &statement : qAsConst(statements)) {
        if (!query.exec(statement)) {
            *error = query.lastError().text();
            return false;
        }
    }
    return true;
}

void SearchIndex::dropTriggers(QSqlDatabase db)
{
    // A closed or invalid connection, as clear passes from beginPart and adopt, has nothing to
    // drop.
    if (!db.isOpen())
        return;
    QSqlQuery query(db);
    // Failures are not checked: IF EXISTS makes dropping triggers that were never made harmless.
    for (const auto &watched : Watched) {
        for (const char *kind : {"insert", "update", "delete"})
            query.exec(QStringLiteral("DROP TRIGGER IF EXISTS temp.wk_search_%1_%2")
                           .arg(QLatin1String(watched.table), QLatin1String(kind)));
    }
    query.exec(QStringLiteral("DROP TABLE IF EXISTS temp.%1").arg(QLatin1String(ChangedTable)));
}

void SearchIndex::clear(QSqlDatabase db)
{
    // Triggers exist only from begin on, so an index that was never begun leaves the connection
    // alone.
    if (built || building)
        dropTriggers(db);
    built = false;
    building = false;
    buildKey.clear();
    words.clear();
    wordReports.clear();
    companyReports.clear();
    wordSlots.clear();
    pieceReports.clear();
    pieceWordBits.clear();
    pieceWords.clear();
    pieceCompanyBits.clear();
}

// Returns the id of a word, adding it when new. wordSlots is an open-addressed table with linear
// probing whose size is a power of two, so "& mask" stands for the modulo. Each new word also gets
// an empty postings list and a zero piece bit mask under the same id.
int SearchIndex::wordId(const QChar *text, int length)
{
    const QStringView word(text, length);
    // Kept at most half full. The first call finds 0 >= 0 and makes 1024 slots, and the 512th word
    // finds 1024 >= 1024 and doubles the table to 2048 before it is looked up.
    if (words.size() * 2 >= wordSlots.size()) {
        // Grown by rehashing every word into a table twice the size.
        wordSlots = QVector<int>(qMax(1024, wordSlots.size() * 2), -1);
        const int mask = wordSlots.size() - 1;
        for (int id = 0; id < words.size(); ++id) {
            int at = int(qHash(QStringView(words.at(id)))) & mask;
            while (wordSlots.at(at) >= 0)
                at = (at + 1) & mask;
            wordSlots[at] = id;
        }
    }
    const int mask = wordSlots.size() - 1;
    int at = int(qHash(word)) & mask;
    while (wordSlots.at(at) >= 0) {
        if (QStringView(words.at(wordSlots.at(at))) == word)
            return wordSlots.at(at);
        at = (at + 1) & mask;
    }
    wordSlots[at] = words.size();
    words.append(word.toString());
    wordReports.append(Postings());
    pieceWordBits.append(0);
    return words.size() - 1;
}

// Adds one report as its difference from list.last, low seven bits first, with the high bit set on
// every group but the last. Going from 300 to 305 adds the single byte 0x05, while 300 after 0
// adds 0xAC, 0x02.
void SearchIndex::append(Postings &list, quint32 report)
{
    // The same report twice in a row is filed once, as when several values of one report hold the
    // word.
    if (!list.bytes.isEmpty() && list.last == report)
        return;
    // Ids are taken modulo 2^32, so the differences add up again whatever their sign.
    quint32 delta = report - list.last;
    list.last = report;
    while (delta >= 0x80) {
        list.bytes.append(char(0x80 | (delta & 0x7f)));
        delta >>= 7;
    }
    list.bytes.append(char(delta));
}

int SearchIndex::countOf(const QByteArray &encoded)
{
    // Each report's last seven-bit group is the one without the high bit.
    return int(
        std::count_if(encoded.cbegin(), encoded.cend(), [](char byte) { return !(uchar(byte) & 0x80); }));
}

// value starts at zero, so the first difference read is the first report id itself; each later one
// adds to the id before it.
void SearchIndex::decodeInto(const QByteArray &encoded, QSet<int> *reports)
{
    quint32 value = 0;
    quint32 delta = 0;
    int shift = 0;
    for (const char byte : encoded) {
        delta |= quint32(uchar(byte) & 0x7f) << shift;
        if (uchar(byte) & 0x80) {
            shift += 7;
            continue;
        }
        value += delta;
        reports->insert(int(value));
        delta = 0;
        shift = 0;
    }
}

// Any index held before is cleared, along with its triggers, before the new triggers are made.
bool SearchIndex::begin(QSqlDatabase db, const QString &key)
{
    clear(db);
    QString error;
    // Noted before the first value is read, so no change can fall between.
    if (!installTriggers(db, &error)) {
        qWarning() << "search index:" << error;
        // Drops whatever part of the triggers and table was made before the failing statement.
        dropTriggers(db);
        return false;
    }
    building = true;
    buildKey = key;
    return true;
}

void SearchIndex::beginPiece(const QVector<int> &reports)
{
    // Every report of a piece gets one bit of a 64-bit mask, by its place in the sorted list.
    Q_ASSERT(reports.size() <= PieceReports && std::is_sorted(reports.begin(), reports.end()));
    pieceReports = reports;
}

// Values of reports outside the current piece are ignored. A company value sets the report's bit
// for its company; a text is split into runs of word characters and each run sets the bit on its
// word. With piece {10, 12, 15}, add(15, ...) sets bit 1 << 2.
void SearchIndex::add(int report, const Value &value)
{
    const auto at = std::lower_bound(pieceReports.cbegin(), pieceReports.cend(), report);
    if (at == pieceReports.cend() || *at != report)
        return;
    const quint64 bit = quint64(1) << (at - pieceReports.cbegin());
    if (value.isCompany) {
        pieceCompanyBits[value.company] |= bit;
        return;
    }
    const QChar *text = value.text.constData();
    const int length = value.text.size();
    int i = 0;
    while (i < length) {
        while (i < length && !isWordChar(text[i]))
            ++i;
        const int start = i;
        while (i < length && isWordChar(text[i]))
            ++i;
        // Reached only when the text ends in characters that are not word characters; the outer
        // loop then ends.
        if (i == start)
            continue;
        const int id = wordId(text + start, i - start);
        quint64 &bits = pieceWordBits[id];
        // pieceWords lists each word touched in this piece once, so endPiece visits those alone
        // rather than every word.
        if (!bits)
            pieceWords.append(id);
        bits |= bit;
    }
}

void SearchIndex::endPiece()
{
    // Bits are read from low to high, which is the ascending order of pieceReports. Each list
    // stays ascending only when a piece's reports all follow those of the pieces before it.
    const auto file = [this](Postings &list, quint64 bits) {
        for (int i = 0; bits; ++i, bits >>= 1) {
            if (bits & 1)
                append(list, quint32(pieceReports.at(i)));
        }
    };
    for (const int id : qAsConst(pieceWords)) {
        file(wordReports[id], pieceWordBits.at(id));
        // Reset here so the next piece starts from zero without scanning every word's mask.
        pieceWordBits[id] = 0;
    }
    for (auto it = pieceCompanyBits.cbegin(); it != pieceCompanyBits.cend(); ++it)
        file(companyReports[it.key()], it.value());
    pieceWords.clear();
    pieceCompanyBits.clear();
    pieceReports.clear();
}

// Files the last piece and gives back the lists' spare capacity. Calling it when no build is under
// way does nothing.
void SearchIndex::finish()
{
    if (!building)
        return;
    endPiece();
    for (Postings &list : wordReports)
        list.bytes.squeeze();
    for (Postings &list : companyReports)
        list.bytes.squeeze();
    dropBuildState();
}

// Frees what is only needed while adding (the word lookup table and the piece masks) and marks the
// index built.
void SearchIndex::dropBuildState()
{
    wordSlots = QVector<int>();
    pieceReports.clear();
    pieceWordBits = QVector<quint64>();
    pieceWords = QVector<int>();
    pieceCompanyBits.clear();
    building = false;
    built = true;
}

void SearchIndex::beginPart(const QString &key)
{
    // A part is made without a database: clearing with an invalid connection drops nothing, and no
    // triggers are made.
    clear(QSqlDatabase());
    building = true;
    buildKey = key;
}

// Adds a later list after this one. Only the later list's first group is relative to zero, so it
// is filed again as a difference from list.last and the remaining bytes are copied unchanged. With
// list.last 40 and later holding 50, 53 (bytes 50, 3), 10 is appended, then 3, and last becomes
// 53.
void SearchIndex::append(Postings &list, const Postings &later)
{
    if (later.bytes.isEmpty())
        return;
    if (list.bytes.isEmpty()) {
        list = later;
        return;
    }
    // Only the first report is told from the one before it (zero in a list of its own).
    quint32 first = 0;
    int at = 0;
    for (int shift = 0; at < later.bytes.size(); shift += 7) {
        const uchar byte = uchar(later.bytes.at(at++));
        first |= quint32(byte & 0x7f) << shift;
        if (!(byte & 0x80))
            break;
    }
    // Should later's first report equal list.last, append skips it, and the copied differences
    // still follow on from that same id.
    append(list, first);
    list.bytes.append(later.bytes.constData() + at, later.bytes.size() - at);
    list.last = later.last;
}

// Each of the part's words is mapped to this index's own id, adding it when new. Because the
// part's lists go after ours, parts must be joined in ascending order of their reports.
void SearchIndex::join(const SearchIndex &part)
{
    Q_ASSERT(building && part.built);
    for (int id = 0; id < part.words.size(); ++id) {
        const QString &word = part.words.at(id);
        append(wordReports[wordId(word.constData(), word.size())], part.wordReports.at(id));
    }
    for (auto it = part.companyReports.cbegin(); it != part.companyReports.cend(); ++it)
        append(companyReports[it.key()], it.value());
}

bool SearchIndex::adopt(SearchIndex &&whole)
{
    // Taken only in place of a build begun and still empty with the same key; the triggers of that
    // begin keep noting changes.
    if (!building || !whole.built || whole.buildKey != buildKey || !words.isEmpty() ||
        !companyReports.isEmpty())
        return false;
    words = std::move(whole.words);
    wordReports = std::move(whole.wordReports);
    companyReports = std::move(whole.companyReports);
    whole.clear(QSqlDatabase());
    dropBuildState();
    return true;
}

// Adds the noted reports to what *reports already holds; false when the notes cannot be read, as
// before any begin on this connection.
bool SearchIndex::changedReports(QSqlDatabase db, QSet<int> *reports)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT entry_id FROM temp.%1").arg(QLatin1String(ChangedTable))))
        return false;
    while (query.next())
        reports->insert(query.value(0).toInt());
    return true;
}

// Splits the search text with the same word-character rule that add uses, so each piece can be
// compared with indexed words.
QStringList SearchIndex::wordPieces(const QString &folded)
{
    QStringList pieces;
    int i = 0;
    const int length = folded.size();
    while (i < length) {
        while (i < length && !isWordChar(folded.at(i)))
            ++i;
        const int start = i;
        while (i < length && isWordChar(folded.at(i)))
            ++i;
        if (i > start)
            pieces << folded.mid(start, i - start);
    }
    return pieces;
}

// Adds the reports that may hold the text: those that, for every piece, hold some indexed word
// containing that piece, plus the reports of the given companies. A piece inside a longer word
// counts, so the result can hold reports the full text does not match. False with *reports
// untouched when the text has no word characters, or cleared when more than most would be added.
bool SearchIndex::candidates(const QString &foldedText, const QSet<int> &companies, QSet<int> *reports,
                             int most) const
{
    const QStringList pieces = wordPieces(foldedText);
    if (pieces.isEmpty())
        return false;
    // A word of nearly every report is told by the length of its list alone: making a set of
    // years of reports costs more than what it would spare.
    if (pieces.size() == 1) {
        // One piece whose matching word alone lists more than most reports decides the answer
        // before any list is decoded.
        for (int id = 0; id < words.size(); ++id) {
            if (words.at(id).contains(pieces.first()) && countOf(wordReports.at(id).bytes) > most)
                return false;
        }
    }
    // Rarest piece first: the fewer reports it leaves, the less the others have to look at.
    QVector<QSet<int>> perPiece;
    for (const QString &piece : pieces) {
        QSet<int> holding;
        for (int id = 0; id < words.size(); ++id) {
            if (words.at(id).contains(piece))
                decodeInto(wordReports.at(id).bytes, &holding);
        }
        // A piece held by no word leaves no word match at all, so only the companies can add
        // reports.
        if (holding.isEmpty()) {
            perPiece.clear();
            break;
        }
        perPiece.append(holding);
    }
    std::sort(perPiece.begin(), perPiece.end(),
              [](const QSet<int> &a, const QSet<int> &b) { return a.size() < b.size(); });
    if (!perPiece.isEmpty()) {
        QSet<int> result = perPiece.first();
        // Intersecting from the smallest set on, and stopping once it is empty, keeps the work
        // near the size of the rarest piece.
        for (int i = 1; i < perPiece.size() && !result.isEmpty(); ++i)
            result.intersect(perPiece.at(i));
        *reports += result;
    }
    for (const int company : companies) {
        const auto found = companyReports.constFind(company);
        if (found != companyReports.constEnd())
            decodeInto(found->bytes, reports);
    }
    // The bound counts what *reports held before the call as well.
    if (reports->size() > most) {
        reports->clear();
        return false;
    }
    return true;
}

// Counts only the encoded lists, not the words or the hash tables.
qint64 SearchIndex::postingBytes() const
{
    qint64 bytes = 0;
    for (const Postings &list : wordReports)
        bytes += list.bytes.size();
    for (const Postings &list : companyReports)
        bytes += list.bytes.size();
    return bytes;
}

namespace
{
// Kept bytes: lengths and numbers as 32-bit little-endian, texts as UTF-8.
void put(QByteArray &out, quint32 value)
{
    // Little-endian whatever the machine's byte order.
    const char bytes[4] = {char(value), char(value >> 8), char(value >> 16), char(value >> 24)};
    out.append(bytes, 4);
}

void put(QByteArray &out, const QByteArray &bytes)
{
    // Bytes are kept behind their length so that read can cut them out again.
    put(out, quint32(bytes.size()));
    out.append(bytes);
}

// Reads kept bytes; every read past the end, or of a length beyond what is left, fails for good.
class Reader
{
public:
    // Holds a reference only: the bytes must outlive the Reader and any view taken from it.
    explicit Reader(const QByteArray &bytes) : data(bytes) {}
    bool ok() const { return good; }
    bool atEnd() const { return at == data.size(); }
    quint32 number()
    {
        if (!good || data.size() - at < 4) {
            good = false;
            return 0;
        }
        const auto *p = reinterpret_cast<const uchar *>(data.constData() + at);
        at += 4;
        return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
    }
    // A count of items of at least minBytes each that can still follow.
    quint32 count(int minBytes)
    {
        const quint32 n = number();
        // Rejects counts whose items could not fit in the bytes left, so a damaged count cannot
        // make read reserve huge vectors. A word is at least 12 bytes: its length, its last report
        // and its list's length.
        if (good && quint64(n) * quint64(minBytes) > quint64(data.size() - at))
            good = false;
        return good ? n : 0;
    }
    // Bytes of the given length, without a copy: valid while the bytes read are.
    QByteArray view()
    {
        const quint32 n = number();
        if (!good || n > quint32(data.size() - at)) {
            good = false;
            return QByteArray();
        }
        const QByteArray part = QByteArray::fromRawData(data.constData() + at, int(n));
        at += int(n);
        return part;
    }

private:
    const QByteArray &data;
    int at = 0;
    bool good = true;
};

// The most UTF-8 bytes a kept word may have, checked before the word is decoded.
const quint32 LongestWord = 1 << 16;
} // namespace

// Checks a kept list as decodeInto will read it. Each difference has at most five groups and fits
// in 32 bits; after the first, each is above zero and keeps the ids ascending as ints. The list
// must not be empty, and its sum must equal last.
bool SearchIndex::wellFormed(const QByteArray &encoded, quint32 last)
{
    const auto *at = reinterpret_cast<const uchar *>(encoded.constData());
    const uchar *const end = at + encoded.size();
    quint32 value = 0;
    bool first = true;
    while (at < end) {
        // The lists of common words are mostly steps of one byte: eight of them at once, where
        // none is zero and the last stays within an int.
        if (!first && end - at >= 8) {
            quint64 eight;
            std::memcpy(&eight, at, sizeof(eight));
            const quint64 highBits = 0x8080808080808080ULL;
            const quint64 ones = 0x0101010101010101ULL;
            // True when no byte has its high bit set (each is a whole one-byte difference) and, by
            // the zero-byte test, none is zero.
            if (!(eight & highBits) && !((eight - ones) & ~eight & highBits)) {
                // Adds neighbouring bytes into four 16-bit lanes; the multiplication then gathers
                // all four in the top lane. Eight bytes of 0x01 give 8, and at most 8 * 127 =
                // 1016.
                const quint64 pairs = (eight & 0x00ff00ff00ff00ffULL) + ((eight >> 8) & 0x00ff00ff00ff00ffULL);
                const quint64 sum = (pairs * 0x0001000100010001ULL) >> 48;
                if (qint64(qint32(value)) + qint64(sum) <= std::numeric_limits<qint32>::max()) {
                    value += quint32(sum);
                    at += 8;
                    continue;
                }
            }
        }
        quint32 delta = 0;
        for (int shift = 0;; shift += 7) {
            if (at == end)
                return false;
            const uchar byte = *at++;
            // The fifth group may add only bits 28 to 31: any of 0x70 set would go past 32 bits.
            if (shift > 28 || (shift == 28 && (byte & 0x70)))
                return false;
            delta |= quint32(byte & 0x7f) << shift;
            if (!(byte & 0x80))
                break;
        }
        // Ascending as the reports are: a later one is never at or below the one before it.
        if (!first && (delta == 0 || qint64(qint32(value + delta)) <= qint64(qint32(value))))
            return false;
        value += delta;
        first = false;
    }
    return !encoded.isEmpty() && value == last;
}

// Writes the key, then each word with its last report and list, then each company id with its last
// report and list, then the changed ids in ascending order. Nothing is written unless the index is
// built.
QByteArray SearchIndex::save(const QSet<int> &changed) const
{
    QByteArray out;
    if (!built)
        return out;
    put(out, buildKey.toUtf8());
    put(out, quint32(words.size()));
    for (int id = 0; id < words.size(); ++id) {
        put(out, words.at(id).toUtf8());
        put(out, wordReports.at(id).last);
        put(out, wordReports.at(id).bytes);
    }
    put(out, quint32(companyReports.size()));
    for (auto it = companyReports.cbegin(); it != companyReports.cend(); ++it) {
        put(out, quint32(it.key()));
        put(out, it->last);
        put(out, it->bytes);
    }
    QVector<int> ids(changed.cbegin(), changed.cend());
    std::sort(ids.begin(), ids.end());
    put(out, quint32(ids.size()));
    for (const int id : qAsConst(ids))
        put(out, quint32(id));
    return out;
}

bool SearchIndex::restore(QSqlDatabase db, const QByteArray &bytes, const QString &key, int maxChanged,
                          int *changed)
{
    Kept kept;
    *changed = 0;
    // Checks and takes kept bytes in one step; *changed counts the kept changed reports taken.
    return read(bytes, key, maxChanged, &kept) && restore(db, std::move(kept), changed);
}

bool SearchIndex::read(const QByteArray &bytes, const QString &key, int maxChanged, Kept *kept)
{
    // The lists point into these bytes: shared with the caller's, or a copy of bytes it does
    // not own.
    const QByteArray storage =
        bytes.capacity() >= bytes.size() ? bytes : QByteArray(bytes.constData(), bytes.size());
    Reader in(storage);
    // A different key means the kept texts depend on other settings, such as other formats of
    // dates and times, so nothing is taken.
    if (QString::fromUtf8(in.view()) != key || !in.ok())
        return false;
    kept->key = key;
    const quint32 wordTotal = in.count(12);
    kept->words.reserve(int(wordTotal));
    kept->wordReports.reserve(int(wordTotal));
    for (quint32 i = 0; i < wordTotal && in.ok(); ++i) {
        const QByteArray utf8 = in.view();
        Postings list;
        list.last = in.number();
        list.bytes = in.view();
        // Each list holds a reference to storage, so its view into those bytes stays valid after
        // this function returns.
        list.storage = storage;
        // A byte order mark in front is no word character, but the decoding would drop it.
        if (!in.ok() || utf8.isEmpty() || quint32(utf8.size()) > LongestWord ||
            !TrackedDatabase::wellFormedUtf8(reinterpret_cast<const uchar *>(utf8.constData()),
                                             utf8.size()) ||
            utf8.startsWith("\xef\xbb\xbf"))
            return false;
        const QString word = QString::fromUtf8(utf8);
        // Only words that add could have made, made only of word characters, are taken.
        if (!std::all_of(word.cbegin(), word.cend(), isWordChar) || !wellFormed(list.bytes, list.last))
            return false;
        kept->words.append(word);
        kept->wordReports.append(list);
    }
    const quint32 companyTotal = in.count(12);
    for (quint32 i = 0; i < companyTotal && in.ok(); ++i) {
        const int company = int(in.number());
        Postings list;
        list.last = in.number();
        list.bytes = in.view();
        list.storage = storage;
        // A company id kept twice makes the whole index unfit.
        if (!in.ok() || kept->companyReports.contains(company) || !wellFormed(list.bytes, list.last))
            return false;
        kept->companyReports.insert(company, list);
    }
    const quint32 changedTotal = in.count(4);
    // A negative maxChanged allows no changed reports at all.
    if (!in.ok() || changedTotal > quint32(qMax(0, maxChanged)))
        return false;
    for (quint32 i = 0; i < changedTotal; ++i)
        kept->changed << int(in.number());
    // Bytes left after the changed ids make the whole index unfit.
    return in.ok() && in.atEnd();
}

bool SearchIndex::restore(QSqlDatabase db, Kept &&kept, int *changed)
{
    *changed = 0;
    // Taken only in place of a whole index begun a moment ago: its notes run already.
    if (!building || buildKey != kept.key || !words.isEmpty() || !companyReports.isEmpty())
        return false;
    // The kept changed reports join the notes; ids are ints of our own, put in as numbers. A
    // note too many only costs a report read.
    QSqlQuery query(db);
    // The kept changed ids are written into the notes at most 500 rows per statement. A failure
    // leaves the notes written so far and the index still empty.
    for (int from = 0; from < kept.changed.size(); from += 500) {
        QStringList values;
        for (int i = from; i < qMin(kept.changed.size(), from + 500); ++i)
            values << QStringLiteral("(%1)").arg(kept.changed.at(i));
        if (!query.exec(QStringLiteral("INSERT OR IGNORE INTO temp.%1 VALUES %2")
                            .arg(QLatin1String(ChangedTable), values.join(QLatin1Char(',')))))
            return false;
    }
    words = std::move(kept.words);
    wordReports = std::move(kept.wordReports);
    companyReports = std::move(kept.companyReports);
    // From here the index is built, as if finish had run on a build just made.
    dropBuildState();
    *changed = kept.changed.size();
    return true;
}
