/*
 * Draws the sample project's pictures with QPainter onto 800 x 600 RGB images: a building site
 * whose storeys, roof or scaffolding and crane follow a stage value, and a wall close-up with a
 * zigzag crack circled in red. Both pictures are finished by stamp, which lays a translucent
 * caption bar along the bottom edge. jpeg encodes an image into an in-memory byte array, and
 * thumbnail scales it down to fit 240 x 240.
 */
#include "samplephotos.h"

#include <QBuffer>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace
{
const int W = 800;
const int H = 600;

// Writes the caption left-aligned and vertically centred in the bottom 40 pixels, over a black
// band with alpha 140. It is called last, so nothing else is painted over the caption.
void stamp(QPainter &p, const QString &caption)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(22);
    p.setFont(f);
    p.fillRect(QRect(0, H - 40, W, 40), QColor(0, 0, 0, 140));
    p.setPen(Qt::white);
    p.drawText(QRect(16, H - 40, W - 32, 40), Qt::AlignVCenter | Qt::AlignLeft, caption);
}
} // namespace

QImage SamplePhotos::buildingSite(double stage, int variant, const QString &caption)
{
    QImage img(W, H, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, H * 0.6);
    // Variants 1, 4, 7 and so on get an overcast sky with four clouds, each shifted right by 13
    // pixels per variant. The other variants get a clear blue gradient.
    const bool cloudy = variant % 3 == 1;
    sky.setColorAt(0, cloudy ? QColor(150, 160, 175) : QColor(80, 140, 215));
    sky.setColorAt(1, cloudy ? QColor(200, 205, 210) : QColor(195, 225, 250));
    p.fillRect(img.rect(), sky);
    if (cloudy) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(235, 235, 240));
        for (int i = 0; i < 4; ++i)
            p.drawEllipse(QPointF(120 + i * 180 + variant * 13, 90 + (i % 2) * 30), 90, 35);
    }
    // ground
    p.fillRect(QRect(0, int(H * 0.68), W, H), QColor(125, 100, 70));
    p.fillRect(QRect(0, int(H * 0.68), W, 12), QColor(90, 140, 70));

    // the building grows with the stage: foundation, then storeys, then the roof
    const int left = 170 + (variant % 2) * 30;
    const int width = 430;
    const int base = int(H * 0.70);
    p.setPen(QPen(QColor(60, 60, 60), 2));
    p.setBrush(QColor(170, 170, 165));
    p.drawRect(QRect(left - 10, base - 14, width + 20, 18));
    // Stage 0.5 gives int(1.501) = 1 storey, and stage 1.0 gives 3 storeys. The small addend keeps
    // rounding from dropping a storey for a stage computed as a fraction.
    const int storeys = int(stage * 3.0 + 0.001);
    const int storeyH = 80;
    for (int s = 0; s < storeys; ++s) {
        const int top = base - 14 - (s + 1) * storeyH;
        p.setBrush(QColor(200, 120, 90));
        p.drawRect(QRect(left, top, width, storeyH));
        p.setBrush(QColor(70, 90, 110));
        for (int wx = 0; wx < 5; ++wx)
            p.drawRect(QRect(left + 25 + wx * 82, top + 20, 40, 42));
    }
    // The roof appears only from stage 0.99. Below that, scaffolding reaches 20 pixels above the
    // top storey. Under a third of a stage, the scaffolding still rises one storey high over the
    // bare foundation.
    if (stage >= 0.99) {
        const int top = base - 14 - storeys * storeyH;
        p.setBrush(QColor(140, 60, 45));
        p.drawPolygon(QPolygon(
            {QPoint(left - 20, top), QPoint(left + width / 2, top - 90), QPoint(left + width + 20, top)}));
    } else {
        // scaffolding and a crane while the work goes on
        p.setPen(QPen(QColor(210, 170, 40), 3));
        const int top = base - 14 - std::max(1, storeys) * storeyH - 20;
        for (int x = left - 20; x <= left + width + 20; x += 50)
            p.drawLine(x, base, x, top);
        for (int y = base; y >= top; y -= 40)
            p.drawLine(left - 20, y, left + width + 20, y);
        p.setPen(QPen(QColor(230, 190, 30), 8));
        p.drawLine(90, base, 90, 60);
        p.drawLine(40, 75, 640, 75);
        p.setPen(QPen(QColor(40, 40, 40), 2));
        // The crane's load hangs lower with each variant: variant 2 puts it at y 184.
        p.drawLine(520, 75, 520, 170 + variant * 7);
        p.fillRect(QRect(500, 170 + variant * 7, 40, 20), QColor(120, 120, 120));
    }
    stamp(p, caption);
    return img;
}

QImage SamplePhotos::deficiency(int variant, const QString &caption)
{
    QImage img(W, H, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // a wall close-up with a crack or a damaged corner
    p.fillRect(img.rect(), QColor(205, 200, 190));
    p.setPen(QPen(QColor(185, 180, 170), 2));
    // Every other 50-pixel row starts 60 pixels in, so the 120-wide bricks are offset by half a
    // brick.
    for (int y = 0; y < H; y += 50)
        for (int x = (y / 50 % 2) * 60; x < W; x += 120)
            p.drawRect(QRect(x, y, 120, 50));
    p.setPen(QPen(QColor(60, 50, 45), 4));
    QPainterPath crack;
    crack.moveTo(200 + variant * 40, 60);
    int x = 200 + variant * 40;
    for (int y = 100; y < 520; y += 40) {
        // Each 40-pixel step moves the crack by -30, 0 or +30. For variant 0, the first step at y
        // 100 gives (2 % 3 - 1) * 30 = +30, so x becomes 230.
        x += ((y / 40 + variant) % 3 - 1) * 30;
        crack.lineTo(x, y);
    }
    p.setBrush(Qt::NoBrush);
    p.drawPath(crack);
    p.setPen(QPen(QColor(220, 40, 30), 6));
    // The ellipse is centred on the crack's last x, so it rings the end of the crack.
    p.drawEllipse(QPointF(x, 330), 140, 220);
    stamp(p, caption);
    return img;
}

QByteArray SamplePhotos::jpeg(const QImage &image, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", quality);
    return bytes;
}

QImage SamplePhotos::thumbnail(const QImage &image)
{
    // Keeping the aspect ratio, an 800 x 600 picture becomes 240 x 180.
    return image.scaled(240, 240, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}
