/*
 * Keeps the interface language number and the settings layout of the completion lists. Once
 * start-up calls setRunningLanguage, the run keeps that number; before that, or with 0, each call
 * reads the "language" setting or maps the system language. Because languageGroup uses the same
 * rule, lists are filed under the number the run uses. writeEntry replaces one list under that
 * group and raises completer_modified.
 */
#include "document/completerstore.h"

#include <QLocale>
#include <QSettings>

bool completer_modified = false;

const QString CompleterStore::LanguageSettingsKey = QStringLiteral("language");
const QString CompleterStore::SimpleFieldTitle = QStringLiteral("simple");

namespace
{
// The program's own language codes.
const int AmericanEnglish = 51;
const int GermanUser = 53;
const int SpanishUser = 54;
const int EnglishUser = 55;
} // namespace

namespace
{
// 0 means unset; once set, later changes to the stored setting do not affect this run.
int runningLanguage = 0;
} // namespace

void CompleterStore::setRunningLanguage(int language)
{
    runningLanguage = language;
}

int CompleterStore::interfaceLanguage()
{
    return runningLanguage != 0 ? runningLanguage : interfaceLanguage(QSettings());
}

int CompleterStore::interfaceLanguage(const QSettings &settings, const QLocale &system)
{
    // A stored value is used as it stands, even one that is not offered; toInt of an unreadable
    // value gives 0.
    if (settings.contains(LanguageSettingsKey))
        return settings.value(LanguageSettingsKey).toInt();
    return languageForSystem(system);
}

QList<int> CompleterStore::offeredLanguages()
{
    return {QLocale::German,   GermanUser,       QLocale::English, EnglishUser,
            AmericanEnglish,   QLocale::Spanish, SpanishUser,      QLocale::Greek,
            QLocale::Romanian, QLocale::Russian, QLocale::Finnish};
}

int CompleterStore::languageForSystem(const QLocale &system)
{
    switch (system.language()) {
    case QLocale::English:
        // en_US gives the program's own 51; any other English country, for example en_GB, gives
        // QLocale::English.
        return system.country() == QLocale::UnitedStates ? AmericanEnglish : int(QLocale::English);
    case QLocale::Spanish:
        return QLocale::Spanish;
    case QLocale::Greek:
        return QLocale::Greek;
    case QLocale::Romanian:
    // Romansh runs in Romanian as well.
    case QLocale::Romansh:
        return QLocale::Romanian;
    case QLocale::Russian:
        return QLocale::Russian;
    case QLocale::Finnish:
        return QLocale::Finnish;
    // Every other language, for example a C locale or French, runs in German.
    default:
        return QLocale::German;
    }
}

QString CompleterStore::languageGroup()
{
    return languageGroup(QSettings());
}

QString CompleterStore::languageGroup(const QSettings &settings)
{
    // Same order as interfaceLanguage(): the running language first, else the value read through
    // the caller's settings.
    return QStringLiteral("completer_%1")
        .arg(runningLanguage != 0 ? runningLanguage : interfaceLanguage(settings));
}

void CompleterStore::writeEntry(int regIdx, const QString &tableTitle, const QString &fieldTitle,
                                const QStringList &values)
{
    QSettings settings;
    writeEntry(settings, languageGroup(), regIdx, tableTitle, fieldTitle, values);
}

void CompleterStore::writeEntry(QSettings &settings, const QString &languageGroup, int regIdx,
                                const QString &tableTitle, const QString &fieldTitle,
                                const QStringList &values)
{
    settings.beginGroup(languageGroup);
    settings.beginGroup(tableTitle);
    // An empty field title is stored under "simple", the same name hasFieldGroup looks for.
    settings.beginGroup(fieldTitle.isEmpty() ? SimpleFieldTitle : fieldTitle);
    // regIdx is written even for an empty list, so the field group exists afterwards.
    settings.setValue(QStringLiteral("regIdx"), regIdx);
    // A shorter list must not leave the tail of a longer one behind.
    settings.remove(QStringLiteral("values"));
    settings.beginWriteArray(QStringLiteral("values"), values.size());
    for (int i = 0; i < values.size(); ++i) {
        settings.setArrayIndex(i);
        settings.setValue(QStringLiteral("centry"), values.at(i));
    }
    // Three groups were opened above, so three are closed, leaving the caller's settings at its
    // top level for the next write.
    settings.endArray();
    settings.endGroup();
    settings.endGroup();
    settings.endGroup();
    // Raised for every write, even when the values are unchanged.
    completer_modified = true;
}
