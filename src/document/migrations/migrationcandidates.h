#pragma once

#include <QMap>
#include <QSet>
#include <QSqlDatabase>

#include <optional>

// Finds with a few cheap queries which reports the data migrations after opening have work for,
// so that only those reports get their per-report models. The queries read only the report and
// photo-row tables, never the image data. Each returns nothing when its query failed; the caller
// then looks at every report, as if nothing were known.
class MigrationCandidates
{
public:
    // Photo kinds 1..5 per report whose positions in the photo model's order are not exactly
    // 1..n: NULL or non-integer values, gaps, duplicates, or not starting at 1.
    static std::optional<QMap<int, QSet<int>>> photoGroupsToRenumber(const QSqlDatabase &db);
    // Reports with a deficiency photo (kind 2) that still carries a caption in its comment.
    static std::optional<QSet<int>> reportsWithCaptionedDeficiencyPhotos(const QSqlDatabase &db);
};
