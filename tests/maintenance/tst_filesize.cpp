/*
 * Checks the warning about large document files at four levels: the size rule in
 * KQRFileSizeCheck::exceeds, the check run after opening, the warning dialog's buttons, and the
 * number setting dialogs for the size limit and the backup count. init clears QSettings and
 * creates a new KQRDocument with a TestHost for every test. openLargeDocument builds and opens a
 * file whose size must lie within a fixed band. KQRFileSizeCheck::run takes the document and a
 * callback standing in for the dialog, and its effects show in host->calls, the open path and the
 * file's meta rows.
 */
#include "document/dialogs/kqrbackupconfigdialog.h"
#include "document/dialogs/kqrfilesizeconfigdialog.h"
#include "document/dialogs/kqrfilesizedialog.h"
#include "document/kqrdocument.h"
#include "document/lifecycle/backuprotation.h"
#include "document/maintenance/kqrfilesizecheck.h"
#include "maintfixture.h"
#include "testenv.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QtTest>

using namespace MaintFixture;

class TestFileSize : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void threshold_data();
    void threshold();
    void checkAfterOpen_data();
    void checkAfterOpen();
    void checkOffersExport();
    void fileSizeDialogButtons_data();
    void fileSizeDialogButtons();
    void settingDialogs_data();
    void settingDialogs();

private:
    // Builds a file at path with eight images and opens it; returns false if building or opening
    // goes wrong or the size falls outside the expected band.
    bool openLargeDocument(const QStringList &extra = {});

    std::unique_ptr<TestEnv> env;
    std::unique_ptr<ScriptedPrompter> prompter;
    std::unique_ptr<KQRDocument> doc;
    std::unique_ptr<TestHost> host;
    QString path;
    // Incremented per test so every test and data row works on its own file name.
    int round = 0;
};

void TestFileSize::initTestCase()
{
    env = std::make_unique<TestEnv>();
    prompter = std::make_unique<ScriptedPrompter>();
}

void TestFileSize::init()
{
    // Limits stored by an earlier test would change which files warn.
    QSettings().clear();
    prompter->clear();
    doc_modified = false;
    path = env->file(QStringLiteral("gross-%1.wl2").arg(++round));
    doc = std::make_unique<KQRDocument>();
    host = std::make_unique<TestHost>(doc.get());
}

void TestFileSize::cleanup()
{
    if (doc->isStateValid())
        doc->closeDocument();
    host.reset();
    doc.reset();
}

// A document of a little over 2 MB of 1,024,000 bytes.
bool TestFileSize::openLargeDocument(const QStringList &extra)
{
    // Each addImage result is chained into ok, so one failed image fails the whole build.
    const bool built = build(path, extra, [](QSqlDatabase db) {
        bool ok = true;
        for (int id = 1; id <= 8; ++id)
            ok = ok && addImage(db, id, 300);
        return ok;
    });
    // At 1,024,000 bytes to the MB the band runs from 2 MB to just under 3 MB, so the message
    // reads 2 MB, a limit of 1 is exceeded and the default of 100 is not.
    if (!built || QFileInfo(path).size() < 2048000 || QFileInfo(path).size() >= 3072000) {
        qWarning() << "unexpected fixture size" << QFileInfo(path).size();
        return false;
    }
    // openDocument reports success as 0; the log is cleared afterwards so prompts from the open
    // itself are not counted.
    if (doc->openDocument(path) != 0)
        return false;
    prompter->clear();
    return true;
}

// A file warns once it is a full MB above the limit: at limit 100, 103,424,000 bytes (101 ×
// 1,024,000) warns and one byte less does not; at limit 1 the edge is 2,048,000.
void TestFileSize::threshold_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<int>("limit");
    QTest::addColumn<bool>("warns");
    QTest::newRow("100 MB at 100") << qint64(102400000) << 100 << false;
    QTest::newRow("101 MB at 100") << qint64(103424000) << 100 << true;
    QTest::newRow("just below 101 MB at 100") << qint64(103423999) << 100 << false;
    QTest::newRow("2 MB at 1") << qint64(2048000) << 1 << true;
    QTest::newRow("1 MB at 1") << qint64(2047999) << 1 << false;
    // 0 or below turns the warning off instead of warning about every file.
    QTest::newRow("1 MB at 0") << qint64(1024000) << 0 << false;
    // A negative limit also turns the warning off, even at 1000 MB.
    QTest::newRow("empty at -1") << qint64(0) << -1 << false;
    QTest::newRow("1000 MB at -1") << qint64(1024000000) << -1 << false;
}

void TestFileSize::threshold()
{
    QFETCH(qint64, bytes);
    QFETCH(int, limit);
    QFETCH(bool, warns);
    QCOMPARE(KQRFileSizeCheck::exceeds(bytes, limit), warns);
}

void TestFileSize::checkAfterOpen_data()
{
    QTest::addColumn<QStringList>("extra");
    QTest::addColumn<int>("limit");
    QTest::addColumn<bool>("asked");
    QTest::newRow("above the limit") << QStringList{} << 1 << true;
    QTest::newRow("at the default limit") << QStringList{} << -1 << false;
    QTest::newRow("stored threshold 0") << QStringList{} << 0 << false;
    QTest::newRow("warning declined before")
        << QStringList{"INSERT INTO meta (key, value) VALUES ('NoFileSizeWarning', '1')"} << 1 << false;
    QTest::newRow("already exported")
        << QStringList{"INSERT INTO meta (key, value) VALUES ('exportedTo', '/x.wl2')"} << 1 << false;
}

void TestFileSize::checkAfterOpen()
{
    QFETCH(QStringList, extra);
    QFETCH(int, limit);
    QFETCH(bool, asked);
    // Limits of 0 or more are stored in the setting; -1 leaves it unset so the default applies.
    if (limit >= 0)
        QSettings().setValue(KQRFileSizeConfigDialog::FileSizeSettingsKey, limit);
    QVERIFY(openLargeDocument(extra));
    QStringList messages;
    // Not again, no export: the choice is stored in the file and nothing else happens.
    const auto dialog = [&](const QString &message) {
        messages << message;
        return KQRFileSizeCheck::Choice{true, false};
    };
    // run returns whether the dialog was shown, which each data row states as asked.
    QCOMPARE(KQRFileSizeCheck::run(doc.get(), dialog), asked);
    if (!asked) {
        QVERIFY(messages.isEmpty());
        QVERIFY(host->calls.isEmpty());
        return;
    }
    QCOMPARE(messages,
             QStringList{"Diese Datei hat eine Größe von 2 MB.\nSie können eine Folgedatei anlegen, indem "
                         "Sie die Stammdaten exportieren."});
    // The ticked choice is written with a single save through the host, and the document stays on
    // the same file.
    QCOMPARE(host->calls, QStringList{"save 0 1"});
    QCOMPARE(doc->getFilepath(), path);
    doc->closeDocument();
    // Read straight from the closed file, the stored choice is 1.
    QCOMPARE(value(path, "SELECT value FROM meta WHERE key = 'NoFileSizeWarning'").toString(),
             QStringLiteral("1"));
    QCOMPARE(doc->openDocument(path), 0);
    // After reopening, the stored choice keeps the dialog away, so the callback has still run only
    // once.
    QVERIFY(!KQRFileSizeCheck::run(doc.get(), dialog));
    QCOMPARE(messages.size(), 1);
}

void TestFileSize::checkOffersExport()
{
    QSettings().setValue(KQRFileSizeConfigDialog::FileSizeSettingsKey, 1);
    QVERIFY(openLargeDocument());
    const QString target = env->file(QStringLiteral("folge-%1.wl2").arg(round));
    prompter->answerText(target);
    // The callback leaves the tick off and asks for an export; the prompter supplies the
    // follow-up's file name.
    QVERIFY(KQRFileSizeCheck::run(doc.get(), [](const QString &) {
        return KQRFileSizeCheck::Choice{false, true};
    }));
    // The last host call opens the follow-up, which becomes the document's file.
    QCOMPARE(host->calls.last(), QStringLiteral("open %1 1 1").arg(target));
    QCOMPARE(doc->getFilepath(), target);
    // The small follow-up does not warn; the source is never warned about again.
    QVERIFY(!KQRFileSizeCheck::run(doc.get(), [](const QString &) { return KQRFileSizeCheck::Choice{}; }));
    doc->closeDocument();
    // The source records where it was exported to and, with the tick off, has no NoFileSizeWarning
    // row; the exportedTo row alone stops further warnings, as the "already exported" row of
    // checkAfterOpen shows.
    QCOMPARE(value(path, "SELECT value FROM meta WHERE key = 'exportedTo'").toString(), target);
    QVERIFY(value(path, "SELECT value FROM meta WHERE key = 'NoFileSizeWarning'").isNull());
}

// Only a button click reads the checkbox: Escape reports neither the tick nor an export even when
// ticked, while Abbrechen keeps the tick but declines the export.
void TestFileSize::fileSizeDialogButtons_data()
{
    QTest::addColumn<bool>("ticked");
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("dontShowAgain");
    QTest::addColumn<bool>("doExport");
    QTest::newRow("ticked, Abbrechen") << true << "cancelButton" << true << false;
    QTest::newRow("unticked, OK") << false << "okButton" << false << true;
    QTest::newRow("ticked, OK") << true << "okButton" << true << true;
    QTest::newRow("closed without button") << true << "" << false << false;
}

void TestFileSize::fileSizeDialogButtons()
{
    QFETCH(bool, ticked);
    QFETCH(QString, button);
    QFETCH(bool, dontShowAgain);
    QFETCH(bool, doExport);
    KQRFileSizeDialog dialog(nullptr, "Meldung");
    dialog.show();
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Datei-Information"));
    QCOMPARE(dialog.findChild<QLabel *>("messageLabel")->text(), QStringLiteral("Meldung"));
    QCOMPARE(dialog.findChild<QLabel *>("dontShowAgainLabel")->text(),
             QStringLiteral("für diese Datei nicht mehr anzeigen"));
    dialog.findChild<QCheckBox *>("dontShowAgainCheckBox")->setChecked(ticked);
    if (button.isEmpty())
        QTest::keyClick(&dialog, Qt::Key_Escape);
    else
        QTest::mouseClick(dialog.findChild<QPushButton *>(button), Qt::LeftButton);
    // Every way of closing, by button or by Escape, hides the dialog.
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.dontShowAgain(), dontShowAgain);
    QCOMPARE(dialog.doExport(), doExport);
}

// For each dialog: its settings key, the value shown while nothing is stored, and the spin box
// maximum and step.
void TestFileSize::settingDialogs_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("defaultValue");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("step");
    QTest::newRow("file size") << "size"
                               << "file/FileSize" << 100 << 2000 << 10;
    QTest::newRow("backups") << "backups"
                             << "file/NumberOfBackups" << 5 << 25 << 1;
}

void TestFileSize::settingDialogs()
{
    QFETCH(QString, kind);
    QFETCH(QString, key);
    QFETCH(int, defaultValue);
    QFETCH(int, maximum);
    QFETCH(int, step);
    // A new dialog each time, so the second showing reads the stored value again.
    auto make = [&]() -> std::unique_ptr<KQRNumberSettingDialog> {
        if (kind == "size")
            return std::make_unique<KQRFileSizeConfigDialog>();
        return std::make_unique<KQRBackupConfigDialog>();
    };
    auto spin = [](QDialog *d) { return d->findChild<QSpinBox *>("valueSpinBox"); };
    auto click = [](QDialog *d, const char *name) {
        QTest::mouseClick(d->findChild<QPushButton *>(name), Qt::LeftButton);
    };

    // Without a stored value the dialog shows the value in effect.
    auto dialog = make();
    dialog->show();
    QCOMPARE(spin(dialog.get())->value(), defaultValue);
    QCOMPARE(spin(dialog.get())->maximum(), maximum);
    QCOMPARE(spin(dialog.get())->singleStep(), step);
    // BackupRotation reads the same setting, so it reports the default while nothing is stored.
    if (kind == "backups")
        QCOMPARE(BackupRotation::numberOfBackups(), defaultValue);

    // OK stores the value; 0 is a value like any other.
    spin(dialog.get())->setValue(0);
    click(dialog.get(), "okButton");
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    // The setting holds 0 rather than being removed.
    QCOMPARE(QSettings().value(key).toString(), QStringLiteral("0"));

    // "Standardeinstellung" then "Abbrechen" stores nothing; the next showing reads the setting again.
    dialog = make();
    dialog->show();
    QCOMPARE(spin(dialog.get())->value(), 0);
    click(dialog.get(), "defaultButton");
    // Standardeinstellung only resets the spin box; Abbrechen afterwards leaves the stored 0 in
    // place, and BackupRotation follows it.
    QCOMPARE(spin(dialog.get())->value(), defaultValue);
    click(dialog.get(), "cancelButton");
    QCOMPARE(dialog->result(), int(QDialog::Rejected));
    QCOMPARE(QSettings().value(key).toInt(), 0);
    if (kind == "backups")
        QCOMPARE(BackupRotation::numberOfBackups(), 0);
}

QTEST_MAIN(TestFileSize)
#include "tst_filesize.moc"
