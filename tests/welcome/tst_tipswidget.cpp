/*
 * Drives KQRTipsWidget in its two modes, tips and welcome page, and checks the text it shows, the
 * settings keys it reads and writes, the buttons and anchors it reacts to and the signals it
 * emits. WelcomeStart::dialogAtStart is checked against combinations of the stored show-at-start
 * flags. Every test starts from cleared QSettings and a German default locale set in init. The
 * tests depend on the cleared settings because building the widget is expected to write keys.
 * TestEnv is created once before all tests and kept for the whole run.
 */
#include "app/welcome/kqrtipswidget.h"
#include "app/welcome/welcomelinks.h"
#include "app/welcome/welcomestart.h"
#include "platform/opener.h"
#include "testenv.h"

#include <QCheckBox>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QTextBrowser>
#include <QUrlQuery>

#include <memory>

using Keys = KQRTipsWidget;

// Qt Test runs each private slot as a test, and each *_data slot supplies the rows for the slot of
// the same name.
class tst_TipsWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void tipOfTheDayFollowsTheStoredIndex_data();
    void tipOfTheDayFollowsTheStoredIndex();
    void tipsStartWithTheirOwnWords();
    void showAtStartBoxes_data();
    void showAtStartBoxes();
    void welcomeLinksDependOnLocale_data();
    void welcomeLinksDependOnLocale();
    void welcomeAnchors_data();
    void welcomeAnchors();
    void welcomeShowTipsButtonHandsOver();
    void dialogAtStart_data();
    void dialogAtStart();

private:
    // findChild returns null when no child has that name, so every caller relies on the widget
    // naming its browser textBrowser.
    static QString shownText(const KQRTipsWidget &w)
    {
        return w.findChild<QTextBrowser *>("textBrowser")->toPlainText();
    }

    std::unique_ptr<TestEnv> m_env;
};

void tst_TipsWidget::initTestCase()
{
    // Set up once, before the first test, and kept until the test object is destroyed.
    m_env = std::make_unique<TestEnv>();
}

void tst_TipsWidget::init()
{
    // The default QSettings scope is emptied so that each test sees a first start with no stored
    // index and no show-at-start flags.
    QSettings().clear();
    // Every test starts under German; welcomeLinksDependOnLocale replaces the locale per row, and
    // cleanup resets it to C so no row's locale reaches the next test.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

void tst_TipsWidget::cleanup()
{
    QLocale::setDefault(QLocale::c());
}

// stored is the zero-based index of the tip shown last, and shownNr is the one-based number
// expected next; an invalid QVariant means the key is not written. Example: stored 5 was Nr. 6, so
// index 6, Nr. 7, follows. Index 20 is the last of 21 tips, and out-of-range, negative or
// non-numeric values all fall back to Nr. 1.
void tst_TipsWidget::tipOfTheDayFollowsTheStoredIndex_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("shownNr");
    QTest::newRow("first start") << QVariant() << 1;
    QTest::newRow("Nr. 6 shown last") << QVariant(5) << 7;
    QTest::newRow("Nr. 20 shown last") << QVariant(19) << 21;
    QTest::newRow("last tip shown: start again") << QVariant(20) << 1;
    QTest::newRow("index from a longer list") << QVariant(40) << 1;
    QTest::newRow("negative index") << QVariant(-7) << 1;
    QTest::newRow("not a number") << QVariant(QStringLiteral("x")) << 1;
}

void tst_TipsWidget::tipOfTheDayFollowsTheStoredIndex()
{
    QFETCH(QVariant, stored);
    QFETCH(int, shownNr);
    // Only valid rows write the key, so the first-start row covers a missing key rather than a
    // null value.
    if (stored.isValid())
        QSettings().setValue(Keys::LastShownTipSettingsKey, stored);

    // false selects the tips mode; the welcome tests pass true.
    KQRTipsWidget w(nullptr, false);
    QCOMPARE(w.windowTitle(), QStringLiteral("Tipps und Tricks"));
    QVERIFY(shownText(w).startsWith(QStringLiteral("Nr. %1:").arg(shownNr)));
    // Construction alone stores the index of the tip it shows, so the tip counts as shown without
    // any click.
    QCOMPARE(QSettings().value(Keys::LastShownTipSettingsKey).toInt(), shownNr - 1);

    // "Nächster Tipp" moves on by one and remembers it; after Nr. 21 comes Nr. 1.
    auto *next = w.findChild<QPushButton *>("pushButtonNext");
    QCOMPARE(next->text(), QStringLiteral("Nächster Tipp"));
    // Shown before the click and checked visible afterwards, because Next only changes the tip and
    // must not close the dialog.
    w.show();
    QTest::mouseClick(next, Qt::LeftButton);
    // Wraps after the last tip: shownNr 21 gives 21 % 21 + 1 = 1, and shownNr 7 gives 8.
    const int nextNr = shownNr % KQRTipsWidget::TipCount + 1;
    QVERIFY(shownText(w).startsWith(QStringLiteral("Nr. %1:").arg(nextNr)));
    QCOMPARE(QSettings().value(Keys::LastShownTipSettingsKey).toInt(), nextNr - 1);
    QVERIFY(w.isVisible());

    // The next start shows the tip after the one shown last.
    KQRTipsWidget again(nullptr, false);
    // A new widget reads the index the click stored and moves on once more: for the row with
    // stored 5, it shows 7, then 8, then opens at Nr. 9.
    QVERIFY(shownText(again).startsWith(QStringLiteral("Nr. %1:").arg(nextNr % KQRTipsWidget::TipCount + 1)));
}

void tst_TipsWidget::tipsStartWithTheirOwnWords()
{
    const QStringList opening{
        "Hinweis: Um Hinweise zu dem jeweiligen Eingabefeld zu erhalten, können Sie den Mauszeiger über das "
        "entsprechende Element bewegen, es erscheint dann eine kurze Beschreibung.",
        "Als Bauleiter kritisieren Sie oftmals die Arbeit anderer.",
        "Müssen Sie deutliche Kritik an der Leistung anderer üben",
        "Um bei erforderlicher Kritik den anderen nicht sofort in eine Abwehrhaltung zu treiben",
        "Jeder möchte in einer Auseinandersetzung derjenige sein, der Recht behält.",
        "Damit bei notwendigen Korrekturen Ihr Gegenüber das Gesicht wahren kann",
        "Anordnungen, die den Betroffenen zu einem Mehraufwand veranlassen sollen",
        "Gespräche über Privates, Intimes oder Witzeleien können die Autorität reduzieren.",
        "Auf Bildung und akademische Grade kann man zurecht stolz sein.",
        "Sprechen Sie langsam und in kurzen, einfachen Sätzen.",
        "Ist eine Diskussion unvermeidlich, verzichten Sie auf Formulierungen, die den anderen herabwürdigen",
        "Wiederholen Sie Ihre Forderungen, ohne dabei ungehalten oder gar wütend zu werden.",
        "Vergessen Sie Sprichworte wie",
        "Wenn fremdsprachigen Bautätigen in Anbetracht Ihrer Anweisungen plötzlich die Deutschkenntnisse "
        "verloren gehen",
        "Durch Lob können Sie Motivation herbeiführen",
        "Verstöße gegen Vorschriften werden oft mit der Frage nach dem Sinn der Vorschrift begründet",
        "Abweichungen von Vorschriften werden oft über lange Zeiträume mittels Salami-Taktik etabliert",
        "Diskussionen sind zeitraubend und oftmals erfolglos.",
        "Trotz der Rauheit der Baustelle sollte man seinen Mitmenschen stets mit Höflichkeit und Achtung "
        "begegnen.",
        "Bauen Sie Sympathie und Vertrauen auf, indem Sie Gemeinsamkeiten verdeutlichen",
        "Ist Ihr Gegenüber mit allen Wassern gewaschen",
    };
    // The list length is compared with TipCount, so adding a tip without an opening here makes the
    // test fail.
    const QStringList tips = KQRTipsWidget::tipEntries();
    QCOMPARE(tips.size(), KQRTipsWidget::TipCount);
    QCOMPARE(opening.size(), KQRTipsWidget::TipCount);
    for (int i = 0; i < tips.size(); ++i) {
        // Each entry begins with a bold number heading and a line break; QVERIFY2 prints the whole
        // entry when it does not match.
        const QString heading = QStringLiteral("<b>Nr. %1:</b><br>").arg(i + 1);
        QVERIFY2(tips.at(i).startsWith(heading + opening.at(i)), qPrintable(tips.at(i)));
    }
    // The first tip is complete as it stands.
    QCOMPARE(tips.at(0), QStringLiteral("<b>Nr. 1:</b><br>") + opening.at(0));
}

// key is the setting that the checkbox controls in that mode, and otherKey is the one that mode
// must leave untouched.
void tst_TipsWidget::showAtStartBoxes_data()
{
    QTest::addColumn<bool>("welcome");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("otherKey");
    QTest::newRow("welcome page") << true << Keys::ShowWelcomePageOnStartSettingsKey
                                  << Keys::ShowTipsOnStartSettingsKey;
    QTest::newRow("tips") << false << Keys::ShowTipsOnStartSettingsKey
                          << Keys::ShowWelcomePageOnStartSettingsKey;
}

void tst_TipsWidget::showAtStartBoxes()
{
    QFETCH(bool, welcome);
    QFETCH(QString, key);
    QFETCH(QString, otherKey);

    {
        // A missing key is stored as true at construction.
        KQRTipsWidget w(nullptr, welcome);
        // Both modes use the same object name for the box; only its label differs.
        auto *box = w.findChild<QCheckBox *>("checkBoxShowTips");
        QCOMPARE(box->text(), welcome ? QStringLiteral("Beim Start anzeigen")
                                      : QStringLiteral("Tipps beim Starten anzeigen"));
        QVERIFY(box->isChecked());
        QCOMPARE(QSettings().value(key).toBool(), true);
        // Each mode writes only its own key, so the other key stays absent from the cleared
        // settings.
        QVERIFY(!QSettings().contains(otherKey));

        w.show();
        // Each click toggles the box and writes the new state at once.
        QTest::mouseClick(box, Qt::LeftButton);
        QCOMPARE(QSettings().value(key).toBool(), false);
        QTest::mouseClick(box, Qt::LeftButton);
        QCOMPARE(QSettings().value(key).toBool(), true);
        // The third click leaves the box off, which the widget built after the block must pick up.
        QTest::mouseClick(box, Qt::LeftButton);
        QVERIFY(!QSettings().contains(otherKey));
    }
    // Switched off, it stays off at the next start.
    KQRTipsWidget w(nullptr, welcome);
    QVERIFY(!w.findChild<QCheckBox *>("checkBoxShowTips")->isChecked());
    QCOMPARE(QSettings().value(key).toBool(), false);
}

// Only German offers the video course anchor; the other languages get the same three links without
// it.
void tst_TipsWidget::welcomeLinksDependOnLocale_data()
{
    QTest::addColumn<QLocale::Language>("language");
    QTest::addColumn<QStringList>("anchors");
    QTest::newRow("German") << QLocale::German
                            << QStringList{"openDemoProject", "startHelp", "startYouTube", "startProgram"};
    QTest::newRow("English") << QLocale::English
                             << QStringList{"openDemoProject", "startHelp", "startProgram"};
    QTest::newRow("Spanish") << QLocale::Spanish
                             << QStringList{"openDemoProject", "startHelp", "startProgram"};
}

void tst_TipsWidget::welcomeLinksDependOnLocale()
{
    QFETCH(QLocale::Language, language);
    QFETCH(QStringList, anchors);
    // Overrides the German default from init for this row only; cleanup restores C.
    QLocale::setDefault(QLocale(language));

    KQRTipsWidget w(nullptr, true);
    QCOMPARE(w.windowTitle(), QStringLiteral("Starthilfe"));
    QCOMPARE(w.entries().size(), 1);
    const QString html = w.findChild<QTextBrowser *>("textBrowser")->toHtml();
    QStringList found;
    // Collects every href value in document order, so the comparison also checks the order of the
    // links.
    QRegularExpressionMatchIterator it =
        QRegularExpression(QStringLiteral("href=\"([^\"]+)\"")).globalMatch(html);
    while (it.hasNext())
        found << it.next().captured(1);
    QCOMPARE(found, anchors);
    const QString text = shownText(w);
    QVERIFY(text.startsWith(QStringLiteral("Willkommen!")));
    QVERIFY(text.contains(QStringLiteral("Wie möchten Sie beginnen?")));
    // The video link text must appear exactly when the locale is German, matching the anchor rows.
    QCOMPARE(text.contains(QStringLiteral("Video-Lehrgang öffnen (YouTube)")), language == QLocale::German);
    // The welcome page stores no tip index.
    QVERIFY(!QSettings().contains(Keys::LastShownTipSettingsKey));
}

// closes says whether the anchor hides the dialog, and demoRequests and opened count demo signals
// and URLs handed to the opener. helpPage is the page expected with helpRequested, empty when no
// request is expected; the unknown URL row triggers nothing.
void tst_TipsWidget::welcomeAnchors_data()
{
    QTest::addColumn<QString>("anchor");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<int>("demoRequests");
    QTest::addColumn<QString>("helpPage");
    QTest::addColumn<int>("opened");
    QTest::newRow("sample project") << "openDemoProject" << true << 1 << QString() << 0;
    QTest::newRow("short course") << "startHelp" << false << 0 << "/Kurzlehrgang.htm" << 0;
    QTest::newRow("video course") << "startYouTube" << false << 0 << QString() << 1;
    QTest::newRow("straight to the program") << "startProgram" << true << 0 << QString() << 0;
    QTest::newRow("unknown anchor") << "http://example.org/" << false << 0 << QString() << 0;
}

void tst_TipsWidget::welcomeAnchors()
{
    QFETCH(QString, anchor);
    QFETCH(bool, closes);
    QFETCH(int, demoRequests);
    QFETCH(QString, helpPage);
    QFETCH(int, opened);

    // Records the URLs the widget opens; only the video row expects an entry.
    RecordingOpener opener;
    KQRTipsWidget w(nullptr, true);
    QSignalSpy demo(&w, &KQRTipsWidget::openDemoProjectRequested);
    QSignalSpy help(&w, &KQRTipsWidget::helpRequested);
    w.show();
    auto *browser = w.findChild<QTextBrowser *>("textBrowser");
    // Emits the browser's own signal, as a click on that link would, without locating the link on
    // screen.
    emit browser->anchorClicked(QUrl(anchor));

    QCOMPARE(w.isVisible(), !closes);
    QCOMPARE(demo.count(), demoRequests);
    QCOMPARE(help.count(), helpPage.isEmpty() ? 0 : 1);
    if (!helpPage.isEmpty())
        QCOMPARE(help.at(0).at(0).toString(), helpPage);
    QCOMPARE(opener.opened.size(), opened);
    if (opened) {
        const QUrl url = opener.opened.at(0);
        // The video URL must be the one from WelcomeLinks, a youtube.com address that carries a
        // list query item.
        QCOMPARE(url, WelcomeLinks::videoCourse());
        QVERIFY(url.host().endsWith(QStringLiteral("youtube.com")));
        QVERIFY(QUrlQuery(url).hasQueryItem(QStringLiteral("list")));
    }
    // The browser never navigates away from the page itself.
    QVERIFY(shownText(w).startsWith(QStringLiteral("Willkommen!")));
}

void tst_TipsWidget::welcomeShowTipsButtonHandsOver()
{
    KQRTipsWidget welcome(nullptr, true);
    QSignalSpy tips(&welcome, &KQRTipsWidget::tipsRequested);
    welcome.show();
    auto *next = welcome.findChild<QPushButton *>("pushButtonNext");
    // In welcome mode the Next button is relabelled and hands over to the tips: it hides the
    // dialog and emits tipsRequested once.
    QCOMPARE(next->text(), QStringLiteral("Tipps anzeigen"));
    QTest::mouseClick(next, Qt::LeftButton);
    QVERIFY(!welcome.isVisible());
    QCOMPARE(tips.count(), 1);

    welcome.show();
    // Close hides the dialog with an accepted result and, unlike the tips button, emits no further
    // tipsRequested.
    QTest::mouseClick(welcome.findChild<QPushButton *>("pushButtonClose"), Qt::LeftButton);
    QVERIFY(!welcome.isVisible());
    QCOMPARE(welcome.result(), int(QDialog::Accepted));
    QCOMPARE(tips.count(), 1);
}

// Rows pair whether a document was opened at start with the stored flags (unset means the key is
// absent) and the expected WelcomeStart choice. An opened document suppresses every dialog, and a
// missing flag counts as on. The tips flag decides only when the welcome page is off.
void tst_TipsWidget::dialogAtStart_data()
{
    QTest::addColumn<bool>("documentOpened");
    QTest::addColumn<QVariant>("showWelcome");
    QTest::addColumn<QVariant>("showTips");
    QTest::addColumn<int>("dialog");

    const QVariant unset;
    QTest::newRow("first start") << false << unset << unset << int(WelcomeStart::WelcomePage);
    QTest::newRow("document opened at start") << true << unset << unset << int(WelcomeStart::NoDialog);
    QTest::newRow("welcome on, tips off")
        << false << QVariant(true) << QVariant(false) << int(WelcomeStart::WelcomePage);
    QTest::newRow("welcome off") << false << QVariant(false) << unset << int(WelcomeStart::Tips);
    QTest::newRow("welcome off, tips on, document")
        << true << QVariant(false) << QVariant(true) << int(WelcomeStart::NoDialog);
    QTest::newRow("both off") << false << QVariant(false) << QVariant(false) << int(WelcomeStart::NoDialog);
    // INI settings hand booleans back as text.
    QTest::newRow("stored as text") << false << QVariant(QStringLiteral("false"))
                                    << QVariant(QStringLiteral("true")) << int(WelcomeStart::Tips);
}

void tst_TipsWidget::dialogAtStart()
{
    QFETCH(bool, documentOpened);
    QFETCH(QVariant, showWelcome);
    QFETCH(QVariant, showTips);
    QFETCH(int, dialog);
    if (showWelcome.isValid())
        QSettings().setValue(Keys::ShowWelcomePageOnStartSettingsKey, showWelcome);
    if (showTips.isValid())
        QSettings().setValue(Keys::ShowTipsOnStartSettingsKey, showTips);
    // Compared as ints because the data column holds the enum as int.
    QCOMPARE(int(WelcomeStart::dialogAtStart(documentOpened)), dialog);
}

// Creates the application object that the widgets need and runs every test slot in declaration
// order.
QTEST_MAIN(tst_TipsWidget)
#include "tst_tipswidget.moc"
