#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>

class QSettings;

// The two ways of writing a company or person of the company lists as one text.
// Format 1 joins up to three fields, the last two of which may stand in parentheses;
// format 2 joins up to four fields, the last two of which may stand in parentheses.
// The formats are process-wide values; fields are read through a lookup function, so the
// formatting does not depend on where the record lives (model row, query, map).
class KQRCompanyFormat
{
public:
    // Value of one column of the company record by column name; "" for a missing column.
    using FieldLookup = std::function<QString(const QString &field)>;

    // Name of field index 0, "no field".
    static const QString EmptyField_;

    // Default field indexes (what a missing settings key gives and the defaults buttons set).
    static constexpr int CompanyOutputFormat1FieldIdx1DefaultValue = 0;
    static constexpr int CompanyOutputFormat1FieldIdx2DefaultValue = 4;
    static constexpr int CompanyOutputFormat1FieldIdx3DefaultValue = 1;
    static constexpr bool CompanyOutputFormat1Field2InBracketsDefaultValue = false;
    static constexpr bool CompanyOutputFormat1Field3InBracketsDefaultValue = true;
    static constexpr int CompanyOutputFormat2FieldIdx1DefaultValue = 0;
    static constexpr int CompanyOutputFormat2FieldIdx2DefaultValue = 3;
    static constexpr int CompanyOutputFormat2FieldIdx3DefaultValue = 4;
    static constexpr int CompanyOutputFormat2FieldIdx4DefaultValue = 1;
    static constexpr bool CompanyOutputFormat2Field3InBracketsDefaultValue = false;
    static constexpr bool CompanyOutputFormat2Field4InBracketsDefaultValue = true;

    // Stored form: settings group and keys. Fields are stored by column name, so a stored
    // value survives a change of the field list's order.
    static const QString CompanyOutputFormatsSettingsGroup;  // "CompanyOutputFormats"
    static const QString Format1Field1SettingsKey;           // "format1Field1"
    static const QString Format1Field2SettingsKey;           // "format1Field2"
    static const QString Format1Field3SettingsKey;           // "format1Field3"
    static const QString Format1Field2InBracketsSettingsKey; // "format1Field2InBrackets"
    static const QString Format1Field3InBracketsSettingsKey; // "format1Field3InBrackets"
    static const QString Format2Field1SettingsKey;           // "format2Field1"
    static const QString Format2Field2SettingsKey;           // "format2Field2"
    static const QString Format2Field3SettingsKey;           // "format2Field3"
    static const QString Format2Field4SettingsKey;           // "format2Field4"
    static const QString Format2Field3InBracketsSettingsKey; // "format2Field3InBrackets"
    static const QString Format2Field4InBracketsSettingsKey; // "format2Field4InBrackets"

    // Field list: index <-> column of table company; 0 is "empty".
    static const QMap<int, QString> &listIdx2CompanyField();
    static QString getCompanyFieldByIndex(int index);          // "empty" for 0 and unknown indexes
    static int getListIdxByCompanyField(const QString &field); // exact match; 0 when unknown

    // Accessors of the process-wide formats; setters take effect at once and store nothing.
    static int companyOutputFormat1FieldIdx1() { return s_format1.fields[0]; }
    static int companyOutputFormat1FieldIdx2() { return s_format1.fields[1]; }
    static int companyOutputFormat1FieldIdx3() { return s_format1.fields[2]; }
    static bool companyOutputFormat1Field2InBrackets() { return s_format1.firstBracket; }
    static bool companyOutputFormat1Field3InBrackets() { return s_format1.lastBracket; }
    static void setCompanyOutputFormat1FieldIdx1(int idx) { s_format1.fields[0] = idx; }
    static void setCompanyOutputFormat1FieldIdx2(int idx) { s_format1.fields[1] = idx; }
    static void setCompanyOutputFormat1FieldIdx3(int idx) { s_format1.fields[2] = idx; }
    static void setCompanyOutputFormat1Field2InBrackets(bool on) { s_format1.firstBracket = on; }
    static void setCompanyOutputFormat1Field3InBrackets(bool on) { s_format1.lastBracket = on; }

    static int companyOutputFormat2FieldIdx1() { return s_format2.fields[0]; }
    static int companyOutputFormat2FieldIdx2() { return s_format2.fields[1]; }
    static int companyOutputFormat2FieldIdx3() { return s_format2.fields[2]; }
    static int companyOutputFormat2FieldIdx4() { return s_format2.fields[3]; }
    static bool companyOutputFormat2Field3InBrackets() { return s_format2.firstBracket; }
    static bool companyOutputFormat2Field4InBrackets() { return s_format2.lastBracket; }
    static void setCompanyOutputFormat2FieldIdx1(int idx) { s_format2.fields[0] = idx; }
    static void setCompanyOutputFormat2FieldIdx2(int idx) { s_format2.fields[1] = idx; }
    static void setCompanyOutputFormat2FieldIdx3(int idx) { s_format2.fields[2] = idx; }
    static void setCompanyOutputFormat2FieldIdx4(int idx) { s_format2.fields[3] = idx; }
    static void setCompanyOutputFormat2Field3InBrackets(bool on) { s_format2.firstBracket = on; }
    static void setCompanyOutputFormat2Field4InBrackets(bool on) { s_format2.lastBracket = on; }

    // Column name of a field of a format; "" for "empty" or an index not in the list.
    static QString getCompanyFormat1OutputFieldName1();
    static QString getCompanyFormat1OutputFieldName2();
    static QString getCompanyFormat1OutputFieldName3();
    static QString getCompanyFormat2OutputFieldName1();
    static QString getCompanyFormat2OutputFieldName2();
    static QString getCompanyFormat2OutputFieldName3();
    static QString getCompanyFormat2OutputFieldName4();

    // Both formats to the defaults of the table above (the defaults buttons).
    static void setFormat1Defaults();
    static void setFormat2Defaults();
    // Reads or writes both formats in the group "CompanyOutputFormats" of the given store.
    static void readSettings(QSettings &settings);
    static void writeSettings(QSettings &settings);
    // The same on the application's settings store.
    static void readSettings();
    static void writeSettings();

    // For printouts: fields joined by ", " and " ", the multi-line flag puts the last field
    // on a line of its own unless a parenthesis opened before it is still open.
    static QString getCompany4ReportFormat1(const FieldLookup &value, bool multiLine);
    static QString getCompany4ReportFormat2(const FieldLookup &value, bool multiLine);
    static QString getCompany4ReportFormat1(const QMap<QString, QString> &record, bool multiLine);
    static QString getCompany4ReportFormat2(const QMap<QString, QString> &record, bool multiLine);

    // For lists and cells: fields joined by the caller's separator.
    static QString getCompanyFormat1(const FieldLookup &value, const QString &separator);
    static QString getCompanyFormat2(const FieldLookup &value, const QString &separator);
    // For callers that hold only these three columns; other fields take no part.
    static QString getCompanyFormat1(const QString &company, const QString &lastname, const QString &type,
                                     const QString &separator);
    static QString getCompanyFormat2(const QString &company, const QString &lastname, const QString &type,
                                     const QString &separator);

    // The company, then the type in parentheses (on a new line with multiLine); the type
    // alone without parentheses when the company is empty.
    static QString firma_description(const QString &type, const QString &company, bool multiLine);
    static QString firma_description(const QString &type, const QString &company, const QString &addition,
                                     bool multiLine);

private:
    struct Format {
        int fields[4];
        int count;         // 3 or 4
        bool firstBracket; // the second to last field may open a parenthesis
        bool lastBracket;  // the last field may stand in parentheses
    };
    struct Joiners {
        QString plain;      // between fields outside the bracket pair and before its first field
        QString lastOpen;   // before the last field while a parenthesis is open
        QString lastClosed; // before the last field otherwise
    };
    static QString join(const Format &format, const FieldLookup &value, const Joiners &joiners);
    static Joiners reportJoiners(bool multiLine);
    static Joiners rowJoiners(const QString &separator);
    static QString outputFieldName(const Format &format, int position);

    static Format s_format1;
    static Format s_format2;
};
