#pragma once

#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariant>

class KQRSqlTableModel;

// The built-in schema of a document file, the names every part of the program agrees on
// (meta keys, id generator tables) and the stored forms of values.
class KQRDocumentSchema
{
public:
    // Format version written into new and saved documents.
    static const QString FileVersion;  // "0.3"
    static const QString ResourcePath; // ":/KQRDatabase/Resources/database_create.sql"

    // Meta keys.
    static const QString MetaFileVersion;       // "fileversion"
    static const QString MetaDemoProject;       // "isdp"
    static const QString MetaNoFileSizeWarning; // "NoFileSizeWarning"
    static const QString MetaExportedTo;        // "exportedTo"
    static const QString MetaExportedFrom;      // "exportedFrom"
    static const QString MetaImageDeletion;     // "imageDeletion"
    static constexpr int DemoProjectMarker = 42;

    // Tables whose new rows take their id from table id_generator.
    static const QStringList &idGeneratorTables();
    // The 21 tables of the current format in creation order.
    static const QStringList &tableNames();

    // The schema text as compiled into the program.
    static QString createText();
    // The text split at ";", trimmed, empty pieces dropped.
    static QStringList statements(const QString &text);
    // Runs the statements in order on db and stops at the first failure, whose database error
    // text goes to *error. Transactions are the caller's business (see KQRDocument).
    static bool execStatements(QSqlDatabase db, const QStringList &statements, QString *error = nullptr);
    // The built-in schema on a fresh database that is not the document connection:
    // one transaction, rolled back when a statement fails.
    static bool createSchema(QSqlDatabase db, QString *error = nullptr);

    // Flags: 0, "0", "false" in any case of its ASCII letters, the empty text and NULL are no;
    // anything else is yes.
    static bool readFlag(const QVariant &value);

    // A report is finished (locked) when its stored `locked` reads as a set flag. The program
    // writes 0 and 1; a file of the mobile app, of an older version or edited by hand may hold
    // NULL, 2, "true" or "" there, and every reader has to take the same side on it.
    static bool reportLocked(const QVariant &stored);
    // The same for the report in that row of a model of table entry, pending edits included.
    // Read from the stored value: the model's integer rule would take "true" for 0.
    static bool reportLocked(const KQRSqlTableModel *reports, int row);
    // The same as an SQL expression (1 or 0) over the column, for queries of the file.
    static QString reportLockedSql(const QString &column = QStringLiteral("locked"));

    // Stored forms. Qt 5's SQLite driver would append ".000" to times and date-times.
    static QString timeText(const QTime &time);             // "07:30:00"
    static QString dateText(const QDate &date);             // "2014-05-21"
    static QString dateTimeText(const QDateTime &dateTime); // "2014-05-21T07:30:00"
    // The date of a stored text "yyyy-MM-dd" (UTF-8, size bytes) as QVariant reads it, without
    // its date parser; invalid for any other text.
    static QDate dateOfText(const char *text, int size);
    // A value in the form to bind or store: times and date-times become text, others stay.
    static QVariant storedForm(const QVariant &value);
};
