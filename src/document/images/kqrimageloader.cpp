#include "document/images/kqrimageloader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <cmath>

const QList<QByteArray> &KQRImageLoader::acceptedFormats()
{
    static const QList<QByteArray> formats{"jpeg", "png", "bmp", "gif", "tiff", "webp"};
    return formats;
}

bool KQRImageLoader::decodesInStrips(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const auto byte = [&file](uchar *b) { return file.getChar(reinterpret_cast<char *>(b)); };
    uchar b = 0, marker = 0;
    if (!byte(&b) || b != 0xFF || !byte(&marker) || marker != 0xD8)
        return false;
    int frameComponents = 0;
    // Segments before the first scan: a bounded walk, whatever the file claims.
    for (int segment = 0; segment < 10000; ++segment) {
        do {
            if (!byte(&b))
                return false;
        } while (b != 0xFF);
        do {
            if (!byte(&marker))
                return false;
        } while (marker == 0xFF);
        if (marker == 0x01 || marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7))
            continue; // no length
        uchar high = 0, low = 0;
        if (marker == 0xD9 || !byte(&high) || !byte(&low))
            return false;
        const int length = (high << 8) | low;
        if (length < 2)
            return false;
        const qint64 next = file.pos() + length - 2;
        const bool frame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            // Only baseline and extended sequential Huffman frames decode in strips.
            if (marker != 0xC0 && marker != 0xC1)
                return false;
            const QByteArray header = file.read(6);
            if (header.size() != 6)
                return false;
            frameComponents = uchar(header.at(5));
        } else if (marker == 0xDA) {
            uchar scanComponents = 0;
            return byte(&scanComponents) && frameComponents > 0 && scanComponents == frameComponents;
        }
        if (!file.seek(next))
            return false;
    }
    return false;
}

QSize KQRImageLoader::decodedSize(bool stripwiseJpeg, const QSize &declared, int box, bool reduceToBox)
{
    // Pictures within the budget decode as they are unless the caller only wants them fitted
    // into the box; a JPEG too large for the budget is decoded at a reduced size always.
    const bool withinBudget = qint64(declared.width()) * declared.height() <= MaxPixels;
    if ((withinBudget && !reduceToBox) || !stripwiseJpeg || box < 1 ||
        (declared.width() <= box && declared.height() <= box))
        return declared;
    // The JPEG decoder scales by M/8 (M = 1..8), the smallest that still covers the target.
    const QSize target = declared.scaled(box, box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    const double factor = qMin(double(declared.width()) / qMax(1, target.width()),
                               double(declared.height()) / qMax(1, target.height()));
    const int m = qBound(1, int(std::ceil(8.0 / factor)), 8);
    return QSize(int((qint64(declared.width()) * m + 7) / 8), int((qint64(declared.height()) * m + 7) / 8));
}

QImage KQRImageLoader::load(const QString &path, int box, QString *refusal, bool reduceToBox)
{
    const QString name = QDir::toNativeSeparators(path);
    const auto refuse = [refusal](const QString &text) {
        if (refusal)
            *refusal = text;
        return QImage();
    };
    if (refusal)
        refusal->clear();
    if (!QFileInfo(path).isFile())
        return refuse(tr("Die Datei %1 konnte nicht gelesen werden.").arg(name));

    QImageReader reader(path);
    // The name's suffix says nothing; a vector file named ".jpg" stays a vector file.
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(false);
    const QByteArray format = reader.format().toLower();
    if (!acceptedFormats().contains(format))
        return refuse(
            tr("Die Datei %1 ist kein Bild in einem der Formate JPEG, PNG, BMP, GIF, TIFF oder WebP.")
                .arg(name));
    const QSize declared = reader.size();
    if (!declared.isValid() || declared.isEmpty())
        return refuse(tr("Die Datei %1 konnte nicht als Bild gelesen werden.").arg(name));
    const bool reducible = decodedSize(true, declared, box, reduceToBox) != declared;
    const bool stripwiseJpeg = format == "jpeg" && reducible && decodesInStrips(path);
    const QSize decoded = decodedSize(stripwiseJpeg, declared, box, reduceToBox);
    if (qint64(decoded.width()) * decoded.height() > MaxPixels)
        return refuse(tr("Das Bild %1 ist mit %2 × %3 Pixeln zu groß; es darf höchstens %4 Millionen Pixel "
                         "haben.")
                          .arg(name)
                          .arg(declared.width())
                          .arg(declared.height())
                          .arg(MaxPixels / 1000000));
    if (decoded != declared)
        reader.setScaledSize(declared.scaled(box, box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    const QImage image = reader.read();
    if (image.isNull())
        return refuse(tr("Die Datei %1 konnte nicht als Bild gelesen werden.").arg(name));
    return image;
}
