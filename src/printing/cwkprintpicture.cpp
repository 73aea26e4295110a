#include "printing/cwkprintpicture.h"

#include "document/images/imagebytes.h"
#include "document/images/kqrimageloader.h"
#include "printing/cwkprintout.h"

#include <QBuffer>
#include <QImageReader>
#include <QSqlDatabase>

#include <csetjmp>
#include <cstdio> // jpeglib.h needs FILE

#include <jpeglib.h>

namespace
{
struct JpegError {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    jpeg_progress_mgr progress;
    int scan = 0;
    qint64 scanBlocks = 0;
};

void jpegErrorExit(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<JpegError *>(info->err)->jump, 1);
}

void jpegNoMessage(j_common_ptr)
{
}

// A progressive JPEG's decoder walks the whole picture once per scan, and a file may hold
// thousands of scans: a few megabytes of a diary could keep a print run busy for minutes per
// photo. The work is bounded as it is for pictures taken in.
void jpegScanWork(j_common_ptr common)
{
    auto *info = reinterpret_cast<j_decompress_ptr>(common);
    auto *error = reinterpret_cast<JpegError *>(common->err);
    if (info->input_scan_number == error->scan)
        return;
    error->scan = info->input_scan_number;
    for (int c = 0; c < info->comps_in_scan; ++c)
        error->scanBlocks +=
            qint64(info->cur_comp_info[c]->width_in_blocks) * info->cur_comp_info[c]->height_in_blocks;
    if (error->scanBlocks > KQRImageLoader::MaxScanBlocks)
        std::longjmp(error->jump, 1);
}

bool isJpeg(const QByteArray &bytes)
{
    return bytes.size() >= 4 && uchar(bytes.at(0)) == 0xFF && uchar(bytes.at(1)) == 0xD8;
}

// Decodes a JPEG straight into 32-bit pixels (no detour through 24-bit rows), reduced by the
// decoder's DCT scaling to the smallest eighth of its size that still has the wanted pixels.
// Without out only the header is read, for the size (no image reader's plugin lookup).
// False for what it does not take (no JPEG, CMYK) or cannot read; refused is set where
// reading it would cost more than a picture taken in may (then no other reader tries it).
bool decodeJpeg(const QByteArray &bytes, const QSize &wanted, std::vector<uchar> *scratch, QImage *out,
                QSize *size = nullptr, bool *refused = nullptr)
{
    if (!isJpeg(bytes))
        return false;
    jpeg_decompress_struct info;
    JpegError error;
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = jpegErrorExit;
    error.manager.output_message = jpegNoMessage;
    jpeg_create_decompress(&info);
    // Nothing with a destructor lives in this frame between here and the end.
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&info);
        if (out)
            *out = QImage();
        if (refused && error.scanBlocks > KQRImageLoader::MaxScanBlocks)
            *refused = true;
        return false;
    }
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char *>(bytes.constData()),
                 static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    if (size)
        *size = QSize(int(info.image_width), int(info.image_height));
    if (!out) {
        jpeg_destroy_decompress(&info);
        return size && !size->isEmpty();
    }
    if (info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    if (info.progressive_mode) {
        // Its coefficients are kept for the whole picture, 128 bytes per block.
        qint64 blocks = 0;
        for (int c = 0; c < info.num_components; ++c)
            blocks += qint64(info.comp_info[c].width_in_blocks) * info.comp_info[c].height_in_blocks;
        if (blocks * 128 > KQRImageLoader::MaxDecodeBytes) {
            jpeg_destroy_decompress(&info);
            if (refused)
                *refused = true;
            return false;
        }
    }
    error.progress.progress_monitor = jpegScanWork;
    info.progress = &error.progress;
    info.out_color_space = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRA : JCS_EXT_ARGB; // alpha 0xff
    info.scale_denom = 8;
    info.scale_num = 8;
    for (unsigned int n = 1; n < 8; ++n) {
        const qint64 w = (qint64(info.image_width) * n + 7) / 8;
        const qint64 h = (qint64(info.image_height) * n + 7) / 8;
        if (w >= wanted.width() && h >= wanted.height()) {
            info.scale_num = n;
            break;
        }
    }
    jpeg_start_decompress(&info);
    const int width = int(info.output_width), height = int(info.output_height);
    if (scratch) {
        scratch->resize(size_t(width) * size_t(height) * 4);
        *out = QImage(scratch->data(), width, height, width * 4, QImage::Format_RGB32);
    } else {
        *out = QImage(width, height, QImage::Format_RGB32);
    }
    if (out->isNull()) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = out->scanLine(int(info.output_scanline));
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}
} // namespace

CWkPrintPicture CWkPrintPicture::ofImage(qint64 imageId, QByteArray *bytes)
{
    QByteArray own;
    QByteArray *into = bytes ? bytes : &own;
    storedBytes(imageId, into);
    CWkPrintPicture picture(*into);
    picture.m_imageId = imageId;
    return picture;
}

bool CWkPrintPicture::storedBytes(qint64 imageId, QByteArray *bytes)
{
    return ImageBytes::read(CWkPrintout::database(), imageId, "image", bytes);
}

CWkPrintPicture::CWkPrintPicture(const QByteArray &bytes) : m_bytes(bytes)
{
    if (!decodeJpeg(m_bytes, QSize(), nullptr, nullptr, &m_size)) {
        m_size = QSize();
        QBuffer buffer;
        buffer.setData(m_bytes);
        if (buffer.open(QIODevice::ReadOnly)) {
            QImageReader reader(&buffer);
            reader.setDecideFormatFromContent(true);
            if (ImageBytes::acceptedKind(reader))
                m_size = reader.size();
        }
    }
    // Printed as missing, not decoded.
    if (!ImageBytes::withinBudget(m_size))
        m_size = QSize();
}

QImage CWkPrintPicture::forPlace(const QSize &place, Qt::AspectRatioMode mode,
                                 std::vector<uchar> *scratch) const
{
    if (isNull() || place.isEmpty())
        return QImage();
    const QSize fitted = m_size.scaled(place, mode);
    const QSize wanted(qMax(1, qMin(fitted.width(), m_size.width())),
                       qMax(1, qMin(fitted.height(), m_size.height())));
    QImage image;
    bool refused = false;
    if (!decodeJpeg(m_bytes, wanted, scratch, &image, nullptr, &refused)) {
        if (refused)
            return QImage();
        QBuffer buffer;
        buffer.setData(m_bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        reader.setDecideFormatFromContent(true);
        if (wanted != m_size)
            reader.setScaledSize(wanted);
        image = reader.read();
    }
    // Up to a quarter more pixels per side than the place has are drawn as they are (the page
    // scales them, the picture only gains); more are scaled once. Scaling by a few percent
    // costs more than the extra pixels do.
    const auto close = [&](int have, int need) { return have * 4 <= need * 5; };
    if (!image.isNull() && image.size() != wanted &&
        !(mode == Qt::KeepAspectRatio && image.width() >= wanted.width() &&
          image.height() >= wanted.height() && close(image.width(), wanted.width()) &&
          close(image.height(), wanted.height())))
        image = image.scaled(wanted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image;
}
