#pragma once

// A progressive JPEG written with libjpeg and a scan script of our own: every coefficient of
// every component in a scan of its own, refined bit by bit, so the decoder walks the whole
// picture once per scan. Only where the build found libjpeg (WERKOLOG_HAVE_LIBJPEG).
#ifdef WERKOLOG_HAVE_LIBJPEG

#include <QByteArray>
#include <QSize>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

namespace ProgressiveJpeg
{

// Scans: 2 for DC, 3 x 63 x (bits + 1) for AC.
inline QByteArray manyScans(const QSize &size, int bits)
{
    jpeg_compress_struct cinfo;
    jpeg_error_mgr error;
    cinfo.err = jpeg_std_error(&error);
    jpeg_create_compress(&cinfo);
    unsigned char *buffer = nullptr;
    unsigned long length = 0;
    jpeg_mem_dest(&cinfo, &buffer, &length);
    cinfo.image_width = JDIMENSION(size.width());
    cinfo.image_height = JDIMENSION(size.height());
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 90, TRUE);
    std::vector<jpeg_scan_info> scans;
    scans.push_back({3, {0, 1, 2, 0}, 0, 0, 0, 1});
    for (int component = 0; component < 3; ++component)
        for (int k = 1; k <= 63; ++k)
            scans.push_back({1, {component, 0, 0, 0}, k, k, 0, bits});
    for (int bit = bits; bit >= 1; --bit)
        for (int component = 0; component < 3; ++component)
            for (int k = 1; k <= 63; ++k)
                scans.push_back({1, {component, 0, 0, 0}, k, k, bit, bit - 1});
    scans.push_back({3, {0, 1, 2, 0}, 0, 0, 1, 0});
    cinfo.scan_info = scans.data();
    cinfo.num_scans = int(scans.size());
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<unsigned char> row(size_t(size.width()) * 3);
    while (cinfo.next_scanline < cinfo.image_height) {
        const int y = int(cinfo.next_scanline);
        for (int x = 0; x < size.width(); ++x) {
            row[size_t(x) * 3] = (unsigned char)((x * 7 + y) & 255);
            row[size_t(x) * 3 + 1] = (unsigned char)((x ^ y) & 255);
            row[size_t(x) * 3 + 2] = (unsigned char)(128 + 100 * std::sin(x * 0.01 + y * 0.02));
        }
        JSAMPROW line = row.data();
        jpeg_write_scanlines(&cinfo, &line, 1);
    }
    jpeg_finish_compress(&cinfo);
    const QByteArray bytes(reinterpret_cast<const char *>(buffer), int(length));
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    return bytes;
}

} // namespace ProgressiveJpeg

#endif
