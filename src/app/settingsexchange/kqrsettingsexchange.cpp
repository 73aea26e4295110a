/*
 * Defines the tokens and tables that fix the settings-exchange layout, plus the small line codecs
 * that the reader and writer share. leadingSections and trailingSections list each fixed section's
 * values in line order, with key, kind, default and integer range, so file order and table order
 * must agree. companyFields maps the output-format column names to the indexes returned in
 * ImportResult. The completer removal helpers clear whole language groups in QSettings. All tables
 * are function-local statics built on their first call.
 */
#include "app/settingsexchange/kqrsettingsexchange.h"

#include "app/lists/cwkmangellistedialog.h"

#include "document/completerstore.h"
#include "document/images/kqrimagecodec.h"
#include "document/kqrcompanyformat.h"
#include "document/lifecycle/backuprotation.h"
#include "document/maintenance/kqrfilesizecheck.h"
#include "printing/cwkconfig.h"

#include <QRegularExpression>
#include <QSettings>
#include <QStringList>

// A token is recognised only when a trimmed line equals its text exactly, so changing any text
// here leaves that section unread in files written with the old text.
const QString KQRSettingsExchange::TOK_ExportCompanylistSettings =
    QStringLiteral("$KQR$TOK_ExportCompanylistSettings");
const QString KQRSettingsExchange::TOK_PrintoutTableSettings =
    QStringLiteral("$KQR$TOK_PrintoutTableSettings");
const QString KQRSettingsExchange::TOK_SelectedCompanies = QStringLiteral("$KQR$TOK_SelectedCompanies");
const QString KQRSettingsExchange::TOK_NumberOfBackups = QStringLiteral("$KQR$NumberOfBackups");
const QString KQRSettingsExchange::TOK_FileSize4Warning = QStringLiteral("$KQR$FileSize4Warning");
const QString KQRSettingsExchange::TOK_ImageSize = QStringLiteral("$KQR$ImageSize");
const QString KQRSettingsExchange::TOK_SketchSize = QStringLiteral("$KQR$SketchSize");
const QString KQRSettingsExchange::TOK_TipSetting = QStringLiteral("$KQR$TipSetting");
const QString KQRSettingsExchange::TOK_PhotoalbumUploadSettings =
    QStringLiteral("$KQR$TOK_PhotoalbumUploadSettings");
const QString KQRSettingsExchange::TOK_Language = QStringLiteral("$KQR$Language");
const QString KQRSettingsExchange::TOK_PrintSettings = QStringLiteral("$KQR$PrintSettings");
const QString KQRSettingsExchange::TOK_UserTexts = QStringLiteral("$KQR$UserTexts");
const QString KQRSettingsExchange::TOK_UserTextsEnd = QStringLiteral("$KQR$UserTextsEnd");
const QString KQRSettingsExchange::TOK_CompleterTexts = QStringLiteral("$KQR$CompleterTexts");
const QString KQRSettingsExchange::TOK_CompleterTextsEnd = QStringLiteral("$KQR$CompleterTextsEnd");
const QString KQRSettingsExchange::TOK_GroupEnd = QStringLiteral("$KQR$GroupEnd");
// TOK_StringEnd alone on a line ends a multi-line text, which is why text lines that look like it
// are escaped.
const QString KQRSettingsExchange::TOK_StringEnd = QStringLiteral("$KQR$StringEnd");
const QString KQRSettingsExchange::TOK_CompanyFormatSettings =
    QStringLiteral("$KQR$TOK_CompanyFormatSettings");
const QString KQRSettingsExchange::TOK_Company1Columnwidths = QStringLiteral("$KQR$TOK_Company1Columnwidths");
const QString KQRSettingsExchange::TOK_Company2Columnwidths = QStringLiteral("$KQR$TOK_Company2Columnwidths");

// The reader checks completion keys and print-text groups against this list, and
// restoredLanguageNumbers takes its prefix, so reordering changes which language a restore leaves
// alone.
const QList<int> &KQRSettingsExchange::languageNumbers()
{
    static const QList<int> numbers{42, 31, 111, 95, 53, 54, 55, 51, 43, 96, 36};
    return numbers;
}

const QList<int> &KQRSettingsExchange::restoredLanguageNumbers()
{
    // mid(0, 10) keeps the first ten of the eleven numbers, so 36, the last one, is the only
    // language whose completion lists survive a restore.
    static const QList<int> numbers = languageNumbers().mid(0, 10);
    return numbers;
}

const QList<KQRSettingsExchange::FixedSection> &KQRSettingsExchange::leadingSections()
{
    using K = Kind;
    using D = CWkMangelListeDialog;
    // For a non-list key with this invalid default, an empty line in a file removes the setting
    // instead of storing 0 or false.
    const QVariant none;
    // The static list is built once, on the first call; Int values given no range keep the full
    // int range, so boundedInt then only guards against overflow.
    static const QList<FixedSection> sections{
        {&TOK_ExportCompanylistSettings,
         {{QStringLiteral("exportoptions_companylist"), K::Text, none}},
         false},
        {&TOK_PrintoutTableSettings,
         {{D::CurrentReportSettingsKey, K::Bool, none},
          {D::SelectedFirmaSettingsKey, K::Bool, none},
          {D::AnonymousSettingsKey, K::Bool, none},
          {D::SortByDateSettingsKey, K::Bool, none},
          {D::SortAscendingSettingsKey, K::Bool, none},
          {D::dateFilterActiveSettingsKey, K::Bool, none},
          {D::fromDateSettingsKey, K::Date, none},
          {D::toDateSettingsKey, K::Date, none}},
         false},
        {&TOK_SelectedCompanies, {{D::SelectedFirmsSettingsKey, K::SemicolonList, none}}, false},
        // Values that size a loop or a picture come in bounded by their owners' ranges.
        {&TOK_NumberOfBackups,
         {{QLatin1String(BackupRotation::NumberOfBackupsSettingsKey), K::Int,
           BackupRotation::DefaultNumberOfBackups, BackupRotation::MinNumberOfBackups,
           BackupRotation::MaxNumberOfBackups}},
         false},
        {&TOK_FileSize4Warning,
         {{QLatin1String(KQRFileSizeCheck::FileSizeSettingsKey), K::Int, KQRFileSizeCheck::DefaultFileSize,
           KQRFileSizeCheck::MinFileSize, KQRFileSizeCheck::MaxFileSize}},
         false},
        {&TOK_ImageSize,
         {{KQRImageCodec::ImageSizeSettingsKey, K::Int, KQRImageCodec::DefaultImageSize,
           KQRImageCodec::MinImageSize, KQRImageCodec::MaxImageSize}},
         false},
        {&TOK_SketchSize,
         {{CWkConfig::SketchWidthSettingsKey, K::Int, CWkConfig::DefaultSketchWidth, CWkConfig::MinSketchSize,
           CWkConfig::MaxSketchSize},
          {CWkConfig::SketchHeightSettingsKey, K::Int, CWkConfig::DefaultSketchHeight,
           CWkConfig::MinSketchSize, CWkConfig::MaxSketchSize}},
         false},
        {&TOK_TipSetting,
         {{QStringLiteral("tips/showTipsOnStart"), K::Bool, false},
          {QStringLiteral("tips/lastShownTip"), K::Int, -1}},
         false},
        // The upload password and its remember flag stay on this machine.
        {&TOK_PhotoalbumUploadSettings,
         {{QStringLiteral("PhotoAlbumUploadDialog/Layout-Index"), K::Int, 0},
          {QStringLiteral("PhotoAlbumUploadDialog/Layout"), K::Text, QString()},
          {QStringLiteral("PhotoAlbumUploadDialog/Host"), K::Text, QString()},
          {QStringLiteral("PhotoAlbumUploadDialog/User-ID"), K::Text, QString()},
          {QStringLiteral("PhotoAlbumUploadDialog/Filename"), K::Text, QString()}},
         false},
        {&TOK_Language, {{CompleterStore::LanguageSettingsKey, K::Int, none}}, false},
        {&TOK_PrintSettings,
         {{QStringLiteral("Printout/Kopfzeile"), K::Text, QStringLiteral("Arial, 10,-1,5,75,0,0,0,0,0")},
          {QStringLiteral("Printout/Überschriften"), K::Text, QStringLiteral("Arial,17,-1,5,75,0,0,0,0,0")},
          {QStringLiteral("Printout/Normaltext"), K::Text, QStringLiteral("Arial,9,-1,5,50,0,0,0,0,0")},
          {QStringLiteral("Printout/Fußzeile"), K::Text, QStringLiteral("Arial, 7,-1,5,50,0,0,0,0,0")},
          {QStringLiteral("Printout/Left Margin"), K::Int, 20},
          {QStringLiteral("Printout/Right Margin"), K::Int, 15},
          {QStringLiteral("Printout/Top Margin"), K::Int, 10},
          {QStringLiteral("Printout/Bottom Margin"), K::Int, 15}},
         false},
    };
    return sections;
}

const QList<KQRSettingsExchange::FixedSection> &KQRSettingsExchange::trailingSections()
{
    using K = Kind;
    using F = KQRCompanyFormat;
    const QString g = F::CompanyOutputFormatsSettingsGroup + QLatin1Char('/');
    // This section must stay first: the reader takes trailingSections().first() as the format
    // fields and bracket flags, and ImportResult keeps this order. With the indexes used here,
    // format 1 defaults to "empty", "company" and "type".
    static const QList<FixedSection> sections{
        {&TOK_CompanyFormatSettings,
         {{g + F::Format1Field1SettingsKey, K::Text, companyFieldName(0)},
          {g + F::Format1Field2SettingsKey, K::Text, companyFieldName(4)},
          {g + F::Format1Field3SettingsKey, K::Text, companyFieldName(1)},
          {g + F::Format1Field2InBracketsSettingsKey, K::Bool, false},
          {g + F::Format1Field3InBracketsSettingsKey, K::Bool, false},
          {g + F::Format2Field1SettingsKey, K::Text, companyFieldName(0)},
          {g + F::Format2Field2SettingsKey, K::Text, companyFieldName(3)},
          {g + F::Format2Field3SettingsKey, K::Text, companyFieldName(4)},
          {g + F::Format2Field4SettingsKey, K::Text, companyFieldName(1)},
          {g + F::Format2Field3InBracketsSettingsKey, K::Bool, false},
          {g + F::Format2Field4InBracketsSettingsKey, K::Bool, false}},
         false},
        {&TOK_Company1Columnwidths,
         {{QStringLiteral("Geometries/ProjectData/Company1ColumnWidths"), K::BlankList, QVariant()}},
         true},
        {&TOK_Company2Columnwidths,
         {{QStringLiteral("Geometries/ProjectData/Company2ColumnWidths"), K::BlankList, QVariant()}},
         true},
    };
    return sections;
}

static const QStringList &companyFields()
{
    // A name's position is its field index; index 0, "empty", is also the fallback in both
    // directions.
    static const QStringList fields{
        QStringLiteral("empty"),    QStringLiteral("type"),    QStringLiteral("firstname"),
        QStringLiteral("lastname"), QStringLiteral("company"), QStringLiteral("street"),
        QStringLiteral("plz"),      QStringLiteral("city"),    QStringLiteral("telephone"),
        QStringLiteral("telefax"),  QStringLiteral("mobile"),  QStringLiteral("email")};
    return fields;
}

QString KQRSettingsExchange::companyFieldName(int index)
{
    // An index outside 0 to 11, such as 12 or -1, gives "empty".
    return companyFields().value(index, companyFields().first());
}

int KQRSettingsExchange::companyFieldIndex(const QString &name)
{
    // indexOf gives -1 for an unknown name, which qMax turns into 0, so "fax" maps to the empty
    // column.
    return qMax(0, companyFields().indexOf(name));
}

QString KQRSettingsExchange::completerTypeName(const QString &key, const QVariant &value)
{
    // Only the last path segment counts: "a/b/size" ends in "size" and is written as int even when
    // the store returns the value as a string.
    const QString last = key.section(QLatin1Char('/'), -1);
    if (last == QLatin1String("size") || last == QLatin1String("tableID") ||
        last == QLatin1String("columnID") || last == QLatin1String("regIdx"))
        return QStringLiteral("int");
    if (last == QLatin1String("enabled"))
        return QStringLiteral("bool");
    // Keys with other names fall back to the value's type; anything that is not an integer or
    // bool, an invalid QVariant included, is written as QString.
    switch (value.userType()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
        return QStringLiteral("int");
    case QMetaType::Bool:
        return QStringLiteral("bool");
    default:
        return QStringLiteral("QString");
    }
}

// Traces with the range [1, 12]: " 5 " gives 5 and "-5" gives 1. "abc" gives 0, then 1 after
// clamping. "99999999999999999999" overflows, saturates to the largest qlonglong and gives 12.
int KQRSettingsExchange::boundedInt(const QString &line, int minimum, int maximum)
{
    const QString text = line.trimmed();
    bool ok = false;
    // toLongLong fails both on overflow and on non-numbers, so the digit pattern below tells the
    // two apart.
    qlonglong value = text.toLongLong(&ok);
    if (!ok) {
        static const QRegularExpression digits(QStringLiteral("^[+-]?[0-9]+$"));
        if (digits.match(text).hasMatch())
            value = text.startsWith(QLatin1Char('-')) ? std::numeric_limits<qlonglong>::min()
                                                      : std::numeric_limits<qlonglong>::max();
        else
            value = 0;
    }
    // Clamping in 64 bits before the cast keeps the cast exact; with the full int range,
    // 3000000000 becomes 2147483647.
    return int(qBound(qlonglong(minimum), value, qlonglong(maximum)));
}

static const QRegularExpression &escapedEndMarker()
{
    // Matches the end marker with any number of leading backslashes, including none.
    static const QRegularExpression re(QStringLiteral("^\\\\*\\$KQR\\$StringEnd$"));
    return re;
}

QString KQRSettingsExchange::escapeTextLine(const QString &line)
{
    // Each matching line gains exactly one backslash: the bare marker is written with one, and a
    // line that already has one is written with two. Only the bare marker then ends a text.
    return escapedEndMarker().match(line).hasMatch() ? QLatin1Char('\\') + line : line;
}

QString KQRSettingsExchange::unescapeTextLine(const QString &line)
{
    // Dropping one backslash reverses escapeTextLine; the reader compares a line with the marker
    // before unescaping, so an escaped line never ends the text.
    if (line.startsWith(QLatin1Char('\\')) && escapedEndMarker().match(line).hasMatch())
        return line.mid(1);
    return line;
}

void KQRSettingsExchange::removeCompleterSettings4Language(int language)
{
    // Removing the group completer_N clears that language's list with all its keys and array
    // entries.
    QSettings().remove(QStringLiteral("completer_%1").arg(language));
}

void KQRSettingsExchange::removeCompleterSettings()
{
    // applyCompleterTexts calls this in Restore mode before storing the file's entries, so a
    // restore replaces these lists instead of merging into them.
    for (int language : restoredLanguageNumbers())
        removeCompleterSettings4Language(language);
}
