// Names the user gave (files, companies, persons) appear as they are where they become menu
// entries or list entries: an "&" in them is shown, not taken as a shortcut marker.
#include "app/kqrmainwindow.h"
#include "drawntext.h"
#include "sync/kqrdropboxsync.h"
#include "sync/kqrsynclist.h"
#include "testenv.h"

#include <QMenu>
#include <QtTest>

class TestShownNames : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { env.reset(new TestEnv); }
    void fileMenus();

private:
    std::unique_ptr<TestEnv> env;
};

void TestShownNames::fileMenus()
{
    KQRMainWindow w;
    const QString path = env->file("Bau & Co.wl2");
    w.addRecentFile(path);
    w.dropboxSync()->list().addSyncFile2List(path, syncTimes());
    for (QMenu *menu : {w.ui.menuFileRecent, w.ui.menuSyncFiles}) {
        menu->resize(menu->sizeHint());
        const QStringList drawn = DrawnText::of(menu);
        QVERIFY2(drawn.contains("Bau & Co.wl2"), qPrintable(menu->objectName() + ": " + drawn.join(" | ")));
        // The entry still opens that file.
        QCOMPARE(menu->actions().first()->data().toString(), path);
    }
}

QTEST_MAIN(TestShownNames)
#include "tst_shownnames.moc"
