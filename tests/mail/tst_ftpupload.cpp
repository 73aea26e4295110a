// The album upload end to end: the shipped layout script writes the pages, the dialog
// sends them with the images to a real FTP server on this machine.
#include "albumfixture.h"
#include "ftpserverfixture.h"

#include "mail/ftp/kqrftphandler.h"
#include "mail/kqrphotoalbumpasswordstore.h"
#include "mail/kqrphotoalbumuploaddialog.h"
#include "mail/kqrphotoalbumuploadsuccessdialog.h"
#include "platform/opener.h"

#include <QApplication>
#include <QDirIterator>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTimer>

namespace
{

// Collects every file and folder under root, walking into subfolders, as paths relative to root.
// Folders get a trailing slash, and the list is sorted so comparisons do not depend on the order
// the iterator visits entries. Example: a root holding fotos.html and fotos_images/a.jpg gives
// {"fotos.html", "fotos_images/", "fotos_images/a.jpg"}.
QStringList tree(const QString &root)
{
    QStringList names;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // The slash keeps an empty folder apart from a file of the same name, which existingNames
        // relies on when it sets up clashing names.
        names << QDir(root).relativeFilePath(path) + (it.fileInfo().isDir() ? "/" : "");
    }
    names.sort();
    return names;
}

} // namespace

// Drives the upload dialog against the local FTP server fixture. initTestCase starts one server
// for all tests. init gives each test a fresh album document, empty settings and an empty server
// root, so tree() sees only what that test sent.
class TestFtpUpload : public QObject, AlbumFixture
{
    Q_OBJECT

    std::unique_ptr<FtpServerFixture> server;
    // Replaced in every init and dropped in cleanup, so nothing stored in it passes from one test
    // to the next.
    std::unique_ptr<KQRPhotoAlbumMemoryStore> keyring;
    // Records the URLs the success dialog hands over for opening; tests compare opened against the
    // expected address.
    std::unique_ptr<RecordingOpener> opener;
    // Filled by answerSuccessDialog with the address each success dialog offered, before any edit,
    // and cleared in init.
    QStringList shownAddresses;
    QStringList shownEncryption;
    // Counts the visible success dialogs answered; the failing paths check it stays 0.
    int successDialogs = 0;
    // Chooses the button answerSuccessDialog clicks: start browser when true, close when false.
    // init resets it to true.
    bool startBrowser = true;

    // Answers the success dialog when it shows: notes its address, then starts the browser
    // (after changing the address) or closes it.
    void answerSuccessDialog(const QString &editedAddress = QString())
    {
        // The success dialog only appears later, while the upload runs in the event loop, so the
        // check is deferred. With this as context, the timer and its lambda stay valid as long as
        // the test object.
        QTimer::singleShot(20, this, [this, editedAddress] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                auto *s = qobject_cast<KQRPhotoAlbumUploadSuccessDialog *>(w);
                // Only a visible success dialog counts; other top-level widgets are passed over.
                if (!s || !s->isVisible())
                    continue;
                ++successDialogs;
                // The address is read before editedAddress replaces it. shownAddresses therefore
                // holds what the dialog offered, while the opener receives the edited text
                // (nestedFolders checks both).
                shownAddresses << s->urlEdit()->text();
                shownEncryption << s->encryptionText();
                if (!editedAddress.isEmpty())
                    s->urlEdit()->setText(editedAddress);
                (startBrowser ? s->startBrowserButton() : s->closeButton())->click();
                // One dialog is answered per call, then polling stops.
                return;
            }
            // No visible success dialog yet, so the check schedules itself again 20 ms later and
            // keeps polling until one shows.
            answerSuccessDialog(editedAddress);
        });
    }

    // Builds a ready-to-run dialog: first layout, local host, user werk with the server's
    // password, the given target, and photos per page.
    std::unique_ptr<KQRPhotoAlbumUploadDialog> uploadDialog(const QString &target, int photosPerPage)
    {
        auto d = dialog();
        d->form.fotoLayout_->setCurrentIndex(0);
        // setCurrentIndex(0) emits no change signal when 0 is already current, so the selection
        // handler is called directly to make sure the layout is applied.
        d->fotoLayoutSelection(0);
        d->form.host_->setText(" 127.0.0.1 ");
        d->form.userID_->setText("werk");
        d->form.password_->setText("geheim");
        d->form.filename_->setText(target);
        // Photos per page sets the page count. Example: 5 photos at 3 per page gives 2 pages,
        // fotos.html and fotos_1.html.
        d->form.spinBoxPhotosPerPage->setValue(photosPerPage);
        return d;
    }

    // Runs an upload until the dialog is idle again or has been accepted.
    static bool runUpload(KQRPhotoAlbumUploadDialog &d)
    {
        // The wait ends when upload_ is enabled again (the idle state after a failure) or the
        // dialog is accepted (after success). This assumes the run keeps upload_ disabled while it
        // lasts. qWaitFor keeps the event loop running so FTP traffic and timers proceed; after 30
        // s it returns false and the caller's QVERIFY fails.
        d.upload_clicked();
        return QTest::qWaitFor([&] { return d.form.upload_->isEnabled() || d.result() == QDialog::Accepted; },
                               30000);
    }

    // Texts of all Critical prompts in the order shown; tests look at the first for the server's
    // reason and the last for the final failure message.
    QStringList criticalTexts() const
    {
        QStringList texts;
        for (const auto &e : prompter->log())
            if (e.kind == Prompter::Critical)
                texts << e.text;
        return texts;
    }

private slots:
    void initTestCase()
    {
        // The fixture's setUp runs once for the whole test case, before the server is started.
        setUp();
        server = std::make_unique<FtpServerFixture>();
        // Stops the whole test case early, with the server's own failure text, if the local FTP
        // server did not come up.
        QVERIFY2(server->isRunning(), qPrintable(server->failure()));
    }
    void cleanupTestCase() { server.reset(); }
    void init()
    {
        openAlbumDocument();
        // Settings are cleared so no consent or choice from an earlier test leaks in. The
        // plain-host entry is then added back on purpose.
        QSettings().clear();
        // The local server has no TLS: the user allowed it to go without.
        QSettings().setValue(KQRFtpHandler::plainHostsSettingsKey(), QStringList{"127.0.0.1"});
        keyring = std::make_unique<KQRPhotoAlbumMemoryStore>();
        opener = std::make_unique<RecordingOpener>();
        // Emptied and recreated so tree() sees only this test's uploads; targetNames counts the
        // entries exactly.
        QDir(server->root()).removeRecursively();
        QDir().mkpath(server->root());
        shownAddresses.clear();
        shownEncryption.clear();
        successDialogs = 0;
        startBrowser = true;
    }
    void cleanup()
    {
        opener.reset();
        keyring.reset();
    }

    // Where pages and images land, and the address offered at the end.
    void targetNames_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("perPage");
        QTest::addColumn<QStringList>("pages");
        QTest::addColumn<QString>("imageFolder");
        QTest::addColumn<QString>("address");
        // 5 photos at 3 per page gives two pages. The .html suffix is kept, the second page gets
        // _1, and the image folder is the base name plus _images.
        QTest::newRow("login folder, two pages")
            << "fotos.html" << 3 << QStringList{"fotos.html", "fotos_1.html"} << "fotos_images"
            << "http://127.0.0.1/fotos.html";
        // A target without a suffix gets .htm appended; 5 photos at 5 per page fit on one page.
        QTest::newRow("no suffix, one page") << "album" << 5 << QStringList{"album.htm"} << "album_images"
                                             << "http://127.0.0.1/album.htm";
        // 5 photos at 2 per page gives three pages (2, 2, 1): a.htm, a_1.htm and a_2.htm.
        QTest::newRow("three pages, htm")
            << "a.htm" << 2 << QStringList{"a.htm", "a_1.htm", "a_2.htm"} << "a_images"
            << "http://127.0.0.1/a.htm";
    }
    void targetNames()
    {
        QFETCH(QString, target);
        QFETCH(int, perPage);
        QFETCH(QStringList, pages);
        QFETCH(QString, imageFolder);
        QFETCH(QString, address);
        addPhotos(5);
        auto d = uploadDialog(target, perPage);
        answerSuccessDialog();
        QVERIFY(runUpload(*d));

        // A successful run to a host in the plain list must not show a single prompt, not even a
        // question about the missing TLS.
        QVERIFY2(prompter->log().isEmpty(), qPrintable(prompter->dump()));
        QCOMPARE(successDialogs, 1);
        QCOMPARE(shownAddresses, QStringList{address});
        // With no edit in the success dialog, the opened URL is exactly the offered address.
        QCOMPARE(opener->opened, QList<QUrl>{QUrl(address)});
        QCOMPARE(d->result(), int(QDialog::Accepted));
        // The end report says how it went: here without encryption, as the user allowed.
        QCOMPARE(d->form.lblProgressBar_->text(), QString("Hochladen beendet (unverschlüsselt)."));
        QCOMPARE(shownEncryption,
                 QStringList{"Die Übertragung war unverschlüsselt: Passwort und Dateien wurden "
                             "lesbar gesendet."});
        QCOMPARE(d->form.progressBar_->value(), 100);

        const QStringList onServer = tree(server->root());
        for (const QString &page : pages)
            QVERIFY2(onServer.contains(page), qPrintable(onServer.join(' ')));
        // Pictures and thumbnails, two per photo, byte for byte what the script wrote.
        const QStringList images = doc->getListOfUploadImages();
        // Two files per photo, a picture and a thumbnail: 5 photos give 10.
        QCOMPARE(images.size(), 10);
        for (const QString &local : images) {
            // Each local image must appear under its own file name inside the image folder on the
            // server.
            QFile a(local), b(server->path(imageFolder + "/" + QFileInfo(local).fileName()));
            QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
            QCOMPARE(b.readAll(), a.readAll());
        }
        // Every server entry is accounted for: the pages, the image folder (listed once with its
        // slash) and the images. For the first row that is 2 + 1 + 10 = 13.
        QCOMPARE(onServer.size(), pages.size() + 1 + images.size());
        // The pages written for the upload are gone from this machine.
        const QString pageFile = doc->getPhotoAlbumPageFile();
        QVERIFY(!QFile::exists(pageFile));
        // furtherPageFile(pageFile, 1) names the second page file, which must be gone as well.
        QVERIFY(!QFile::exists(KQRPhotoAlbumUploadDialog::furtherPageFile(pageFile, 1)));
        // Only the pages are removed; the images stay on this machine.
        QVERIFY(QFile::exists(images.first()));
    }

    // Every link of the uploaded pages leads to a file on the server, whatever the target name
    // holds: dots that are no suffix, a suffix in capitals, blanks and umlauts.
    void albumLinksResolve_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("mainPage");
        // Dots that are no html suffix do not count, so .htm is appended to the whole name.
        QTest::newRow("date in the name") << "Bilder 12.05.2024"
                                          << "Bilder 12.05.2024.htm";
        // A suffix in capitals is not taken as html, so .htm is appended after it.
        QTest::newRow("suffix in capitals") << "album.HTML"
                                            << "album.HTML.htm";
        QTest::newRow("blanks and umlauts") << "Fotos Bürgerhaus.html"
                                            << "Fotos Bürgerhaus.html";
    }
    void albumLinksResolve()
    {
        QFETCH(QString, target);
        QFETCH(QString, mainPage);
        addPhotos(3);
        // 3 photos at 1 per page gives three linked pages to walk.
        auto d = uploadDialog(target, 1); // three pages
        answerSuccessDialog();
        QVERIFY(runUpload(*d));
        QCOMPARE(successDialogs, 1);
        QVERIFY2(QFile::exists(server->path(mainPage)), qPrintable(tree(server->root()).join(' ')));

        // Walks pages breadth first, starting from the main page; seen stops pages that link to
        // each other from being visited again.
        QStringList pages{mainPage}, seen;
        // Captures the double-quoted value after href= or src=; values in single quotes or without
        // quotes are not matched.
        static const QRegularExpression link("(?:href|src)=\"([^\"]*)\"");
        while (!pages.isEmpty()) {
            const QString page = pages.takeFirst();
            if (seen.contains(page))
                continue;
            seen << page;
            QFile file(server->path(page));
            QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(page));
            const QString html = QString::fromUtf8(file.readAll());
            for (auto it = link.globalMatch(html); it.hasNext();) {
                // Links are percent-decoded before lookup, so %20 in a link must match a blank in
                // the server's file name.
                const QString name = QUrl::fromPercentEncoding(it.next().captured(1).toUtf8());
                QVERIFY2(QFile::exists(server->path(name)),
                         qPrintable(page + " links to " + name +
                                    "; on the server: " + tree(server->root()).join(' ')));
                // Only pages are followed further; images are just checked to exist.
                if (name.endsWith(".htm") || name.endsWith(".html"))
                    pages << name;
            }
        }
        // All three pages must be reached through links, not only exist.
        QCOMPARE(seen.size(), 3);
    }

    // Missing folders: one question for all of them; Yes makes them, No ends the run, and so
    // does a server that refuses to make them.
    void nestedFolders_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QString>("user");
        QTest::newRow("yes") << true << "werk";
        QTest::newRow("no") << false << "werk";
        // Same Yes answer, but logged in as a user the server does not let make folders.
        QTest::newRow("yes, refused by the server") << true << "leser";
    }
    void nestedFolders()
    {
        QFETCH(bool, yes);
        QFETCH(QString, user);
        // Only projekte exists, so both projekt-1 and neu beneath it are missing.
        QDir(server->root()).mkpath("projekte");
        addPhotos(2);
        auto d = uploadDialog("projekte/projekt-1/neu/fotos.html", 2);
        d->form.userID_->setText(user);
        // Folders appear only when the user answers Yes and the server lets werk create them.
        const bool made = yes && user == "werk";
        prompter->answer(yes ? QMessageBox::Yes : QMessageBox::No);
        // The edited address shows whether the opener gets the edited text or the offered one.
        answerSuccessDialog("http://127.0.0.1/anders.html");
        QVERIFY(runUpload(*d));

        // Two folders are missing, yet only one question is asked.
        QCOMPARE(prompter->count(Prompter::Question), 1);
        QCOMPARE(prompter->log().first().text,
                 QString("Der Pfad \n projekte/projekt-1/neu \nexistiert nicht auf dem Server!\n"
                         "Sollen die nötigen Ordner angelegt werden?"));
        if (made) {
            // Expected contents of the target folder, relative to it and sorted the way tree()
            // sorts.
            QStringList expected{"fotos.html", "fotos_images/"};
            for (const QString &f : doc->getListOfUploadImages())
                expected << "fotos_images/" + QFileInfo(f).fileName();
            expected.sort();
            QCOMPARE(tree(server->path("projekte/projekt-1/neu")), expected);
            QCOMPARE(shownAddresses, QStringList{"http://127.0.0.1/projekte/projekt-1/neu/fotos.html"});
            QCOMPARE(opener->opened, QList<QUrl>{QUrl("http://127.0.0.1/anders.html")}); // as edited
        } else {
            QCOMPARE(criticalTexts().last(), QString("Hochladen fehlgeschlagen."));
            // On the refusal row the server's reason comes first, making two Critical prompts; on
            // the No row only the final failure is shown.
            QCOMPARE(criticalTexts().size(), yes ? 2 : 1); // a refusal names the server's reason first
            QCOMPARE(d->form.lblProgressBar_->text(), QString("Hochladen fehlgeschlagen."));
            QVERIFY(d->form.upload_->isEnabled());
            QCOMPARE(tree(server->root()), QStringList{"projekte/"});
            QCOMPARE(successDialogs, 0);
            // A failed run clears host and albumFileName and resets askCreateDirs, so the next run
            // asks about folders again.
            QVERIFY(d->host.isEmpty() && d->albumFileName.isEmpty() && d->askCreateDirs);
        }
    }

    // What is already on the server: clashes are refused, overwriting is asked for.
    void existingNames_data()
    {
        // setUp holds blank-separated items, each "dir:name" or "file:name". answers are queued in
        // order, one per expected question. message must appear among the prompts. sent tells
        // whether the album should reach the server.
        QTest::addColumn<QString>("setUp");
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("sent");
        // A folder named like the page is refused outright; no answer is queued because no
        // question comes.
        QTest::newRow("folder named like the page")
            << "dir:fotos.html" << QList<int>{}
            << "Hochladen nicht möglich, da ein Verzeichnis mit dem Namen fotos.html existiert!" << false;
        QTest::newRow("file named like the image folder")
            << "file:fotos_images" << QList<int>{}
            << "Hochladen nicht möglich, da eine Datei mit dem Namen fotos_images existiert!" << false;
        QTest::newRow("page kept")
            << "file:fotos.html" << QList<int>{QMessageBox::No}
            << "Die Datei fotos.html existiert bereits auf dem Server!\nSoll die Datei überschrieben werden?"
            << false;
        QTest::newRow("image folder refused")
            << "dir:fotos_images" << QList<int>{QMessageBox::No}
            << "Der Ordner\nfotos_images\nexistiert bereits auf dem Server!\nSollen die Foto-Dateien in "
               "diesen "
               "Ordner hochgeladen werden?\nACHTUNG: Existierende Foto-Dateien werden ohne weitere Nachfrage "
               "überschrieben!"
            << false;
        // Both names already exist; one Yes per question lets the upload overwrite the page and
        // fill the existing folder.
        QTest::newRow("both overwritten")
            << "file:fotos.html dir:fotos_images" << QList<int>{QMessageBox::Yes, QMessageBox::Yes}
            << QString() << true;
    }
    void existingNames()
    {
        QFETCH(QString, setUp);
        QFETCH(QList<int>, answers);
        QFETCH(QString, message);
        QFETCH(bool, sent);
        for (const QString &item : setUp.split(' ')) {
            // section(':', 1) takes the text after the first colon, the name to create.
            const QString name = item.section(':', 1);
            if (item.startsWith("dir:"))
                QVERIFY(QDir(server->root()).mkpath(name));
            else
                QVERIFY(QFile(server->path(name)).open(QIODevice::WriteOnly));
        }
        // Snapshot of the server before the run, so a refused run can be shown to have changed
        // nothing.
        const QStringList before = tree(server->root());
        for (int a : answers)
            prompter->answer(QMessageBox::StandardButton(a));
        addPhotos(2);
        auto d = uploadDialog("fotos.html", 2);
        answerSuccessDialog();
        QVERIFY(runUpload(*d));

        if (!message.isEmpty())
            QVERIFY2(prompter->hasText(message), qPrintable(prompter->dump()));
        if (sent) {
            QCOMPARE(successDialogs, 1);
            QVERIFY(QFileInfo(server->path("fotos.html")).size() > 0);
            // 2 photos times picture and thumbnail gives 4 files in the reused folder.
            QCOMPARE(tree(server->path("fotos_images")).size(), 4);
        } else {
            QCOMPARE(tree(server->root()), before); // nothing was sent
            QVERIFY(d->form.upload_->isEnabled());
            QCOMPARE(successDialogs, 0);
            // The run ended by dropping the connection inside the listing's report.
            QCOMPARE(criticalTexts().last(), QString("Hochladen fehlgeschlagen."));
        }
    }

    // A run that fails at the server returns the dialog to idle; a second run then works.
    void failedLoginThenAgain()
    {
        addPhotos(1);
        auto d = uploadDialog("fotos.html", 1);
        d->form.password_->setText("falsch");
        QVERIFY(runUpload(*d));
        // One Critical prompt for the login error and one for the final failure.
        QCOMPARE(criticalTexts().size(), 2);
        QVERIFY(criticalTexts().first().startsWith("Login bei dem FTP server:\n ftp://127.0.0.1\n"));
        QCOMPARE(criticalTexts().last(), QString("Hochladen fehlgeschlagen."));
        QCOMPARE(d->form.lblProgressBar_->text(), QString("Hochladen fehlgeschlagen."));
        // The wrong password must not appear in any message shown.
        QVERIFY(!criticalTexts().join(' ').contains("falsch"));

        // Clearing the log makes the second run's checks see only its own prompts.
        prompter->clear();
        d->form.password_->setText("geheim");
        // The close button is clicked this time, so nothing should be opened.
        startBrowser = false;
        answerSuccessDialog();
        QVERIFY(runUpload(*d));
        QCOMPARE(successDialogs, 1);
        QVERIFY(opener->opened.isEmpty()); // "Beenden" in the success dialog opens nothing
        QVERIFY(QFile::exists(server->path("fotos.html")));
    }

    // The pages written for a run leave the private temporary folder however the run ends.
    void pagesRemovedWhateverTheEnd_data()
    {
        QTest::addColumn<QString>("end");
        QTest::newRow("failed login") << "login";
        QTest::newRow("refused connection") << "refused";
        QTest::newRow("consent refused") << "consent";
        QTest::newRow("success") << "success";
    }
    void pagesRemovedWhateverTheEnd()
    {
        QFETCH(QString, end);
        addPhotos(3);
        auto d = uploadDialog("fotos.html", 1); // three pages
        // The current port setting is kept so it can be put back after the run.
        QByteArray port = qgetenv("WERKOLOG_ENDPOINT_FTP_PORT");
        if (end == "login")
            d->form.password_->setText("falsch");
        if (end == "consent") {
            // Without the plain-host entry the handler asks for consent; choice 2 is the answer
            // this row expects to end the run before anything is sent.
            QSettings().remove(KQRFtpHandler::plainHostsSettingsKey());
            prompter->answerChoice(2);
        }
        if (end == "refused") {
            // The probe takes a free local port and is destroyed at the end of this block, so
            // nothing listens there any more and the connection is refused.
            QTcpServer probe; // a port nobody listens on any more
            QVERIFY(probe.listen(QHostAddress::LocalHost));
            qputenv("WERKOLOG_ENDPOINT_FTP_PORT", QByteArray::number(probe.serverPort()));
        }
        if (end == "success")
            answerSuccessDialog();
        QStringList pages;
        // While the connection is being set up, the page files are recorded and checked to exist.
        // This proves the later check sees removal, not pages that were never written.
        connect(d->ftpHandler, &KQRFtpHandler::ftpConnectStarted, this, [&] {
            pages = d->albumPages;
            for (const QString &page : qAsConst(pages))
                QVERIFY(QFile::exists(page));
        });
        const bool ended = runUpload(*d);
        // Restored before QVERIFY, so a timed-out run does not leave the unused port set for later
        // tests.
        qputenv("WERKOLOG_ENDPOINT_FTP_PORT", port);
        QVERIFY(ended);
        // 3 photos at 1 per page gives three page files.
        QCOMPARE(pages.size(), 3);
        for (const QString &page : qAsConst(pages))
            QVERIFY2(!QFile::exists(page), qPrintable(page));
        QCOMPARE(successDialogs, end == "success" ? 1 : 0);
    }

    // "Beenden": idle it closes at once; during a run it asks, and Yes ends the run quietly.
    void closeButton_data()
    {
        QTest::addColumn<bool>("running");
        QTest::addColumn<int>("answer");
        QTest::newRow("idle") << false << 0;
        QTest::newRow("running, yes") << true << int(QMessageBox::Yes);
        QTest::newRow("running, no") << true << int(QMessageBox::No);
    }
    void closeButton()
    {
        QFETCH(bool, running);
        QFETCH(int, answer);
        addPhotos(2);
        auto d = uploadDialog("fotos.html", 2);
        d->show();
        if (!running) {
            // While idle, the close button accepts the dialog at once and asks nothing.
            d->form.closeDialog_->click();
            QCOMPARE(d->result(), int(QDialog::Accepted));
            QVERIFY(prompter->log().isEmpty());
            return;
        }
        prompter->answer(QMessageBox::StandardButton(answer));
        bool clicked = false;
        // ftpPutStarted fires once per file, so clicked limits the close click to the first file
        // sent.
        connect(d->ftpHandler, &KQRFtpHandler::ftpPutStarted, d.get(), [&] {
            if (!clicked) {
                clicked = true;
                d->form.closeDialog_->click();
            }
        });
        // Needed for the No row, where the run goes on to the success dialog.
        answerSuccessDialog();
        d->upload_clicked();
        QVERIFY(QTest::qWaitFor([&] { return clicked; }, 20000));
        QCOMPARE(prompter->log().first().text,
                 QString("Wollen Sie das Hochladen des Fotoalbums wirklich abbrechen?"));
        if (answer == QMessageBox::Yes) {
            QCOMPARE(d->result(), int(QDialog::Rejected));
            QVERIFY(d->isHidden());
            QVERIFY(!d->ftpHandler->isConnected());
            // Gives late FTP events time to arrive, so a stray end report would show up in the
            // log.
            QTest::qWait(300);
            QCOMPARE(prompter->log().size(), 1); // no end report once the dialog is gone
            QVERIFY(!QFile::exists(server->path("fotos_images")));
        } else {
            // Answering No lets the run finish normally with a success dialog.
            QVERIFY(QTest::qWaitFor([&] { return successDialogs == 1; }, 20000));
            QCOMPARE(d->result(), int(QDialog::Accepted));
            QCOMPARE(prompter->log().size(), 1);
        }
    }

    void address_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("dir");
        QTest::addColumn<QString>("address");
        QTest::newRow("login folder") << "ftp://example.org"
                                      << "."
                                      << "http://example.org/fotos.html";
        // Dir "/" is joined as it stands, which gives three slashes after the host.
        QTest::newRow("from the root") << "ftp://example.org"
                                       << "/"
                                       << "http://example.org///fotos.html";
        // A scheme in capitals is still replaced by http.
        QTest::newRow("folders, capital scheme") << "FTP://example.org"
                                                 << "a/b"
                                                 << "http://example.org/a/b/fotos.html";
    }
    void address()
    {
        QFETCH(QString, host);
        QFETCH(QString, dir);
        // QTEST compares the result with this row's address column.
        QTEST(KQRPhotoAlbumUploadDialog::albumAddress(host, dir, "fotos.html"), "address");
    }

    // The address opened in the browser names the page that was sent, whatever its name holds.
    void addressKeepsNames_data()
    {
        QTest::addColumn<QString>("dir");
        QTest::addColumn<QString>("file");
        QTest::newRow("number sign") << "Baustelle #3"
                                     << "Fotos #12.html";
        QTest::newRow("question mark") << "."
                                       << "Was ist neu?.htm";
        QTest::newRow("percent") << "Mai"
                                 << "Fotos%20Mai.html";
    }
    void addressKeepsNames()
    {
        QFETCH(QString, dir);
        QFETCH(QString, file);
        const QString text = KQRPhotoAlbumUploadDialog::albumAddress("ftp://example.org", dir, file);
        // TolerantMode parses the text the way the success dialog reads it.
        const QUrl url(text, QUrl::TolerantMode); // as the success dialog reads it
        QVERIFY2(url.isValid(), qPrintable(text));
        // # and ? in a name must be encoded; otherwise they would start a fragment or a query.
        QVERIFY2(!url.hasFragment() && !url.hasQuery(), qPrintable(text));
        QCOMPARE(url.host(), QString("example.org"));
        // The fully decoded path must give back the names unchanged. For the percent row, "%20"
        // must survive as literal text, so the address has to encode the % sign itself.
        QCOMPARE(url.path(QUrl::FullyDecoded), dir == "." ? "/" + file : "/" + dir + "/" + file);
    }

    // The bar counts bytes over the whole album; with nothing to send it stays at 0.
    void progress_data()
    {
        QTest::addColumn<qint64>("total");
        QTest::addColumn<qint64>("finished");
        QTest::addColumn<qint64>("done");
        QTest::addColumn<int>("percent");
        QTest::addColumn<QString>("text");
        QTest::newRow("nothing to send") << qint64(0) << qint64(0) << qint64(5) << 0 << "Hochladen:   0%";
        // The bar counts (finished + done) / total: (50 + 25) / 200 = 37.5 %, shown as 37.
        QTest::newRow("second file") << qint64(200) << qint64(50) << qint64(25) << 37 << "Hochladen:  37%";
        // Totals beyond the 32-bit range check the byte arithmetic: 2999999000 + 1000 of
        // 3000000000 gives 100.
        QTest::newRow("all") << qint64(3000000000) << qint64(2999999000) << qint64(1000) << 100
                             << "Hochladen:  100%";
    }
    void progress()
    {
        QFETCH(qint64, total);
        QFETCH(qint64, finished);
        QFETCH(qint64, done);
        auto d = dialog();
        d->totalBytes = total;
        d->finishedBytes = finished;
        // done of 1000 bytes of the current file; the dialog must keep 1000 as currentBytes.
        d->slot_ftpProgress(done, 1000);
        QTEST(d->form.progressBar_->value(), "percent");
        QTEST(d->form.lblProgressBar_->text(), "text");
        QCOMPARE(d->currentBytes, qint64(1000));
    }
};

QTEST_MAIN(TestFtpUpload)
#include "tst_ftpupload.moc"
