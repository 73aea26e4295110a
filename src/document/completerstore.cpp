#include "document/completerstore.h"

#include <QLocale>
#include <QSettings>

bool completer_modified = false;

const QString CompleterStore::LanguageSettingsKey = QStringLiteral("language");
const QString CompleterStore::SimpleFieldTitle = QStringLiteral("simple");

int CompleterStore::interfaceLanguage()
{
    return QSettings().value(LanguageSettingsKey, int(QLocale::system().language())).toInt();
}

QString CompleterStore::languageGroup()
{
    return QStringLiteral("completer_%1").arg(interfaceLanguage());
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
    settings.beginGroup(fieldTitle.isEmpty() ? SimpleFieldTitle : fieldTitle);
    settings.setValue(QStringLiteral("regIdx"), regIdx);
    // A shorter list must not leave the tail of a longer one behind.
    settings.remove(QStringLiteral("values"));
    settings.beginWriteArray(QStringLiteral("values"), values.size());
    for (int i = 0; i < values.size(); ++i) {
        settings.setArrayIndex(i);
        settings.setValue(QStringLiteral("centry"), values.at(i));
    }
    settings.endArray();
    settings.endGroup();
    settings.endGroup();
    settings.endGroup();
    completer_modified = true;
}
