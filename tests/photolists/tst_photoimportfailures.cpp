#include "../images/imagefixture.h"
#include "../newdoc/docfixture.h"
#include "platform/scriptedprompter.h"
#include "testenv.h"

#include "document/kqrsqltablemodel.h"
#include "photos/kqrimagemanagerwidget.h"

#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStorageInfo>
#include <QtTest>

#include <cerrno>
#include <cstring>
#include <memory>
#include <sched.h>
#include <sys/mount.h>

// A photo import that is killed, or that meets a full disk: what is stored is whole.
class TestPhotoImportFailures : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void killedImportLeavesWholePhotos();
    void fullDiskNamesTheSystemsReason();

private:
    // Pictures of noise, so each one costs real bytes and real work.
    QStringList writePictures(const QString &folder, int count, const QSize &size);
    // What a saved file says about its photos: the broken references and the positions.
    struct Photos {
        int photos = 0;
        int withoutPicture = 0;
        int picturesWithoutRow = 0;
        QStringList badPositions;
    };
    static Photos photosIn(const QString &file);

    std::unique_ptr<TestEnv> env;
    std::unique_ptr<ScriptedPrompter> prompter;
};

void TestPhotoImportFailures::initTestCase()
{
    env = std::make_unique<TestEnv>();
    prompter = std::make_unique<ScriptedPrompter>();
    QSettings().setValue(QStringLiteral("foto/imagesize"), 300);
}

QStringList TestPhotoImportFailures::writePictures(const QString &folder, int count, const QSize &size)
{
    QDir().mkpath(folder);
    QRandomGenerator random(42);
    QStringList paths;
    for (int i = 0; i < count; ++i) {
        QImage image(size, QImage::Format_RGB32);
        for (int y = 0; y < size.height(); ++y) {
            QRgb *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < size.width(); ++x)
                line[x] = random.generate() | 0xFF000000u;
        }
        const QString path =
            QDir(folder).filePath(QStringLiteral("foto%1.jpg").arg(i, 2, 10, QLatin1Char('0')));
        if (ImageFixture::writeFile(path, ImageFixture::encoded(image, "JPEG")))
            paths << path;
    }
    return paths;
}

TestPhotoImportFailures::Photos TestPhotoImportFailures::photosIn(const QString &file)
{
    Photos found;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
        db.setDatabaseName(file);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            const auto value = [&db](const QString &sql) {
                QSqlQuery query(db);
                return query.exec(sql) && query.next() ? query.value(0).toInt() : -1;
            };
            found.photos = value(QStringLiteral("SELECT count(*) FROM entry_photo"));
            found.withoutPicture = value(QStringLiteral("SELECT count(*) FROM entry_photo p LEFT JOIN image "
                                                        "i ON i.id = p.photo_image_id WHERE i.id IS NULL"));
            found.picturesWithoutRow = value(QStringLiteral(
                "SELECT count(*) FROM image WHERE id NOT IN (SELECT photo_image_id FROM entry_photo WHERE "
                "photo_image_id IS NOT NULL) AND id NOT IN (SELECT logo_image_id FROM kqr WHERE "
                "logo_image_id IS "
                "NOT NULL) AND id NOT IN (SELECT logo2_image_id FROM kqr)"));
            // Positions 1..n in each report and kind.
            QSqlQuery groups(db);
            groups.exec(
                QStringLiteral("SELECT entry_id, type, count(*), min(pos), max(pos), count(DISTINCT pos) "
                               "FROM entry_photo GROUP BY entry_id, type"));
            while (groups.next()) {
                const int n = groups.value(2).toInt();
                if (groups.value(3).toInt() != 1 || groups.value(4).toInt() != n ||
                    groups.value(5).toInt() != n)
                    found.badPositions << QStringLiteral("report %1 kind %2: %3 rows, positions %4..%5")
                                              .arg(groups.value(0).toInt())
                                              .arg(groups.value(1).toInt())
                                              .arg(n)
                                              .arg(groups.value(3).toInt())
                                              .arg(groups.value(4).toInt());
            }
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("check"));
    return found;
}

void TestPhotoImportFailures::killedImportLeavesWholePhotos()
{
    const QString path = env->file(QStringLiteral("Absturz.wl2"));
    const QString pictures = env->file(QStringLiteral("kamera"));
    QCOMPARE(writePictures(pictures, 12, QSize(800, 600)).size(), 12);
    {
        KQRDocument doc;
        QVERIFY(doc.createDocument());
        // A leftover as killed imports of earlier versions left them: a picture without its row.
        QImage leftover(40, 30, QImage::Format_RGB32);
        leftover.fill(Qt::gray);
        QVERIFY(doc.createImage(QPixmap::fromImage(leftover)) > 0);
        QCOMPARE(doc.saveDocument(path), 0);
        QVERIFY(doc.closeDocument());
    }
    QCOMPARE(photosIn(path).picturesWithoutRow, 1);

    const QString child = QCoreApplication::applicationDirPath() + QStringLiteral("/photoimport_child");
    const quint32 seed = QRandomGenerator::global()->generate();
    QRandomGenerator random(seed);
    int imported = 0;
    for (int kill = 0; kill < 8; ++kill) {
        QProcess process;
        process.start(child, {path, pictures});
        // Generous: a whole application starts here, on a machine that may be busy.
        QVERIFY2(process.waitForReadyRead(60000),
                 qPrintable(QString::fromLocal8Bit(process.readAllStandardError())));
        // Killed somewhere in the import, most often between pictures.
        QTest::qWait(int(random.bounded(20, 400)));
        process.kill();
        QVERIFY(process.waitForFinished(10000));
        const QByteArray output = process.readAllStandardOutput();
        imported += output.count("imported ");
        QVERIFY2(output.startsWith("importing"),
                 qPrintable(QStringLiteral("kill %1 (seed %2): %3 %4")
                                .arg(kill)
                                .arg(seed)
                                .arg(QString::fromLocal8Bit(output),
                                     QString::fromLocal8Bit(process.readAllStandardError()))));
    }

    // Started again, the work is taken up and saved.
    prompter->clear();
    KQRDocument doc;
    QCOMPARE(doc.openDocument(path), 0);
    QCOMPARE(doc.saveDocument(), 0);
    QVERIFY(doc.closeDocument());
    const Photos found = photosIn(path);
    const QString where = QStringLiteral("seed %1, %2 rounds imported").arg(seed).arg(imported);
    QVERIFY2(found.photos > 0, qPrintable(where));
    QVERIFY2(found.withoutPicture == 0, qPrintable(where));
    QVERIFY2(found.picturesWithoutRow == 0, qPrintable(where));
    QVERIFY2(found.badPositions.isEmpty(),
             qPrintable(where + ": " + found.badPositions.join(QStringLiteral("; "))));
}

void TestPhotoImportFailures::fullDiskNamesTheSystemsReason()
{
    // A small file system of our own: a mount namespace of this process, a tmpfs in it.
    const QString disk = env->file(QStringLiteral("voll"));
    QVERIFY(QDir().mkpath(disk));
    if (::unshare(CLONE_NEWNS) != 0)
        QSKIP(qPrintable(
            QStringLiteral("no mount namespace here: %1").arg(QString::fromLocal8Bit(std::strerror(errno)))));
    QVERIFY(::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0);
    QVERIFY2(::mount("werkolog-test", QFile::encodeName(disk).constData(), "tmpfs", 0, "size=4m") == 0,
             std::strerror(errno));
    const auto unmount = qScopeGuard([disk] { ::umount2(QFile::encodeName(disk).constData(), MNT_DETACH); });

    const QStringList files = writePictures(env->file(QStringLiteral("baustelle")), 20, QSize(300, 225));
    QCOMPARE(files.size(), 20);
    const QString path = disk + QStringLiteral("/Voll.wl2");
    KQRDocument doc;
    QVERIFY(doc.createDocument());
    QCOMPARE(doc.saveDocument(path), 0);
    KQRImageManagerWidget window(1);
    window.slotDocumentOpened(&doc);
    window.setModel(1, doc.modelEntryAll()->data(0, QStringLiteral("id"), Qt::EditRole).toInt());

    // Room for a few pictures only.
    QFile filler(disk + QStringLiteral("/filler"));
    QVERIFY(filler.open(QIODevice::WriteOnly));
    const qint64 room = 600 * 1024;
    const qint64 fill = QStorageInfo(disk).bytesAvailable() - room;
    QVERIFY(fill > 0);
    QVERIFY(filler.write(QByteArray(int(fill), 'x')) == fill);
    filler.close();

    prompter->clear();
    const int added = window.importFiles(files);
    QVERIFY2(added > 0 && added < files.size(), qPrintable(QString::number(added)));
    QCOMPARE(prompter->log().size(), 1);
    const QString text = prompter->log().first().text;
    QVERIFY2(text.contains(QString::fromLocal8Bit(std::strerror(ENOSPC))), qPrintable(text));
    QVERIFY2(!text.contains(QStringLiteral("keine lesbaren Bilder")), qPrintable(text));
    // The pictures not stored are named, from the one the disk refused to the last.
    for (int i = added; i < files.size(); ++i)
        QVERIFY2(text.contains(QFileInfo(files[i]).fileName()), qPrintable(text));
    QVERIFY(!text.contains(QFileInfo(files[added - 1]).fileName() + QLatin1Char('\n')));

    // What was stored stays, whole: each row with its picture, in the window too.
    QCOMPARE(DocFixture::value(QStringLiteral("SELECT count(*) FROM entry_photo")).toInt(), added);
    QCOMPARE(DocFixture::value(QStringLiteral("SELECT count(*) FROM entry_photo p JOIN image i ON i.id = "
                                              "p.photo_image_id"))
                 .toInt(),
             added);
    QCOMPARE(window.photoModel()->rowCount(), added);

    // With room again, the document saves them.
    QVERIFY(QFile::remove(filler.fileName()));
    QCOMPARE(doc.saveDocument(), 0);
    QVERIFY(doc.closeDocument());
    const Photos found = photosIn(path);
    QCOMPARE(found.photos, added);
    QCOMPARE(found.withoutPicture, 0);
    QCOMPARE(found.picturesWithoutRow, 0);
}

QTEST_MAIN(TestPhotoImportFailures)
#include "tst_photoimportfailures.moc"
