#include "document/images/kqrimageloader.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>

#include <cmath>

const QList<QByteArray> &KQRImageLoader::acceptedFormats()
{
    static const QList<QByteArray> formats{"jpeg", "png", "bmp", "gif", "tiff", "webp"};
    return formats;
}

QSize KQRImageLoader::decodedSize(const QByteArray &format, const QSize &declared, int box)
{
    // Pictures within the budget decode as they are, so ordinary photos come out exactly
    // as before; only a JPEG too large for it is decoded at a reduced size.
    if (qint64(declared.width()) * declared.height() <= MaxPixels || format != "jpeg" || box < 1 ||
        (declared.width() <= box && declared.height() <= box))
        return declared;
    // The JPEG decoder scales by M/8 (M = 1..8), the smallest that still covers the target.
    const QSize target = declared.scaled(box, box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    const double factor = qMin(double(declared.width()) / qMax(1, target.width()),
                               double(declared.height()) / qMax(1, target.height()));
    const int m = qBound(1, int(std::ceil(8.0 / factor)), 8);
    return QSize(int((qint64(declared.width()) * m + 7) / 8), int((qint64(declared.height()) * m + 7) / 8));
}

QImage KQRImageLoader::load(const QString &path, int box, QString *refusal)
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
    const QSize decoded = decodedSize(format, declared, box);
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
