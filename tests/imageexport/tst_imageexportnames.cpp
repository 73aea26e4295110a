/*
 * Checks the naming helpers of the image export on their own. It covers the default file name
 * built from document path, report number, photo id and kind, the suffix for each format index,
 * the joining of a name onto a folder, and the start folder kept in the settings. Each fileName
 * row also passes the built name to pathInFolder, to show that the result stays inside the chosen
 * folder whatever the number holds.
 */
#include "photos/export/imageexportnames.h"
#include "testenv.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QtTest>

class TestImageExportNames : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { env = std::make_unique<TestEnv>(); }
    void fileName_data();
    void fileName();
    void extensions();
    void startFolder();

private:
    std::unique_ptr<TestEnv> env;
};

void TestImageExportNames::fileName_data()
{
    QTest::addColumn<QString>("document");
    QTest::addColumn<QString>("number");
    QTest::addColumn<int>("photoId");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("expected");

    // The name joins the document's base name, "Bericht", the number up to its first blank, the
    // word for the kind and the id padded to four digits. For example, "/Projekte/Neubau.wl2",
    // "007 (Entwurf)", 42 and kind 2 give Neubau, 007, Mängel and 0042.
    QTest::newRow("draft, deficiency") << "/Projekte/Neubau.wl2"
                                       << "007 (Entwurf)" << 42 << 2 << "Neubau_Bericht_007_Mängel_0042";
    // An empty document path drops the document part together with its underscore, and a
    // five-digit id is written unpadded.
    QTest::newRow("never saved, five-digit id") << ""
                                                << "3" << 12345 << 5 << "Bericht_3_Baustoffe_12345";
    QTest::newRow("draft with letter") << "/a/B.wl2"
                                       << "012a (Entwurf)" << 1 << 1 << "B_Bericht_012a_Leistungsstand_0001";
    QTest::newRow("number with letter") << "/a/B.wl2"
                                        << "012a" << 7 << 3 << "B_Bericht_012a_Behinderungen_0007";
    QTest::newRow("two digits") << "/a/B.wl2"
                                << "12" << 7 << 4 << "B_Bericht_12_Baumaßnahmen_0007";
    // The number must begin with a digit: "abc" leaves the number part empty but keeps both
    // underscores around it.
    QTest::newRow("no leading digit") << "/a/B.wl2"
                                      << "abc" << 7 << 2 << "B_Bericht__Mängel_0007";
    // Only the last suffix is cut from the document name, so the dot in "Neubau.2016" stays.
    QTest::newRow("dotted document") << "/a/Neubau.2016.wl2"
                                     << "1" << 7 << 2 << "Neubau.2016_Bericht_1_Mängel_0007";
    // Kind 9 has no word, so the word is dropped together with its underscore.
    QTest::newRow("unknown kind") << "/a/B.wl2"
                                  << "1" << 7 << 9 << "B_Bericht_1_0007";
    // A slash, backslash, control character or NUL after the leading characters becomes one
    // underscore and ends the number, so "12/3" gives "12_" and the 3 is lost.
    QTest::newRow("slash after digits") << "/a/B.wl2"
                                        << "12/3" << 42 << 2 << "B_Bericht_12__Mängel_0042";
    QTest::newRow("trailing slash kept whole") << "/a/B.wl2"
                                               << "1/" << 42 << 2 << "B_Bericht_1__Mängel_0042";
    QTest::newRow("backslash") << "/a/B.wl2"
                               << "7\\x" << 42 << 2 << "B_Bericht_7__Mängel_0042";
    // White space ends the number without adding an underscore, just as the blank before
    // "(Entwurf)" does.
    QTest::newRow("line break counts as white space")
        << "/a/B.wl2" << QString("5\n9") << 42 << 2 << "B_Bericht_5_Mängel_0042";
    QTest::newRow("control character") << "/a/B.wl2"
                                       << QString("5\x01"
                                                  "9")
                                       << 42 << 2 << "B_Bericht_5__Mängel_0042";
    QTest::newRow("NUL") << "/a/B.wl2" << QString::fromUtf16(u"5\u0000x", 3) << 42 << 2
                         << "B_Bericht_5__Mängel_0042";
    QTest::newRow("only dots") << "/a/B.wl2"
                               << ".." << 42 << 2 << "B_Bericht__Mängel_0042";
    // In the document name the backslash and the tab each become an underscore.
    QTest::newRow("backslash and tab in document") << "/a/Bau\\\tHof.wl2"
                                                   << "1" << 42 << 2 << "Bau__Hof_Bericht_1_Mängel_0042";
}

void TestImageExportNames::fileName()
{
    QFETCH(QString, document);
    QFETCH(QString, number);
    QFETCH(int, photoId);
    QFETCH(int, kind);
    QFETCH(QString, expected);
    const QString name = ImageExportNames::createFilename4ImageExport(document, number, photoId, kind);
    QCOMPARE(name, expected);
    // Whatever the number holds, the file lands directly in the chosen folder.
    const QString folder = env->file(QStringLiteral("out"));
    const QString path = ImageExportNames::pathInFolder(folder, name, QStringLiteral(".png"));
    QCOMPARE(QFileInfo(path).absolutePath(), QDir(folder).absolutePath());
}

void TestImageExportNames::extensions()
{
    // Format indexes 0, 1 and 5 give ".png"; 2, 3 and 4 give JPEG, TIFF and BMP.
    const QStringList expected{".png", ".png", ".jpg", ".tif", ".bmp", ".png"};
    for (int format = 0; format <= 5; ++format)
        QCOMPARE(ImageExportNames::extensionOfFormat(format), expected.at(format));
    // A name that is ".." or holds a slash yields an empty path rather than one outside "/x".
    QVERIFY(ImageExportNames::pathInFolder("/x", "..", "").isEmpty());
    QVERIFY(ImageExportNames::pathInFolder("/x", "a/b", ".png").isEmpty());
}

void TestImageExportNames::startFolder()
{
    using namespace ImageExportNames;
    // A stored export folder comes first, then the given argument, then "currentDirectory", and
    // last the home folder.
    QSettings().clear();
    QCOMPARE(readImageExportPathFromSettings(QString()), QDir::homePath());
    QSettings().setValue("currentDirectory", "/zuletzt");
    QCOMPARE(readImageExportPathFromSettings(QString()), QString("/zuletzt"));
    QCOMPARE(readImageExportPathFromSettings("/projekte"), QString("/projekte"));
    // Saving an empty path removes the key instead of storing an empty value, so the next read
    // falls through to the other sources.
    saveImageExportPathToSettings(QString());
    QVERIFY(!QSettings().contains(ImageExportPathKey));
    saveImageExportPathToSettings("/export");
    QCOMPARE(QSettings().value("fileDialogPaths/imageExportPath").toString(), QString("/export"));
    QCOMPARE(readImageExportPathFromSettings("/projekte"), QString("/export"));
}

QTEST_MAIN(TestImageExportNames)
#include "tst_imageexportnames.moc"
