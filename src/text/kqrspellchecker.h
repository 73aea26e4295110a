#pragma once

#include <QHash>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>

class Hunspell;
class QTextCodec;

// The program's one spell checker: a hunspell dictionary, the user's own words and an
// on/off switch.
class KQRSpellChecker
{
public:
    explicit KQRSpellChecker(const QString &userDictionaryPath);
    ~KQRSpellChecker();
    KQRSpellChecker(const KQRSpellChecker &) = delete;
    KQRSpellChecker &operator=(const KQRSpellChecker &) = delete;

    static const QString ActiveSettingsKey; // "spellCheckerActive", default true

    // Where the user's words for a dictionary code ("DE", "GR", ...) are kept: the
    // per-user data folder, since the program's own folder may be read-only.
    static QString userDictionaryPath(const QString &dictionaryCode);

    // Loads base + ".aff"/".dic" and the user dictionary; false only when hunspell
    // could not be made.
    bool initHunspell(const QString &basePath);

    bool spell(const QString &word);
    QStringList suggest(const QString &word);
    void putWord(const QString &word);
    void ignoreWord(const QString &word) { putWord(word); }
    void add2UserDictionary(const QString &word);

    bool active() const { return m_active; }
    void setActive(bool on) { m_active = on; }
    bool dictionaryLoaded() const { return m_loaded; }
    QString encoding() const { return m_encoding; }

    // Grows whenever a word becomes known (in any checker), so views know when their
    // marks are out of date.
    int generation() const { return m_generation; }
    // The words that became known after the given generation.
    QStringList wordsAddedSince(int generation) const;

private:
    QByteArray toDictionary(const QString &word, bool *ok) const;

    std::unique_ptr<Hunspell> m_hunspell;
    QString m_userDictionaryPath;
    QString m_encoding = QStringLiteral("ISO8859-1");
    QTextCodec *m_codec = nullptr;
    bool m_loaded = false;
    bool m_active = true;
    int m_generation = 0;
    QHash<QString, bool> m_known;         // answers of spell(), dropped when words are added
    QVector<QPair<int, QString>> m_added; // generation and word, oldest first
};

// The checker of this run; null when there is none (no dictionary for the language).
extern KQRSpellChecker *spellChecker;
