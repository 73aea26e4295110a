#pragma once

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringList>
#include <QVariant>

// The text form of company lists: the fields that can be exchanged, the stored choice of the
// import and export dialog, and the splitting and quoting of one record. Kept free of widgets
// and models so each rule can be checked on its own.
namespace CompanyListCodec
{

struct Field {
    const char *name;  // column of table company
    const char *label; // shown in the field lists (translated in the dialog's context)
    int maxLength;     // column width; longer imported values are cut
};

// The eleven exchangeable fields in their fixed order.
const QList<Field> &fields();
int fieldIndex(const QString &name); // -1 when the name is not a field

// Separator choices in list order: ";" (59), tab (9), "|" (124).
const QList<int> &separatorCodes();

constexpr int MaxRecords = 1000;
constexpr int MaxRecordLength = 10000;
constexpr int MaxFields = 20; // a record with this many fields or more is refused

// The choice stored under "exportoptions_companylist": "mask,separator code,field,...".
struct Options {
    bool valid = false; // fewer than two parts: nothing is preselected
    int mask = 3;       // bit 0 persons, bit 1 companies
    int separatorCode = 59;
    QStringList fieldNames; // only names of the field list, in stored order
};
extern const QString SettingsKey;     // "exportoptions_companylist"
extern const QString SettingsDefault; // "0,44,type,company,lastname,telephone"
// A hand-edited INI file gives a list for an unquoted value with commas; both forms are read.
Options readOptions(const QVariant &stored);
QString optionsValue(int mask, int separatorCode, const QStringList &fieldNames);

// Splits one record; false for a quoted field not closed before a separator or the end, and
// for MaxFields fields or more. Inside a quoted field a doubled quote stands for one quote.
bool splitRecord(const QString &record, QChar separator, QStringList *out);
// A value as written to a file: quoted (inner quotes doubled) when it holds the separator,
// a quote or a line break, so that reading it back gives the same value.
QString quoteValue(const QString &value, QChar separator);
// The text of a list file: UTF-8 when the bytes are valid UTF-8 (a byte order mark is
// dropped), else Windows-1252 (Latin-1 with the office programs' extra letters). ok is false
// when the bytes are neither (a mark followed by invalid UTF-8, bytes Windows-1252 does not
// define, NUL bytes of another encoding): such text would be stored spoiled.
QString decodeText(const QByteArray &bytes, bool *ok);
// Whether a record read so far ends inside an open quoted field (it continues on the next line).
bool recordOpen(const QString &record, QChar separator);
// The records of a list file's text: its lines (without a "\r" at their end) joined while a
// quoted field stays open, empty ones left out. False when a record grows beyond
// MaxRecordLength.
bool splitRecords(const QString &text, QChar separator, QStringList *records);

} // namespace CompanyListCodec
