#include "platform/scriptedprompter.h"
#include "samplewindow.h"
#include "testenv.h"
#include "views.h"
#include "widgetaudit.h"

#include <QSettings>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

#include <functional>

// Every tab and dialog at the size the program opens it with: no widget covers or cuts off
// another, and every label, button, tab and column title shows its whole text.
class TestLayout : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase() { window.reset(); }

    void reportTabs_data();
    void reportTabs();
    void dialogs_data();
    void dialogs();
    void tableButtonsShowWhole();

private:
    void audit(QWidget *w, const QString &name);

    QScopedPointer<TestEnv> env;
    QScopedPointer<ScriptedPrompter> prompter;
    QScopedPointer<KQRMainWindow> window;
};

void TestLayout::initTestCase()
{
    env.reset(new TestEnv);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    prompter.reset(new ScriptedPrompter);
    window.reset(new KQRMainWindow);
    QVERIFY(SampleWindow::openSample(*window));
    QVERIFY(SampleWindow::gotoReport(*window, SampleWindow::DraftReport));
    SampleWindow::show(window.data(), QSize(1220, 680));
    QCOMPARE(window->size(), QSize(1220, 680));
}

void TestLayout::audit(QWidget *w, const QString &name)
{
    SampleWindow::keepPicture(w, name);
    const QStringList found = WidgetAudit::overlaps(w) + WidgetAudit::clippedTexts(w);
    for (const QString &line : found)
        qInfo().noquote() << line;
    QVERIFY2(found.isEmpty(), qPrintable(QStringLiteral("%1 faults, listed above").arg(found.size())));
}

void TestLayout::reportTabs_data()
{
    QTest::addColumn<int>("tab");
    auto *tabs = window->ui.widgetEntry->findChild<QTabWidget *>(QStringLiteral("tabWidget"));
    QVERIFY(tabs);
    for (int i = 0; i < tabs->count(); ++i)
        QTest::newRow(qPrintable(tabs->tabText(i))) << i;
}

void TestLayout::reportTabs()
{
    QFETCH(int, tab);
    auto *tabs = window->ui.widgetEntry->findChild<QTabWidget *>(QStringLiteral("tabWidget"));
    tabs->setCurrentIndex(tab);
    QCoreApplication::processEvents();
    audit(window.data(), QStringLiteral("tab-") + tabs->tabText(tab));
}

void TestLayout::dialogs_data()
{
    QTest::addColumn<int>("index");
    const QList<Views::View> all = Views::dialogs();
    for (int i = 0; i < all.size(); ++i)
        QTest::newRow(qPrintable(all.at(i).name)) << i;
}

void TestLayout::dialogs()
{
    QFETCH(int, index);
    const Views::View view = Views::dialogs().at(index);
    QStringList found;
    const bool opened = Views::checkModal(
        [&] { view.open(*window); }, view.name,
        [&found](QWidget *dialog, const QString &name) {
            SampleWindow::keepPicture(dialog, name);
            for (const QString &line : WidgetAudit::overlaps(dialog) + WidgetAudit::clippedTexts(dialog))
                found << name + QStringLiteral(": ") + line;
        },
        view.steps);
    QVERIFY2(opened, "no dialog came up");
    for (const QString &line : found)
        qInfo().noquote() << line;
    QVERIFY2(found.isEmpty(), qPrintable(QStringLiteral("%1 faults, listed above").arg(found.size())));
}

void TestLayout::tableButtonsShowWhole()
{
    // Every table's add, delete and enlarge buttons can be clicked whole on every tab: nothing
    // lies over them and their table does not cut them off.
    auto *tabs = window->ui.widgetEntry->findChild<QTabWidget *>(QStringLiteral("tabWidget"));
    int checked = 0;
    for (int tab = 0; tab < tabs->count(); ++tab) {
        tabs->setCurrentIndex(tab);
        QCoreApplication::processEvents();
        for (KQRTableView *view : tabs->widget(tab)->findChildren<KQRTableView *>()) {
            for (QToolButton *button : {view->buttonAdd(), view->buttonDelete(), view->buttonBigview()}) {
                if (!button->isVisible())
                    continue;
                QCOMPARE(button->visibleRegion().boundingRect(), button->rect());
                const QRect inWindow(button->mapTo(window.data(), QPoint(0, 0)), button->size());
                QVERIFY2(window->rect().contains(inWindow), qPrintable(view->objectName()));
                ++checked;
            }
        }
    }
    QVERIFY(checked >= 14 * 2);
}

QTEST_MAIN(TestLayout)
#include "tst_layout.moc"
