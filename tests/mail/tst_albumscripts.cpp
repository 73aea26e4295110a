// The upload layout scripts: what they leave for the transfer (pages, page count, pictures).
#include "albumfixture.h"

#include "mail/kqrphotoalbumuploaddialog.h"
#include "platform/tempfolder.h"

#include <QRegularExpression>

// Each case fills the fixture report with photos, sets the document's album values, runs one
// upload script through KQRScriptEnv and then inspects the temp pages and the upload list it
// leaves.
class TestAlbumScripts : public QObject, AlbumFixture
{
    Q_OBJECT

    static QString readAll(const QString &path)
    {
        // Returns an empty string for an unreadable file, so a page that is absent fails the
        // "</html>" check instead of stopping the helper.
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

private slots:
    void initTestCase() { setUp(); }
    void init() { openAlbumDocument(); }

    // perPage 0 means all photos on one page. The "not chosen" row still yields one page, just
    // with no pictures. Examples: 12 photos at 5 give pages of 5, 5 and 2; 6 at 3 fill exactly 2
    // pages.
    void uploadLayoutsLeaveWhatTheTransferSends_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<int>("photos");
        QTest::addColumn<int>("perPage");
        QTest::addColumn<bool>("chosen");
        QTest::addColumn<int>("pages");
        QTest::newRow("table, 12 photos at 5 a page") << "photoalbum-tab.upload.js" << 12 << 5 << true << 3;
        QTest::newRow("column, all on one page") << "photoalbum.upload.js" << 7 << 7 << true << 1;
        QTest::newRow("comments, exactly full pages") << "photoalbum-ot.upload.js" << 6 << 3 << true << 2;
        QTest::newRow("no photos per page given") << "photoalbum-tab.upload.js" << 4 << 0 << true << 1;
        QTest::newRow("report not chosen") << "photoalbum.upload.js" << 4 << 2 << false << 1;
    }

    void uploadLayoutsLeaveWhatTheTransferSends()
    {
        QFETCH(QString, script);
        QFETCH(int, photos);
        QFETCH(int, perPage);
        QFETCH(bool, chosen);
        QFETCH(int, pages);

        const QList<int> images = addPhotos(photos);
        QCOMPARE(KQRPhotoAlbumUploadDialog::countPhotos(doc.get(), {report}), photos);
        doc->setPhotoAlbumFileName("fotos");
        doc->setPhotoAlbumFileSuffix("html");
        doc->setPhotoAlbumDir("fotos_images");
        doc->setPhotoAlbumPhotosPerPage(perPage);
        // report + 1000 is an id no report has, so the album lists no report of this document.
        doc->setPhotoAlbumEntryIds(chosen ? QList<int>{report} : QList<int>{report + 1000});
        // A value no run produces, so a script that never sets the page count fails the comparison
        // below.
        doc->setPhotoAlbumPageCnt(-7);
        doc->getFreeTempFile("pic"); // something asked for before must not count as the page

        KQRScriptEnv host;
        QSignalSpy errors(&host, &KQRScriptEnv::scriptErrorOccured);
        // An empty return means success; argument 2 of a caught scriptErrorOccured signal holds
        // the message shown on failure.
        QCOMPARE(host.processPhotoAlbum4Upload(doc.get(), script, QString()), QString());
        QVERIFY2(errors.isEmpty(), errors.isEmpty() ? "" : qPrintable(errors.first().at(2).toString()));

        QCOMPARE(doc->getPhotoAlbumPageCnt(), pages);
        const QString first = doc->getPhotoAlbumPageFile();
        QVERIFY(first.endsWith(".html"));
        QVERIFY(first.startsWith(TempFolder::path() + '/'));
        // Drops ".html" (5 characters). Further pages are stem_1.html up to stem_{pages-1}.html:
        // with 3 pages, stem_1 and stem_2 must exist and stem_3 must not.
        const QString stem = first.left(first.size() - 5);
        QStringList files{first};
        for (int i = 1; i < pages; ++i)
            files << QString("%1_%2.html").arg(stem).arg(i);
        for (const QString &file : files)
            QVERIFY2(QFile::exists(file), qPrintable(file));
        QVERIFY(!QFile::exists(QString("%1_%2.html").arg(stem).arg(pages)));

        // Every picture and thumbnail a page links is registered for the upload, and nothing else.
        const QList<QString> upload = doc->getListOfUploadImages();
        // Two files per photo: the picture image-N.jpg and its thumbnail image-N-thumbnail.jpg, as
        // the last checks show.
        QCOMPARE(upload.size(), chosen ? 2 * photos : 0);
        QStringList linked;
        // Captures the file name after the images folder set above, inside a quoted attribute.
        const QRegularExpression link("\"fotos_images/([^\"]+)\"");
        for (int p = 0; p < files.size(); ++p) {
            const QString html = readAll(files.at(p));
            QVERIFY(html.contains("</html>"));
            auto it = link.globalMatch(html);
            int onPage = 0;
            while (it.hasNext()) {
                linked << it.next().captured(1);
                ++onPage;
            }
            // Page p links twice the photos it holds: 12 at 5 gives 2 × min(5, 12 − 2 × 5) = 4
            // links on page 2; with perPage 0 it is 2 × min(4, 4) = 8 on the single page.
            const int expected = chosen ? 2 * qMin(perPage > 0 ? perPage : photos, photos - p * perPage) : 0;
            QCOMPARE(onPage, expected);
            // Pages link each other by their names on the server.
            QCOMPARE(html.contains(QString("href=\"fotos_%1.html\"").arg(p + 1)), p + 1 < pages);
            if (p > 0)
                QVERIFY(html.contains(p == 1 ? "href=\"fotos.html\""
                                             : QString("href=\"fotos_%1.html\"").arg(p - 1)));
        }
        QStringList registered;
        for (const QString &path : upload) {
            QVERIFY2(QFile::exists(path), qPrintable(path));
            registered << QFileInfo(path).fileName();
        }
        linked.sort();
        registered.sort();
        // Sorted on both sides, so order does not matter; equality means no linked file goes
        // unregistered and none is registered without a link.
        QCOMPARE(linked, registered);
        if (chosen) {
            QVERIFY(registered.contains(QString("image-%1.jpg").arg(images.first())));
            QVERIFY(registered.contains(QString("image-%1-thumbnail.jpg").arg(images.last())));
        }
    }

    // The probe throws its joined string unless every value matches, which would reach the error
    // spy; entry 4 is in the id list, entry 5 is not, hence 1 and 0.
    void albumValuesReachTheScript()
    {
        doc->setPhotoAlbumFileName("bau");
        doc->setPhotoAlbumFileSuffix("htm");
        doc->setPhotoAlbumDir("bau_images");
        doc->setPhotoAlbumPhotosPerPage(9);
        doc->setPhotoAlbumEntryIds({4, report});
        writeScript("common.js", "");
        writeScript("probe.js",
                    "document.setPhotoAlbumPageCnt(4);"
                    "var out = [document.getPhotoAlbumFileName(), document.getPhotoAlbumFileSuffix(),"
                    " document.getPhotoAlbumDir(), document.getPhotoAlbumPhotosPerPage(),"
                    " document.checkPhotoAlbumEntryId(4), document.checkPhotoAlbumEntryId(5)].join('|');"
                    "if (out !== 'bau|htm|bau_images|9|1|0') throw out;");
        KQRScriptEnv host;
        QSignalSpy errors(&host, &KQRScriptEnv::scriptErrorOccured);
        QCOMPARE(host.processPhotoAlbum4Upload(doc.get(), "probe.js", QString()), QString());
        QVERIFY2(errors.isEmpty(), errors.isEmpty() ? "" : qPrintable(errors.first().at(2).toString()));
        // The count the script set comes back through the document.
        QCOMPARE(doc->getPhotoAlbumPageCnt(), 4);
    }
};

QTEST_MAIN(TestAlbumScripts)
#include "tst_albumscripts.moc"
