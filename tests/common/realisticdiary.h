#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Diaries as a site manager leaves them after years of work, for benchmarks and for tests
// that need many reports: German texts of about eighty words in every long report field,
// about thirty section rows per report spread over the sections, two company lists and,
// when asked, photos. The same shape and seed always give the same file, byte for byte in
// its rows, so hits and figures can be compared between runs and between programs.
namespace RealisticDiary
{

struct Shape {
    int reports = 1000;
    // One photo (a small stored JPEG with its thumbnail) for every this many reports; 0: none.
    int reportsPerPhoto = 0;
    // Every report keeps a free deficiency text, as files of older versions do; the open
    // converts them into deficiency rows.
    bool textsToConvert = false;
    // The indexes every save of this program writes (ReportIndexes). Without them, the file is
    // one an earlier version or the mobile app left, which the first open indexes; a file
    // with texts to convert comes from an earlier version and never has them.
    bool withIndexes = true;
    quint32 seed = 1;
};

// Builds the diary into a new file at path with the program's schema, all rows in one
// transaction. False (reason in *error) when the file exists or a statement failed.
bool build(const QString &path, const Shape &shape, QString *error = nullptr);

// The diary of this shape, built once and kept in the cache folder (WERKOLOG_DIARY_CACHE,
// else the build folder's "diaries"). Never open the cached file itself: copy it first.
// Empty (reason in *error) when it could not be built.
QString cached(const Shape &shape, QString *error = nullptr);

// The cached diaries of these report counts (the default shape otherwise), built where
// missing; false (reason in *error) when one could not be built.
bool cacheAll(const QList<int> &reportCounts, QString *error = nullptr);

// Copies the cached diary to target (replacing it); false when that failed.
bool copy(const Shape &shape, const QString &target, QString *error = nullptr);
// The same, then the existing connection of that name reads the copy (as a printout reads
// its document); false when the copy or the open failed.
bool copyAndOpen(const Shape &shape, const QString &target, const QString &connection,
                 QString *error = nullptr);

// Report ids run from 1 to shape.reports in date order; the numbers are four digits wide
// (five from 10,000 reports) and the last report is a draft.
QString numberOf(const Shape &shape, int reportId);
// The columns of a report's row that the diary fills.
QStringList reportColumns();

} // namespace RealisticDiary
