/*
 * Holds the schema of a document file as text compiled into the program, runs it on a fresh
 * database, and fixes the rules for reading flags and writing dates and times that the program's
 * Qt code and its SQL must apply alike. createSchema reads the resource through createText, splits
 * it with statements and runs the pieces with execStatements inside one exclusive transaction.
 * readFlag and reportLockedSql are two forms of one rule and have to be changed together. Time,
 * date and date-time texts are built with explicit formats, and dateOfText reads the date form
 * back without a general parser.
 */
#include "document/kqrdocumentschema.h"
#include "document/kqrsqltablemodel.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

// The resource lives in a static library, so it has to be registered explicitly.
static void initSchemaResource()
{
    // A function-local static is initialized once, so the resource is registered on the first call
    // only, however often createText runs.
    static const bool done = [] {
        Q_INIT_RESOURCE(kqrdatabase);
        return true;
    }();
    Q_UNUSED(done);
}

const QString KQRDocumentSchema::FileVersion = QStringLiteral("0.3");
const QString KQRDocumentSchema::ResourcePath = QStringLiteral(":/KQRDatabase/Resources/database_create.sql");
const QString KQRDocumentSchema::MetaFileVersion = QStringLiteral("fileversion");
const QString KQRDocumentSchema::MetaDemoProject = QStringLiteral("isdp");
const QString KQRDocumentSchema::MetaNoFileSizeWarning = QStringLiteral("NoFileSizeWarning");
const QString KQRDocumentSchema::MetaExportedTo = QStringLiteral("exportedTo");
const QString KQRDocumentSchema::MetaExportedFrom = QStringLiteral("exportedFrom");
const QString KQRDocumentSchema::MetaImageDeletion = QStringLiteral("imageDeletion");

// Only these tables draw row ids from id_generator; id_generator, meta, image and
// external_entry_number are in tableNames but not here.
const QStringList &KQRDocumentSchema::idGeneratorTables()
{
    static const QStringList tables{"kqr",
                                    "addresslist",
                                    "company",
                                    "entry",
                                    "addresslist_item",
                                    "entry_attendee",
                                    "entry_workforce",
                                    "entry_time_recording",
                                    "entry_progress",
                                    "entry_photo",
                                    "entry_task",
                                    "entry_constructionmeasure",
                                    "entry_constructionmaterial",
                                    "entry_scheduleddelivery",
                                    "entry_telephone_notice",
                                    "entry_concern",
                                    "entry_equipment"};
    return tables;
}

const QStringList &KQRDocumentSchema::tableNames()
{
    // A function-local static, so callers may keep the returned reference for the life of the
    // program.
    static const QStringList tables{"id_generator",
                                    "meta",
                                    "image",
                                    "kqr",
                                    "company",
                                    "entry",
                                    "entry_attendee",
                                    "entry_workforce",
                                    "entry_time_recording",
                                    "entry_progress",
                                    "entry_photo",
                                    "entry_task",
                                    "entry_constructionmeasure",
                                    "entry_constructionmaterial",
                                    "entry_scheduleddelivery",
                                    "addresslist",
                                    "addresslist_item",
                                    "external_entry_number",
                                    "entry_telephone_notice",
                                    "entry_concern",
                                    "entry_equipment"};
    return tables;
}

QString KQRDocumentSchema::createText()
{
    initSchemaResource();
    QFile file(ResourcePath);
    // A resource that cannot be opened yields an empty text, which createSchema reports as a
    // missing file.
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

QStringList KQRDocumentSchema::statements(const QString &text)
{
    QStringList result;
    // Every ';' ends a statement, so the schema text must not hold one inside a statement, such as
    // in a string literal or a trigger body. Example: "CREATE TABLE a(x);\n;" gives the one
    // statement "CREATE TABLE a(x)".
    const QStringList pieces = text.split(QLatin1Char(';'));
    for (const QString &piece : pieces) {
        const QString statement = piece.trimmed();
        if (!statement.isEmpty())
            result << statement;
    }
    return result;
}

bool KQRDocumentSchema::execStatements(QSqlDatabase db, const QStringList &statements, QString *error)
{
    // One query object runs every statement in turn; after a failure the rest are not run, and the
    // ones already run stay applied unless the caller rolls back.
    QSqlQuery query(db);
    for (const QString &statement : statements) {
        if (!query.exec(statement)) {
            if (error)
                *error = query.lastError().text();
            return false;
        }
    }
    return true;
}

bool KQRDocumentSchema::createSchema(QSqlDatabase db, QString *error)
{
    const QStringList list = statements(createText());
    // An empty list means the resource could not be read or held no statement; nothing is run
    // then.
    if (list.isEmpty()) {
        if (error)
            *error = QStringLiteral("database_create.sql is missing");
        return false;
    }
    QSqlQuery query(db);
    // All statements run in one transaction so a failure part way leaves no tables behind;
    // EXCLUSIVE takes SQLite's write lock before the first statement runs.
    if (!query.exec(QStringLiteral("BEGIN EXCLUSIVE TRANSACTION"))) {
        if (error)
            *error = query.lastError().text();
        return false;
    }
    if (!execStatements(db, list, error)) {
        // The error text was already set by execStatements; the rollback's own result is ignored.
        query.exec(QStringLiteral("ROLLBACK TRANSACTION"));
        return false;
    }
    if (!query.exec(QStringLiteral("COMMIT TRANSACTION"))) {
        if (error)
            *error = query.lastError().text();
        // A failed commit can leave the transaction open, so it is rolled back as well.
        query.exec(QStringLiteral("ROLLBACK TRANSACTION"));
        return false;
    }
    return true;
}

bool KQRDocumentSchema::readFlag(const QVariant &value)
{
    if (value.isNull())
        return false;
    // Bytes are read whole, zero bytes included, as SQLite reads them as text.
    QString text;
    // The byte array is converted with its explicit size, so a zero byte inside it does not end
    // the text.
    if (value.userType() == QMetaType::QByteArray) {
        const QByteArray bytes = value.toByteArray();
        text = QString::fromLatin1(bytes.constData(), bytes.size());
    } else {
        text = value.toString();
    }
    // Only ASCII letters fold, as in SQLite's lower(), so the file's queries read it alike.
    const auto isFalse = [&text] {
        const bool ascii =
            std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
        // Example: "FALSE" and "False" read as no, while a text holding any non-ASCII character
        // never equals "false" here, even where Qt's Unicode case folding would map that character
        // to one of these letters.
        return ascii && text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0;
    };
    // Examples: NULL, "", "0", integer 0, real 0.0 and "false" give false; 2, "true", " 0" and the
    // text "0.0" give true, since only the exact text "0" counts.
    return !(text.isEmpty() || text == QLatin1String("0") || isFalse());
}

bool KQRDocumentSchema::reportLocked(const QVariant &stored)
{
    return readFlag(stored);
}

bool KQRDocumentSchema::reportLocked(const KQRSqlTableModel *reports, int row)
{
    // A null model counts as not locked.
    return reports && reportLocked(reports->storedValue(row, QStringLiteral("locked")));
}

// Example: a column holding 2 takes the integer branch, 2 <> 0, giving 1; holding 'True' it takes
// the text branch, lower('True') = 'true' is not in the list, giving 1; a blob is cast to text
// first, matching readFlag's reading of byte arrays.
QString KQRDocumentSchema::reportLockedSql(const QString &column)
{
    // readFlag in SQL: numbers count when not zero, texts unless empty, "0" or "false".
    return QStringLiteral("(CASE typeof(%1) WHEN 'null' THEN 0 WHEN 'integer' THEN %1 <> 0 "
                          "WHEN 'real' THEN %1 <> 0 "
                          "ELSE lower(CAST(%1 AS TEXT)) NOT IN ('', '0', 'false') END)")
        .arg(column);
}

QString KQRDocumentSchema::timeText(const QTime &time)
{
    // The explicit format leaves out milliseconds, so QTime(7, 30, 0, 500) is stored as
    // "07:30:00"; an invalid time gives a null string.
    return time.isValid() ? time.toString(QStringLiteral("hh:mm:ss")) : QString();
}

QString KQRDocumentSchema::dateText(const QDate &date)
{
    return date.isValid() ? date.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

QDate KQRDocumentSchema::dateOfText(const char *text, int size)
{
    const auto digits = [&](int from, int count) {
        int value = 0;
        for (int i = from; i < from + count; ++i) {
            if (text[i] < '0' || text[i] > '9')
                return -1;
            value = value * 10 + (text[i] - '0');
        }
        return value;
    };
    // The size is tested before any byte is read, so text must hold at least size bytes but needs
    // no terminator. Example: "2014-05-21" gives 2014, 5 and 21; "2014-5-21" fails the size test.
    if (size != 10 || text[4] != '-' || text[7] != '-')
        return QDate();
    const int year = digits(0, 4);
    const int month = digits(5, 2);
    const int day = digits(8, 2);
    // Fields that are digits but out of range, as in "2014-13-01", reach QDate's constructor and
    // give an invalid date.
    return year < 0 || month < 0 || day < 0 ? QDate() : QDate(year, month, day);
}

QString KQRDocumentSchema::dateTimeText(const QDateTime &dateTime)
{
    return dateTime.isValid() ? dateTime.toString(QStringLiteral("yyyy-MM-ddThh:mm:ss")) : QString();
}

QVariant KQRDocumentSchema::storedForm(const QVariant &value)
{
    // A null variant is returned as it is, so NULL stays NULL in the file.
    if (value.isNull())
        return value;
    switch (value.userType()) {
    case QMetaType::QTime:
        return timeText(value.toTime());
    case QMetaType::QDateTime:
        return dateTimeText(value.toDateTime());
    case QMetaType::QDate:
        return dateText(value.toDate());
    default:
        return value;
    }
}
