#include "samplewindow.h"
#include "views.h"
#include "widgetaudit.h"

#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

// Every tab and dialog at the size the program opens it with: no widget covers or cuts off
// another, and every label, button, tab and column title shows its whole text.
class TestLayout : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(sample.start()); }
    void cleanupTestCase() { sample.window.reset(); }

    void reportTabs_data() { Views::tabRows(*sample.window); }
    void reportTabs();
    void dialogs_data() { Views::dialogRows(); }
    void dialogs();
    void tableButtonsShowWhole();

private:
    static QStringList audit(QWidget *w, const QString &name)
    {
        SampleWindow::keepPicture(w, name);
        return WidgetAudit::overlaps(w) + WidgetAudit::clippedTexts(w);
    }

    SampleWindow::Sample sample;
};

void TestLayout::reportTabs()
{
    QFETCH(int, tab);
    QVERIFY2(Views::noFaults(Views::auditTab(*sample.window, tab, audit)), "faults listed above");
}

void TestLayout::dialogs()
{
    QFETCH(int, index);
    QVERIFY2(Views::noFaults(Views::auditDialog(*sample.window, index, audit)), "faults listed above");
}

void TestLayout::tableButtonsShowWhole()
{
    // Every table's add, delete and enlarge buttons can be clicked whole on every tab: nothing
    // lies over them and their table does not cut them off.
    auto *tabs = sample.window->ui.widgetEntry->findChild<QTabWidget *>(QStringLiteral("tabWidget"));
    int checked = 0;
    for (int tab = 0; tab < tabs->count(); ++tab) {
        tabs->setCurrentIndex(tab);
        QCoreApplication::processEvents();
        for (KQRTableView *view : tabs->widget(tab)->findChildren<KQRTableView *>()) {
            for (QToolButton *button : {view->buttonAdd(), view->buttonDelete(), view->buttonBigview()}) {
                if (!button->isVisible())
                    continue;
                QCOMPARE(button->visibleRegion().boundingRect(), button->rect());
                const QRect inWindow(button->mapTo(sample.window.data(), QPoint(0, 0)), button->size());
                QVERIFY2(sample.window->rect().contains(inWindow), qPrintable(view->objectName()));
                ++checked;
            }
        }
    }
    QVERIFY(checked >= 14 * 2);
}

QTEST_MAIN(TestLayout)
#include "tst_layout.moc"
