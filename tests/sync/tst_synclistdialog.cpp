// The list of synchronised documents ("Liste der Dateien mit eingeschalteter Synchronisation
// anzeigen"): what it lists and how a document is opened from it.
#include "../app/modaldriver.h"
#include "syncfixture.h"
#include "testenv.h"

#include "platform/scriptedprompter.h"
#include "sync/kqrdropboxsync.h"
#include "sync/kqrsynclist.h"
#include "sync/kqrsynclistdialog.h"

#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QtTest>

namespace
{
// A main window whose open command answers as told.
class OpeningHost : public TestSyncHost
{
public:
    int answer = 0;
    int openDocument(const QString &path, bool, bool) override
    {
        opened << path;
        return answer;
    }
};
} // namespace

class TestSyncListDialog : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { env = std::make_unique<TestEnv>(); }
    void init();
    void emptyListSaysSo();
    void listsWhatIsSynchronised();
    void opening_data();
    void opening();

private:
    std::unique_ptr<TestEnv> env;
    std::unique_ptr<ScriptedPrompter> prompter;
    std::unique_ptr<OpeningHost> host;
    std::unique_ptr<KQRDropboxSync> sync;
};

void TestSyncListDialog::init()
{
    QSettings().clear();
    prompter = std::make_unique<ScriptedPrompter>();
    host = std::make_unique<OpeningHost>();
    sync = std::make_unique<KQRDropboxSync>(host.get());
}

void TestSyncListDialog::emptyListSaysSo()
{
    sync->showDropboxSyncFiles();
    QCOMPARE(prompter->log().size(), 1);
    QCOMPARE(prompter->log().first().kind, Prompter::Information);
    QCOMPARE(prompter->log().first().text,
             QString("Die Synchronisation über Dropbox ist für keine Datei eingeschaltet."));
}

void TestSyncListDialog::listsWhatIsSynchronised()
{
    KQRSyncList &list = sync->list();
    for (const char *path : {"/bau/Halle.wl2", "/bau/Hochhaus.wl2", "/bau/Villa.wl2"})
        list.addSyncFile2List(path, {});
    list.removeFromSyncFilelist("/bau/Hochhaus.wl2");
    QStringList shown;
    onModalDialog<KQRSyncListDialog>(sync.get(), [&](KQRSyncListDialog *d) {
        for (int i = 0; i < d->listWidget()->count(); ++i)
            shown << d->listWidget()->item(i)->text();
        d->findChild<QPushButton *>("pushButtonCancel")->click();
    });
    sync->showDropboxSyncFiles();
    // Newest first, the removed one gone, full paths; nothing opened.
    QCOMPARE(shown, (QStringList{"/bau/Villa.wl2", "/bau/Halle.wl2"}));
    QVERIFY(host->opened.isEmpty());
    QVERIFY(prompter->log().isEmpty());
}

void TestSyncListDialog::opening_data()
{
    QTest::addColumn<QString>("how"); // "button" (after a click on the entry) or "double-click"
    QTest::addColumn<int>("answer");  // of the main window's open command
    QTest::addColumn<bool>("staysOpen");
    QTest::addColumn<int>("created"); // new documents made because nothing could be opened
    QTest::newRow("button, opened") << "button" << 0 << false << 0;
    QTest::newRow("double-click, opened") << "double-click" << 0 << false << 0;
    QTest::newRow("save question cancelled") << "button" << 1 << true << 0;
    QTest::newRow("nothing opened") << "double-click" << 2 << false << 1;
}

void TestSyncListDialog::opening()
{
    QFETCH(QString, how);
    QFETCH(int, answer);
    QFETCH(bool, staysOpen);
    QFETCH(int, created);
    sync->list().addSyncFile2List("/bau/Halle.wl2", {});
    sync->list().addSyncFile2List("/bau/Villa.wl2", {});
    host->answer = answer;
    bool openAfter = false;
    bool warnedWithoutChoice = false;
    onModalDialog<KQRSyncListDialog>(sync.get(), [&](KQRSyncListDialog *d) {
        QListWidget *list = d->listWidget();
        auto *open = d->findChild<QPushButton *>("pushButtonOpen");
        // Without a chosen entry the button asks for one and the dialog stays.
        open->click();
        warnedWithoutChoice =
            prompter->hasText("Bitte wählen Sie zunächst eine Datei aus.") && d->isVisible();
        const QPoint halle = list->visualItemRect(list->item(1)).center();
        if (how == QLatin1String("button")) {
            QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, halle);
            open->click();
        } else {
            // A double click: the first click, then the second one reported as a double click.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, halle);
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, halle);
        }
        openAfter = d->isVisible();
        if (openAfter)
            d->findChild<QPushButton *>("pushButtonCancel")->click();
    });
    sync->showDropboxSyncFiles();
    QVERIFY(warnedWithoutChoice);
    QCOMPARE(host->opened, QStringList{"/bau/Halle.wl2"});
    QCOMPARE(openAfter, staysOpen);
    QCOMPARE(host->created, created);
}

QTEST_MAIN(TestSyncListDialog)
#include "tst_synclistdialog.moc"
