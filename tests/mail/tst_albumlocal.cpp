// The local photo album dialog and the main window's two album commands.
#include "../app/modaldriver.h"
#include "albumfixture.h"

#include "app/kqrmainwindow.h"
#include "editor/selector/kqrentryselectorwidget.h"
#include "mail/kqrphotoalbumdialog.h"
#include "mail/kqrphotoalbumpasswordstore.h"
#include "mail/kqrphotoalbumuploaddialog.h"
#include "platform/opener.h"
#include "platform/tempfolder.h"

#include <QComboBox>
#include <QPushButton>
#include <QSqlQuery>

// Each slot runs against the fixture's document; init gives every test a fresh report without
// photos, and the prompter's log collects each message box a dialog shows.
class TestAlbumLocal : public QObject, AlbumFixture
{
    Q_OBJECT

    // A saved document with the given number of reports, open in the window.
    void openWithReports(KQRMainWindow &w, int reports)
    {
        // Static, so each call within the run gets a new file name (fenster1.wl2, fenster2.wl2, …)
        // and windowCommands' three calls never share a file.
        static int files = 0;
        const QString path = env->file(QString("fenster%1.wl2").arg(++files));
        // Queued before the save, which takes its target path from the prompter's text answer.
        prompter->answerText(path);
        QCOMPARE(w.saveDocument(true, true), 0);
        // The window lets go of the file before a second connection rewrites its entries; the
        // reopen at the end makes the window read the new rows.
        w.closeDocument(false);
        {
            // A connection of its own name, so the window's connection is not touched. The scope
            // block ends before removeDatabase, because Qt warns about removing a connection while
            // a QSqlDatabase copy of it still exists.
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "fill");
            db.setDatabaseName(path);
            QVERIFY(db.open());
            // Every entry is deleted first, so the document ends with exactly `reports` reports;
            // with 0 the loop below adds none.
            QVERIFY(QSqlQuery(db).exec("DELETE FROM entry"));
            ReportFixture f(db);
            for (int i = 1; i <= reports; ++i)
                f.report({{"id", i}, {"number", QString("00%1").arg(i)}, {"locked", 0}});
            QVERIFY2(f.ok(), qPrintable(f.error()));
            db.close();
        }
        QSqlDatabase::removeDatabase("fill");
        QCOMPARE(w.openDocument(path, false, false), 0);
        // Cleared so that warnings() afterwards holds only what the next command shows.
        prompter->clear();
    }

    // Flattens the log into "title: text" strings, so one QCOMPARE checks both the wording and
    // that exactly one message came.
    QStringList warnings() const
    {
        QStringList out;
        for (const auto &e : prompter->log())
            out << e.title + ": " + e.text;
        return out;
    }

private slots:
    void initTestCase() { setUp(); }
    void init() { openAlbumDocument(); }

    // Three photos with captions "Foto 0" to "Foto 2"; the page must contain the last caption, so
    // all three made it into the album.
    void albumOpensInTheBrowser()
    {
        addPhotos(3);
        RecordingOpener opener;
        KQRPhotoAlbumDialog d(nullptr, doc.get());
        QCOMPARE(d.windowTitle(), QString("Fotoalbum öffnen"));
        auto *combo = d.findChild<QComboBox *>("layoutComboBox");
        QCOMPARE(combo->currentIndex(), 0);
        // Moves off the default; the second dialog below must start at index 0 again, so the
        // choice is not kept between dialogs.
        combo->setCurrentIndex(1);
        d.findChild<QPushButton *>("okButton")->click();
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QVERIFY2(prompter->log().isEmpty(), qPrintable(prompter->dump()));
        QCOMPARE(opener.opened.size(), 1);
        QVERIFY(opener.opened.first().isLocalFile());
        const QString page = opener.opened.first().toLocalFile();
        QVERIFY(page.startsWith(TempFolder::path() + '/'));
        QFile f(page);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.readAll().contains("Foto 2"));
        // The next dialog starts with the table again.
        KQRPhotoAlbumDialog again(nullptr, doc.get());
        QCOMPARE(again.findChild<QComboBox *>("layoutComboBox")->currentIndex(), 0);
    }

    void customLayoutAndFailures()
    {
        // The opener's list keeps growing across the whole test, so the counts below are running
        // totals.
        RecordingOpener opener;
        // A custom layout runs from its own folder; cancelling its choice runs nothing.
        const QString own = env->file("own");
        QDir().mkpath(own);
        QFile script(own + "/mein.js");
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("gui.api.shellExec(document.getFreeTempFile('html'));\n");
        script.close();
        // First round: an empty answer, a cancelled file choice, so nothing is opened (total 0).
        // Second round: the written script asks shellExec to open a free temp HTML file, which
        // reaches the opener (total 1).
        for (const QString &answer : {QString(), script.fileName()}) {
            prompter->clear();
            prompter->answerText(answer);
            KQRPhotoAlbumDialog d(nullptr, doc.get());
            d.findChild<QComboBox *>("layoutComboBox")->setCurrentIndex(3);
            // Called directly instead of through the button; the dialog ends accepted in both
            // rounds.
            d.ok_clicked();
            QCOMPARE(d.result(), int(QDialog::Accepted));
            QCOMPARE(prompter->count(Prompter::Critical), 0);
            QCOMPARE(opener.opened.size(), answer.isEmpty() ? 0 : 1);
        }

        // A missing layout script: one box naming it with line 0, and the dialog closes.
        prompter->clear();
        // Index 2 uses this shipped script, so deleting it from the test's scripts folder makes
        // that layout fail before any of its lines run.
        QFile::remove(scripts + "/photoalbum-ot.js");
        KQRPhotoAlbumDialog d(nullptr, doc.get());
        d.findChild<QComboBox *>("layoutComboBox")->setCurrentIndex(2);
        d.ok_clicked();
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(prompter->log().size(), 1);
        QCOMPARE(prompter->log().first().title, QString("Fehler"));
        QVERIFY(prompter->log().first().text.startsWith(
            QString("Fehler in Datei %1/photoalbum-ot.js Zeile 0!\n\nNachricht:\n").arg(scripts)));
        // Still 1 from the second round above: the failed run opened nothing.
        QCOMPARE(opener.opened.size(), 1);
    }

    void windowCommands()
    {
        // While it lives, the upload dialog's passwords go to this in-memory store, as
        // tst_albumupload's checks of its passwords show, so this test never touches a desktop
        // keyring.
        KQRPhotoAlbumMemoryStore keyring;
        doc.reset(); // the window has the one document connection
        KQRMainWindow w;
        QStringList shown;
        // Logs the class of every modal dialog and rejects it, so trigger() returns and the test
        // goes on.
        auto record = [&shown](QDialog *d) {
            shown << d->metaObject()->className();
            d->reject();
        };

        // Without an open document neither command shows anything.
        w.closeDocument(false);
        {
            QObject watch;
            onModalDialog<QDialog>(&watch, record);
            w.ui.actionViewPhotoAlbum->trigger();
            w.ui.actionUploadPhotoAlbum->trigger();
            // Gives a dialog time to appear before the empty list is checked.
            QTest::qWait(50);
        }
        QVERIFY(shown.isEmpty());
        QVERIFY(prompter->log().isEmpty());

        // No reports: no selector, the warning.
        w.createDocument();
        // createDocument first, because openWithReports saves the open document before refilling
        // it.
        openWithReports(w, 0);
        w.ui.actionUploadPhotoAlbum->trigger();
        QCOMPARE(warnings(),
                 QStringList{"Fotoalbum hochladen: Sie haben keinen Bautagesbericht ausgewählt!"});
        QVERIFY(shown.isEmpty());

        // One report without photos: no selector either.
        openWithReports(w, 1);
        w.ui.actionUploadPhotoAlbum->trigger();
        QCOMPARE(warnings(), QStringList{"Fotoalbum hochladen: Der Bautagesbericht enthält keine Fotos!"});

        // Several: the selector, preset to all reports.
        openWithReports(w, 3);
        // Three reports without photos: the selector shows, its preset mode is read, and accepting
        // the preset leads to the plural warning.
        int preset = 0;
        onModalDialog<KQREntrySelectorWidget>(&w, [&](KQREntrySelectorWidget *d) {
            preset = d->getSelectedMode();
            d->accept();
        });
        w.ui.actionUploadPhotoAlbum->trigger();
        QCOMPARE(preset, 1);
        QCOMPARE(
            warnings(),
            QStringList{"Fotoalbum hochladen: Die ausgewählten Bautagesberichte enthalten keine Fotos!"});
        prompter->clear();
        // Mode 5 from 2 to 2 picks report 2 alone, hence the singular wording.
        onModalDialog<KQREntrySelectorWidget>(&w, [&](KQREntrySelectorWidget *d) {
            d->setSelectedMode(5);
            d->setSelectionMode5From(2);
            d->setSelectionMode5To(2);
            d->accept();
        });
        w.ui.actionUploadPhotoAlbum->trigger();
        QCOMPARE(warnings(),
                 QStringList{"Fotoalbum hochladen: Der ausgewählte Bautagesbericht enthält keine Fotos!"});

        // With a photo in the chosen report the upload dialog opens; the local album command
        // opens its own dialog.
        prompter->clear();
        KQRDocument *d = w.getDocument();
        // Image id 0 and report 2, the one the selector picks below; the submit makes the row
        // visible to the photo count.
        QVERIFY(d->appendEntryPhoto3(2, QDate(2014, 3, 4), "Decke", 0) >= 0);
        QVERIFY(d->modelEntryPhoto3(2)->submitAll());
        onModalDialog<KQREntrySelectorWidget>(&w, [&](KQREntrySelectorWidget *d) {
            d->setSelectedMode(5);
            d->setSelectionMode5From(2);
            d->setSelectionMode5To(2);
            d->accept();
        });
        QString count;
        // Reads the count and rejects, so no upload starts; only the photo added to report 2 is
        // counted.
        onModalDialog<KQRPhotoAlbumUploadDialog>(&w, [&](KQRPhotoAlbumUploadDialog *d) {
            count = d->form.lblPhotoCnt->text();
            d->reject();
        });
        w.ui.actionUploadPhotoAlbum->trigger();
        QCOMPARE(count, QString("Das Fotoalbum umfasst 1 Fotos."));
        // This is the only dialog the recorder sees, so the view command opens its own dialog and
        // no selector.
        onModalDialog<QDialog>(&w, record);
        w.ui.actionViewPhotoAlbum->trigger();
        QCOMPARE(shown, QStringList{"KQRPhotoAlbumDialog"});
        QVERIFY2(prompter->log().isEmpty(), qPrintable(prompter->dump()));
    }
};

QTEST_MAIN(TestAlbumLocal)
#include "tst_albumlocal.moc"
