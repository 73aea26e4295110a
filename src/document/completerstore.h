#pragma once

#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>

class QSettings;

// Where the completion lists live in the settings: group "completer_<language number>",
// then one subgroup per table title and one per field title ("simple" without a field),
// holding "regIdx" and the array "values" of "centry" keys.
class CompleterStore
{
public:
    static const QString LanguageSettingsKey; // "language"
    static const QString SimpleFieldTitle;    // "simple"

    // The interface language number: the setting "language"; without it the system language
    // mapped onto an offered language. Start-up, completion lists, print texts and the language
    // dialog all use this one number, so nothing is filed under a language the program never
    // runs in.
    // A run stays in the language it started in: start-up sets it here, and a choice made
    // meanwhile applies from the next start. 0: follow the setting.
    static int interfaceLanguage();
    static int interfaceLanguage(const QSettings &settings, const QLocale &system = QLocale::system());
    static void setRunningLanguage(int language);
    // The language values the language dialog offers.
    static QList<int> offeredLanguages();
    // The offered language a system language runs in: German when none fits. The program's own
    // numbers 51 to 55 are other languages' numbers in QLocale, so the system never gives them.
    static int languageForSystem(const QLocale &system);
    // "completer_<number>" for the current interface language.
    static QString languageGroup();
    static QString languageGroup(const QSettings &settings);

    // Writes one completion list, replacing what the group held, and marks the lists modified.
    static void writeEntry(int regIdx, const QString &tableTitle, const QString &fieldTitle,
                           const QStringList &values);
    // The same through the caller's settings object, so a run of writes reaches the disk once
    // (every new settings object writes out what is pending).
    static void writeEntry(QSettings &settings, const QString &languageGroup, int regIdx,
                           const QString &tableTitle, const QString &fieldTitle, const QStringList &values);
};

// Set whenever a completion list in the settings changed since they were last synchronised.
extern bool completer_modified;
