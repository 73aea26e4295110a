// The upload dialog's form, settings and script run, before anything goes to a server.
#include "albumfixture.h"

#include "app/settingsexchange/kqrsettingsexchange.h"
#include "mail/kqrphotoalbumpasswordstore.h"
#include "mail/kqrphotoalbumuploaddialog.h"
#include "platform/tempfolder.h"

#include <QSettings>
#include <QSqlQuery>
#include <QTcpServer>

// Each case builds the upload dialog on the fixture report and drives its form, settings and run
// directly; the message boxes land in the prompter's log.
class TestAlbumUpload : public QObject, AlbumFixture
{
    Q_OBJECT

    std::unique_ptr<KQRPhotoAlbumMemoryStore> keyring;

private slots:
    void initTestCase()
    {
        // The server is destroyed when initTestCase returns, so the port it was given is left with
        // no listener, and the environment variable points the FTP transfer at it.
        setUp();
        // Whatever the transfer tries, it meets a port where nobody listens.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        qputenv("WERKOLOG_ENDPOINT_FTP_PORT", QByteArray::number(closed.serverPort()));
    }
    void init()
    {
        // Settings cleared and a new memory store for each test, so the store's passwords hold
        // only what this test saved.
        openAlbumDocument();
        QSettings().clear();
        keyring = std::make_unique<KQRPhotoAlbumMemoryStore>();
    }
    void cleanup() { keyring.reset(); }

    void formStartsFromTheDocument()
    {
        addPhotos(3);
        auto d = dialog();
        QCOMPARE(d->windowTitle(), QString("Fotoalbum hochladen"));
        QCOMPARE(d->form.lblPhotoCnt->text(), QString("Das Fotoalbum umfasst 3 Fotos."));
        QCOMPARE(d->form.lblPhotosPerPage->text(), QString("Fotos pro Seite:"));
        // The preset equals the photo count, all photos on one page; editing the box writes
        // through to the document.
        QCOMPARE(d->form.spinBoxPhotosPerPage->value(), 3);
        QCOMPARE(doc->getPhotoAlbumPhotosPerPage(), 3);
        // No page of no photos.
        QCOMPARE(d->form.spinBoxPhotosPerPage->minimum(), 1);
        // The box stops at 9999; moreThanTheSpinBoxShows checks what happens above that.
        QCOMPARE(d->form.spinBoxPhotosPerPage->maximum(), 9999);
        d->form.spinBoxPhotosPerPage->setValue(2);
        QCOMPARE(doc->getPhotoAlbumPhotosPerPage(), 2);
        // Four layouts; index 3 is the custom choice that asks for a file.
        QCOMPARE(d->form.fotoLayout_->count(), 4);
        QCOMPARE(d->form.fotoLayout_->itemText(3), QString("Eigenes Layout wählen"));
        QCOMPARE(d->form.password_->echoMode(), QLineEdit::Password);
        QVERIFY(d->form.progressBar_->isHidden());
        QVERIFY(d->form.upload_->isEnabled());
        QVERIFY(d->form.rememberPassword_->isEnabled());
        // Every field is reached through its label.
        QCOMPARE(d->form.lblHost->buddy(), d->form.host_);
        QCOMPARE(d->form.lblUserID->buddy(), d->form.userID_);
        QCOMPARE(d->form.lblPassword->buddy(), d->form.password_);
        QCOMPARE(d->form.lblFilename->buddy(), d->form.filename_);
        QCOMPARE(d->form.lblFotoLayout_->buddy(), d->form.fotoLayout_);
        QCOMPARE(d->form.lblPhotosPerPage->buddy(), d->form.spinBoxPhotosPerPage);
        // The default layout is the shipped table.
        QCOMPARE(QFileInfo(d->layoutFile).fileName(), QString("photoalbum-tab.upload.js"));
        QCOMPARE(QFileInfo(d->layoutFile).absolutePath(), QDir(scripts).absolutePath());
    }

    // 10001 photos are inserted straight into the file; the box shows its maximum of 9999 while
    // the document keeps the full count, all on one page.
    void moreThanTheSpinBoxShows()
    {
        // Rows straight into the file: the models read them when the dialog counts.
        QSqlDatabase db = QSqlDatabase::database("WKBDOC");
        // One transaction, so the 10001 inserts are written in a single commit.
        QVERIFY(db.transaction());
        QSqlQuery q(db);
        QVERIFY(q.prepare("INSERT INTO entry_photo (id, entry_id, pos, type, caption, comment, date) "
                          "VALUES (?, ?, ?, 2, '', '', '2014-03-04')"));
        for (int i = 1; i <= 10001; ++i) {
            // Ids 900001 to 910001, positions 1 to 10001, all on the fixture report.
            q.addBindValue(900000 + i);
            q.addBindValue(report);
            q.addBindValue(i);
            QVERIFY(q.exec());
        }
        QVERIFY(db.commit());
        auto d = dialog();
        QCOMPARE(d->form.lblPhotoCnt->text(), QString("Das Fotoalbum umfasst 10001 Fotos."));
        QCOMPARE(d->form.spinBoxPhotosPerPage->value(), 9999);
        QCOMPARE(doc->getPhotoAlbumPhotosPerPage(), 10001);
    }

    void targetAndHostNames_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("typedHost");
        QTest::addColumn<QStringList>("names"); // file, base, suffix, images folder, folder
        QTest::addColumn<QString>("host");
        QTest::newRow("nested html") << "projekte/projekt-1/fotos.html"
                                     << "ftp.example.org"
                                     << QStringList{"fotos.html", "fotos", "html", "fotos_images",
                                                    "projekte/projekt-1"}
                                     << "ftp://ftp.example.org";
        QTest::newRow("no suffix") << "album"
                                   << "  ftp.example.org \t"
                                   << QStringList{"album.htm", "album", "htm", "album_images", "."}
                                   << "ftp://ftp.example.org";
        QTest::newRow("suffix in capitals")
            << "album.HTML"
            << "FTP://ftp.example.org"
            << QStringList{"album.HTML.htm", "album.HTML", "htm", "album.HTML_images", "."}
            << "FTP://ftp.example.org";
        QTest::newRow("htm from the root")
            << "/fotos.htm"
            << "ftp  example . org" << QStringList{"fotos.htm", "fotos", "htm", "fotos_images", "/"}
            << "ftp://ftp example . org";
    }

    void targetAndHostNames()
    {
        QFETCH(QString, target);
        QFETCH(QString, typedHost);
        QFETCH(QStringList, names);
        QFETCH(QString, host);
        addPhotos(1);
        auto d = dialog();
        fill(*d, target, typedHost);
        // Stops at fill's nonexistent layout file, after the names were worked out and the
        // settings saved.
        d->upload_clicked();

        QCOMPARE(
            QStringList({d->albumFileName, d->albumBaseName, d->albumSuffix, d->imagesFolder, d->targetDir}),
            names);
        QCOMPARE(d->remotePageName, names.at(0));
        QCOMPARE(d->host, host);
        // What the layout script is given.
        QCOMPARE(doc->getPhotoAlbumFileName(), names.at(1));
        QCOMPARE(doc->getPhotoAlbumFileSuffix(), names.at(2));
        QCOMPARE(doc->getPhotoAlbumDir(), names.at(3));
        QCOMPARE(doc->getPhotoAlbumEntryIds(), QList<int>{report});
        // The missing script stops the run before anything is sent.
        QCOMPARE(prompter->log().size(), 1);
        QCOMPARE(prompter->log().first().title, QString("Fehler"));
        QCOMPARE(prompter->log().first().text,
                 QString("Layout-Script\n/nonexistent/layout.js\nkonnte nicht geöffnet werden.\n"
                         "Fotoalbum konnte nicht erstellt werden."));
        // A stopped run leaves the upload button usable and marks the run cancelled.
        QCOMPARE(d->form.lblProgressBar_->text(), QString("Hochladen abgebrochen."));
        QVERIFY(d->form.upload_->isEnabled());
        QVERIFY(d->uploadCancelled);
        // The settings were saved by the run, as typed.
        QCOMPARE(QSettings().value("PhotoAlbumUploadDialog/Host").toString(), typedHost);
        QCOMPARE(QSettings().value("PhotoAlbumUploadDialog/Filename").toString(), target);
    }

    // Rows in the order the dialog checks its fields: layout, host, user, password, target.
    void missingInputIsNamedInOrder_data()
    {
        QTest::addColumn<QString>("emptied");
        QTest::addColumn<QString>("message");
        QTest::newRow("layout") << "layout"
                                << "Sie müssen ein Layout auswählen!";
        QTest::newRow("host") << "host_"
                              << "Sie müssen einen Hostnamen eingeben!";
        QTest::newRow("user") << "userID_"
                              << "Sie müssen eine User-ID eingeben!";
        QTest::newRow("password") << "password_"
                                  << "Sie müssen ein Passwort eingeben!";
        QTest::newRow("target") << "filename_"
                                << "Sie müssen einen Dateinamen eingeben!";
    }

    void missingInputIsNamedInOrder()
    {
        QFETCH(QString, emptied);
        QFETCH(QString, message);
        addPhotos(1);
        auto d = dialog();
        fill(*d, "fotos.html");
        // Blanks count as input: the first field that is really empty is named.
        for (QLineEdit *edit : {d->form.host_, d->form.userID_, d->form.password_, d->form.filename_})
            edit->setText(edit->objectName() == emptied ? QString() : QString(" "));
        // With every field a blank, only the cleared layout file is missing.
        if (emptied == "layout")
            d->layoutFile.clear();
        d->upload_clicked();
        QCOMPARE(prompter->log().size(), 1);
        QCOMPARE(prompter->log().first().kind, Prompter::Warning);
        QCOMPARE(prompter->log().first().title, QString("Fehlende Eingabe"));
        QCOMPARE(prompter->log().first().text, message);
        // Validation runs before anything is saved, so no setting, no password and no album value
        // reaches the document.
        QVERIFY(d->form.upload_->isEnabled());
        // Nothing was stored or handed on.
        QVERIFY(!QSettings().contains("PhotoAlbumUploadDialog/Host"));
        QVERIFY(keyring->passwords.isEmpty());
        QVERIFY(doc->getPhotoAlbumFileName().isEmpty());
    }

    // save_settings is called directly, with no run, to see what it stores.
    void settingsRoundTrip()
    {
        addPhotos(2);
        const QString custom = env->file("eigenes.js");
        {
            auto d = dialog();
            d->form.fotoLayout_->setCurrentIndex(3);
            d->layoutFile = custom;
            d->form.host_->setText("ftp.example.org");
            d->form.userID_->setText("bauleiter");
            d->form.password_->setText("Geheim-4711");
            d->form.filename_->setText("projekte/fotos.html");
            d->form.rememberPassword_->setChecked(true);
            d->save_settings();
        }
        QSettings s;
        QCOMPARE(s.value("PhotoAlbumUploadDialog/Layout-Index").toInt(), 3);
        QCOMPARE(s.value("PhotoAlbumUploadDialog/Layout").toString(), custom);
        QCOMPARE(s.value("PhotoAlbumUploadDialog/remember").toBool(), true);
        // The password went to the keyring, never to the settings.
        QVERIFY(!s.contains("PhotoAlbumUploadDialog/LIP"));
        QCOMPARE(keyring->passwords.value(KQRPhotoAlbumUploadDialog::passwordKeychainKey),
                 QString("Geheim-4711"));
        {
            auto d = dialog();
            QCOMPARE(d->form.fotoLayout_->currentIndex(), 3);
            QCOMPARE(d->layoutFile, custom);
            QCOMPARE(d->form.host_->text(), QString("ftp.example.org"));
            QCOMPARE(d->form.userID_->text(), QString("bauleiter"));
            QCOMPARE(d->form.filename_->text(), QString("projekte/fotos.html"));
            QCOMPARE(d->form.password_->text(), QString("Geheim-4711"));
            QVERIFY(d->form.rememberPassword_->isChecked());
            // Unticked, the next save forgets the password.
            d->form.rememberPassword_->setChecked(false);
            d->save_settings();
        }
        QVERIFY(keyring->passwords.isEmpty());
        // A new dialog finds no password once the store was emptied.
        QVERIFY(dialog()->form.password_->text().isEmpty());

        // Through a settings file: the form's texts travel, the script path and password do not.
        const QString sxf = env->file("album.sxf");
        QVERIFY(KQRSettingsExchange::exportSettings(sxf));
        QFile file(sxf);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(!file.readAll().contains("Geheim-4711"));
        const QString local = env->file("hier-gewaehlt.js");
        // Cleared, then a local path is set, to show that the import keeps the local path instead
        // of bringing one.
        s.clear();
        s.setValue("PhotoAlbumUploadDialog/Layout", local);
        s.sync();
        QVERIFY(KQRSettingsExchange::importSettings(sxf, KQRSettingsExchange::ImportMode::Load, nullptr)
                    .complete);
        auto d = dialog();
        QCOMPARE(d->form.fotoLayout_->currentIndex(), 3);
        // The index came from the file; the path is still the local one set before the import.
        QCOMPARE(d->layoutFile, local);
        QCOMPARE(d->form.host_->text(), QString("ftp.example.org"));
        QCOMPARE(d->form.filename_->text(), QString("projekte/fotos.html"));
    }

    // Indexes 1 and 2 use the shipped script whatever path is stored; index 3 with no path, and an
    // index beyond the four layouts, give no layout file.
    void storedLayoutChoices_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("layoutFile");
        QTest::newRow("column") << 1 << "/elsewhere.js"
                                << "photoalbum.upload.js";
        QTest::newRow("comments") << 2 << ""
                                  << "photoalbum-ot.upload.js";
        QTest::newRow("custom without a path") << 3 << ""
                                               << "";
        QTest::newRow("index out of range") << 7 << "/elsewhere.js"
                                            << "";
    }

    void storedLayoutChoices()
    {
        QFETCH(int, index);
        QFETCH(QString, path);
        QFETCH(QString, layoutFile);
        addPhotos(1);
        QSettings().setValue("PhotoAlbumUploadDialog/Layout-Index", index);
        QSettings().setValue("PhotoAlbumUploadDialog/Layout", path);
        auto d = dialog();
        QCOMPARE(QFileInfo(d->layoutFile).fileName(), layoutFile);
        // For the rows without a file, a run must stop at the layout check; index 7 has no item,
        // so the combo is set to −1.
        if (layoutFile.isEmpty()) {
            fill(*d, "fotos.html");
            // Cleared again, because fill gave it a path.
            d->layoutFile.clear();
            d->form.fotoLayout_->setCurrentIndex(index < 4 ? index : -1);
            d->upload_clicked();
            QVERIFY(prompter->hasText("Sie müssen ein Layout auswählen!"));
        }
    }

    void choosingACustomLayout()
    {
        addPhotos(1);
        auto d = dialog();
        const QString chosen = env->file("meins.js");
        prompter->answerText(chosen);
        // The custom choice asks for a file under the title "Layout-Datei auswählen", and the
        // queued answer becomes the layout file.
        d->fotoLayoutSelection(3);
        QCOMPARE(d->layoutFile, chosen);
        QCOMPARE(prompter->log().last().title, QString("Layout-Datei auswählen"));
        // Going back to index 1 replaces the custom file with the shipped column script.
        d->fotoLayoutSelection(1);
        QCOMPARE(QFileInfo(d->layoutFile).fileName(), QString("photoalbum.upload.js"));
        // Cancelled: no layout until one is chosen.
        d->fotoLayoutSelection(3);
        QVERIFY(d->layoutFile.isEmpty());
    }

    void layoutScriptMustWriteThePage()
    {
        addPhotos(2);
        writeScript("nothing.js", "var x = 1;\n");
        writeScript("broken.js", "var x = 1;\nundefinedFunction();\n");
        // nothing.js runs without error but writes no page; broken.js fails at its second line.
        // Both end with the "no HTML file" message; only broken.js adds its line number.
        for (const QString &script : {QString("nothing.js"), QString("broken.js")}) {
            prompter->clear();
            // A page from an earlier run is never taken for this run's.
            doc->setPhotoAlbumPageFile(doc->getFreeTempFile("html"));
            auto d = dialog();
            fill(*d, "fotos.html");
            // Both scripts were written into the test's scripts folder, so the full path is built
            // from it.
            d->layoutFile = scripts + '/' + script;
            d->upload_clicked();
            const QString missing = "Fehler im Layout-Script: HTML-Datei wurde nicht erstellt.\n"
                                    "Fotoalbum konnte nicht erstellt werden.";
            QVERIFY2(prompter->hasText(missing), qPrintable(prompter->dump()));
            QCOMPARE(prompter->hasText("Zeile 2!"), script == "broken.js");
            QCOMPARE(d->form.lblProgressBar_->text(), QString("Hochladen abgebrochen."));
            QVERIFY(d->form.upload_->isEnabled());
            // The bar stays visible, since the run had started before the script failed.
            QVERIFY(!d->form.progressBar_->isHidden());
        }
    }

    void shippedLayoutPreparesTheTransfer()
    {
        addPhotos(4);
        auto d = dialog();
        fill(*d, "fotos.html", "127.0.0.1");
        // Picks index 0's shipped table script in place of fill's custom file.
        d->form.fotoLayout_->setCurrentIndex(0);
        d->fotoLayoutSelection(0);
        d->form.spinBoxPhotosPerPage->setValue(3);
        d->upload_clicked();
        // 4 photos at 3 a page give 2 pages.
        QCOMPARE(doc->getPhotoAlbumPageCnt(), 2);
        // The transfer has queued the pages: the last one queued is the second page.
        QCOMPARE(d->localFile, KQRPhotoAlbumUploadDialog::furtherPageFile(doc->getPhotoAlbumPageFile(), 1));
        QVERIFY(d->localFile.startsWith(TempFolder::path()));
        QVERIFY(!d->documentTempDir.isEmpty());
        // Picture and thumbnail for each of the 4 photos.
        QCOMPARE(doc->getListOfUploadImages().size(), 8);
        QVERIFY(!d->form.progressBar_->isHidden());
        QVERIFY(!prompter->hasText("Fehler im Layout-Script"));
    }

    // With no document the count is 0 and a run stops with one error box before any check of the
    // form.
    void noDocumentNoRun()
    {
        QList<int> ids{1};
        KQRPhotoAlbumUploadDialog d(nullptr, nullptr, ids);
        QCOMPARE(d.form.lblPhotoCnt->text(), QString("Das Fotoalbum umfasst 0 Fotos."));
        d.upload_clicked();
        QCOMPARE(prompter->log().size(), 1);
        QCOMPARE(prompter->log().first().text, QString("Es ist kein Werkolog geöffnet."));
        QCOMPARE(prompter->log().first().title, QString("Fehler"));
    }
};

QTEST_MAIN(TestAlbumUpload)
#include "tst_albumupload.moc"
