// The FTP password of the upload dialog: kept in the desktop keyring when there is one,
// never in the settings, a settings file, a temporary file or any output. CTest runs this
// program twice: on a private bus with an unlocked gnome-keyring (WERKOLOG_TEST_KEYRING)
// and on a bus that does not exist.
#include "albumfixture.h"

#include "app/settingsexchange/kqrsettingsexchange.h"
#include "mail/kqrphotoalbumpasswordstore.h"

#include <QDirIterator>
#include <QSettings>

static QStringList output;

static void recordMessage(QtMsgType, const QMessageLogContext &, const QString &message)
{
    output << message;
}

class TestAlbumPassword : public QObject, AlbumFixture
{
    Q_OBJECT

    const bool withKeyring = qEnvironmentVariableIsSet("WERKOLOG_TEST_KEYRING");
    QtMessageHandler previous = nullptr;

    // Every place of the test's own that could carry text: files below the test's home,
    // settings and temp folder, the messages shown and the program's output.
    QStringList placesHolding(const QString &secret) const
    {
        QStringList places;
        QSettings().sync();
        QDirIterator it(env->path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            if (f.open(QIODevice::ReadOnly) && f.readAll().contains(secret.toUtf8()))
                places << f.fileName();
        }
        for (const auto &e : prompter->log()) {
            if ((e.title + e.text + e.informativeText).contains(secret))
                places << "message " + e.title;
        }
        for (const QString &line : output) {
            if (line.contains(secret))
                places << "output " + line;
        }
        return places;
    }

    static QString kept()
    {
        QString password, error;
        KQRPhotoAlbumPasswordStore::instance()->readPassword(KQRPhotoAlbumUploadDialog::passwordKeychainKey,
                                                             &password, &error);
        return password;
    }

private slots:
    void initTestCase()
    {
        setUp();
        previous = qInstallMessageHandler(recordMessage);
    }
    void cleanupTestCase() { qInstallMessageHandler(previous); }
    void init()
    {
        openAlbumDocument();
        addPhotos(1);
        QSettings().clear();
    }

    void keyringIsFoundOrNamedMissing()
    {
        QString reason;
        QCOMPARE(KQRPhotoAlbumPasswordStore::instance()->isAvailable(&reason), withKeyring);
        auto d = dialog();
        QCOMPARE(d->form.rememberPassword_->isEnabled(), withKeyring);
        if (withKeyring) {
            QVERIFY(d->form.lblRememberPassword_->text().isEmpty());
        } else {
            QVERIFY(!reason.isEmpty());
            QVERIFY(!d->form.rememberPassword_->isChecked());
            QCOMPARE(d->form.lblRememberPassword_->text(), QString("Kein Schlüsselbund verfügbar"));
            QVERIFY(d->form.rememberPassword_->toolTip().contains("kann nicht gespeichert werden"));
        }
    }

    void plainTextPasswordMovesOut()
    {
        {
            QSettings s;
            s.setValue("PhotoAlbumUploadDialog/LIP", "Alt-Passwort-17");
            s.setValue("PhotoAlbumUploadDialog/remember", true);
        }
        auto d = dialog();
        // Still usable in this session, gone from the settings at once.
        QCOMPARE(d->form.password_->text(), QString("Alt-Passwort-17"));
        QVERIFY(!QSettings().contains("PhotoAlbumUploadDialog/LIP"));
        QCOMPARE(kept(), withKeyring ? QString("Alt-Passwort-17") : QString());
        QCOMPARE(d->form.rememberPassword_->isChecked(), withKeyring);
        d.reset();
        QCOMPARE(dialog()->form.password_->text(), withKeyring ? QString("Alt-Passwort-17") : QString());
        QCOMPARE(placesHolding("Alt-Passwort-17"), QStringList());
    }

    void rememberedOnlyInTheKeyring()
    {
        {
            auto d = dialog();
            fill(*d, "fotos.html");
            d->form.password_->setText("Neu-Geheim-42");
            d->form.rememberPassword_->setChecked(true);
            d->upload_clicked(); // stops at the missing script, after saving the settings
            QVERIFY(prompter->hasText("konnte nicht geöffnet werden"));
        }
        QCOMPARE(QSettings().value("PhotoAlbumUploadDialog/remember").toBool(), withKeyring);
        QVERIFY(!QSettings().contains("PhotoAlbumUploadDialog/LIP"));
        QCOMPARE(kept(), withKeyring ? QString("Neu-Geheim-42") : QString());
        {
            auto d = dialog();
            QCOMPARE(d->form.password_->text(), withKeyring ? QString("Neu-Geheim-42") : QString());
            QCOMPARE(d->form.rememberPassword_->isChecked(), withKeyring);
            QCOMPARE(d->form.host_->text(), QString("ftp.example.org"));
            // Unticked, the next upload forgets it.
            fill(*d, "fotos.html");
            d->form.password_->setText("Neu-Geheim-42");
            d->form.rememberPassword_->setChecked(false);
            d->upload_clicked();
        }
        QCOMPARE(kept(), QString());
        QVERIFY(dialog()->form.password_->text().isEmpty());

        // Neither a settings file made now carries it.
        QVERIFY(KQRSettingsExchange::exportSettings(env->file("alles.sxf")));
        QCOMPARE(placesHolding("Neu-Geheim-42"), QStringList());
        QCOMPARE(placesHolding("Geheim-4711"), QStringList());
    }
};

QTEST_MAIN(TestAlbumPassword)
#include "tst_albumpassword.moc"
