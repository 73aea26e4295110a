#include "text/kqrspellchecker.h"

#include "platform/prompter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTextCodec>
#include <QtDebug>

#include <hunspell.hxx>

KQRSpellChecker *spellChecker = nullptr;

namespace
{
int nextGeneration()
{
    static int generation = 0;
    return ++generation;
}
} // namespace

const QString KQRSpellChecker::ActiveSettingsKey = QStringLiteral("spellCheckerActive");

namespace
{
const char *const Context = "KQRSpellChecker";
} // namespace

KQRSpellChecker::KQRSpellChecker(const QString &userDictionaryPath) : m_userDictionaryPath(userDictionaryPath)
{
}

KQRSpellChecker::~KQRSpellChecker() = default;

QString KQRSpellChecker::userDictionaryPath(const QString &dictionaryCode)
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) +
           QStringLiteral("/Dictionaries/kqr_userDict_%1.txt").arg(dictionaryCode);
}

bool KQRSpellChecker::initHunspell(const QString &basePath)
{
    const QByteArray dic = QFile::encodeName(basePath + QStringLiteral(".dic"));
    const QByteArray aff = QFile::encodeName(basePath + QStringLiteral(".aff"));
    m_hunspell = std::make_unique<Hunspell>(aff.constData(), dic.constData());
    m_known.clear();
    m_generation = nextGeneration();

    m_encoding = QStringLiteral("ISO8859-1");
    m_loaded = QFile(basePath + QStringLiteral(".aff")).open(QIODevice::ReadOnly);
    if (m_loaded) {
        // Hunspell finds the SET line itself, also after comments and blank lines.
        const QString named = QString::fromStdString(m_hunspell->get_dict_encoding()).trimmed();
        if (!named.isEmpty())
            m_encoding = named;
        qDebug() << "Encoding set to" << m_encoding;
    }
    m_codec = QTextCodec::codecForName(m_encoding.toLatin1());
    if (!m_codec) {
        // Hunspell itself reads an unknown 8-bit encoding as Latin-1.
        qWarning() << "Unknown dictionary encoding" << m_encoding << "- using ISO8859-1";
        m_codec = QTextCodec::codecForName("ISO8859-1");
    }

    if (m_userDictionaryPath.isEmpty() || !m_loaded) {
        qDebug() << "User dictionary not set.";
        return true;
    }
    QDir().mkpath(QFileInfo(m_userDictionaryPath).absolutePath());
    QFile file(m_userDictionaryPath);
    const QIODevice::OpenMode mode = file.exists() ? QIODevice::ReadOnly : QIODevice::ReadWrite;
    if (!file.open(mode)) {
        Prompter::warning(
            nullptr, QCoreApplication::translate(Context, "Dateifehler"),
            QCoreApplication::translate(Context, "Anwender-Wörterbuch in %1 konnte nicht geöffnet werden")
                .arg(m_userDictionaryPath));
        return true;
    }
    // Always UTF-8: the locale's encoding would break Greek or Cyrillic words.
    while (!file.atEnd()) {
        QByteArray line = file.readLine();
        if (line.endsWith('\n'))
            line.chop(1);
        // A file written on Windows ends its lines with CR LF; the CR is no part of the word.
        if (line.endsWith('\r'))
            line.chop(1);
        if (!line.isEmpty())
            putWord(QString::fromUtf8(line));
    }
    return true;
}

QByteArray KQRSpellChecker::toDictionary(const QString &word, bool *ok) const
{
    *ok = m_hunspell && m_codec && m_codec->canEncode(word);
    return *ok ? m_codec->fromUnicode(word) : QByteArray();
}

bool KQRSpellChecker::spell(const QString &word)
{
    const auto known = m_known.constFind(word);
    if (known != m_known.constEnd())
        return known.value();
    bool ok = false;
    const QByteArray bytes = toDictionary(word, &ok);
    // A word the dictionary cannot even write is not one of its words.
    const bool result = ok && m_hunspell->spell(bytes.toStdString());
    m_known.insert(word, result);
    return result;
}

QStringList KQRSpellChecker::suggest(const QString &word)
{
    bool ok = false;
    const QByteArray bytes = toDictionary(word, &ok);
    QStringList result;
    if (!ok)
        return result;
    for (const std::string &s : m_hunspell->suggest(bytes.toStdString()))
        result << m_codec->toUnicode(QByteArray::fromStdString(s));
    return result;
}

void KQRSpellChecker::putWord(const QString &word)
{
    bool ok = false;
    const QByteArray bytes = toDictionary(word, &ok);
    if (!ok)
        return;
    m_hunspell->add(bytes.toStdString());
    m_generation = nextGeneration();
    m_added.append({m_generation, word});
    // A new word can only make unknown words known (hunspell also accepts its case
    // forms), so only the "unknown" answers are asked again.
    for (auto it = m_known.begin(); it != m_known.end();)
        it = it.value() ? std::next(it) : m_known.erase(it);
}

QStringList KQRSpellChecker::wordsAddedSince(int generation) const
{
    QStringList words;
    for (auto it = m_added.crbegin(); it != m_added.crend() && it->first > generation; ++it)
        words << it->second;
    return words;
}

void KQRSpellChecker::add2UserDictionary(const QString &word)
{
    putWord(word);
    if (m_userDictionaryPath.isEmpty()) {
        qDebug() << "User dictionary not set.";
        return;
    }
    QDir().mkpath(QFileInfo(m_userDictionaryPath).absolutePath());
    QFile file(m_userDictionaryPath);
    QByteArray line = word.toUtf8() + '\n';
    if (file.open(QIODevice::ReadWrite | QIODevice::Append) && file.size() > 0) {
        // A last line without its line feed (edited by hand, cut off) would run into the new
        // word, and both would be lost at the next start.
        char last = '\n';
        if (file.seek(file.size() - 1) && file.getChar(&last) && last != '\n')
            line.prepend('\n');
    } else if (!file.isOpen()) {
        file.open(QIODevice::Append);
    }
    if (!file.isOpen() || file.write(line) < 0 || !file.flush()) {
        Prompter::warning(
            nullptr, QCoreApplication::translate(Context, "Dateifehler"),
            QCoreApplication::translate(Context, "Anwender-Wörterbuch in %1 konnte nicht geöffnet werden.\n"
                                                 "(Evtl. fehlende Schreibrechte)\n"
                                                 "Hinzufügen des Wortes nicht möglich!")
                .arg(m_userDictionaryPath));
    }
}
