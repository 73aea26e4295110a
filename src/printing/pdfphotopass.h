#pragma once

#include <QByteArray>
#include <QRect>
#include <QSize>
#include <QVector>

#include <functional>

class QIODevice;
class QPainter;

// Photos go into a PDF as they are stored where their JPEG suits the page: the run draws a
// tiny stand-in in the photo's place, and once the PDF is written each stand-in's image object
// is swapped for the photo's own bytes. Decoding a photo and encoding it again was most of the
// time of a report with photos, and it lost quality a second time.
class PdfPhotoPass
{
public:
    // Reads a photo's stored bytes by its image id: once more when the file is rewritten, so a
    // run of years holds no photo in memory or in a side file until then.
    using Reader = std::function<bool(qint64 imageId, QByteArray *bytes)>;

    explicit PdfPhotoPass(Reader reader);
    ~PdfPhotoPass();
    PdfPhotoPass(const PdfPhotoPass &) = delete;
    PdfPhotoPass &operator=(const PdfPhotoPass &) = delete;

    // Whether this Qt writes images in the layout the swap relies on; tried once per process.
    static bool available();

    // Draws the stand-in of the stored JPEG of image imageId into target and notes the photo
    // for the swap. False, with nothing drawn, for a picture that has to be drawn decoded: no
    // plain JPEG (see plainJpeg), or far more pixels than the place prints.
    bool draw(QPainter &painter, const QRect &target, const QByteArray &stored, qint64 imageId);
    bool isEmpty() const { return m_photos.isEmpty(); }

    // Writes the PDF Qt wrote (size bytes at data) into out with each stand-in swapped for its photo;
    // false when a stand-in is not found as drawn (not the file of this run, or not laid out as
    // Qt writes it), a photo no longer reads as it was drawn, or out fails.
    bool write(const char *data, qint64 size, QIODevice *out);
    // The same on a PDF held in memory; empty when it cannot be done.
    QByteArray applied(const QByteArray &pdf);

    // A baseline JPEG in grey or YCbCr without the segments that only describe it (Exif with
    // its camera and location, comments, colour profiles): what a PDF reader shows as the
    // printout's own decoder does. Empty for anything else: progressive, arithmetic or 12-bit
    // coding, CMYK or RGB components, a damaged or cut stream.
    static QByteArray plainJpeg(const QByteArray &bytes, QSize *size = nullptr, int *components = nullptr);

private:
    // plainJpeg's walk: the plain JPEG's length (0 when it is not taken), its bytes into out
    // where out is given.
    static qint64 plainLength(const QByteArray &bytes, QByteArray *out, QSize *size, int *components);

    struct Photo {
        qint64 imageId = 0;
        qint64 length = 0; // of its plain JPEG
        QSize size;
        int components = 3;
    };

    Reader m_read;
    QVector<Photo> m_photos;
    quint32 m_runMark = 0;
};
