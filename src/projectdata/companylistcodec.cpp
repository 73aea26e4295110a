/*
 * Encodes and decodes the delimited company-list export. It covers the field catalogue, the
 * separator codes, the stored export options string, and the reading side that turns raw bytes
 * into text, text into records and a record into fields. A quoted field may hold line breaks, so a
 * record can span several lines. splitRecords and recordOpen share one scanner to track this,
 * while splitRecord does the full unquoting.
 */
#include "projectdata/companylistcodec.h"

#include <QTextCodec>

namespace CompanyListCodec
{

// Holds mask, separator code and field names, separated by commas.
const QString SettingsKey = QStringLiteral("exportoptions_companylist");
// Its mask is 0, which readOptions replaces with 3.
const QString SettingsDefault = QStringLiteral("0,44,type,company,lastname,telephone");

// Built once on first call, in export order: the internal column name, a label marked for the
// KQRExportoptionsDialog translation context, and a number for each field.
const QList<Field> &fields()
{
    static const QList<Field> list = {
        {"type", QT_TRANSLATE_NOOP("KQRExportoptionsDialog", "Typ"), 64},
        {"firstname", QT_TRANSLATE_NOOP("KQRExportoptionsDialog", "Vorname"), 64},
        {"lastname", QT_TRANSLATE_NOOP("KQRExportoptionsDialog", "Nachname"), 64},
        {"company", QT_TRANSLATE_NOOP("KQRExportoptionsDialog", "Firma"), 128},
        {"street", QT_TRANSLATE_NOOP("KQRExportoptionsDialog", "Straße"), 128},
        {"plz", QT_TRANSLATE_NOOP("KQRExportoptionsDialog", "Postleitzahl"), 16},
        {"city", QT_TRANSLATE_NOOP("KQRExportoptionsDialog", "Stadt"), 64},
        {"telephone", QT_TRANSLATE_NOOP("KQRExportoptionsDialog", "Telefon"), 64},
        {"telefax", QT_TRANSLATE_NOOP("KQRExportoptionsDialog", "Fax"), 64},
        {"mobile", QT_TRANSLATE_NOOP("KQRExportoptionsDialog", "Handy"), 64},
        {"email", QT_TRANSLATE_NOOP("KQRExportoptionsDialog", "Email"), 128},
    };
    return list;
}

// Exact, case-sensitive match on the internal name; unknown names give -1, and readOptions drops
// them.
int fieldIndex(const QString &name)
{
    const QList<Field> &list = fields();
    for (int i = 0; i < list.size(); ++i) {
        if (name == QLatin1String(list.at(i).name))
            return i;
    }
    return -1;
}

const QList<int> &separatorCodes()
{
    static const QList<int> codes = {59, 9, 124};
    return codes;
}

Options readOptions(const QVariant &stored)
{
    // A setting stored as a string list, as QSettings can return for a value holding commas, is
    // joined back with commas so both forms parse the same.
    QString text = stored.type() == QVariant::StringList ? stored.toStringList().join(QLatin1Char(','))
                                                         : stored.toString();
    // An empty or missing setting falls back to the default string, so options come back valid in
    // that case.
    if (text.isEmpty())
        text = SettingsDefault;
    const QStringList parts = text.split(QLatin1Char(','));
    Options options;
    // Fewer than two parts leaves valid false and every member at its default.
    if (parts.size() < 2)
        return options;
    options.valid = true;
    bool ok = false;
    const int mask = parts.at(0).trimmed().toInt(&ok);
    // A mask that is not a number or is 0 becomes 3: "0,44,..." gives 3, while "5,44" gives 5.
    options.mask = ok && mask != 0 ? mask : 3;
    // A non-number here gives 0.
    options.separatorCode = parts.at(1).trimmed().toInt();
    for (int i = 2; i < parts.size(); ++i) {
        const QString name = parts.at(i).trimmed();
        // Unknown names are dropped without notice, and duplicates are kept.
        if (fieldIndex(name) >= 0)
            options.fieldNames << name;
    }
    return options;
}

QString optionsValue(int mask, int separatorCode, const QStringList &fieldNames)
{
    // Example: optionsValue(3, 44, {"type", "city"}) gives "3,44,type,city". An empty list gives
    // "3,44,", which readOptions reads back with no fields.
    return QStringLiteral("%1,%2,%3").arg(mask).arg(separatorCode).arg(fieldNames.join(QLatin1Char(',')));
}

// Example with ';': a;"x;""y"""; gives a, x;"y" and an empty last field. Fails on an unclosed
// quote, on text after a closing quote, or on reaching MaxFields fields; out is written only on
// success.
bool splitRecord(const QString &record, QChar separator, QStringList *out)
{
    const QChar quote(QLatin1Char('"'));
    QStringList result;
    int i = 0;
    const int n = record.size();
    while (true) {
        QString value;
        if (i < n && record.at(i) == quote) {
            ++i;
            bool closed = false;
            while (i < n) {
                if (record.at(i) == quote) {
                    if (i + 1 < n && record.at(i + 1) == quote) {
                        value += quote;
                        i += 2;
                        continue;
                    }
                    closed = true;
                    ++i;
                    break;
                }
                value += record.at(i++);
            }
            // Only the separator or the end may follow a closing quote, so "ab"c fails instead of
            // being read as text.
            if (!closed || (i < n && record.at(i) != separator))
                return false;
        } else {
            // An unquoted field runs to the next separator, and quotes inside it, as in a"b, stay
            // as text.
            const int end = record.indexOf(separator, i);
            value = record.mid(i, end < 0 ? -1 : end - i);
            i = end < 0 ? n : end;
        }
        result << value;
        // Checked after every field, so a record reaching MaxFields fields fails.
        if (result.size() >= MaxFields)
            return false;
        if (i >= n)
            break;
        ++i; // the separator; one after the last gives an empty last field
        if (i == n) {
            result << QString();
            if (result.size() >= MaxFields)
                return false;
            break;
        }
    }
    if (out)
        *out = result;
    return true;
}

QString quoteValue(const QString &value, QChar separator)
{
    // Quotes only values that hold the separator, a quote or a line break. With ';', a;"b becomes
    // "a;""b", and plain text comes back unchanged.
    if (!value.contains(separator) && !value.contains(QLatin1Char('"')) &&
        !value.contains(QLatin1Char('\n')) && !value.contains(QLatin1Char('\r')))
        return value;
    QString quoted = value;
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString decodeText(const QByteArray &bytes, bool *ok)
{
    *ok = false;
    // Any NUL byte rejects the input outright, which also refuses UTF-16 text, whose ASCII
    // characters carry NUL bytes.
    if (bytes.contains('\0'))
        return QString();
    // A UTF-8 byte-order mark is stripped, and the rest must then decode as UTF-8. A marked input
    // that fails is refused rather than read as Windows-1252.
    const bool marked = bytes.startsWith("\xEF\xBB\xBF");
    const QByteArray data = marked ? bytes.mid(3) : bytes;
    // ConvertInvalidToNull, together with the invalidChars and remainingChars counts, shows
    // whether every byte was valid UTF-8 and whether no sequence was cut off at the end.
    QTextCodec::ConverterState utf8State(QTextCodec::ConvertInvalidToNull);
    const QString utf8 =
        QTextCodec::codecForName("UTF-8")->toUnicode(data.constData(), data.size(), &utf8State);
    if (utf8State.invalidChars == 0 && utf8State.remainingChars == 0) {
        *ok = true;
        return utf8;
    }
    if (marked)
        return QString();
    // Windows-1252 leaves these five bytes undefined.
    for (const char c : data) {
        const uchar b = uchar(c);
        if (b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D)
            return QString();
    }
    // Reached only for unmarked bytes that are not valid UTF-8 and avoid the five undefined
    // values; fails if the platform lacks the codec.
    QTextCodec *cp1252 = QTextCodec::codecForName("Windows-1252");
    if (!cp1252)
        return QString();
    *ok = true;
    return cp1252->toUnicode(data);
}

namespace
{
// Goes on over record from *at, inside a quoted field when *quoted; stops at its end and tells
// whether a quoted field is open there. Only a quote at the start of a field opens a quoted
// field; elsewhere it is text.
bool scanOpen(const QString &record, QChar separator, int *at, bool *quoted)
{
    const QChar quote(QLatin1Char('"'));
    const int n = record.size();
    int i = *at;
    // Loops on while quoted even at the end, so a call that resumes inside an open quoted field
    // goes straight into the inner scan.
    while (i < n || *quoted) {
        if (!*quoted) {
            if (record.at(i) != quote) {
                const int end = record.indexOf(separator, i);
                if (end < 0) {
                    *at = n;
                    return false;
                }
                // An unquoted field is skipped straight past its next separator.
                i = end + 1;
                continue;
            }
            *quoted = true;
            ++i;
        }
        while (true) {
            if (i >= n) {
                *at = n;
                return true;
            }
            if (record.at(i) == quote) {
                // A doubled quote is an escaped quote and keeps the field open.
                if (i + 1 < n && record.at(i + 1) == quote) {
                    i += 2;
                    continue;
                }
                ++i;
                break;
            }
            ++i;
        }
        *quoted = false;
        // After a closing quote, anything up to the separator is skipped, whereas splitRecord
        // fails there.
        const int end = record.indexOf(separator, i);
        if (end < 0) {
            *at = n;
            return false;
        }
        i = end + 1;
    }
    *at = n;
    // Reached when the scan stops just past a final separator, or starts at the end with no open
    // field.
    return false;
}
} // namespace

// Example with ';': a;"b is open, and a;"b" is closed.
bool recordOpen(const QString &record, QChar separator)
{
    int at = 0;
    bool quoted = false;
    return scanOpen(record, separator, &at, &quoted);
}

// Splits on \n, drops one trailing \r per line, and joins lines back with \n while a quoted field
// is open. Empty records are skipped. A record longer than MaxRecordLength fails the call and
// leaves records partly filled.
bool splitRecords(const QString &text, QChar separator, QStringList *records)
{
    records->clear();
    const QStringList lines = text.split(QLatin1Char('\n'));
    QString record;
    // Where the record read so far was scanned to: each line is looked at once, however many
    // lines a quoted field spans.
    int at = 0;
    bool quoted = false;
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines.at(i);
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (record.isNull()) {
            record = line;
        } else {
            record += QLatin1Char('\n');
            record += line;
        }
        if (record.size() > MaxRecordLength)
            return false;
        // at is kept between lines, so scanning resumes where the last line ended instead of
        // rescanning the record. The final line ends the record even while a quote is still open.
        if (scanOpen(record, separator, &at, &quoted) && i + 1 < lines.size())
            continue;
        if (!record.isEmpty())
            records->append(record);
        // A null QString marks that the next line starts a new record.
        record = QString();
        at = 0;
        quoted = false;
    }
    return true;
}

} // namespace CompanyListCodec
