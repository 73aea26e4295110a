/*
 * Collects start-up helpers. They map the stored interface-language number to a locale,
 * translation code, catalogue suffix and dictionary code; choose the documents to open from a
 * restart key or the command line; build the spell checker once its dictionary files are found;
 * and put work off until after the first paint or until no dialog is open. Other helpers repair
 * settings: they migrate an old completer list, merge language groups stored under the wrong
 * number, and remove lock and backup files left by killed runs. The settings helpers work on the
 * QSettings they are given, or on a locally created one.
 */
#include "app/startup.h"

#include "document/completerstore.h"
#include "document/lifecycle/settingsbackupfiles.h"
#include "platform/ownerlesslock.h"
#include "printing/kqrprinttextmodel.h"
#include "text/kqrcompleter.h"
#include "text/kqrspellchecker.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QRegularExpression>
#include <QSet>
#include <QSettings>
#include <QTimer>
#include <QTranslator>
#include <QWidget>

#include <algorithm>

namespace
{
// Watches a widget for its first paint, then hands the work to the next event loop turn. A
// window that is not painted (started minimised) gets the work after a second all the same.
class FirstPaintWatcher : public QObject
{
public:
    // The watcher is a child of the widget, so it is deleted with it. The fallback timer uses the
    // watcher as its context, so the timer is dropped once the watcher is gone.
    FirstPaintWatcher(QWidget *widget, std::function<void()> work) : QObject(widget), work(std::move(work))
    {
        widget->installEventFilter(this);
        QTimer::singleShot(FallbackMs, this, [this, widget] { run(widget); });
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Returning false lets the paint reach the widget as usual.
        if (event->type() == QEvent::Paint)
            run(watched);
        return false;
    }

private:
    static constexpr int FallbackMs = 1000;
    // The done flag makes the work run once even when both the paint and the fallback timer
    // arrive. The zero timer runs the work after the current paint has finished, and only while
    // the watched object still exists.
    void run(QObject *watched)
    {
        if (done)
            return;
        done = true;
        watched->removeEventFilter(this);
        QTimer::singleShot(0, watched, std::move(work));
        deleteLater();
    }
    std::function<void()> work;
    bool done = false;
};

// The program's own language codes.
const int AmericanEnglish = 51;
// The numbers 52 to 55 form the range that gets the "_user" catalogue suffix below; 51 lies
// outside it.
const int UserUsa = 52;
const int GermanUser = 53;
const int SpanishUser = 54;
const int EnglishUser = 55;
} // namespace

int Startup::languageValue(const QSettings &settings, const QLocale &system)
{
    // Delegates to CompleterStore, so startup and the completer store use the same number.
    return CompleterStore::interfaceLanguage(settings, system);
}

// Worked cases: 53 gives de_DE, translation "de", suffix "_user", dictionary "DE". 51 gives en_US;
// its name "en_US" becomes "en", then "usa"; there is no suffix, and the dictionary is "USA". 52
// falls to the default locale branch, gets translation "usa" and suffix "_user", and gets no
// dictionary code.
LanguageSetup Startup::languageSetup(int v)
{
    LanguageSetup s;
    switch (v) {
    case AmericanEnglish:
        s.locale = QLocale(QLocale::English, QLocale::UnitedStates);
        break;
    case QLocale::English:
    case EnglishUser:
        s.locale = QLocale(QLocale::English, QLocale::UnitedKingdom);
        break;
    case GermanUser:
        s.locale = QLocale(QLocale::German, QLocale::Germany);
        break;
    case SpanishUser:
        s.locale = QLocale(QLocale::Spanish, QLocale::Spain);
        break;
    default:
        // Any other number is taken directly as a QLocale language, with no country.
        s.locale = QLocale(QLocale::Language(v), QLocale::AnyCountry);
        break;
    }

    // The locale name is only the starting value; the later checks overwrite it in order, so the
    // last matching check decides.
    s.translationCode = s.locale.name();
    if (s.translationCode == QLatin1String("en_US"))
        s.translationCode = QStringLiteral("en");
    if (v == AmericanEnglish || v == UserUsa)
        s.translationCode = QStringLiteral("usa");
    if (v == GermanUser)
        s.translationCode = QStringLiteral("de");
    if (v == SpanishUser)
        s.translationCode = QStringLiteral("es");
    if (v == EnglishUser)
        s.translationCode = QStringLiteral("en");
    if (v == QLocale::Greek)
        s.translationCode = QStringLiteral("gr");
    if (v == QLocale::Romanian)
        s.translationCode = QStringLiteral("rm");
    if (v == QLocale::Russian)
        s.translationCode = QStringLiteral("ru");
    if (v == QLocale::Finnish)
        s.translationCode = QStringLiteral("fi");

    if (v >= UserUsa && v <= EnglishUser)
        s.catalogueSuffix = QStringLiteral("_user");

    // A language can have a translation and no dictionary: Finnish gets "fi" but an empty
    // dictionary code.
    switch (v) {
    case QLocale::German:
    case GermanUser:
        s.dictionaryCode = QStringLiteral("DE");
        break;
    case QLocale::English:
    case EnglishUser:
        s.dictionaryCode = QStringLiteral("EN");
        break;
    case AmericanEnglish:
        s.dictionaryCode = QStringLiteral("USA");
        break;
    case QLocale::Spanish:
    case SpanishUser:
        s.dictionaryCode = QStringLiteral("ES");
        break;
    case QLocale::Greek:
        s.dictionaryCode = QStringLiteral("GR");
        break;
    case QLocale::Romanian:
        s.dictionaryCode = QStringLiteral("RM");
        break;
    case QLocale::Russian:
        s.dictionaryCode = QStringLiteral("RU");
        break;
    default:
        break; // Finnish and every other language: no spell checking
    }
    return s;
}

// ["a.doc"] gives "a.doc"; ["-file"] gives empty; ["x", "-file", "b.doc"] gives "b.doc". "-file"
// as the last item, or several arguments without "-file", give empty.
QString Startup::commandLineDocument(const QStringList &arguments)
{
    const QString fileOption = QStringLiteral("-file");
    if (arguments.size() == 1)
        return arguments.first() == fileOption ? QString() : arguments.first();
    for (int i = 0; i + 1 < arguments.size(); ++i)
        if (arguments.at(i) == fileOption)
            return arguments.at(i + 1);
    return QString();
}

// fileToOpen always comes first. When a reopen key exists, the command line is ignored entirely,
// so a restart never opens the command-line document a second time.
QStringList Startup::startDocuments(const QString &fileToOpen, bool haveReopenKey, const QString &reopenPath,
                                    const QStringList &arguments)
{
    QStringList result;
    if (!fileToOpen.isEmpty())
        result << fileToOpen;
    if (haveReopenKey) {
        // A restart with a new, never-saved document stores an empty path: nothing to open.
        if (!reopenPath.isEmpty())
            result << reopenPath;
        return result;
    }
    const QString path = commandLineDocument(arguments);
    if (!path.isEmpty())
        result << path;
    return result;
}

// The .dic file is checked before the .aff file, and only the first missing one is reported.
QString Startup::dictionaryProblem(const QString &dictionaryCode, const QString &basePath)
{
    // A language without dictionary means no spell checking, not a missing file.
    if (dictionaryCode.isEmpty())
        return QString();
    const QString text = QCoreApplication::translate("Main", "Wörterbuch-Datei %1 existiert nicht.");
    if (!QFileInfo::exists(basePath + QStringLiteral(".dic")))
        return text.arg(basePath + QStringLiteral(".dic"));
    if (!QFileInfo::exists(basePath + QStringLiteral(".aff")))
        return text.arg(basePath + QStringLiteral(".aff"));
    return QString();
}

// problem must be non-null. It is cleared first, so a null result with an empty problem means the
// language has no spell checking, and a null result with text means a failure to report.
std::unique_ptr<KQRSpellChecker> Startup::createSpellChecker(const LanguageSetup &setup,
                                                             const QString &dictionaryFolder, bool active,
                                                             QString *problem)
{
    problem->clear();
    if (setup.dictionaryCode.isEmpty())
        return nullptr;
    // cleanPath folds doubled separators: "dicts/" with "DE" gives "dicts/kqr_DE".
    const QString base = QDir::cleanPath(dictionaryFolder + QStringLiteral("/kqr_") + setup.dictionaryCode);
    *problem = dictionaryProblem(setup.dictionaryCode, base);
    if (!problem->isEmpty())
        return nullptr;
    auto checker =
        std::make_unique<KQRSpellChecker>(KQRSpellChecker::userDictionaryPath(setup.dictionaryCode));
    if (!checker->initHunspell(base)) {
        *problem =
            QCoreApplication::translate("Main", "Fehler beim Initialisieren des Moduls Rechtschreibprüfung. "
                                                "Bitte kontaktieren Sie den Softwarehersteller.");
        return nullptr;
    }
    checker->setActive(active);
    return checker;
}

void Startup::afterFirstPaint(QWidget *widget, std::function<void()> work)
{
    // The watcher belongs to the widget and deletes itself after the work has been scheduled.
    new FirstPaintWatcher(widget, std::move(work));
}

// busy is tested at once, so the work can run before this returns. Otherwise busy is polled every
// 50 ms, and the polling stops when context is destroyed.
void Startup::whenFree(QObject *context, std::function<bool()> busy, std::function<void()> work)
{
    if (!busy()) {
        work();
        return;
    }
    QTimer::singleShot(50, context, [context, busy = std::move(busy), work = std::move(work)]() mutable {
        whenFree(context, std::move(busy), std::move(work));
    });
}

namespace
{
const char *const NoDocumentProperty = "werkologHoldsNoDocument";
} // namespace

// An open dialog counts as busy as well.
void Startup::whenNoDialog(QObject *context, std::function<bool()> busy, std::function<void()> work)
{
    whenFree(
        context, [busy = std::move(busy)] { return busy() || dialogOpen(); }, std::move(work));
}

// A modal widget marked by holdsNoDocument does not count; any popup does.
bool Startup::dialogOpen()
{
    const QWidget *modal = QApplication::activeModalWidget();
    return (modal && !modal->property(NoDocumentProperty).toBool()) ||
           QApplication::activePopupWidget() != nullptr;
}

void Startup::holdsNoDocument(QWidget *dialog)
{
    dialog->setProperty(NoDocumentProperty, true);
}

// The list names are translated, so the groups depend on the running translation. There are three
// cases. If the new list has entries, nothing changes. If the old list has entries, its flags and
// non-blank entries move to the new list and the old list is removed. Otherwise the new list gets
// six default entries, with register 1.
void Startup::migrateCompleterList(QSettings &settings, int language)
{
    const QString group = QStringLiteral("completer_%1").arg(language);
    const QString persons = QCoreApplication::translate("Main", "Personen");
    const QString newList = group + QLatin1Char('/') + QCoreApplication::translate("Main", "Zeiterfassung") +
                            QLatin1Char('/') + persons;
    const QString oldTable = group + QLatin1Char('/') + QCoreApplication::translate("Main", "Bau-Besetzung");
    const QString oldList = oldTable + QLatin1Char('/') + persons;

    auto readValues = [&settings](const QString &list) {
        settings.beginGroup(list);
        QStringList values;
        const int n = settings.beginReadArray(QStringLiteral("values"));
        for (int i = 0; i < n; ++i) {
            settings.setArrayIndex(i);
            values << settings.value(QStringLiteral("centry")).toString();
        }
        settings.endArray();
        settings.endGroup();
        return values;
    };
    auto writeValues = [&settings](const QString &list, const QStringList &values) {
        settings.beginGroup(list);
        settings.beginWriteArray(QStringLiteral("values"), values.size());
        for (int i = 0; i < values.size(); ++i) {
            settings.setArrayIndex(i);
            settings.setValue(QStringLiteral("centry"), values.at(i));
        }
        settings.endArray();
        settings.endGroup();
    };

    // When the new list already has values, an old list is left untouched.
    if (!readValues(newList).isEmpty())
        return;
    const QStringList old = readValues(oldList);
    if (!old.isEmpty()) {
        settings.beginGroup(oldList);
        const bool enabled = settings.value(QStringLiteral("enabled"), true).toBool();
        const int regIdx = settings.value(QStringLiteral("regIdx"), -1).toInt();
        settings.endGroup();
        QStringList kept;
        // Entries that are only whitespace, such as "  ", are dropped.
        for (const QString &v : old)
            if (!v.simplified().isEmpty())
                kept << v;
        settings.beginGroup(newList);
        // enabled is stored as the integer 1 or 0, not as a bool.
        settings.setValue(QStringLiteral("enabled"), enabled ? 1 : 0);
        if (regIdx >= 0)
            settings.setValue(QStringLiteral("regIdx"), regIdx);
        settings.endGroup();
        writeValues(newList, kept);
        settings.remove(oldList);
        return;
    }
    settings.beginGroup(newList);
    settings.setValue(QStringLiteral("enabled"), 1);
    settings.setValue(QStringLiteral("regIdx"), 1);
    settings.endGroup();
    writeValues(newList, {persons, QCoreApplication::translate("Main", "Bauleiter"),
                          QCoreApplication::translate("Main", "Polier/e"),
                          QCoreApplication::translate("Main", "Vorarbeiter"),
                          QCoreApplication::translate("Main", "Facharbeiter"),
                          QCoreApplication::translate("Main", "Helfer")});
}

// The given folders are searched before Qt's own translation folder, and in each folder "qtbase"
// is tried before "qt". chopped(1) removes the trailing underscore because load() adds the "_"
// separator itself. The first catalogue that loads ends the search.
bool Startup::loadQtCatalogue(QTranslator &translator, const QLocale &locale, const QStringList &folders)
{
    // "qtbase_xx" holds the standard buttons and dialogs; "qt_xx" is the older name some
    // installations ship instead.
    const QStringList all = folders + QStringList{QLibraryInfo::location(QLibraryInfo::TranslationsPath)};
    for (const QString &folder : all) {
        for (const QString &prefix : {QStringLiteral("qtbase_"), QStringLiteral("qt_")}) {
            if (translator.load(locale, prefix.chopped(1), QStringLiteral("_"), folder))
                return true;
        }
    }
    return false;
}

namespace
{
const QString ValuesKey = QStringLiteral("values");
const QString EntryKey = QStringLiteral("centry");

// The count comes from KQRCompleter::storedArraySize, not from beginReadArray, and blank entries
// are left out.
QStringList readList(QSettings &settings, const QString &list)
{
    settings.beginGroup(list);
    const int size = KQRCompleter::storedArraySize(settings);
    QStringList values;
    settings.beginReadArray(ValuesKey);
    for (int i = 0; i < size; ++i) {
        settings.setArrayIndex(i);
        const QString text = settings.value(EntryKey).toString();
        if (!text.simplified().isEmpty())
            values << text;
    }
    settings.endArray();
    settings.endGroup();
    return values;
}

void writeList(QSettings &settings, const QString &list, const QStringList &values)
{
    settings.beginGroup(list);
    // Removing the array first makes elements beyond the new size vanish instead of lingering as
    // dead keys.
    settings.remove(ValuesKey);
    settings.beginWriteArray(ValuesKey, values.size());
    for (int i = 0; i < values.size(); ++i) {
        settings.setArrayIndex(i);
        settings.setValue(EntryKey, values.at(i));
    }
    settings.endArray();
    settings.endGroup();
}

// Every list of from joins the list of the same table and field in to: the entries to has
// first, then those only from had. Keys to lacks (enabled, register, ids) come over.
void mergeCompleterGroup(QSettings &settings, const QString &from, const QString &to)
{
    // "tab/field/values/size" and "tab/field/values/3/centry" both name the list "tab/field".
    // Every other key is copied only when to lacks it.
    static const QRegularExpression arrayKey(QStringLiteral("^(.*)/values/(size|\\d+/centry)$"));
    settings.beginGroup(from);
    const QStringList keys = settings.allKeys();
    settings.endGroup();
    QSet<QString> lists;
    for (const QString &key : keys) {
        const QRegularExpressionMatch m = arrayKey.match(key);
        if (m.hasMatch()) {
            lists.insert(m.captured(1));
            continue;
        }
        const QString target = to + QLatin1Char('/') + key;
        if (!settings.contains(target))
            settings.setValue(target, settings.value(from + QLatin1Char('/') + key));
    }
    for (const QString &list : qAsConst(lists)) {
        // Entries keep to's order, followed by from's entries that are not already there (exact
        // string match).
        QStringList merged = readList(settings, to + QLatin1Char('/') + list);
        for (const QString &entry : readList(settings, from + QLatin1Char('/') + list))
            if (!merged.contains(entry))
                merged << entry;
        writeList(settings, to + QLatin1Char('/') + list, merged);
    }
    settings.remove(from);
}

using PrintTexts = QVector<QPair<QString, QString>>;

// Groups stored below StoredVersion, or with no version, yield no rows.
PrintTexts readPrintTexts(QSettings &settings, const QString &group)
{
    PrintTexts rows;
    settings.beginGroup(group);
    if (settings.value(KQRPrintTextModel::VersionKey, -1).toInt() >= KQRPrintTextModel::StoredVersion) {
        const int size = settings.beginReadArray(KQRPrintTextModel::ValuesKey);
        for (int i = 0; i < size; ++i) {
            settings.setArrayIndex(i);
            rows.append({settings.value(KQRPrintTextModel::TemplateKey).toString(),
                         settings.value(KQRPrintTextModel::UserTextKey).toString()});
        }
        settings.endArray();
    }
    settings.endGroup();
    return rows;
}

// The user's wordings of from join those of to; where both changed a text, to's wording stays.
void mergePrintTexts(QSettings &settings, const QString &from, const QString &to)
{
    const PrintTexts source = readPrintTexts(settings, from);
    PrintTexts merged = readPrintTexts(settings, to);
    // Rows are matched on their template. A template new to to is appended. A matching row whose
    // text still equals its template takes from's wording; any other matching row keeps to's.
    for (const auto &row : source) {
        auto same = std::find_if(merged.begin(), merged.end(),
                                 [&row](const QPair<QString, QString> &r) { return r.first == row.first; });
        if (same == merged.end())
            merged.append(row);
        else if (same->second == same->first)
            same->second = row.second;
    }
    // With nothing to bring over, to is not rewritten; from is removed either way.
    if (!source.isEmpty()) {
        settings.beginGroup(to);
        settings.setValue(KQRPrintTextModel::VersionKey, KQRPrintTextModel::StoredVersion);
        settings.remove(KQRPrintTextModel::ValuesKey);
        settings.beginWriteArray(KQRPrintTextModel::ValuesKey, merged.size());
        for (int i = 0; i < merged.size(); ++i) {
            settings.setArrayIndex(i);
            settings.setValue(KQRPrintTextModel::TemplateKey, merged.at(i).first);
            settings.setValue(KQRPrintTextModel::UserTextKey, merged.at(i).second);
        }
        settings.endArray();
        settings.endGroup();
    }
    settings.remove(from);
}
} // namespace

// Groups under the running number stay. A number outside the offered list is sent to the language
// its system locale maps to. An offered number moves to the running one only when no language was
// chosen and that number is the system's own. Groups are merged into their target, never simply
// renamed.
void Startup::moveMisfiledLanguageGroups(QSettings &settings, const QLocale &system)
{
    static const QRegularExpression languageGroup(QStringLiteral("^(completer|printTexts)_(\\d+)$"));
    const bool chosen = settings.contains(CompleterStore::LanguageSettingsKey);
    const int running = CompleterStore::interfaceLanguage(settings, system);
    const QList<int> offered = CompleterStore::offeredLanguages();
    for (const QString &group : settings.childGroups()) {
        const QRegularExpressionMatch m = languageGroup.match(group);
        if (!m.hasMatch())
            continue;
        const int number = m.captured(2).toInt();
        if (number == running)
            continue;
        // A number no choice gives came from the system; the program then ran in what that
        // system language maps to. An offered number is only known to be misfiled while no
        // choice was made and the system's own number differs from the running one (American
        // English lists under British English's 31).
        int target = -1;
        if (!offered.contains(number))
            target = CompleterStore::languageForSystem(QLocale(QLocale::Language(number)));
        else if (!chosen && number == int(system.language()))
            target = running;
        if (target < 0)
            continue;
        // The target keeps the group's kind: completer groups go to "completer_N", print texts to
        // the print-text group pattern.
        const QString to = (m.captured(1) == QLatin1String("completer") ? QStringLiteral("completer_%1")
                                                                        : KQRPrintTextModel::GroupPattern)
                               .arg(target);
        if (m.captured(1) == QLatin1String("completer"))
            mergeCompleterGroup(settings, group, to);
        else
            mergePrintTexts(settings, group, to);
    }
}

void Startup::removeLeftoversOfKilledRuns()
{
    // The settings lock lies beside the settings file, so its name follows the file QSettings
    // uses.
    const QString settingsLock = QSettings().fileName() + QStringLiteral(".lock");
    OwnerlessLock::removeFile(settingsLock);
    OwnerlessLock::removeFile(settingsLock + QStringLiteral(".rmlock"));
    SettingsBackupFiles::removeLeftovers(SettingsBackupFiles::folder());
}
