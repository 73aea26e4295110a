/*
 * Writes the program's settings as a line-based text export: fixed sections of one-line values,
 * then a block of print texts and a block of completer entries for each language number, then more
 * fixed sections. exportSettings opens a QSaveFile and hands one UTF-8 QTextStream to writeAll,
 * which writes every part in that order. The target file is replaced only when the stream reports
 * no error and commit succeeds; otherwise cancelWriting drops the partial output. Texts that may
 * span lines go through writeText, which escapes each line and ends the text with a string-end
 * token.
 */
#include "app/settingsexchange/kqrsettingsexchange.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSettings>
#include <QTextStream>

namespace
{

// A fixed value is one line; a stray line break would shift every line after it.
QString singleLine(QString text)
{
    // "\r\n" is replaced first, so a Windows line break becomes one space and not two.
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return text;
}

// Gives the one line written for a fixed value. A stored key wins over the default. An absent key
// with no valid default gives an empty line, so the section still has one line per value.
QString fixedValueText(const QSettings &s, const KQRSettingsExchange::FixedValue &v)
{
    using K = KQRSettingsExchange::Kind;
    const bool present = s.contains(v.key);
    if (!present && !v.defaultValue.isValid())
        return QString();
    const QVariant value = present ? s.value(v.key) : v.defaultValue;
    switch (v.kind) {
    case K::Text:
        return singleLine(value.toString());
    case K::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case K::Int:
        return QString::number(value.toInt());
    case K::Date: {
        const QDate date = value.toDate();
        // An invalid date becomes an empty line, not text a reader could not parse back.
        return date.isValid() ? date.toString(Qt::ISODate) : QString();
    }
    case K::SemicolonList:
    case K::BlankList: {
        // Every entry, the last one included, is followed by the separator: ["a","b"] as
        // SemicolonList gives "a;b;", and an empty list gives an empty line.
        const QChar separator = v.kind == K::SemicolonList ? QLatin1Char(';') : QLatin1Char(' ');
        QString line;
        for (const QString &entry : value.toStringList())
            line += singleLine(entry) + separator;
        return line;
    }
    }
    // Reached only when kind holds a value outside the enumerators.
    return QString();
}

void writeSections(QTextStream &out, const QList<KQRSettingsExchange::FixedSection> &sections)
{
    const QSettings s;
    for (const KQRSettingsExchange::FixedSection &section : sections) {
        // An onlyWhenPresent section is tested on its first value's key alone, so values must not
        // be empty; when that key is absent, the whole section is left out, token included.
        if (section.onlyWhenPresent && !s.contains(section.values.first().key))
            continue;
        // The token is dereferenced, so every section needs a non-null token.
        out << *section.token << '\n';
        for (const KQRSettingsExchange::FixedValue &v : section.values)
            out << fixedValueText(s, v) << '\n';
    }
}

void writeText(QTextStream &out, const QString &text)
{
    // Splitting on '\n' turns "a\nb" into two escaped lines and then the end token; an empty text
    // still writes one empty line before the token.
    for (const QString &line : text.split(QLatin1Char('\n')))
        out << KQRSettingsExchange::escapeTextLine(line) << '\n';
    out << KQRSettingsExchange::TOK_StringEnd << '\n';
}

} // namespace

void KQRSettingsExchange::exportSettingsUserText(QTextStream &out, int language)
{
    QSettings s;
    const QString group = QStringLiteral("printTexts_%1").arg(language);
    s.beginGroup(group);
    // A language with no stored keys writes nothing, not even its group name.
    if (s.allKeys().isEmpty())
        return;
    out << group << '\n';
    // -1 marks a missing version.
    out << s.value(QStringLiteral("version"), -1).toInt() << '\n';
    out << "values\n";
    // The line count comes from the array's stored size, not from the elements present.
    const int count = s.beginReadArray(QStringLiteral("values"));
    out << count << '\n';
    for (int i = 0; i < count; ++i) {
        s.setArrayIndex(i);
        writeText(out, s.value(QStringLiteral("centry")).toString());
        writeText(out, s.value(QStringLiteral("transEntry")).toString());
    }
    s.endArray();
    out << TOK_GroupEnd << '\n';
}

void KQRSettingsExchange::exportCompleterSettings(QTextStream &out, int language)
{
    QSettings s;
    const QString group = QStringLiteral("completer_%1").arg(language);
    s.beginGroup(group);
    const QStringList keys = s.allKeys();
    // Arrays rewritten without removal keep elements beyond their size; those are dead
    // and must not come back to life in another installation.
    static const QRegularExpression element(QStringLiteral("^(.*/)?(\\d+)/[^/]+$"));
    // Caches each array's size key: -1 when the array has no size key, in which case all of its
    // elements are written.
    QHash<QString, int> sizes;
    for (const QString &key : keys) {
        const QRegularExpressionMatch m = element.match(key);
        if (m.hasMatch()) {
            // For "tab/field/values/7/centry", captures give "tab/field/values/" and "7", so the
            // size key is "tab/field/values/size". QSettings stores array index i under key i+1,
            // so with size 3 the keys 1 to 3 are written and 4 and above are skipped.
            const QString sizeKey = m.captured(1) + QStringLiteral("size");
            if (!sizes.contains(sizeKey))
                sizes.insert(sizeKey, s.contains(sizeKey) ? s.value(sizeKey).toInt() : -1);
            const int size = sizes.value(sizeKey);
            if (size >= 0 && m.captured(2).toInt() > size)
                continue;
        }
        const QVariant value = s.value(key);
        // int and bool values take one line each; every other type is written as escaped text
        // ending with the end token.
        const QString type = completerTypeName(key, value);
        out << group << '/' << key << '\n' << type << '\n';
        if (type == QLatin1String("int")) {
            out << value.toInt() << '\n';
        } else if (type == QLatin1String("bool")) {
            out << (value.toBool() ? "true" : "false") << '\n';
        } else {
            writeText(out, value.toString());
        }
    }
}

void KQRSettingsExchange::writeAll(QTextStream &out)
{
    // Output order: leading sections, the user-text block, the completer block, then trailing
    // sections. Each block keeps its start and end tokens even when no language writes anything.
    writeSections(out, leadingSections());
    out << TOK_UserTexts << '\n';
    for (int language : languageNumbers())
        exportSettingsUserText(out, language);
    out << TOK_UserTextsEnd << '\n';
    out << TOK_CompleterTexts << '\n';
    for (int language : languageNumbers())
        exportCompleterSettings(out, language);
    out << TOK_CompleterTextsEnd << '\n';
    writeSections(out, trailingSections());
}

bool KQRSettingsExchange::exportSettings(const QString &path)
{
    // An empty path fails before any file is touched.
    if (path.isEmpty())
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QTextStream out(&file);
    out.setCodec("UTF-8");
    writeAll(out);
    // Flushing before the status check makes write errors in buffered text show up in status().
    out.flush();
    if (out.status() != QTextStream::Ok) {
        file.cancelWriting();
        return false;
    }
    // The file is replaced only here; a failed commit returns false.
    return file.commit();
}
