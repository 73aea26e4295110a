#include <QtTest>
#include "photos/exif/kqrexif.h"
class TestExif : public QObject { Q_OBJECT private slots: void nothing() { QVERIFY(!getExifDataByFile("/nonexistent")); } };
QTEST_MAIN(TestExif)
#include "tst_exif.moc"
