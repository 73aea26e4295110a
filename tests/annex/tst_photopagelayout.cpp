#include "printing/cwkphotopagelayout.h"

#include <QtTest>

using Layout = CWkPhotoPageLayout;

namespace
{
// L=100, W=1000, body 200..1599 (height 1400), lh=40 (hl 20), gw=30 (hg 15).
Layout::Frame frame(int title = 0)
{
    Layout::Frame f;
    f.left = 100;
    f.width = 1000;
    f.bodyTop = 200;
    f.bodyHeight = 1400;
    f.bodyBottom = 1599;
    f.titleHeight = title;
    f.lineHeight = 40;
    f.gapWidth = 30;
    return f;
}

const QSize Land(3000, 2000);
const QSize Wide(4000, 2000);
const QSize Square(1000, 1000);
const QSize Port(2000, 3000);

QList<CPhoto> photos(const QString &orientations)
{
    QList<CPhoto> list;
    int id = 1;
    for (const QChar c : orientations) {
        if (c == 'P')
            list << CPhoto(id++, 2, 600, 800);
        else if (c == 'S')
            list << CPhoto(id++, 2, 700, 700);
        else
            list << CPhoto(id++, 2, 800, 600);
    }
    return list;
}
} // namespace

class TestPhotoPageLayout : public QObject
{
    Q_OBJECT

private slots:
    void cutting_data();
    void cutting();
    void landscapesOneAboveTheOther();
    void threeLandscapesCentreTheMiddleOne();
    void portraitGrid();
    void titleShiftsThePhotos();
    void mixedPages();
    void noOverlapAndInsideTheBody_data();
    void noOverlapAndInsideTheBody();
    void unknownCodeOrWrongCount();
    void tinyBodyStillLaysOut();
};

void TestPhotoPageLayout::cutting_data()
{
    QTest::addColumn<QString>("orientations");
    QTest::addColumn<QList<int>>("codes");
    QTest::newRow("empty") << "" << QList<int>{};
    QTest::newRow("P") << "P" << QList<int>{10};
    QTest::newRow("L") << "L" << QList<int>{1};
    QTest::newRow("square is landscape") << "S" << QList<int>{1};
    QTest::newRow("PLP") << "PLP" << QList<int>{12, 10};
    QTest::newRow("LPL") << "LPL" << QList<int>{3, 1};
    QTest::newRow("LLP") << "LLP" << QList<int>{2, 10};
    QTest::newRow("LPP") << "LPP" << QList<int>{5};
    QTest::newRow("PPL") << "PPL" << QList<int>{14};
    QTest::newRow("PPPL") << "PPPL" << QList<int>{13, 1};
    QTest::newRow("5xP") << "PPPPP" << QList<int>{15, 10};
    QTest::newRow("7xL") << "LLLLLLL" << QList<int>{4, 4, 1};
    QTest::newRow("LSP squares as L") << "LSP" << QList<int>{2, 10};
}

void TestPhotoPageLayout::cutting()
{
    QFETCH(QString, orientations);
    QFETCH(QList<int>, codes);
    const QList<CPhoto> list = photos(orientations);
    const QList<Layout::Page> pages = Layout::cutIntoPages(list);
    QList<int> got;
    QList<int> ids;
    for (const Layout::Page &p : pages) {
        got << p.code;
        QCOMPARE(p.photos.size(), Layout::photoCount(p.code));
        for (const CPhoto &ph : p.photos)
            ids << ph.id;
    }
    QCOMPARE(got, codes);
    // Every photo exactly once, in order.
    QCOMPARE(ids.size(), list.size());
    for (int i = 0; i < ids.size(); ++i)
        QCOMPARE(ids[i], i + 1);
}

void TestPhotoPageLayout::landscapesOneAboveTheOther()
{
    QList<int> measuredAt;
    const auto measure = [&](int k, int width) {
        measuredAt << width;
        return QSize(qMin(width, 150), 60 + 10 * k);
    };
    // A square first photo is narrower than the landscape after it.
    const auto s = Layout::layout(2, {Square, Land}, frame(), measure);
    QCOMPARE(s.size(), 2);
    // Box: trunc(0.7 * (1000 - 15)) = 689 by (1400 - 40) / 2 = 680.
    QCOMPARE(s[0].box, QSize(689, 680));
    QCOMPARE(s[0].photo, QRect(100, 200, 680, 680));
    QCOMPARE(s[1].photo.size(), QSize(689, 459));
    // The last photo stands on B - mh + 1 with mh the taller photo.
    QCOMPARE(s[1].photo.topLeft(), QPoint(100, 1599 - 680 + 1));
    // All captions wrap at the room beside the first photo and stand right of the widest.
    QCOMPARE(measuredAt, (QList<int>{1000 - 680 - 15, 1000 - 680 - 15}));
    QCOMPARE(s[0].caption.x(), 100 + 689 + 15);
    QCOMPARE(s[1].caption.x(), 100 + 689 + 15);
    // Level with the lower edge of their photo.
    QCOMPARE(s[0].caption.bottom(), s[0].photo.bottom());
    QCOMPARE(s[1].caption.bottom(), s[1].photo.bottom());
    QCOMPARE(s[1].caption.height(), 70);

    // A code 1 caption taller than its photo is cut to the photo's height.
    const auto one = Layout::layout(1, {Wide}, frame(), [](int, int w) { return QSize(w, 5000); });
    QCOMPARE(one[0].box, QSize(689, 1400));
    QCOMPARE(one[0].photo, QRect(100, 200, 689, 344));
    QCOMPARE(one[0].caption, QRect(100 + 689 + 15, 200, 1000 - 689 - 15, 344));
}

void TestPhotoPageLayout::threeLandscapesCentreTheMiddleOne()
{
    const auto s = Layout::layout(4, {Wide, Wide, Wide}, frame(), [](int, int) { return QSize(10, 10); });
    QCOMPARE(s.size(), 3);
    QCOMPARE(s[0].box, QSize(689, (1400 - 80) / 3));
    const int mh = 344;
    QCOMPARE(s[0].photo, QRect(100, 200, 689, mh));
    QCOMPARE(s[1].photo.y(), 200 + mh + 40 + (1400 - 3 * mh - 80) / 2);
    QCOMPARE(s[2].photo.y(), 1599 - mh + 1);
    // Half-way: equal gaps above and below the middle photo.
    QCOMPARE(s[1].photo.top() - s[0].photo.bottom(), s[2].photo.top() - s[1].photo.bottom());
}

void TestPhotoPageLayout::portraitGrid()
{
    // r = (1400 - 20 - 40) / 2 = 670; box (1000 - 30) / 2 = 485 by trunc(0.85 * 650) = 552; room 98.
    const auto measure = [](int k, int width) {
        if (k == 3)
            return QSize(0, 0); // the missing fourth caption is an empty text
        return QSize(width - 10 * k, 50 + 30 * k);
    };
    const auto s = Layout::layout(13, {Port, Port, Square}, frame(), measure);
    QCOMPARE(s.size(), 3);
    QCOMPARE(s[0].box, QSize(485, 552));
    QCOMPARE(s[0].photo, QRect(100, 200, 368, 552));
    QCOMPARE(s[1].photo, QRect(100 + 1000 - 368 - 1, 200, 368, 552));
    // Upper captions share the larger size of captions 1 and 2, below their photos.
    QCOMPARE(s[0].caption, QRect(100, 200 + 552 + 20 - 1, 368, 80));
    QCOMPARE(s[1].caption, QRect(100 + 1000 - 368 - 1, 200 + 552 + 20 - 1, 368, 80));
    // Slot 3 at the lower left standing on its caption band, which ends on B.
    // Caption 3 (110 high) is cut to the room of 98.
    QCOMPARE(s[2].photo, QRect(100, 1599 - 485 - 98 - 20, 485, 485));
    QCOMPARE(s[2].caption, QRect(100, 1599 - 98, 465, 98));
    QCOMPARE(s[2].caption.bottom(), 1599 - 1);

    // A right caption sized by a wider left photo's caption would reach past the text area;
    // it moves left under its photo instead.
    const auto wide = Layout::layout(11, {QSize(2400, 3000), Port}, frame(), measure);
    QCOMPARE(wide[0].photo.width(), 441);
    QCOMPARE(wide[1].photo.x(), 100 + 1000 - 368 - 1);
    QCOMPARE(wide[1].caption, QRect(100 + 1000 - 441, 200 + 552 + 19, 441, 80));
}

void TestPhotoPageLayout::titleShiftsThePhotos()
{
    const auto measure = [](int, int) { return QSize(100, 30); };
    for (int code : {1, 3, 10, 12, 14}) {
        QVector<QSize> sizes;
        const int n = Layout::photoCount(code);
        const QString seq = code == 1 ? "L" : code == 3 ? "LP" : code == 10 ? "P" : code == 12 ? "PL" : "PPL";
        for (int k = 0; k < n; ++k)
            sizes << (seq[k] == 'P' ? Port : Land);
        const auto plain = Layout::layout(code, sizes, frame(0), measure);
        const auto titled = Layout::layout(code, sizes, frame(120), measure);
        QVERIFY2(titled[0].photo.y() == 320, qPrintable(QString::number(code)));
        QCOMPARE(plain[0].photo.y(), 200);
    }
    // Code 10: the whole box height follows H - t.
    const auto a = Layout::layout(10, {Port}, frame(0), measure);
    const auto b = Layout::layout(10, {Port}, frame(120), measure);
    QCOMPARE(a[0].box.height(), Layout::truncFactor(0.85L, (1400 - 60) / 2 - 20));
    QCOMPARE(b[0].box.height(), Layout::truncFactor(0.85L, (1280 - 60) / 2 - 20));
}

void TestPhotoPageLayout::mixedPages()
{
    const auto measure = [](int, int w) { return QSize(w, 45); };
    // Code 3: landscape on top, portrait at the foot, captions to their right.
    const auto c3 = Layout::layout(3, {Land, Port}, frame(), measure);
    QCOMPARE(c3[0].box, QSize(689, (1400 - 120) / 2));
    QCOMPARE(c3[0].photo, QRect(100, 200, 689, 459));
    QCOMPARE(c3[1].box, QSize((1000 - 15) / 2, 1400 - 459 - 120));
    QCOMPARE(c3[1].photo.size(), QSize(492, 738));
    QCOMPARE(c3[1].photo.topLeft(), QPoint(100, 1599 - 738));
    QCOMPARE(c3[0].caption, QRect(100 + 689 - 1 + 15, 200 + 459 - 2 - 45 + 1, 1000 - 689 - 15, 45));
    QCOMPARE(c3[1].caption.bottom(), 1599 - 2);
    QCOMPARE(c3[1].caption.x(), 100 + 492 - 1 + 15);

    // Code 5: two portraits side by side at the foot with a common caption band.
    const auto c5 = Layout::layout(5, {Land, Port, Port}, frame(),
                                   [](int k, int w) { return QSize(w - 100 * k, 20 * k); });
    const int h1 = 459; // box 689 x 680
    const int R = 1400 - h1 - 20 - 120;
    const int ph = Layout::truncFactor(0.9L, R);
    QCOMPARE(c5[1].box, QSize(485, ph));
    const int ch = qMin(40, R - ph); // the taller caption, cut to the room
    QCOMPARE(c5[1].caption, QRect(100, 1599 - 20 - ch, 485 - 100, ch));
    QCOMPARE(c5[2].caption.size(), c5[1].caption.size());
    QCOMPARE(c5[2].photo.topLeft(),
             QPoint(100 + 1000 - c5[2].photo.width(), 1599 - c5[2].photo.height() - ch - 40));

    // Code 12: the landscape at the foot is scaled first; the portrait's box depends on it.
    const auto c12 = Layout::layout(12, {Port, Land}, frame(), measure);
    QCOMPARE(c12[1].box, QSize(689, (1400 - 40) / 2));
    QCOMPARE(c12[1].photo, QRect(100, 1599 - 459 + 1, 689, 459));
    QCOMPARE(c12[0].box, QSize(492, 1400 - 459 - 120));
    QCOMPARE(c12[1].caption.bottom(), 1599);
    QCOMPARE(c12[1].caption.x(), 100 + 689 + 15);
    QCOMPARE(c12[0].caption.bottom(), 200 + c12[0].photo.height() - 1);

    // Code 14: portraits on top with their own captions below, the landscape at the foot.
    const auto c14 =
        Layout::layout(14, {Port, Square, Land}, frame(), [](int k, int) { return QSize(300 + k, 2000); });
    QCOMPARE(c14[2].photo, QRect(100, 1599 - 459, 689, 459));
    const int pb = Layout::truncFactor(0.9L, 1400 - 459 - 20 - 120);
    QCOMPARE(c14[0].box, QSize(485, pb));
    QCOMPARE(c14[0].caption, QRect(100, 200 + c14[0].photo.height() + 19, 300,
                                   1400 - 459 - c14[0].photo.height() - 20 - 120));
    QCOMPARE(c14[1].caption.size(), QSize(301, 1400 - 459 - c14[1].photo.height() - 20 - 120));
    QCOMPARE(c14[1].photo.x(), 100 + 1000 - c14[1].photo.width() - 1);
}

void TestPhotoPageLayout::noOverlapAndInsideTheBody_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("title");
    for (int code : {1, 2, 3, 4, 5, 10, 11, 12, 13, 14, 15})
        for (int title : {0, 150})
            QTest::addRow("code %d title %d", code, title) << code << title;
}

// With long captions every layout must keep photos and captions apart and inside the area.
void TestPhotoPageLayout::noOverlapAndInsideTheBody()
{
    QFETCH(int, code);
    QFETCH(int, title);
    const QString seq = QStringList{"", "L", "LL", "LP", "LLL", "LPP", "",    "",
                                    "", "",  "P",  "PP", "PL",  "PPP", "PPL", "PPPP"}[code];
    QVector<QSize> sizes;
    int k = 0;
    for (const QChar c : seq)
        sizes << (c == 'P' ? (k++ % 2 ? QSize(900, 1600) : Port) : (k++ % 2 ? QSize(3600, 1600) : Wide));
    const auto result = Layout::layout(code, sizes, frame(title), [](int, int w) { return QSize(w, 5000); });
    QCOMPARE(result.size(), sizes.size());
    const QRect area(100, 200 + title, 1000, 1400 - title);
    QList<QRect> all;
    for (const auto &s : result) {
        QVERIFY(!s.photo.isEmpty());
        QVERIFY2(area.contains(s.photo), qPrintable(QString("photo %1,%2 %3x%4")
                                                        .arg(s.photo.x())
                                                        .arg(s.photo.y())
                                                        .arg(s.photo.width())
                                                        .arg(s.photo.height())));
        QVERIFY(s.photo.width() <= s.box.width() && s.photo.height() <= s.box.height());
        QVERIFY(s.caption.height() >= 0);
        // Captions beside a photo end two rows above its lower edge and may start one row above it.
        if (!s.caption.isEmpty())
            QVERIFY2(area.adjusted(0, -1, 0, 0).contains(s.caption),
                     qPrintable(QString("caption %1,%2 %3x%4")
                                    .arg(s.caption.x())
                                    .arg(s.caption.y())
                                    .arg(s.caption.width())
                                    .arg(s.caption.height())));
        all << s.photo;
        if (!s.caption.isEmpty())
            all << s.caption;
    }
    for (int i = 0; i < all.size(); ++i)
        for (int j = i + 1; j < all.size(); ++j)
            QVERIFY2(!all[i].intersects(all[j]),
                     qPrintable(QString("rects %1 and %2 overlap").arg(i).arg(j)));
}

void TestPhotoPageLayout::unknownCodeOrWrongCount()
{
    const auto m = [](int, int) { return QSize(1, 1); };
    QVERIFY(Layout::layout(6, {Land}, frame(), m).isEmpty());
    QVERIFY(Layout::layout(2, {Land}, frame(), m).isEmpty());
    // A photo whose picture could not be read is laid out as 0 x 0.
    const auto s = Layout::layout(2, {QSize(), Land}, frame(), m);
    QCOMPARE(s[0].photo.size(), QSize(0, 0));
    QCOMPARE(s[1].photo.y(), 1599 - 459 + 1);
}

// Margins read from a hand-edited store can leave almost no body; every page must still
// get its photos placed (at least a pixel each) instead of failing or looping.
void TestPhotoPageLayout::tinyBodyStillLaysOut()
{
    Layout::Frame f = frame();
    f.bodyHeight = 10;
    f.bodyBottom = f.bodyTop + 9;
    f.width = 5;
    for (int code : {1, 2, 3, 4, 5, 10, 11, 12, 13, 14, 15}) {
        const QVector<QSize> sizes(Layout::photoCount(code), Land);
        const auto s = Layout::layout(code, sizes, f, [](int, int w) { return QSize(qMax(w, 0), 100); });
        QCOMPARE(s.size(), sizes.size());
        for (const auto &slot : s) {
            QVERIFY(slot.photo.width() >= 1 && slot.photo.height() >= 1);
            QVERIFY(slot.caption.height() >= 0 && slot.caption.width() >= 0);
        }
    }
}

QTEST_GUILESS_MAIN(TestPhotoPageLayout)
#include "tst_photopagelayout.moc"
