/*
 * Tests the learned completion lists of KQRCompleter, its line edit and CompleterStore, all kept
 * in QSettings under "completer_<language>/<table>/<field>" with a "values" array of "centry"
 * texts beside the tableID, columnID, regIdx and enabled keys. init() clears the settings, selects
 * language 42 and resets the global completer_modified flag, so each test starts from an empty
 * store. A learned entry is written as soon as appendEntry runs, while deletions made in the popup
 * stay unsaved until the completer is destroyed. The tests read the results back through
 * storedValues and storedLists from textfixture, and they compare the settings file's bytes or
 * modification time to show that nothing was written. The full-disk test lowers the process file
 * size limit so that a write fails partway.
 */
#include "document/completerstore.h"
#include "testenv.h"
#include "text/kqrcompleter.h"
#include "text/kqrcompleterlineedit.h"
#include "textfixture.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFileInfo>
#include <QTest>

#include <csignal>
#include <memory>
#include <sys/resource.h>

namespace
{
// The language part matches the 42 that init() writes, and table and field match the names
// makeCompleter passes.
const QString Group = QStringLiteral("completer_42/Bemerkungen/Text");

// Register 4, table 14 and column 7 are the values later checked under regIdx, tableID and
// columnID.
std::unique_ptr<KQRCompleter> makeCompleter(QObject *parent = nullptr)
{
    return std::make_unique<KQRCompleter>(4, QStringLiteral("Bemerkungen"), 14, QStringLiteral("Text"), 7,
                                          parent);
}
} // namespace

class tst_Completer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void learning_data();
    void learning();
    void displayForm_data();
    void displayForm();
    void keysWrittenByOneLearn();
    void unchangedCompleterWritesNothing();
    void idsForTheExchange_data();
    void idsForTheExchange();
    void learningKeepsWhatOthersStored();
    void destructionDoesNotUndoTheListEditor();
    void deleteKeyInPopup();
    void sameDisplayTextKeepsOwnEntry();
    void languageSwitchReadsAndSeedsOtherGroup();
    void hugeStoredSizeIsBounded();
    void listOnAFullDiskIsWrittenAgain_data();
    void listOnAFullDiskIsWrittenAgain();

private:
    std::unique_ptr<TestEnv> m_env;
};

void tst_Completer::initTestCase()
{
    m_env = std::make_unique<TestEnv>();
}

// Also called directly by listOnAFullDiskIsWrittenAgain, to start its second pass from an empty
// store.
void tst_Completer::init()
{
    QSettings().clear();
    QSettings().setValue(CompleterStore::LanguageSettingsKey, 42);
    completer_modified = false;
}

// Texts are trimmed and put at the front. A text that equals a stored one after trimming is
// dropped, but a text that differs only in case is kept. Whitespace-only texts are never stored,
// and line breaks stay inside the entry.
void tst_Completer::learning_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QStringList>("stored");
    QTest::newRow("trimmed") << QStringList{"  Beton  "} << QStringList{"Beton"};
    QTest::newRow("newest first") << QStringList{"a1", "b2"} << QStringList{"b2", "a1"};
    QTest::newRow("exact duplicate ignored") << QStringList{"Beton", " Beton"} << QStringList{"Beton"};
    QTest::newRow("case kept") << QStringList{"Beton", "beton"} << QStringList{"beton", "Beton"};
    QTest::newRow("blank never") << QStringList{"", "   ", "\n\n", " \n "} << QStringList{};
    QTest::newRow("two lines whole") << QStringList{"Zeile 1\nZeile 2"} << QStringList{"Zeile 1\nZeile 2"};
}

// The inner scope destroys the first completer before the store is read, so the result includes
// anything it writes on destruction.
void tst_Completer::learning()
{
    QFETCH(QStringList, texts);
    QFETCH(QStringList, stored);
    {
        auto c = makeCompleter();
        for (const QString &t : texts)
            c->appendEntry(t);
        QCOMPARE(c->entryList(), stored);
    }
    QCOMPARE(storedValues(Group), stored);
    // And read back by a new completer.
    auto again = makeCompleter();
    QCOMPARE(again->entryList(), stored);
}

// Line breaks become " | " and inner whitespace runs collapse to one blank. Text is cut at 60
// characters with no marker, so 100 x characters show as 60.
void tst_Completer::displayForm_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("display");
    QTest::newRow("two lines") << "a\nb"
                               << "a | b";
    QTest::newRow("inner runs") << "  a \t  b  "
                                << "a b";
    QTest::newRow("100 characters") << QString(100, QLatin1Char('x')) << QString(60, QLatin1Char('x'));
    QTest::newRow("umlauts") << "Küche\nBüro"
                             << "Küche | Büro";
}

void tst_Completer::displayForm()
{
    QFETCH(QString, text);
    QFETCH(QString, display);
    QCOMPARE(KQRCompleter::displayForm(text), display);
}

// One appendEntry sets the global flag and writes at once. QSettings arrays count from 1, so the
// single entry sits at values/1/centry.
void tst_Completer::keysWrittenByOneLearn()
{
    {
        auto c = makeCompleter();
        c->appendEntry(QStringLiteral("Abnahme erfolgt"));
        QVERIFY(completer_modified);
        QVERIFY(!c->isModified()); // written, so destruction has nothing to add
    }
    QSettings s;
    QCOMPARE(s.value("completer_42/Bemerkungen/tableID").toInt(), 14);
    QCOMPARE(s.value(Group + "/enabled").toBool(), true);
    QCOMPARE(s.value(Group + "/regIdx").toInt(), 4);
    QCOMPARE(s.value(Group + "/columnID").toInt(), 7);
    QCOMPARE(s.value(Group + "/values/size").toInt(), 1);
    QCOMPARE(s.value(Group + "/values/1/centry").toString(), QStringLiteral("Abnahme erfolgt"));
    // The first completer seeded the factory lists as well.
    QCOMPARE(storedLists(QStringLiteral("completer_42")).size(), 12);

    // A completer created after the write finds the ids that the first one stored.
    auto c = makeCompleter();
    QVERIFY(c->hasStoredTableId);
    QVERIFY(c->hasStoredColumnId);
}

// The first completer seeds the factory lists, so the snapshot taken after it already contains
// them.
void tst_Completer::unchangedCompleterWritesNothing()
{
    makeCompleter(); // seeds
    QSettings().sync();
    const QString file = QSettings().fileName();
    const QByteArray before = [&] {
        QFile f(file);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    // A blank text is ignored, so neither learning nor destruction may change the file or set the
    // flag.
    completer_modified = false;
    {
        auto c = makeCompleter();
        c->appendEntry(QStringLiteral("   "));
    }
    QVERIFY(!completer_modified);
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), before);
}

// Without stored ids, storeIds writes table 14 and column 7. Stored ids 9 and 3 are left as they
// are. regIdx keeps the stored 2 unless rewrite is set, in which case it becomes 4.
void tst_Completer::idsForTheExchange_data()
{
    QTest::addColumn<bool>("idsStored");
    QTest::addColumn<bool>("rewrite");
    QTest::addColumn<int>("storedRegister");
    QTest::addColumn<int>("tableId");
    QTest::addColumn<int>("columnId");
    QTest::addColumn<int>("registerIndex");
    QTest::newRow("missing: the register stored stays") << false << false << 2 << 14 << 7 << 2;
    QTest::newRow("missing, rewritten") << false << true << 2 << 14 << 7 << 4;
    QTest::newRow("stored ids kept") << true << false << 2 << 9 << 3 << 2;
    QTest::newRow("stored ids kept, rewritten") << true << true << 2 << 9 << 3 << 4;
}

// A list the exchange with the mobile app names gets its ids as a completer of that field
// would store them, and keeps its texts; a second round writes nothing.
void tst_Completer::idsForTheExchange()
{
    QFETCH(bool, idsStored);
    QFETCH(bool, rewrite);
    QFETCH(int, storedRegister);
    QFETCH(int, tableId);
    QFETCH(int, columnId);
    QFETCH(int, registerIndex);
    // The blank middle text is stored as written. It survives only in rows whose ids were already
    // stored.
    CompleterStore::writeEntry(storedRegister, QStringLiteral("Bemerkungen"), QStringLiteral("Text"),
                               {QStringLiteral("eins"), QStringLiteral("  "), QStringLiteral("zwei")});
    if (idsStored) {
        QSettings s;
        s.setValue("completer_42/Bemerkungen/tableID", 9);
        s.setValue(Group + "/columnID", 3);
        s.setValue(Group + "/enabled", false);
    }
    const auto round = [&] {
        QSettings settings;
        KQRCompleter::storeIds(settings, 4, QStringLiteral("Bemerkungen"), 14, QStringLiteral("Text"), 7,
                               rewrite);
    };
    round();
    QSettings s;
    QCOMPARE(s.value("completer_42/Bemerkungen/tableID").toInt(), tableId);
    QCOMPARE(s.value(Group + "/columnID").toInt(), columnId);
    QCOMPARE(s.value(Group + "/regIdx").toInt(), registerIndex);
    // enabled is true only where storeIds wrote the ids. The false stored beside the ids stays.
    QCOMPARE(s.value(Group + "/enabled").toBool(), !idsStored);
    QCOMPARE(storedValues(Group),
             idsStored ? QStringList({"eins", "  ", "zwei"}) : QStringList({"eins", "zwei"}));
    // The completer of the field reads the same.
    auto c = makeCompleter();
    QVERIFY(c->hasStoredTableId && c->hasStoredColumnId);
    QCOMPARE(c->registerIndex(), registerIndex);
    // The completer leaves the blank entry out even where the store still holds it.
    QCOMPARE(c->entryList(), QStringList({"eins", "zwei"}));
    c.reset();

    // The file time after the first round is the reference. An unchanged time after the second
    // round shows that it wrote nothing.
    QSettings().sync();
    const QString file = QSettings().fileName();
    const QDateTime written = QFileInfo(file).lastModified();
    // Beyond the file system's clock step: a write would show in the time.
    QTest::qWait(50);
    round();
    QSettings().sync();
    QCOMPARE(QFileInfo(file).lastModified(), written);
}

// appendEntry merges into what is stored, not into its own copy of the list. "zwei" goes in front
// of the imported "vom Handy, eins", and the duplicate "eins" appears only once.
void tst_Completer::learningKeepsWhatOthersStored()
{
    auto c = makeCompleter();
    c->appendEntry(QStringLiteral("eins"));
    // An import adds an entry behind this completer's back.
    CompleterStore::writeEntry(4, QStringLiteral("Bemerkungen"), QStringLiteral("Text"),
                               {QStringLiteral("vom Handy"), QStringLiteral("eins")});
    c->appendEntry(QStringLiteral("zwei"));
    QCOMPARE(storedValues(Group), QStringList({"zwei", "vom Handy", "eins"}));
}

// The learned "alt" was already written, so destroying the completer writes nothing over the
// emptied, disabled list.
void tst_Completer::destructionDoesNotUndoTheListEditor()
{
    {
        auto c = makeCompleter();
        c->appendEntry(QStringLiteral("alt"));
        // The list editor then empties the list and switches it off.
        QSettings s;
        s.setValue(Group + "/enabled", false);
        s.remove(Group + "/values");
        s.beginGroup(Group);
        s.beginWriteArray(QStringLiteral("values"), 0);
        s.endArray();
    }
    QCOMPARE(storedValues(Group), QStringList());
    QCOMPARE(QSettings().value(Group + "/enabled").toBool(), false);
}

// Entries are appended newest first, which gives Zement, Dach, Ziegel, Zaun. The filter "Z"
// therefore shows Zement, Ziegel, Zaun, and row 2 is Zaun.
void tst_Completer::deleteKeyInPopup()
{
    KQRCompleterLineEdit edit;
    edit.setCompleterData(4, QStringLiteral("Bemerkungen"), 14, QStringLiteral("Text"), 7);
    edit.createCompleter();
    KQRCompleter *c = edit.ownCompleter();
    QVERIFY(c);
    for (const char *t : {"Zaun", "Ziegel", "Dach", "Zement"})
        c->appendEntry(QString::fromLatin1(t));
    edit.show();
    QApplication::setActiveWindow(&edit);
    edit.setFocus();

    // Filter "Z": Zement, Ziegel, Zaun; delete the last one shown.
    c->setCompletionPrefix(QStringLiteral("Z"));
    c->complete();
    QAbstractItemView *popup = c->popup();
    QVERIFY(popup->isVisible());
    QCOMPARE(c->completionModel()->rowCount(), 3);
    popup->setCurrentIndex(c->completionModel()->index(2, 0));
    QTest::keyClick(popup, Qt::Key_Delete);
    // After the last shown row is removed, the current row moves up to row 1, which is Ziegel.
    QCOMPARE(c->entryList(), QStringList({"Zement", "Dach", "Ziegel"}));
    QCOMPARE(c->completionModel()->rowCount(), 2);
    QCOMPARE(popup->currentIndex().row(), 1);
    QCOMPARE(popup->currentIndex().data().toString(), QStringLiteral("Ziegel"));
    QVERIFY(c->isModified());
    // Nothing written yet.
    QCOMPARE(storedValues(Group).size(), 4);

    // The only entry of a filter.
    c->setCompletionPrefix(QStringLiteral("D"));
    c->complete();
    QCOMPARE(c->completionModel()->rowCount(), 1);
    popup->setCurrentIndex(c->completionModel()->index(0, 0));
    QTest::keyClick(popup, Qt::Key_Delete);
    // Removing the only shown row leaves no current index.
    QCOMPARE(c->completionModel()->rowCount(), 0);
    QVERIFY(!popup->currentIndex().isValid());

    // Another Delete with nothing current changes nothing.
    QTest::keyClick(popup, Qt::Key_Delete);
    QCOMPARE(c->entryList().size(), 2);
    popup->hide();
    // Dropping the completer destroys it, and only then are the two deletions written.
    edit.setCompleterData(-1, QString(), -1, QString(), -1);
    edit.setOwnCompleter(nullptr); // destroys it: the deletions are stored now
    QCOMPARE(storedValues(Group), QStringList({"Zement", "Ziegel"}));
}

// Both texts share a 60-character head, and the display form cuts at 60, so the two popup rows
// look the same.
void tst_Completer::sameDisplayTextKeepsOwnEntry()
{
    const QString head(60, QLatin1Char('a'));
    const QString first = head + QStringLiteral(" erste");
    const QString second = head + QStringLiteral(" zweite");
    KQRCompleterLineEdit edit;
    edit.setCompleterData(4, QStringLiteral("Bemerkungen"), 14, QStringLiteral("Text"), 7);
    edit.createCompleter();
    KQRCompleter *c = edit.ownCompleter();
    c->appendEntry(first);
    c->appendEntry(second); // now row 0 = second, row 1 = first
    QCOMPARE(c->displayEntryList().at(0), c->displayEntryList().at(1));
    edit.show();
    QApplication::setActiveWindow(&edit);
    edit.setFocus();
    edit.clear();
    c->setCompletionPrefix(QString());
    c->complete();
    c->popup()->setCurrentIndex(c->completionModel()->index(1, 0));
    // Return inserts the full text of the chosen row, not the shared display text.
    QTest::keyClick(c->popup(), Qt::Key_Return);
    QCOMPARE(edit.text(), first);

    // Delete the second row: the first text goes, the other stays.
    c->complete();
    c->popup()->setCurrentIndex(c->completionModel()->index(1, 0));
    QTest::keyClick(c->popup(), Qt::Key_Delete);
    QCOMPARE(c->entryList(), QStringList({second}));
}

// "deutsch" was stored under completer_42, so the field starts empty in completer_31. Creating the
// completer seeds 11 lists in that group.
void tst_Completer::languageSwitchReadsAndSeedsOtherGroup()
{
    {
        auto c = makeCompleter();
        c->appendEntry(QStringLiteral("deutsch"));
    }
    QSettings().setValue(CompleterStore::LanguageSettingsKey, 31);
    auto c = makeCompleter();
    QCOMPARE(c->entryList(), QStringList());
    QCOMPARE(storedLists(QStringLiteral("completer_31")).size(), 11);
    // A field without title is "simple".
    KQRCompleter weather(0, QStringLiteral("Witterung Wind"), -1, QString(), -1);
    QCOMPARE(weather.fieldTitle(), QStringLiteral("simple"));
    QCOMPARE(weather.entryList().size(), 4);
}

// The stored size claims 2000000000 entries, but only indexes 1 and 2 exist. The completer returns
// just those two texts.
void tst_Completer::hugeStoredSizeIsBounded()
{
    QSettings s;
    s.setValue(Group + "/values/size", 2000000000);
    s.setValue(Group + "/values/1/centry", QStringLiteral("eins"));
    s.setValue(Group + "/values/2/centry", QStringLiteral("zwei"));
    s.sync();
    auto c = makeCompleter();
    QCOMPARE(c->entryList(), QStringList({"eins", "zwei"}));
}

namespace
{
// Files of this process grow no further than limit bytes, as on a disk that is full there.
class FileSizeLimit
{
public:
    // SIGXFSZ is ignored so that a write past the limit fails with an error instead of ending the
    // process. Only the soft limit is lowered, and the old hard maximum is kept.
    explicit FileSizeLimit(rlim_t limit)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        const rlimit lower{limit, m_old.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &lower);
    }
    // Restores the saved limit first and then the saved handler, so the signal can no longer be
    // raised under the lowered limit once its default action returns.
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_handler);
    }

private:
    // m_old and m_handler hold what the constructor replaced, for the destructor to put back.
    rlimit m_old{};
    void (*m_handler)(int) = nullptr;
};

// "<missing>" marks an unreadable file, so the comparison fails instead of matching an empty file.
QByteArray settingsBytes()
{
    QFile f(QSettings().fileName());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Learns `count` long texts; the last one is learned while only `room` bytes fit the file
// (all of them with a negative room).
void learn(int count, qint64 room)
{
    // Each earlier text is about 90 characters long, and only the final appendEntry runs under the
    // limit.
    auto c = makeCompleter();
    for (int i = 0; i + 1 < count; ++i)
        c->appendEntry(QStringLiteral("Eintrag %1 ").arg(i) + QString(80, QLatin1Char('x')));
    std::unique_ptr<FileSizeLimit> full;
    if (room >= 0)
        full = std::make_unique<FileSizeLimit>(rlim_t(room));
    // With too little room this write fails, and the completer has to keep the list as unsaved.
    c->appendEntry(QStringLiteral("der letzte Eintrag ") + QString(200, QLatin1Char('y')));
    full.reset();
    // The completer goes once the disk has room again.
}
} // namespace

// A settings file the disk could not take whole is no list written: the completer keeps its
// list as unsaved and writes it once there is room, instead of leaving a cut file behind.
void tst_Completer::listOnAFullDiskIsWrittenAgain_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("shortBy");
    QTest::newRow("short list, last bytes missing") << 1 << 40;
    QTest::newRow("long list, last bytes missing") << 200 << 40;
    QTest::newRow("long list, last block missing") << 200 << 5000;
}

void tst_Completer::listOnAFullDiskIsWrittenAgain()
{
    QFETCH(int, count);
    QFETCH(int, shortBy);
    // A room of -1 sets no limit. This first pass records the complete file the second pass must
    // reach.
    learn(count, -1);
    QSettings().sync();
    const QByteArray whole = settingsBytes();
    QVERIFY(whole.size() > shortBy);

    init();
    QSettings().sync();
    // The limit sits shortBy bytes below the complete size. For example, with 30000 bytes and
    // shortBy 40 the limit is 29960, and after the room returns the file must again equal the
    // first pass byte for byte.
    learn(count, whole.size() - shortBy);
    QSettings().sync();
    const QByteArray after = settingsBytes();
    QCOMPARE(after.size(), whole.size());
    QCOMPARE(after, whole);
}

QTEST_MAIN(tst_Completer)
#include "tst_completer.moc"
