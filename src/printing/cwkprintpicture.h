#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <vector>

// A stored picture as a printout draws it. Its size comes from the header alone, so the page
// layout decodes nothing; the picture is decoded once, when its place on the page is known, and
// to no more pixels than that place has: a JPEG is reduced while it decodes (1/2, 1/4, 1/8 of
// its size at a fraction of the cost), so a camera photo is never decoded at full size only to
// be scaled down again.
class CWkPrintPicture
{
public:
    CWkPrintPicture() = default;
    explicit CWkPrintPicture(const QByteArray &bytes);
    // The picture of an image row of the document being printed; with bytes its bytes are read
    // into that array, so the memory of one photo serves the next. Null for a missing row.
    static CWkPrintPicture ofImage(qint64 imageId, QByteArray *bytes = nullptr);

    // The stored size; invalid when the bytes have no readable header.
    QSize size() const { return m_size; }
    bool isNull() const { return !m_size.isValid(); }
    const QByteArray &bytes() const { return m_bytes; }
    // The image row it was read from; 0 for bytes from elsewhere.
    qint64 imageId() const { return m_imageId; }
    // Reads the stored bytes of an image row of the document being printed.
    static bool storedBytes(qint64 imageId, QByteArray *bytes);
    // The picture for a place of the given device pixels, fitted by mode: as many pixels as the
    // place has where the picture has more, its own pixels where it has fewer (the page scales
    // them up as a larger copy would). Null when the bytes do not decode.
    // With scratch the pixels may live in it (reused from picture to picture, so a run does not
    // map and unmap megabytes per photo); such an image is valid until scratch is used again.
    QImage forPlace(const QSize &place, Qt::AspectRatioMode mode = Qt::KeepAspectRatio,
                    std::vector<uchar> *scratch = nullptr) const;

private:
    QByteArray m_bytes;
    QSize m_size;
    qint64 m_imageId = 0;
};
