/*
 * Formats a company record as one text, using one of two process-wide layouts; each layout is a
 * list of field indexes into a fixed table of column names, plus two bracket flags. readSettings
 * and writeSettings move the layouts to and from one settings group, storing columns by name and
 * turning names back into indexes through the table. The public formatters wrap a record in a
 * lookup function and choose report-style or row-style joiners. They hand both, with the chosen
 * layout, to join, which skips empty fields and places the parentheses. Stored choices only take
 * effect once readSettings has run; until then the initial values below apply.
 */
#include "document/kqrcompanyformat.h"

#include <QSettings>

// Both the name of index 0 and the fallback name for unknown indexes, so writing an unknown index
// stores "empty", which reads back as index 0.
const QString KQRCompanyFormat::EmptyField_ = QStringLiteral("empty");

// Every key below lives inside this group; readSettings and writeSettings enter it with beginGroup
// and leave it with endGroup.
const QString KQRCompanyFormat::CompanyOutputFormatsSettingsGroup = QStringLiteral("CompanyOutputFormats");
const QString KQRCompanyFormat::Format1Field1SettingsKey = QStringLiteral("format1Field1");
const QString KQRCompanyFormat::Format1Field2SettingsKey = QStringLiteral("format1Field2");
const QString KQRCompanyFormat::Format1Field3SettingsKey = QStringLiteral("format1Field3");
const QString KQRCompanyFormat::Format1Field2InBracketsSettingsKey =
    QStringLiteral("format1Field2InBrackets");
const QString KQRCompanyFormat::Format1Field3InBracketsSettingsKey =
    QStringLiteral("format1Field3InBrackets");
const QString KQRCompanyFormat::Format2Field1SettingsKey = QStringLiteral("format2Field1");
const QString KQRCompanyFormat::Format2Field2SettingsKey = QStringLiteral("format2Field2");
const QString KQRCompanyFormat::Format2Field3SettingsKey = QStringLiteral("format2Field3");
const QString KQRCompanyFormat::Format2Field4SettingsKey = QStringLiteral("format2Field4");
const QString KQRCompanyFormat::Format2Field3InBracketsSettingsKey =
    QStringLiteral("format2Field3InBrackets");
const QString KQRCompanyFormat::Format2Field4InBracketsSettingsKey =
    QStringLiteral("format2Field4InBrackets");

// Until the start-up load from the settings replaces them.
KQRCompanyFormat::Format KQRCompanyFormat::s_format1 = {{0, 3, 4, 0}, 3, false, false};
// These initial values differ from the DefaultValue constants; only setFormat1Defaults and
// setFormat2Defaults apply those. Format 1 has count 3, so its fields[3] is never read by join.
KQRCompanyFormat::Format KQRCompanyFormat::s_format2 = {{0, 3, 4, 1}, 4, false, false};

const QMap<int, QString> &KQRCompanyFormat::listIdx2CompanyField()
{
    // Built once on the first call; keys run without gaps from 0 to 11, and every name occurs
    // once.
    static const QMap<int, QString> list = {
        {0, EmptyField_},
        {1, QStringLiteral("type")},
        {2, QStringLiteral("firstname")},
        {3, QStringLiteral("lastname")},
        {4, QStringLiteral("company")},
        {5, QStringLiteral("street")},
        {6, QStringLiteral("plz")},
        {7, QStringLiteral("city")},
        {8, QStringLiteral("telephone")},
        {9, QStringLiteral("telefax")},
        {10, QStringLiteral("mobile")},
        {11, QStringLiteral("email")},
    };
    return list;
}

QString KQRCompanyFormat::getCompanyFieldByIndex(int index)
{
    // Index 0 and any index outside 0 to 11 (for example 12) give "empty".
    return listIdx2CompanyField().value(index, EmptyField_);
}

int KQRCompanyFormat::getListIdxByCompanyField(const QString &field)
{
    const QMap<int, QString> &list = listIdx2CompanyField();
    // A linear, case-sensitive scan. Because the names are unique, at most one key matches;
    // "Company" matches nothing and gives 0.
    for (auto it = list.cbegin(); it != list.cend(); ++it) {
        if (it.value() == field)
            return it.key();
    }
    return 0;
}

QString KQRCompanyFormat::outputFieldName(const Format &format, int position)
{
    // position must lie in 0 to 3, the size of fields; nothing here checks it.
    const int index = format.fields[position];
    // Gives "" rather than "empty", so join treats the field as absent and never asks the lookup
    // for a column named "empty".
    if (index == 0 || !listIdx2CompanyField().contains(index))
        return QString();
    return listIdx2CompanyField().value(index);
}

QString KQRCompanyFormat::getCompanyFormat1OutputFieldName1()
{
    return outputFieldName(s_format1, 0);
}
QString KQRCompanyFormat::getCompanyFormat1OutputFieldName2()
{
    return outputFieldName(s_format1, 1);
}
QString KQRCompanyFormat::getCompanyFormat1OutputFieldName3()
{
    return outputFieldName(s_format1, 2);
}
QString KQRCompanyFormat::getCompanyFormat2OutputFieldName1()
{
    return outputFieldName(s_format2, 0);
}
QString KQRCompanyFormat::getCompanyFormat2OutputFieldName2()
{
    return outputFieldName(s_format2, 1);
}
QString KQRCompanyFormat::getCompanyFormat2OutputFieldName3()
{
    return outputFieldName(s_format2, 2);
}
QString KQRCompanyFormat::getCompanyFormat2OutputFieldName4()
{
    return outputFieldName(s_format2, 3);
}

void KQRCompanyFormat::setFormat1Defaults()
{
    // fields[3] is set to 0 only to fill the array; with count 3 it takes no part.
    s_format1 = {{CompanyOutputFormat1FieldIdx1DefaultValue, CompanyOutputFormat1FieldIdx2DefaultValue,
                  CompanyOutputFormat1FieldIdx3DefaultValue, 0},
                 3,
                 CompanyOutputFormat1Field2InBracketsDefaultValue,
                 CompanyOutputFormat1Field3InBracketsDefaultValue};
}

void KQRCompanyFormat::setFormat2Defaults()
{
    s_format2 = {{CompanyOutputFormat2FieldIdx1DefaultValue, CompanyOutputFormat2FieldIdx2DefaultValue,
                  CompanyOutputFormat2FieldIdx3DefaultValue, CompanyOutputFormat2FieldIdx4DefaultValue},
                 4,
                 CompanyOutputFormat2Field3InBracketsDefaultValue,
                 CompanyOutputFormat2Field4InBracketsDefaultValue};
}

namespace
{
// A missing key falls back to the default index's name, which maps back to that same index (4
// gives "company", which gives 4). A stored name not in the table gives 0, that is, no field.
int readField(QSettings &settings, const QString &key, int defaultIndex)
{
    const QString name =
        settings.value(key, KQRCompanyFormat::getCompanyFieldByIndex(defaultIndex)).toString();
    return KQRCompanyFormat::getListIdxByCompanyField(name);
}
} // namespace

void KQRCompanyFormat::readSettings(QSettings &settings)
{
    settings.beginGroup(CompanyOutputFormatsSettingsGroup);
    setCompanyOutputFormat1FieldIdx1(
        readField(settings, Format1Field1SettingsKey, CompanyOutputFormat1FieldIdx1DefaultValue));
    setCompanyOutputFormat1FieldIdx2(
        readField(settings, Format1Field2SettingsKey, CompanyOutputFormat1FieldIdx2DefaultValue));
    setCompanyOutputFormat1FieldIdx3(
        readField(settings, Format1Field3SettingsKey, CompanyOutputFormat1FieldIdx3DefaultValue));
    // Bracket flags are stored as plain booleans, with no translation through the field table.
    setCompanyOutputFormat1Field2InBrackets(
        settings.value(Format1Field2InBracketsSettingsKey, CompanyOutputFormat1Field2InBracketsDefaultValue)
            .toBool());
    setCompanyOutputFormat1Field3InBrackets(
        settings.value(Format1Field3InBracketsSettingsKey, CompanyOutputFormat1Field3InBracketsDefaultValue)
            .toBool());
    setCompanyOutputFormat2FieldIdx1(
        readField(settings, Format2Field1SettingsKey, CompanyOutputFormat2FieldIdx1DefaultValue));
    setCompanyOutputFormat2FieldIdx2(
        readField(settings, Format2Field2SettingsKey, CompanyOutputFormat2FieldIdx2DefaultValue));
    setCompanyOutputFormat2FieldIdx3(
        readField(settings, Format2Field3SettingsKey, CompanyOutputFormat2FieldIdx3DefaultValue));
    setCompanyOutputFormat2FieldIdx4(
        readField(settings, Format2Field4SettingsKey, CompanyOutputFormat2FieldIdx4DefaultValue));
    setCompanyOutputFormat2Field3InBrackets(
        settings.value(Format2Field3InBracketsSettingsKey, CompanyOutputFormat2Field3InBracketsDefaultValue)
            .toBool());
    setCompanyOutputFormat2Field4InBrackets(
        settings.value(Format2Field4InBracketsSettingsKey, CompanyOutputFormat2Field4InBracketsDefaultValue)
            .toBool());
    // Without endGroup, later calls on the same settings object would still resolve keys inside
    // this group.
    settings.endGroup();
}

void KQRCompanyFormat::writeSettings(QSettings &settings)
{
    settings.beginGroup(CompanyOutputFormatsSettingsGroup);
    // Stores column names rather than indexes, so a stored value survives a reordering of the
    // table.
    settings.setValue(Format1Field1SettingsKey, getCompanyFieldByIndex(companyOutputFormat1FieldIdx1()));
    settings.setValue(Format1Field2SettingsKey, getCompanyFieldByIndex(companyOutputFormat1FieldIdx2()));
    settings.setValue(Format1Field3SettingsKey, getCompanyFieldByIndex(companyOutputFormat1FieldIdx3()));
    settings.setValue(Format1Field2InBracketsSettingsKey, companyOutputFormat1Field2InBrackets());
    settings.setValue(Format1Field3InBracketsSettingsKey, companyOutputFormat1Field3InBrackets());
    settings.setValue(Format2Field1SettingsKey, getCompanyFieldByIndex(companyOutputFormat2FieldIdx1()));
    settings.setValue(Format2Field2SettingsKey, getCompanyFieldByIndex(companyOutputFormat2FieldIdx2()));
    settings.setValue(Format2Field3SettingsKey, getCompanyFieldByIndex(companyOutputFormat2FieldIdx3()));
    settings.setValue(Format2Field4SettingsKey, getCompanyFieldByIndex(companyOutputFormat2FieldIdx4()));
    settings.setValue(Format2Field3InBracketsSettingsKey, companyOutputFormat2Field3InBrackets());
    settings.setValue(Format2Field4InBracketsSettingsKey, companyOutputFormat2Field4InBrackets());
    settings.endGroup();
}

void KQRCompanyFormat::readSettings()
{
    // A default-constructed QSettings uses the application's organization and name.
    QSettings settings;
    readSettings(settings);
}

void KQRCompanyFormat::writeSettings()
{
    QSettings settings;
    writeSettings(settings);
}

// Fields before the last two are joined plainly; the last two form the bracket pair.
// A parenthesis opened at the first of the pair stays open for the last one when both
// are in brackets, so they share one pair.
QString KQRCompanyFormat::join(const Format &format, const FieldLookup &value, const Joiners &joiners)
{
    if (!value)
        return QString();
    QString text;
    // first and last are the positions of the bracket pair: 1 and 2 for count 3, 2 and 3 for count
    // 4. The loop handles every position before first.
    const int first = format.count - 2;
    const int last = format.count - 1;
    for (int k = 0; k < first; ++k) {
        const QString name = outputFieldName(format, k);
        if (name.isEmpty())
            continue;
        const QString v = value(name);
        if (v.isEmpty())
            continue;
        if (!text.isEmpty())
            text += joiners.plain;
        text += v;
    }

    // Records whether a "(" written at the first field of the pair still awaits its ")".
    bool open = false;
    const QString firstName = outputFieldName(format, first);
    const QString firstValue = firstName.isEmpty() ? QString() : value(firstName);
    if (!firstValue.isEmpty()) {
        if (!text.isEmpty())
            text += joiners.plain;
        if (format.firstBracket) {
            text += QLatin1Char('(');
            open = true;
        }
        text += firstValue;
        // When only the first field of the pair is bracketed, its parenthesis closes straight
        // after its value.
        if (format.firstBracket && !format.lastBracket) {
            text += QLatin1Char(')');
            open = false;
        }
    }

    const QString lastName = outputFieldName(format, last);
    const QString lastValue = lastName.isEmpty() ? QString() : value(lastName);
    if (!lastValue.isEmpty()) {
        // Format 2 defaults {0,3,4,1} with lastname "L", company "C", type "T" and single-line
        // report joiners give "L, C" after the pair's first field; open is false, so lastClosed "
        // " and "(T)" follow, giving "L, C (T)". With both fields bracketed, the result is "L, (C,
        // T)".
        if (!text.isEmpty())
            text += open ? joiners.lastOpen : joiners.lastClosed;
        // If the first field of the pair was empty or not bracketed, the last field opens its own
        // parenthesis.
        if (format.lastBracket && !open)
            text += QLatin1Char('(');
        text += lastValue;
        if (format.lastBracket)
            text += QLatin1Char(')');
    } else if (open) {
        text += QLatin1Char(')');
    }
    return text;
}

KQRCompanyFormat::Joiners KQRCompanyFormat::reportJoiners(bool multiLine)
{
    // Order is plain, lastOpen, lastClosed. Only the joiner before a last field outside an open
    // parenthesis changes with multiLine: a newline instead of a space.
    return {QStringLiteral(", "), QStringLiteral(", "),
            multiLine ? QStringLiteral("\n") : QStringLiteral(" ")};
}

KQRCompanyFormat::Joiners KQRCompanyFormat::rowJoiners(const QString &separator)
{
    // A separator of one or two blanks gets a comma inside an open parenthesis: " " yields "(C,
    // T)" instead of "(C T)". Any other separator is used unchanged in all three places.
    const bool blanks = separator == QLatin1String(" ") || separator == QLatin1String("  ");
    return {separator, blanks ? QLatin1Char(',') + separator : separator, separator};
}

QString KQRCompanyFormat::getCompany4ReportFormat1(const FieldLookup &value, bool multiLine)
{
    return join(s_format1, value, reportJoiners(multiLine));
}

QString KQRCompanyFormat::getCompany4ReportFormat2(const FieldLookup &value, bool multiLine)
{
    return join(s_format2, value, reportJoiners(multiLine));
}

QString KQRCompanyFormat::getCompany4ReportFormat1(const QMap<QString, QString> &record, bool multiLine)
{
    // An empty map gives "" without consulting the layout. In a non-empty map, missing columns
    // give "" through value and are skipped.
    if (record.isEmpty())
        return QString();
    // The lambda holds record by reference; join uses it only during this call, while record is
    // still alive.
    return getCompany4ReportFormat1([&record](const QString &f) { return record.value(f); }, multiLine);
}

QString KQRCompanyFormat::getCompany4ReportFormat2(const QMap<QString, QString> &record, bool multiLine)
{
    if (record.isEmpty())
        return QString();
    return getCompany4ReportFormat2([&record](const QString &f) { return record.value(f); }, multiLine);
}

QString KQRCompanyFormat::getCompanyFormat1(const FieldLookup &value, const QString &separator)
{
    return join(s_format1, value, rowJoiners(separator));
}

QString KQRCompanyFormat::getCompanyFormat2(const FieldLookup &value, const QString &separator)
{
    return join(s_format2, value, rowJoiners(separator));
}

namespace
{
// The lambda holds copies of the three strings; any other column a layout names, such as street,
// yields "" and is skipped.
KQRCompanyFormat::FieldLookup threeFields(const QString &company, const QString &lastname,
                                          const QString &type)
{
    return [company, lastname, type](const QString &field) {
        if (field == QLatin1String("company"))
            return company;
        if (field == QLatin1String("lastname"))
            return lastname;
        if (field == QLatin1String("type"))
            return type;
        return QString();
    };
}
} // namespace

QString KQRCompanyFormat::getCompanyFormat1(const QString &company, const QString &lastname,
                                            const QString &type, const QString &separator)
{
    return getCompanyFormat1(threeFields(company, lastname, type), separator);
}

QString KQRCompanyFormat::getCompanyFormat2(const QString &company, const QString &lastname,
                                            const QString &type, const QString &separator)
{
    return getCompanyFormat2(threeFields(company, lastname, type), separator);
}

// Both empty gives "". With company "C", type "T" and multiLine false, the result is "C (T)".
QString KQRCompanyFormat::firma_description(const QString &type, const QString &company, bool multiLine)
{
    if (company.isEmpty())
        return type;
    if (type.isEmpty())
        return company;
    return company + (multiLine ? QStringLiteral("\n(") : QStringLiteral(" (")) + type + QLatin1Char(')');
}

QString KQRCompanyFormat::firma_description(const QString &type, const QString &company,
                                            const QString &addition, bool multiLine)
{
    // The addition follows the company after ", "; the type then goes in parentheses after both,
    // or stands alone when both are empty.
    QString text = company;
    if (!addition.isEmpty()) {
        if (!text.isEmpty())
            text += QStringLiteral(", ");
        text += addition;
    }
    if (type.isEmpty())
        return text;
    if (text.isEmpty())
        return type;
    return text + (multiLine ? QStringLiteral("\n(") : QStringLiteral(" (")) + type + QLatin1Char(')');
}
