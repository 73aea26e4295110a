/*
 * Checks the print configuration held by the CWkConfig singleton and the two dialogs that edit it.
 * The tests cover the fixed defaults, the font dialog that stores a chosen font only on OK, and
 * the margin dialog's ranges, storing and defaults. They also cover the clamping of hand-edited
 * stored margins, the keys written when the singleton is deleted, dialog geometry and the margins'
 * accessible names. All tests share one settings store through the TestEnv made in initTestCase,
 * so the singleton and QSettings see the same values. Tests that change fonts or margins put the
 * defaults back and save before they end, because later tests compare against 20, 15, 10 and 15 mm
 * and the default fonts; defaultsOnFreshStore relies on running before any of them changes a
 * stored value.
 */
#include "testenv.h"

#include "printing/cwkconfig.h"
#include "printing/cwkconfigdialog.h"
#include "printing/cwkprintoutsettings.h"
#include "printing/cwkshared.h"
#include "printing/cwktextdemo.h"

#include <QAccessible>
#include <QApplication>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QtTest>

#include <memory>

class TestPrintConfig : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void defaultsOnFreshStore();
    void contentsFontCarriesBottomLine();
    void defaultsThenCancelChangesNothing();
    void marginDialogRanges();
    void marginDialogStoresAndDefaults();
    void storedMarginsAreReadAndClamped_data();
    void storedMarginsAreReadAndClamped();
    void everyKeyPresentAfterExit();
    void dialogGeometry();
    void marginFieldsNamedByTheirLabels();

private:
    std::unique_ptr<TestEnv> env;
    // Static because chooseTimes is handed to setFontChooser as a plain function and cannot
    // capture anything; the test sets this font before the click that asks for it.
    static QFont chosenFont;
    static bool chooseTimes(QFont &font, QWidget *, const QString &)
    {
        font = chosenFont;
        return true;
    }
};

QFont TestPrintConfig::chosenFont;

void TestPrintConfig::initTestCase()
{
    // Made once for the whole test case; the unique_ptr keeps the environment alive until the test
    // object goes.
    env = std::make_unique<TestEnv>();
}

void TestPrintConfig::defaultsOnFreshStore()
{
    CWkConfig *c = CWkConfig::self();
    QCOMPARE(c->headerFont.family(), QStringLiteral("Arial"));
    QCOMPARE(c->headerFont.pointSize(), 10);
    // 75 and 50 are Qt 5's QFont::Bold and QFont::Normal weights, so header and title default to
    // bold and the contents font to normal.
    QCOMPARE(c->headerFont.weight(), 75);
    QCOMPARE(c->titleFont.pointSize(), 17);
    QCOMPARE(c->titleFont.weight(), 75);
    QCOMPARE(c->contentsFont.pointSize(), 9);
    QCOMPARE(c->contentsFont.weight(), 50);
    QCOMPARE(c->footerFont.pointSize(), 7);
    QCOMPARE(c->bottomLineFont.pointSize(), 5);
    QCOMPARE(c->leftMargin, 20);
    QCOMPARE(c->rightMargin, 15);
    QCOMPARE(c->topMargin, 10);
    QCOMPARE(c->bottomMargin, 15);
    QCOMPARE(c->pdfDirectory, QCoreApplication::applicationDirPath());
    QCOMPARE(c->logoDirectory, QCoreApplication::applicationDirPath());
}

void TestPrintConfig::contentsFontCarriesBottomLine()
{
    chosenFont = QFont(QStringLiteral("Times"), 11);
    chosenFont.setItalic(true);
    // Replacing the chooser lets the contents button run without a real font dialog; it is reset
    // after OK so no later dialog gets the fixed Times answer.
    CWkConfigDialog::setFontChooser(&TestPrintConfig::chooseTimes);
    CWkConfigDialog dialog;
    QTest::mouseClick(dialog.contentsButton, Qt::LeftButton);
    QCOMPARE(dialog.contentsSample->font().family(), QStringLiteral("Times"));
    QVERIFY(dialog.contentsSample->font().italic());
    QCOMPARE(CWkConfig::self()->contentsFont.family(), QStringLiteral("Arial")); // nothing stored before OK
    QTest::mouseClick(dialog.okButton, Qt::LeftButton);
    CWkConfigDialog::setFontChooser(nullptr);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));

    QSettings s;
    QFont contents, bottom;
    // Fonts are stored as QFont::toString text and read back with fromString. The small footer
    // font takes the contents font's family and italic, but keeps its own 5 point size rather than
    // the chosen 11.
    QVERIFY(contents.fromString(s.value(QStringLiteral("Printout/Normaltext")).toString()));
    QVERIFY(bottom.fromString(s.value(QStringLiteral("Printout/Fußzeile klein")).toString()));
    QCOMPARE(contents.family(), QStringLiteral("Times"));
    QCOMPARE(contents.pointSize(), 11);
    QVERIFY(contents.italic());
    QCOMPARE(bottom.family(), QStringLiteral("Times"));
    QVERIFY(bottom.italic());
    QCOMPARE(bottom.pointSize(), 5);

    // Back to the defaults for the tests below.
    CWkConfig::self()->set_default_values();
    // The save puts the defaults into the store as well, where later tests read them through
    // QSettings.
    CWkConfig::self()->save();
}

void TestPrintConfig::defaultsThenCancelChangesNothing()
{
    CWkConfig *c = CWkConfig::self();
    c->headerFont = QFont(QStringLiteral("Courier"), 14);
    c->save();
    // The stored text of the Courier font, kept to prove below that cancel writes nothing.
    const QString before = QSettings().value(QStringLiteral("Printout/Kopfzeile")).toString();
    {
        CWkConfigDialog dialog;
        // Defaults changes only the dialog's sample, to the 10 point default; cancel then leaves
        // both the singleton and the stored text at Courier.
        QTest::mouseClick(dialog.defaultButton, Qt::LeftButton);
        QCOMPARE(dialog.headerSample->font().pointSize(), 10);
        QTest::mouseClick(dialog.cancelButton, Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
    }
    QCOMPARE(c->headerFont.family(), QStringLiteral("Courier"));
    QCOMPARE(QSettings().value(QStringLiteral("Printout/Kopfzeile")).toString(), before);
    c->set_default_values();
    c->save();
}

void TestPrintConfig::marginDialogRanges()
{
    CWkPrintoutSettings dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Druckeinstellungen"));
    // Out-of-range values are clamped by QSpinBox itself: 120 becomes the maximum 70, and -5
    // becomes the minimum 0.
    for (QSpinBox *s : {dialog.leftSpin, dialog.rightSpin}) {
        QCOMPARE(s->minimum(), 0);
        QCOMPARE(s->maximum(), 70);
        QCOMPARE(s->suffix(), QStringLiteral(" mm"));
    }
    for (QSpinBox *s : {dialog.topSpin, dialog.bottomSpin}) {
        QCOMPARE(s->minimum(), 0);
        QCOMPARE(s->maximum(), 99);
    }
    dialog.leftSpin->setValue(120);
    QCOMPARE(dialog.leftSpin->value(), 70);
    dialog.topSpin->setValue(-5);
    QCOMPARE(dialog.topSpin->value(), 0);
}

void TestPrintConfig::marginDialogStoresAndDefaults()
{
    CWkConfig *c = CWkConfig::self();
    {
        CWkPrintoutSettings dialog;
        dialog.leftSpin->setValue(30);
        dialog.rightSpin->setValue(31);
        dialog.topSpin->setValue(32);
        dialog.bottomSpin->setValue(33);
        // Cancel stores nothing, so the singleton keeps the 20 mm default left margin.
        QTest::mouseClick(dialog.cancelButton, Qt::LeftButton);
    }
    QCOMPARE(c->leftMargin, 20);
    {
        CWkPrintoutSettings dialog;
        dialog.leftSpin->setValue(30);
        dialog.rightSpin->setValue(31);
        dialog.topSpin->setValue(32);
        dialog.bottomSpin->setValue(33);
        QTest::mouseClick(dialog.okButton, Qt::LeftButton);
    }
    QSettings s;
    QCOMPARE(s.value(QStringLiteral("Printout/Left Margin")).toInt(), 30);
    QCOMPARE(s.value(QStringLiteral("Printout/Right Margin")).toInt(), 31);
    QCOMPARE(s.value(QStringLiteral("Printout/Top Margin")).toInt(), 32);
    QCOMPARE(s.value(QStringLiteral("Printout/Bottom Margin")).toInt(), 33);
    {
        CWkPrintoutSettings dialog;
        // A new dialog starts from the stored values; Defaults shows 20, 15, 10 and 15 mm, and OK
        // saves them, so the singleton's bottom margin is 15 again.
        QCOMPARE(dialog.bottomSpin->value(), 33);
        QTest::mouseClick(dialog.defaultButton, Qt::LeftButton);
        QCOMPARE(dialog.leftSpin->value(), 20);
        QCOMPARE(dialog.rightSpin->value(), 15);
        QCOMPARE(dialog.topSpin->value(), 10);
        QCOMPARE(dialog.bottomSpin->value(), 15);
        QTest::mouseClick(dialog.okButton, Qt::LeftButton);
    }
    QCOMPARE(c->bottomMargin, 15);
}

void TestPrintConfig::storedMarginsAreReadAndClamped_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("top");
    // The same value goes into the left and top keys, so their different upper bounds show: 500
    // reads as 70 on the left and 99 on top, as the spin boxes allow. A string that is no number
    // converts to 0 through QVariant::toInt.
    QTest::newRow("in range") << QVariant(25) << 25 << 25;
    QTest::newRow("not a number reads 0") << QVariant(QStringLiteral("abc")) << 0 << 0;
    QTest::newRow("too large is clamped") << QVariant(500) << 70 << 99;
    QTest::newRow("negative is clamped") << QVariant(-8) << 0 << 0;
}

void TestPrintConfig::storedMarginsAreReadAndClamped()
{
    QFETCH(QVariant, stored);
    QFETCH(int, left);
    QFETCH(int, top);
    QSettings().setValue(QStringLiteral("Printout/Left Margin"), stored);
    QSettings().setValue(QStringLiteral("Printout/Top Margin"), stored);
    CWkConfig *c = CWkConfig::self();
    c->read_saved_values();
    QCOMPARE(c->leftMargin, left);
    QCOMPARE(c->topMargin, top);
    // Restores the defaults and saves, so the next row and later tests start from a known store.
    c->leftMargin = 20;
    c->topMargin = 10;
    c->save();
}

void TestPrintConfig::everyKeyPresentAfterExit()
{
    QSettings().clear();
    // The store is emptied first, so each key found afterwards was written by the singleton's
    // destructor. The next self() builds a fresh instance that reads the store back, where 9 is
    // the default contents size.
    delete CWkConfig::self(); // what the application's end does
    QSettings s;
    const QStringList keys = {
        QStringLiteral("Printout/Kopfzeile"),      QStringLiteral("Printout/Überschriften"),
        QStringLiteral("Printout/Normaltext"),     QStringLiteral("Printout/Fußzeile"),
        QStringLiteral("Printout/Fußzeile klein"), QStringLiteral("Printout/PDF directory"),
        QStringLiteral("Printout/Left Margin"),    QStringLiteral("Printout/Right Margin"),
        QStringLiteral("Printout/Top Margin"),     QStringLiteral("Printout/Bottom Margin"),
        QStringLiteral("Logo/logo directory")};
    for (const QString &k : keys)
        QVERIFY2(s.contains(k), qPrintable(k));
    // A fresh instance reads the same values back.
    QCOMPARE(CWkConfig::self()->contentsFont.pointSize(), 9);
}

void TestPrintConfig::dialogGeometry()
{
    // Percentages of the available area, centred in it. 80% of 1440 by 852 is 1152 by 681 (681.6
    // cut), placed at (1440 - 1152) / 2 = 144 and (852 - 681) / 2 = 85. With 35 and -1 the width
    // is 504, the height stays at the given 200, and the offset from the area's origin is 468 by
    // 326.
    const QRect r = CWkShared::sized_geometry(QRect(0, 0, 1440, 852), QSize(300, 200), 80, 80, true);
    QCOMPARE(r, QRect(144, 85, 1152, 681));
    // The available area's origin counts (a panel on the left or top).
    const QRect shifted = CWkShared::sized_geometry(QRect(100, 30, 1440, 852), QSize(300, 200), 35, -1, true);
    QCOMPARE(shifted.size(), QSize(504, 200));
    QCOMPARE(shifted.topLeft(), QPoint(100 + 468, 30 + 326));
}

// A screen reader names each margin by its label; by the group's title all four sounded alike.
void TestPrintConfig::marginFieldsNamedByTheirLabels()
{
    CWkPrintoutSettings dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const QList<QPair<QSpinBox *, QString>> fields = {{dialog.leftSpin, QStringLiteral("Links")},
                                                      {dialog.rightSpin, QStringLiteral("Rechts")},
                                                      {dialog.topSpin, QStringLiteral("Oben")},
                                                      {dialog.bottomSpin, QStringLiteral("Unten")}};
    for (const auto &field : fields) {
        // The accessible name must contain the label's text and each field must be reachable by
        // Tab, so a keyboard user reaches all four margins and hears them apart.
        const QString name = QAccessible::queryAccessibleInterface(field.first)->text(QAccessible::Name);
        QVERIFY2(name.contains(field.second), qPrintable(field.first->objectName() + ": " + name));
        QVERIFY(field.first->focusPolicy() & Qt::TabFocus);
    }
}

QTEST_MAIN(TestPrintConfig)
#include "tst_printconfig.moc"
