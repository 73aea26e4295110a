#include "app/settingsexchange/kqrsettingsexchange.h"

#include "document/completerstore.h"
#include "platform/prompter.h"
#include "platform/settingsfile.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSettings>
#include <QTextStream>

namespace
{

QString tr(const char *text)
{
    return QCoreApplication::translate("KQRExchangeSettingsDialog", text);
}

struct CompleterValue {
    QString key;
    QString type;
    QString value;
};

// One import run: the stream, the line count and what has been read so far.
class Reader
{
public:
    Reader(QTextStream &in, KQRSettingsExchange::ImportMode mode, QWidget *parent, const QString &path = {})
        : m_in(in), m_mode(mode), m_parent(parent), m_path(path)
    {
    }

    KQRSettingsExchange::ImportResult run();

private:
    bool hasSettingsStructure();
    void reportUnknownTypes();
    bool next(QString &line) { return KQRSettingsExchange::readNextLine(m_in, m_lines, line, m_parent); }
    bool readText(QString &text);
    bool readFixedSection(const KQRSettingsExchange::FixedSection &section);
    bool readUserTexts();
    bool readUserTextGroup(const QString &group);
    bool readCompleterTexts();
    void applyCompleterTexts(const QList<CompleterValue> &values);
    void storeFixedValue(const KQRSettingsExchange::FixedValue &v, const QString &line);
    void fillCompanyFormats(KQRSettingsExchange::ImportResult &result) const;

    QTextStream &m_in;
    const KQRSettingsExchange::ImportMode m_mode;
    QWidget *const m_parent;
    const QString m_path;
    int m_lines = 0;
    bool m_companyFormatsRead = false;
    // Entries of an unknown type in the completion lists: one message for all of them.
    int m_unknownTypes = 0;
    int m_firstUnknownTypeLine = 0;
    QSettings m_settings;
};

// Longest line the structure check looks at: every token is far shorter.
constexpr qint64 TokenLineLength = 200;
// A settings file holds texts of a few megabytes at most; a larger file is refused before
// its lines are read into memory.
constexpr qint64 MaxFileSize = 64 * 1024 * 1024;

void showNoSettingsFile(QWidget *parent, const QString &path)
{
    Prompter::critical(
        parent, tr("Fehler"),
        path.isEmpty() ? tr("Die Datei ist keine Einstellungsdatei.")
                       : tr("Die Datei %1 ist keine Einstellungsdatei.").arg(QDir::toNativeSeparators(path)));
}

bool isCompleterKey(const QString &key)
{
    static const QRegularExpression re(QStringLiteral("^completer_(\\d+)/[^/].*[^/]$"));
    const QRegularExpressionMatch m = re.match(key);
    return m.hasMatch() && !key.contains(QLatin1String("//")) &&
           KQRSettingsExchange::languageNumbers().contains(m.captured(1).toInt()) &&
           m.captured(1) == QString::number(m.captured(1).toInt());
}

bool isPrintTextGroup(const QString &group)
{
    for (int language : KQRSettingsExchange::languageNumbers())
        if (group == QStringLiteral("printTexts_%1").arg(language))
            return true;
    return false;
}

} // namespace

bool KQRSettingsExchange::readNextLine(QTextStream &in, int &lineCount, QString &line, QWidget *messageParent)
{
    if (in.atEnd()) {
        Prompter::critical(messageParent, tr("Fehler"),
                           tr("unerwartetes Dateiende in Zeile %1!").arg(lineCount + 1));
        return false;
    }
    line = in.readLine();
    ++lineCount;
    return true;
}

KQRSettingsExchange::ImportResult KQRSettingsExchange::importSettings(const QString &path, ImportMode mode,
                                                                      QWidget *messageParent)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        Prompter::critical(
            messageParent, tr("Fehler"),
            tr("Die Datei %1 konnte nicht gelesen werden.").arg(QDir::toNativeSeparators(path)));
        return ImportResult();
    }
    if (file.size() > MaxFileSize) {
        showNoSettingsFile(messageParent, path);
        return ImportResult();
    }
    QTextStream in(&file);
    in.setCodec("UTF-8");
    return Reader(in, mode, messageParent, path).run();
}

KQRSettingsExchange::ImportResult KQRSettingsExchange::importSettings(QTextStream &in, ImportMode mode,
                                                                      QWidget *messageParent)
{
    return Reader(in, mode, messageParent).run();
}

KQRSettingsExchange::ImportResult Reader::run()
{
    using X = KQRSettingsExchange;
    KQRSettingsExchange::ImportResult result;
    // Random bytes or a file with foreign line ends would otherwise "load" as a success
    // that changed nothing.
    if (!hasSettingsStructure()) {
        showNoSettingsFile(m_parent, m_path);
        return result;
    }
    bool ok = true;
    while (ok && !m_in.atEnd()) {
        QString line;
        if (!next(line))
            break;
        const QString token = line.trimmed();
        bool known = false;
        for (const X::FixedSection &section : X::leadingSections() + X::trailingSections()) {
            if (token != *section.token)
                continue;
            known = true;
            ok = readFixedSection(section);
            if (section.token == &X::TOK_CompanyFormatSettings)
                m_companyFormatsRead = true;
            break;
        }
        if (known)
            continue;
        if (token == X::TOK_UserTexts)
            ok = readUserTexts();
        else if (token == X::TOK_CompleterTexts)
            ok = readCompleterTexts();
        // Anything else (blank lines, stray values, end markers) starts no section.
    }
    // Thousands of broken entries, in one section or in many, give one message, not one each.
    reportUnknownTypes();
    const bool stored = SettingsFile::syncedWhole(m_settings);
    fillCompanyFormats(result);
    // A store that could not be written has taken nothing over, whatever was read.
    if (!stored) {
        Prompter::critical(m_parent, tr("Fehler"),
                           tr("Die Einstellungen konnten nicht gespeichert werden:\n%1")
                               .arg(QDir::toNativeSeparators(m_settings.fileName())));
        ok = false;
    }
    result.complete = ok;
    return result;
}

bool Reader::hasSettingsStructure()
{
    using X = KQRSettingsExchange;
    const qint64 start = m_in.pos();
    QStringList tokens{X::TOK_UserTexts, X::TOK_CompleterTexts};
    for (const X::FixedSection &section : X::leadingSections() + X::trailingSections())
        tokens << *section.token;
    bool found = false;
    QString line;
    while (!found && m_in.readLineInto(&line, TokenLineLength))
        found = tokens.contains(line.trimmed());
    m_in.seek(start);
    return found;
}

bool Reader::readText(QString &text)
{
    QStringList lines;
    QString line;
    while (true) {
        if (!next(line))
            return false;
        if (line == KQRSettingsExchange::TOK_StringEnd)
            break;
        lines << KQRSettingsExchange::unescapeTextLine(line);
    }
    text = lines.join(QLatin1Char('\n'));
    return true;
}

bool Reader::readFixedSection(const KQRSettingsExchange::FixedSection &section)
{
    for (const KQRSettingsExchange::FixedValue &v : section.values) {
        QString line;
        if (!next(line))
            return false;
        storeFixedValue(v, line);
    }
    return true;
}

void Reader::storeFixedValue(const KQRSettingsExchange::FixedValue &v, const QString &line)
{
    using K = KQRSettingsExchange::Kind;
    // A custom album layout is a script that runs with file access: only one chosen on this
    // machine is ever run, so an imported path is left out.
    if (v.key == QLatin1String("PhotoAlbumUploadDialog/Layout"))
        return;
    const QString trimmed = line.trimmed();
    // An empty line stands for a setting that was not set; keep it unset here too, so its
    // owner falls back to its own default instead of reading 0 or false.
    if (trimmed.isEmpty() && !v.defaultValue.isValid() && v.kind != K::SemicolonList &&
        v.kind != K::BlankList) {
        m_settings.remove(v.key);
        return;
    }
    // Every start builds its locale from this number, and Qt reads past its tables for a
    // language it does not know: only a language the program offers is taken.
    if (v.key == CompleterStore::LanguageSettingsKey) {
        bool ok = false;
        const int language = trimmed.toInt(&ok);
        if (ok && CompleterStore::offeredLanguages().contains(language))
            m_settings.setValue(v.key, language);
        return;
    }
    switch (v.kind) {
    case K::Text:
        m_settings.setValue(v.key, line);
        break;
    case K::Bool:
        if (trimmed == QLatin1String("true") || trimmed == QLatin1String("false"))
            m_settings.setValue(v.key, trimmed == QLatin1String("true"));
        else
            m_settings.setValue(v.key, line);
        break;
    case K::Int:
        m_settings.setValue(v.key, KQRSettingsExchange::boundedInt(trimmed, v.minimum, v.maximum));
        break;
    case K::Date:
        m_settings.setValue(v.key, QDate::fromString(trimmed, Qt::ISODate));
        break;
    case K::SemicolonList:
        m_settings.setValue(v.key, line.split(QLatin1Char(';'), Qt::SkipEmptyParts));
        break;
    case K::BlankList:
        m_settings.setValue(v.key, line.split(QLatin1Char(' '), Qt::SkipEmptyParts));
        break;
    }
}

bool Reader::readUserTexts()
{
    QString line = KQRSettingsExchange::TOK_UserTexts;
    while (line != KQRSettingsExchange::TOK_UserTextsEnd) {
        if (!next(line))
            return false;
        if (line.startsWith(QLatin1String("printTexts_")) && !readUserTextGroup(line))
            return false;
    }
    return true;
}

bool Reader::readUserTextGroup(const QString &group)
{
    QString version, arrayName, countLine;
    if (!next(version) || !next(arrayName) || !next(countLine))
        return false;
    QList<QPair<QString, QString>> entries;
    const int count = countLine.trimmed().toInt();
    for (int i = 0; i < count; ++i) {
        QString centry, transEntry;
        if (!readText(centry) || !readText(transEntry))
            return false;
        entries.append({centry, transEntry});
    }
    // Only the print-text groups of known languages with their one array are ours to change.
    if (!isPrintTextGroup(group) || arrayName.trimmed() != QLatin1String("values"))
        return true;
    m_settings.beginGroup(group);
    m_settings.setValue(QStringLiteral("version"), version.trimmed().toInt());
    m_settings.remove(QStringLiteral("values"));
    m_settings.beginWriteArray(QStringLiteral("values"), entries.size());
    for (int i = 0; i < entries.size(); ++i) {
        m_settings.setArrayIndex(i);
        m_settings.setValue(QStringLiteral("centry"), entries.at(i).first);
        m_settings.setValue(QStringLiteral("transEntry"), entries.at(i).second);
    }
    m_settings.endArray();
    m_settings.endGroup();
    return true;
}

void Reader::reportUnknownTypes()
{
    if (m_unknownTypes == 0)
        return;
    const QString text =
        m_unknownTypes == 1
            ? tr("unbekannter Datentyp im Abschnitt Completertexte (Zeile %1).").arg(m_firstUnknownTypeLine)
            : tr("%1 Einträge mit unbekanntem Datentyp im Abschnitt Completertexte, der erste in Zeile %2.")
                  .arg(m_unknownTypes)
                  .arg(m_firstUnknownTypeLine);
    m_unknownTypes = 0;
    Prompter::critical(nullptr, tr("Fehler"), text);
}

bool Reader::readCompleterTexts()
{
    QList<CompleterValue> values;
    QString line;
    while (true) {
        if (!next(line))
            return false;
        if (line == KQRSettingsExchange::TOK_CompleterTextsEnd)
            break;
        CompleterValue v{line.trimmed(), QString(), QString()};
        if (!next(line))
            return false;
        v.type = line.trimmed();
        if (v.type == QLatin1String("int") || v.type == QLatin1String("bool")) {
            if (!next(v.value))
                return false;
        } else if (v.type == QLatin1String("QString")) {
            if (!readText(v.value))
                return false;
        } else {
            if (m_unknownTypes++ == 0)
                m_firstUnknownTypeLine = m_lines;
            continue;
        }
        if (isCompleterKey(v.key))
            values.append(v);
    }
    // The lists change only once the whole section is in hand: a damaged file must not
    // leave the user with the old lists removed and the new ones half written.
    applyCompleterTexts(values);
    return true;
}

void Reader::applyCompleterTexts(const QList<CompleterValue> &values)
{
    if (m_mode == KQRSettingsExchange::ImportMode::Restore)
        KQRSettingsExchange::removeCompleterSettings();

    static const QRegularExpression element(QStringLiteral("^(.*/)(\\d+)/[^/]+$"));
    QHash<QString, int> highestElement; // array prefix ("…/values/") -> highest element number in the file
    for (const CompleterValue &v : values) {
        const QRegularExpressionMatch m = element.match(v.key);
        if (m.hasMatch() && v.type == QLatin1String("QString"))
            highestElement[m.captured(1)] = qMax(highestElement.value(m.captured(1)), m.captured(2).toInt());
    }
    for (const CompleterValue &v : values) {
        if (v.type == QLatin1String("QString")) {
            m_settings.setValue(v.key, v.value);
        } else if (v.type == QLatin1String("bool")) {
            const QString b = v.value.trimmed();
            if (b == QLatin1String("true") || b == QLatin1String("false"))
                m_settings.setValue(v.key, b == QLatin1String("true"));
            else
                m_settings.setValue(v.key, b);
        }
    }
    // A list's size only grows, and never past the elements that actually exist.
    for (const CompleterValue &v : values) {
        if (v.type != QLatin1String("int") || !v.key.endsWith(QLatin1String("/size")))
            continue;
        const QString prefix = v.key.left(v.key.size() - 4);
        const int stored = m_settings.value(v.key, 0).toInt();
        int size = qMin(v.value.trimmed().toInt(), qMax(stored, highestElement.value(prefix)));
        // Nor past the number of elements: one element numbered far out would size the list
        // for every reader that walks it.
        m_settings.beginGroup(prefix);
        int present = 0;
        for (const QString &g : m_settings.childGroups())
            present += g.toInt() >= 1 ? 1 : 0;
        m_settings.endGroup();
        size = qMin(size, present);
        if (size > stored)
            m_settings.setValue(v.key, size);
    }
}

void Reader::fillCompanyFormats(KQRSettingsExchange::ImportResult &result) const
{
    if (!m_companyFormatsRead)
        return;
    const QList<KQRSettingsExchange::FixedValue> &values =
        KQRSettingsExchange::trailingSections().first().values;
    for (const KQRSettingsExchange::FixedValue &v : values) {
        if (v.kind == KQRSettingsExchange::Kind::Bool)
            result.companyBrackets << m_settings.value(v.key, v.defaultValue).toBool();
        else
            result.companyFieldIndexes
                << KQRSettingsExchange::companyFieldIndex(m_settings.value(v.key, v.defaultValue).toString());
    }
}
