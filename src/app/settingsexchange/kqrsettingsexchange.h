#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <limits>

class QTextStream;
class QWidget;

// Reads and writes the settings-exchange file (*.sxf): a fixed selection of the user's
// settings as UTF-8 text of token lines and value lines. No widgets; messages go through
// the prompter with the given parent.
class KQRSettingsExchange
{
public:
    static const QString TOK_ExportCompanylistSettings;
    static const QString TOK_PrintoutTableSettings;
    static const QString TOK_SelectedCompanies;
    static const QString TOK_NumberOfBackups;
    static const QString TOK_FileSize4Warning;
    static const QString TOK_ImageSize;
    static const QString TOK_SketchSize;
    static const QString TOK_TipSetting;
    static const QString TOK_PhotoalbumUploadSettings;
    static const QString TOK_Language;
    static const QString TOK_PrintSettings;
    static const QString TOK_UserTexts;
    static const QString TOK_UserTextsEnd;
    static const QString TOK_CompleterTexts;
    static const QString TOK_CompleterTextsEnd;
    static const QString TOK_GroupEnd;
    static const QString TOK_StringEnd;
    static const QString TOK_CompanyFormatSettings;
    static const QString TOK_Company1Columnwidths;
    static const QString TOK_Company2Columnwidths;

    enum class ImportMode { Load, Restore };

    struct ImportResult {
        // The whole file was read.
        bool complete = false;
        // Company output formats as stored after the import, in the file's order:
        // format 1 fields 1-3, format 2 fields 1-4 (column indexes, 0 = empty), and the
        // bracket flags format1Field2/3, format2Field3/4. Empty when the file carried none.
        QList<int> companyFieldIndexes;
        QList<bool> companyBrackets;
    };

    // Interface language numbers in the order the file lists them.
    static const QList<int> &languageNumbers();
    // The languages whose completion lists a restore replaces (all but Finnish).
    static const QList<int> &restoredLanguageNumbers();

    // Writes the whole file atomically. False when nothing was written (empty path,
    // folder missing or not writable, write error); an existing file then stays as it was.
    static bool exportSettings(const QString &path);
    static void writeAll(QTextStream &out);
    static void exportSettingsUserText(QTextStream &out, int language);
    static void exportCompleterSettings(QTextStream &out, int language);

    // Reads a file into the settings. Parts that were read whole are stored even when the
    // file ends early; the result says whether the file was read to its end.
    static ImportResult importSettings(const QString &path, ImportMode mode, QWidget *messageParent);
    static ImportResult importSettings(QTextStream &in, ImportMode mode, QWidget *messageParent);

    // Reads the next line; at the end of the stream shows the end-of-file message and
    // returns false.
    static bool readNextLine(QTextStream &in, int &lineCount, QString &line, QWidget *messageParent);

    static void removeCompleterSettings4Language(int language);
    static void removeCompleterSettings();

    // Company column name <-> field index of the company output formats.
    static QString companyFieldName(int index);
    static int companyFieldIndex(const QString &name);

    // Type name written for a completion-list key. The Linux store keeps no value types,
    // so the key's name decides and the stored type only breaks ties.
    static QString completerTypeName(const QString &key, const QVariant &value);
    // A text line that would read as the end marker gets one more leading backslash.
    static QString escapeTextLine(const QString &line);
    static QString unescapeTextLine(const QString &line);
    // A decimal line clamped into [minimum, maximum]: digits beyond any integer saturate
    // towards their sign, anything that is no number gives 0 before clamping.
    static int boundedInt(const QString &line, int minimum, int maximum);

    // The fixed single-line sections.
    enum class Kind { Text, Bool, Int, Date, SemicolonList, BlankList };
    struct FixedValue {
        QString key;
        Kind kind;
        QVariant defaultValue; // invalid: the key has no default, an empty line means missing
        // Integers only: the owner's range; a value from a file is clamped into it.
        int minimum = std::numeric_limits<int>::min();
        int maximum = std::numeric_limits<int>::max();
    };
    struct FixedSection {
        const QString *token;
        QList<FixedValue> values;
        bool onlyWhenPresent; // written only when its one key exists
    };
    // Sections 1-11 (before the print texts) and 14-16 (after the completion lists).
    static const QList<FixedSection> &leadingSections();
    static const QList<FixedSection> &trailingSections();
};
