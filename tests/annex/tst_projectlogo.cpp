/*
 * Tests the project logo panel, the logo dialog and CWkPrintPicture against an SQLite document
 * that init builds fresh for every test. Each document has one kqr row and one image row holding
 * logo 1, a 300 x 100 blue JPEG with alignment 2. The helpers in the anonymous namespace read and
 * write through the panel's named connection. ScriptedPrompter queues the text that the insert
 * button's prompt receives and records every message, so tests can count Warning and Critical
 * prompts. Most tests click panel buttons, call accept(), and then check the image rows, the kqr
 * logo columns and the global doc_modified flag.
 */
#include "../images/imagefixture.h"
#include "document/documenthost.h"
#include "document/kqrdocument.h"
#include "platform/scriptedprompter.h"
#include "printing/cwkconfig.h"
#include "printing/cwkprintpicture.h"
#include "printing/cwkprojectlogodialog.h"
#include "printing/cwkprojectlogopanel.h"
#include "schemadocumentfixture.h"
#include "testenv.h"

#include <QBuffer>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabWidget>
#include <QtTest>

#include <memory>

namespace
{
// Uses the connection registered under the panel's connection name, so every helper sees the same
// database the panel writes to.
QSqlDatabase db()
{
    return QSqlDatabase::database(CWkProjectLogoPanel::ConnectionName);
}

// Returns the first column of the first row as an int. A failed statement or an empty result stops
// the whole run through qFatal rather than returning 0, so a count check cannot pass by accident.
int scalar(const QString &sql)
{
    QSqlQuery q(db());
    if (!q.exec(sql) || !q.next())
        qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
    return q.value(0).toInt();
}

QImage solid(int w, int h, QColor color)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(color);
    return img;
}

// Stores the same JPEG bytes as both image and thumbnail, with the thumbnail size recorded as 1 x
// 1. It returns the new row id, and any failure aborts the run.
int insertImage(const QImage &img)
{
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "JPEG");
    QSqlQuery q(db());
    q.prepare("INSERT INTO image (image,image_ct,image_width,image_height,thumbnail,thumbnail_ct,"
              "thumbnail_width,thumbnail_height) VALUES (?,'image/jpeg',?,?,?,'image/jpeg',1,1)");
    q.addBindValue(bytes);
    q.addBindValue(img.width());
    q.addBindValue(img.height());
    q.addBindValue(bytes);
    if (!q.exec())
        qFatal("%s", qPrintable(q.lastError().text()));
    return q.lastInsertId().toInt();
}

struct Logo {
    int id;
    int align;
};
// Index 0 reads the first logo's columns and any other index reads logo2. Neither exec nor next is
// checked, so a missing row converts both values to 0.
Logo logo(int index)
{
    QSqlQuery q(db());
    q.exec(index == 0 ? "SELECT logo_image_id,logo_align FROM kqr"
                      : "SELECT logo2_image_id,logo2_align FROM kqr");
    q.next();
    return {q.value(0).toInt(), q.value(1).toInt()};
}

// The optional outputs are filled only when the row exists. For a missing id the result is a null
// QImage and the outputs are left untouched.
QImage storedImage(int id, QSize *thumbnailSize = nullptr, QByteArray *raw = nullptr)
{
    QSqlQuery q(db());
    q.prepare(
        "SELECT image,thumbnail_width,thumbnail_height,image_width,image_height FROM image WHERE id=:id");
    q.bindValue(":id", id);
    if (!q.exec() || !q.next())
        return QImage();
    if (thumbnailSize)
        *thumbnailSize = QSize(q.value(1).toInt(), q.value(2).toInt());
    if (raw)
        *raw = q.value(0).toByteArray();
    return QImage::fromData(q.value(0).toByteArray());
}
} // namespace

class TestProjectLogo : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void okCases_data();
    void okCases();
    void storedSizes_data();
    void storedSizes();
    void picturesFromOutside_data();
    void picturesFromOutside();
    void transparentPngBecomesWhiteJpeg();
    void failedStatementRollsBack();
    void missingPictureRowShowsEmptyPanel();
    void picturesBeyondTheBudgetAreNotDecoded();
    void dialogOkStoresBothAndCancelNothing();
    void chosenAlignmentSurvivesResize();
    void settingsOpenThePhotoSizeDialog();

private:
    QString writePicture(const QString &name, const QImage &img);
    // Created once in initTestCase and kept for all tests. It supplies the paths of the database
    // and picture files.
    std::unique_ptr<TestEnv> m_env;
    std::unique_ptr<KQRDocument> m_doc;
    QString m_dbPath;
    // Id of logo 1's image row, set anew by every init.
    int m_logo1 = 0;
};

void TestProjectLogo::initTestCase()
{
    m_env = std::make_unique<TestEnv>();
}

// A fresh document with logo 1 (centred) and no logo 2.
void TestProjectLogo::init()
{
    // The static counter gives each test its own database file (doc1.wl2, doc2.wl2, ...), so no
    // test sees rows left by another.
    static int n = 0;
    m_dbPath = m_env->file(QString("doc%1.wl2").arg(++n));
    QVERIFY(SchemaDocumentFixture::build(
        m_dbPath, {"INSERT INTO kqr (id,name,logo_image_id,logo_align,headline_left,headline_center,"
                   "headline_right,footer_left,footer_center,footer_right,createdate,entrycounter,"
                   "email_subject,email_body,display_empty_categories) "
                   "VALUES (1,'P',0,0,'','','','','','','2020-01-01T00:00:00',0,'','',0)"}));
    m_doc = std::make_unique<KQRDocument>();
    QVERIFY(m_doc->attachConnection(m_dbPath));
    m_logo1 = insertImage(solid(300, 100, Qt::blue));
    QSqlQuery q(db());
    // Alignment values as the tests use them: 1 left, 2 centred, 3 right. The dialog test checks
    // that 2 shows the centre button checked.
    QVERIFY(q.exec(QString("UPDATE kqr SET logo_image_id=%1, logo_align=2").arg(m_logo1)));
    // Cleared after setup so that tests can check whether accept() or a dialog marked the document
    // changed.
    doc_modified = false;
}

void TestProjectLogo::cleanup()
{
    // Every test must finish with no transaction left open on the document.
    QCOMPARE(m_doc->transactionDepth(), 0);
    m_doc->detachConnection();
    m_doc.reset();
}

QString TestProjectLogo::writePicture(const QString &name, const QImage &img)
{
    const QString path = m_env->file(name);
    img.save(path);
    return path;
}

void TestProjectLogo::okCases_data()
{
    QTest::addColumn<int>("panel");
    QTest::addColumn<QString>("actions"); // r remove, i insert, c choose "Rechts"
    QTest::addColumn<int>("imageRows");
    QTest::addColumn<bool>("keepsOldRow"); // logo 1's row still exists
    QTest::addColumn<int>("align");        // stored alignment of the panel's logo
    QTest::addColumn<bool>("hasLogo");

    // Worked case "remove, insert": the old row goes, one new row is added, and the new logo is
    // aligned left (1), so the count is 1 and keepsOldRow is false.
    QTest::newRow("no change") << 0 << "" << 1 << true << 2 << true;
    QTest::newRow("alignment only") << 0 << "c" << 1 << true << 3 << true;
    QTest::newRow("remove") << 0 << "r" << 0 << false << 0 << false;
    QTest::newRow("remove, insert") << 0 << "ri" << 1 << false << 1 << true;
    QTest::newRow("insert replaces") << 0 << "i" << 1 << false << 1 << true;
    QTest::newRow("insert twice") << 0 << "ii" << 1 << false << 1 << true;
    QTest::newRow("second logo, no change") << 1 << "" << 1 << true << 0 << false;
    QTest::newRow("second logo, insert") << 1 << "i" << 2 << true << 3 << true;
    QTest::newRow("second logo, remove empty") << 1 << "r" << 1 << true << 0 << false;
}

void TestProjectLogo::okCases()
{
    QFETCH(int, panel);
    QFETCH(QString, actions);
    QFETCH(int, imageRows);
    QFETCH(bool, keepsOldRow);
    QFETCH(int, align);
    QFETCH(bool, hasLogo);

    QByteArray before;
    storedImage(m_logo1, nullptr, &before);
    const QString file = writePicture("new.png", solid(200, 80, Qt::green));
    ScriptedPrompter prompter;
    CWkProjectLogoPanel p(panel);
    for (const QChar a : actions) {
        // Taken before the action, because the alignment check after a remove only applies when
        // there was a picture to remove.
        const bool hadPicture = !p.image.isNull();
        if (a == 'r') {
            p.removeButton->click();
            // After removing a picture the first logo sits left, the second right.
            if (hadPicture)
                QVERIFY((panel == 0 ? p.leftButton : p.rightButton)->isChecked());
        } else if (a == 'i') {
            prompter.answerText(file);
            p.insertButton->click();
            // After an insert the first logo sits left, the second right.
            QVERIFY((panel == 0 ? p.leftButton : p.rightButton)->isChecked());
        } else if (a == 'c') {
            p.rightButton->setChecked(true);
        }
    }
    // accept() writes the changes; no Critical message may appear on success.
    QVERIFY(p.accept());
    QVERIFY2(prompter.count(Prompter::Critical) == 0, qPrintable(prompter.dump()));

    QCOMPARE(scalar("SELECT COUNT(*) FROM image"), imageRows);
    // Checks whether logo 1's original row still exists and compares that with keepsOldRow.
    QCOMPARE(scalar(QString("SELECT COUNT(*) FROM image WHERE id=%1").arg(m_logo1)) == 1, keepsOldRow);
    const Logo stored = logo(panel);
    QCOMPARE(stored.align, align);
    QCOMPARE(stored.id != 0, hasLogo);
    if (hasLogo)
        QVERIFY(!storedImage(stored.id).isNull());
    // Limited to panel 0 because only the first logo's stored id can equal m_logo1.
    if (keepsOldRow && panel == 0) {
        // The unchanged logo keeps its row and its bytes: no re-encoding.
        QByteArray after;
        storedImage(m_logo1, nullptr, &after);
        QCOMPARE(after, before);
        QCOMPARE(stored.id, m_logo1);
    }
    QVERIFY(doc_modified);

    // A second OK on the same panel stores nothing new.
    QVERIFY(p.accept());
    QCOMPARE(scalar("SELECT COUNT(*) FROM image"), imageRows);
    QCOMPARE(logo(panel).id, stored.id);
}

void TestProjectLogo::storedSizes_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("stored");
    QTest::addColumn<QSize>("thumbnail");
    // Worked numbers with a limit of 1000: 3000 x 2000 becomes 1000 x 2000*1000/3000 = 666 after
    // truncation, with a 240 x 160 thumbnail. 100 x 50 is kept as it is, and its thumbnail becomes
    // 240 x 120 at the same ratio.
    QTest::newRow("large is reduced") << QSize(3000, 2000) << QSize(1000, 666) << QSize(240, 160);
    QTest::newRow("small stays, thumbnail enlarged") << QSize(100, 50) << QSize(100, 50) << QSize(240, 120);
}

void TestProjectLogo::storedSizes()
{
    QFETCH(QSize, picture);
    QFETCH(QSize, stored);
    QFETCH(QSize, thumbnail);
    // Sets the size limit under foto/imagesize before the panel is built.
    QSettings().setValue("foto/imagesize", 1000);
    ScriptedPrompter prompter;
    CWkProjectLogoPanel p(1);
    prompter.answerText(writePicture("big.jpg", solid(picture.width(), picture.height(), Qt::red)));
    p.insertButton->click();
    QVERIFY(p.accept());
    QSize thumb;
    const QImage img = storedImage(logo(1).id, &thumb);
    QCOMPARE(img.size(), stored);
    QCOMPARE(thumb, thumbnail);
    QCOMPARE(scalar(QString("SELECT image_width FROM image WHERE id=%1").arg(logo(1).id)), stored.width());
    // The file dialog's folder is remembered as the next start folder.
    QCOMPARE(CWkConfig::self()->logoDirectory, QFileInfo(m_env->file("big.jpg")).absolutePath());
}

void TestProjectLogo::picturesFromOutside_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QSize>("stored"); // invalid: refused, the panel keeps its logo
    QTest::addColumn<QString>("message");
    using namespace ImageFixture;
    // A 30000-square header is accepted and reduced to the 1000 limit, while a 65500-square one
    // must be refused with a message containing the given text.
    QTest::newRow("JPEG header of 30000 x 30000")
        << jpegDeclaring(QSize(30000, 30000)) << 1000 << QSize(1000, 1000) << QString();
    QTest::newRow("JPEG header of 65500 x 65500")
        << jpegDeclaring(QSize(65500, 65500)) << 1000 << QSize() << "zu groß";
    QTest::newRow("SVG named .jpg")
        << QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40\" height=\"30\"/>") << 1000
        << QSize() << "ist kein Bild in einem der Formate";
    QTest::newRow("not a picture") << QByteArray("Logo") << 1000 << QSize() << "ist kein Bild";
    // Even with the largest int as the limit, the 6000 x 3000 picture is expected to be stored as
    // 5000 x 2500.
    QTest::newRow("limit beyond the range")
        << encoded(solid(6000, 3000, Qt::red), "PNG") << 2147483647 << QSize(5000, 2500) << QString();
}

void TestProjectLogo::picturesFromOutside()
{
    QFETCH(QByteArray, content);
    QFETCH(int, limit);
    QFETCH(QSize, stored);
    QFETCH(QString, message);
    QSettings().setValue("foto/imagesize", limit);
    const QString path = m_env->file("outside.jpg");
    QVERIFY(ImageFixture::writeFile(path, content));
    ScriptedPrompter prompter;
    CWkProjectLogoPanel p(0);
    prompter.answerText(path);
    p.insertButton->click();
    QVERIFY(p.accept());
    // An invalid stored size marks a refusal. There must be exactly one Warning with the expected
    // text, logo 1 must stay in place, and only its image row may remain.
    if (!stored.isValid()) {
        QVERIFY2(prompter.count(Prompter::Warning) == 1 && prompter.hasText(message),
                 qPrintable(prompter.dump()));
        QCOMPARE(logo(0).id, m_logo1);
        QCOMPARE(scalar("SELECT COUNT(*) FROM image"), 1);
        return;
    }
    QVERIFY2(prompter.count(Prompter::Warning) == 0, qPrintable(prompter.dump()));
    QCOMPARE(storedImage(logo(0).id).size(), stored);
}

void TestProjectLogo::transparentPngBecomesWhiteJpeg()
{
    // Fully transparent except for a red rectangle covering x 40..79 and y 20..39. Pixel (60,30)
    // lies inside the rectangle and (2,2) in the transparent area.
    QImage png(120, 60, QImage::Format_ARGB32);
    png.fill(Qt::transparent);
    QPainter(&png).fillRect(40, 20, 40, 20, Qt::red);
    const QString file = writePicture("transparent.png", png);
    ScriptedPrompter prompter;
    CWkProjectLogoPanel p(0);
    prompter.answerText(file);
    p.insertButton->click();
    QVERIFY(p.accept());
    QByteArray raw;
    const QImage img = storedImage(logo(0).id, nullptr, &raw);
    // Every JPEG stream starts with the FF D8 start-of-image marker.
    QVERIFY(raw.startsWith("\xFF\xD8")); // JPEG
    QCOMPARE(scalar(QString("SELECT COUNT(*) FROM image WHERE id=%1 AND image_ct='image/jpeg' AND "
                            "thumbnail_ct='image/jpeg'")
                        .arg(logo(0).id)),
             1);
    const QColor corner = img.pixelColor(2, 2);
    // The thresholds leave room for JPEG compression error around pure white and pure red.
    QVERIFY2(corner.red() > 245 && corner.green() > 245 && corner.blue() > 245, qPrintable(corner.name()));
    const QColor centre = img.pixelColor(60, 30);
    QVERIFY2(centre.red() > 200 && centre.green() < 60, qPrintable(centre.name()));
}

void TestProjectLogo::failedStatementRollsBack()
{
    QSqlQuery q(db());
    // The trigger aborts every UPDATE on kqr with the text 'gesperrt', so accept() fails after the
    // image rows have already been changed.
    QVERIFY(q.exec("CREATE TRIGGER refuse BEFORE UPDATE ON kqr BEGIN SELECT RAISE(ABORT, 'gesperrt'); END"));
    ScriptedPrompter prompter;
    CWkProjectLogoPanel p(0);
    prompter.answerText(writePicture("new.png", solid(50, 50, Qt::green)));
    p.insertButton->click();
    QVERIFY(!p.accept());
    QCOMPARE(prompter.count(Prompter::Critical), 1);
    // The Critical message must name the failing statement and carry the database's error text.
    QVERIFY2(prompter.hasText("update_kqr") && prompter.hasText("gesperrt"), qPrintable(prompter.dump()));
    // The insert of the new picture and the delete of the old one are undone.
    QCOMPARE(scalar("SELECT COUNT(*) FROM image"), 1);
    QCOMPARE(logo(0).id, m_logo1);
    QCOMPARE(logo(0).align, 2);
    QVERIFY(!doc_modified);
    // No transaction is left open.
    QCOMPARE(m_doc->transactionDepth(), 0);
    // Starting and rolling back a new transaction shows that the connection is not stuck inside
    // one.
    QVERIFY(db().transaction());
    QVERIFY(db().rollback());
}

void TestProjectLogo::missingPictureRowShowsEmptyPanel()
{
    QSqlQuery q(db());
    // Id 999 points to no image row. The panel must open empty without a Critical message, and
    // accept() then stores id 0 with alignment 0.
    QVERIFY(q.exec("UPDATE kqr SET logo2_image_id=999, logo2_align=3"));
    ScriptedPrompter prompter;
    CWkProjectLogoPanel p(1);
    QVERIFY(p.image.isNull());
    QCOMPARE(prompter.count(Prompter::Critical), 0);
    QVERIFY(p.accept());
    QCOMPARE(logo(1).id, 0);
    QCOMPARE(logo(1).align, 0);
}

void TestProjectLogo::picturesBeyondTheBudgetAreNotDecoded()
{
    // 81 million pixels in a few kilobytes; decoded, the logo would take hundreds of megabytes.
    const QByteArray bomb = ImageFixture::monoPng(9000, 9000);
    // The 9000 x 9000 picture is refused both as a whole and when scaled to a place. The 4000 x
    // 3000 one passes and reports its full size.
    QVERIFY(CWkPrintPicture(bomb).isNull());
    QVERIFY(CWkPrintPicture(bomb).forPlace(QSize(300, 300), Qt::KeepAspectRatio).isNull());
    QCOMPARE(CWkPrintPicture(ImageFixture::monoPng(4000, 3000)).size(), QSize(4000, 3000));

    QSqlQuery q(db());
    // Replaces logo 1's bytes with the oversized PNG so that the panel meets it when it loads the
    // stored logo at construction.
    QVERIFY(q.prepare("UPDATE image SET image = :bytes WHERE id = :id"));
    q.bindValue(":bytes", bomb);
    q.bindValue(":id", m_logo1);
    QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    ScriptedPrompter prompter;
    CWkProjectLogoPanel p(0);
    QVERIFY(p.image.isNull());
    QCOMPARE(prompter.count(Prompter::Critical), 0);
}

void TestProjectLogo::dialogOkStoresBothAndCancelNothing()
{
    ScriptedPrompter prompter;
    {
        // The inner block destroys the cancelled dialog before the database is checked, so nothing
        // it held can still be written.
        CWkProjectLogoDialog dialog;
        QCOMPARE(dialog.windowTitle(), QString("Logo bearbeiten"));
        QVERIFY(dialog.cancelButton->isDefault());
        QVERIFY(!dialog.settingsButton->isEnabled());
        dialog.panel1->removeButton->click();
        prompter.answerText(writePicture("two.png", solid(40, 40, Qt::yellow)));
        dialog.panel2->insertButton->click();
        dialog.cancelButton->click();
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
    }
    QCOMPARE(logo(0).id, m_logo1);
    QCOMPARE(logo(1).id, 0);
    QVERIFY(!doc_modified);

    CWkProjectLogoDialog dialog;
    // Centred because init stored alignment 2 for logo 1.
    QVERIFY(dialog.panel1->centreButton->isChecked());
    dialog.panel1->removeButton->click();
    prompter.answerText(writePicture("two.png", solid(40, 40, Qt::yellow)));
    dialog.panel2->insertButton->click();
    dialog.okButton->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(logo(0).id, 0);
    QVERIFY(logo(1).id != 0);
    QCOMPARE(logo(1).align, 3);
    // One row remains: logo 1's row was deleted and the new second logo was added.
    QCOMPARE(scalar("SELECT COUNT(*) FROM image"), 1);
    QVERIFY(doc_modified);
}

void TestProjectLogo::chosenAlignmentSurvivesResize()
{
    // The user's choice of alignment stays when the window is resized before OK, also for a
    // picture just inserted.
    ScriptedPrompter prompter;
    CWkProjectLogoDialog dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Right on the first panel should be stored as 3, and centre on the second as 2.
    dialog.panel1->rightButton->click();
    dialog.tabs->setCurrentIndex(1);
    prompter.answerText(writePicture("two.png", solid(40, 40, Qt::yellow)));
    dialog.panel2->insertButton->click();
    dialog.panel2->centreButton->click();
    dialog.resize(dialog.size() + QSize(120, 90));
    // Waits until the resize has reached the panel shown in the current tab before the tabs are
    // switched back.
    QTRY_COMPARE(dialog.panel2->size(), dialog.tabs->currentWidget()->size());
    dialog.tabs->setCurrentIndex(0);
    QCoreApplication::processEvents();
    QVERIFY(dialog.panel1->rightButton->isChecked());
    QVERIFY(dialog.panel2->centreButton->isChecked());
    dialog.okButton->click();
    QCOMPARE(logo(0).id, m_logo1);
    QCOMPARE(logo(0).align, 3);
    QCOMPARE(logo(1).align, 2);
}

void TestProjectLogo::settingsOpenThePhotoSizeDialog()
{
    QWidget *openedWith = nullptr;
    // photoSizeDialog is a static hook; replacing it captures the parent that the settings button
    // passes.
    CWkProjectLogoDialog::photoSizeDialog = [&](QWidget *parent) { openedWith = parent; };
    CWkProjectLogoDialog dialog;
    QCOMPARE(dialog.tabs->tabText(0), QString("Erstes Logo"));
    QCOMPARE(dialog.tabs->tabText(1), QString("Zweites Logo"));
    QVERIFY(dialog.settingsButton->isEnabled());
    dialog.settingsButton->click();
    QCOMPARE(openedWith, static_cast<QWidget *>(&dialog));
    // Reset so that later tests and dialogs do not call the lambda, which refers to this test's
    // local variable.
    CWkProjectLogoDialog::photoSizeDialog = nullptr;
}

QTEST_MAIN(TestProjectLogo)
#include "tst_projectlogo.moc"
