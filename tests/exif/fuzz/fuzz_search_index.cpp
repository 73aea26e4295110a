// libFuzzer target for the search index kept between runs: the input is read as the kept
// bytes of an index (past the file's head and sum, which guard against damage, not against
// a writer), taken in place of an index just begun on a diary's connection, and asked for
// candidates.

#include "app/search/searchindex.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlQuery>

namespace
{
const char Key[] = "fuzz";

struct Harness {
    int argc = 1;
    char name[20] = "fuzz_search_index";
    char *argv[2] = {name, nullptr};
    QCoreApplication app{argc, argv};
    QSqlDatabase db;
    Harness()
    {
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
        db.setDatabaseName(QStringLiteral(":memory:"));
        if (!db.open())
            __builtin_trap();
        QSqlQuery query(db);
        // The tables whose changes the index notes; their columns are all it needs.
        query.exec(QStringLiteral("CREATE TABLE entry (id INTEGER PRIMARY KEY)"));
        for (const char *table : {"entry_attendee", "entry_workforce", "entry_progress", "entry_task",
                                  "entry_telephone_notice", "entry_concern", "entry_constructionmeasure",
                                  "entry_constructionmaterial", "entry_scheduleddelivery", "entry_equipment"})
            query.exec(QStringLiteral("CREATE TABLE %1 (id INTEGER PRIMARY KEY, entry_id INTEGER)")
                           .arg(QLatin1String(table)));
    }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t length)
{
    static Harness *harness = new Harness;
    if (length > 1000000)
        return 0;
    const QByteArray data(reinterpret_cast<const char *>(bytes), int(length));
    SearchIndex index;
    if (!index.begin(harness->db, QLatin1String(Key)))
        __builtin_trap();
    int changed = -1;
    const bool restored = index.restore(harness->db, data, QLatin1String(Key), 1000, &changed);
    if (restored != index.isBuilt() || changed < 0 || changed > 1000)
        __builtin_trap();
    if (restored) {
        // Every report a list names costs at least a byte of it.
        for (const char *text : {"beton", "a", "1", "_", "b c"}) {
            QSet<int> reports;
            index.candidates(QLatin1String(text), {0, 1, 2, -1}, &reports);
            if (reports.size() > int(length))
                __builtin_trap();
        }
    }
    index.clear(harness->db);
    return 0;
}
