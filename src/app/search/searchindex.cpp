#include "app/search/searchindex.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QtDebug>

#include <algorithm>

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

const char *const ChangedTable = "wk_search_changed";
} // namespace

bool SearchIndex::installTriggers(QSqlDatabase db, QString *error)
{
    QStringList statements{QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS %1 (entry_id INTEGER PRIMARY KEY)")
                               .arg(QLatin1String(ChangedTable)),
                           QStringLiteral("DELETE FROM temp.%1").arg(QLatin1String(ChangedTable))};
    // Temporary triggers belong to this connection alone and never reach the file. Names are
    // our own constants.
    for (const auto &watched : Watched) {
        const QString table = QLatin1String(watched.table);
        const QString report = QLatin1String(watched.report);
        const QString note =
            QStringLiteral("INSERT OR IGNORE INTO %1 VALUES (%2.%3);").arg(QLatin1String(ChangedTable));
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
    if (!db.isOpen())
        return;
    QSqlQuery query(db);
    for (const auto &watched : Watched) {
        for (const char *kind : {"insert", "update", "delete"})
            query.exec(QStringLiteral("DROP TRIGGER IF EXISTS temp.wk_search_%1_%2")
                           .arg(QLatin1String(watched.table), QLatin1String(kind)));
    }
    query.exec(QStringLiteral("DROP TABLE IF EXISTS temp.%1").arg(QLatin1String(ChangedTable)));
}

void SearchIndex::clear(QSqlDatabase db)
{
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

int SearchIndex::wordId(const QChar *text, int length)
{
    const QStringView word(text, length);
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

void SearchIndex::append(Postings &list, quint32 report)
{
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

bool SearchIndex::begin(QSqlDatabase db, const QString &key)
{
    clear(db);
    QString error;
    // Noted before the first value is read, so no change can fall between.
    if (!installTriggers(db, &error)) {
        qWarning() << "search index:" << error;
        dropTriggers(db);
        return false;
    }
    building = true;
    buildKey = key;
    return true;
}

void SearchIndex::beginPiece(const QVector<int> &reports)
{
    Q_ASSERT(reports.size() <= PieceReports && std::is_sorted(reports.begin(), reports.end()));
    pieceReports = reports;
}

void SearchIndex::add(int report, const Value &value)
{
    const auto at = std::lower_bound(pieceReports.cbegin(), pieceReports.cend(), report);
    if (at == pieceReports.cend() || *at != report)
        return;
    const quint64 bit = quint64(1) << (at - pieceReports.cbegin());
    if (value.company) {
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
        if (i == start)
            continue;
        const int id = wordId(text + start, i - start);
        quint64 &bits = pieceWordBits[id];
        if (!bits)
            pieceWords.append(id);
        bits |= bit;
    }
}

void SearchIndex::endPiece()
{
    const auto file = [this](Postings &list, quint64 bits) {
        for (int i = 0; bits; ++i, bits >>= 1) {
            if (bits & 1)
                append(list, quint32(pieceReports.at(i)));
        }
    };
    for (const int id : qAsConst(pieceWords)) {
        file(wordReports[id], pieceWordBits.at(id));
        pieceWordBits[id] = 0;
    }
    for (auto it = pieceCompanyBits.cbegin(); it != pieceCompanyBits.cend(); ++it)
        file(companyReports[it.key()], it.value());
    pieceWords.clear();
    pieceCompanyBits.clear();
    pieceReports.clear();
}

void SearchIndex::finish()
{
    if (!building)
        return;
    endPiece();
    for (Postings &list : wordReports)
        list.bytes.squeeze();
    for (Postings &list : companyReports)
        list.bytes.squeeze();
    wordSlots = QVector<int>();
    pieceWordBits = QVector<quint64>();
    pieceWords = QVector<int>();
    building = false;
    built = true;
}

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

bool SearchIndex::candidates(const QString &foldedText, const QSet<int> &companies, QSet<int> *reports) const
{
    const QStringList pieces = wordPieces(foldedText);
    if (pieces.isEmpty())
        return false;
    // Rarest piece first: the fewer reports it leaves, the less the others have to look at.
    QVector<QSet<int>> perPiece;
    for (const QString &piece : pieces) {
        QSet<int> holding;
        for (int id = 0; id < words.size(); ++id) {
            if (words.at(id).contains(piece))
                decodeInto(wordReports.at(id).bytes, &holding);
        }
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
        for (int i = 1; i < perPiece.size() && !result.isEmpty(); ++i)
            result.intersect(perPiece.at(i));
        *reports += result;
    }
    for (const int company : companies) {
        const auto found = companyReports.constFind(company);
        if (found != companyReports.constEnd())
            decodeInto(found->bytes, reports);
    }
    return true;
}

qint64 SearchIndex::postingBytes() const
{
    qint64 bytes = 0;
    for (const Postings &list : wordReports)
        bytes += list.bytes.size();
    for (const Postings &list : companyReports)
        bytes += list.bytes.size();
    return bytes;
}
