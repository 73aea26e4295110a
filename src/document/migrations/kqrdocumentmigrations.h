#pragma once

#include <QCoreApplication>
#include <QString>

class KQRDocument;

// Converts contents that older documents keep in forms the program no longer uses. Runs as the
// last work of a successful open, after the schema upgrade. Per-report models a migration builds
// for a report are let go once that report is done.
class KQRDocumentMigrations
{
    Q_DECLARE_TR_FUNCTIONS(KQRDocumentMigrations)

public:
    // All migrations in order, then the notice about an upgraded file format.
    // fileVersion: the version the file had before this open upgraded it (meta keeps the old
    // version until the next save); photoLinksAdded: this open's schema upgrade added the
    // photo-link columns.
    static void run(KQRDocument *document, const QString &fileVersion, bool photoLinksAdded);
    // The migrations alone, for an open that shows the notice itself.
    static void migrate(KQRDocument *document, const QString &fileVersion, bool photoLinksAdded);
    // The same with the version the document read from its meta values; the shape of the open's
    // migration hook.
    static void migrateAfterOpen(KQRDocument *document, bool photoLinksAdded);

    // Locked reports of files of format 0.0 and 0.1 get their company snapshots; the document
    // then counts as modified. Returns the number of reports converted.
    static int migrateLockedReportCompanies(KQRDocument *document, const QString &fileVersion);
    // Photo positions become 1..n per report and kind; only changed models are submitted.
    // Reports whose positions already read 1..n get no models. Returns the number of models
    // submitted.
    static int renumberPhotoPositions(KQRDocument *document);
    // Deficiency photos described only by their caption are linked to a deficiency of the same
    // text and company, which is made when there is none. Only reports with such photos get
    // their models.
    static void migratePhotoLinks(KQRDocument *document);
    // Every report's free deficiency text becomes a deficiency row; all rows and the emptied
    // texts are written in one transaction, without building per-report models, so the next
    // open cannot make a row again. A report whose built deficiency model has pending changes
    // keeps its text.
    static void migrateDeficiencyTexts(KQRDocument *document);
    // The warning that saving stores the current format; only for an upgraded file.
    static void showUpgradeNotice(KQRDocument *document);

    static QString upgradeNoticeTitle();
    static QString upgradeNoticeText();
};
