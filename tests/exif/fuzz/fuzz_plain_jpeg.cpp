// libFuzzer target for the JPEG a PDF takes as stored: what a diary's photo holds is read
// segment by segment and its plain form cut out of it.

#include "printing/pdfphotopass.h"

#include <QByteArray>
#include <QSize>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t length)
{
    if (length > 1024 * 1024)
        return 0;
    const QByteArray data(reinterpret_cast<const char *>(bytes), int(length));
    QSize size;
    int components = 0;
    const QByteArray plain = PdfPhotoPass::plainJpeg(data, &size, &components);
    if (plain.isEmpty())
        return 0;
    // Never more than it was given, whole from start to end marker, and plain already.
    if (plain.size() > data.size() || !plain.startsWith("\xFF\xD8") || !plain.endsWith("\xFF\xD9") ||
        size.isEmpty() || (components != 1 && components != 3))
        __builtin_trap();
    QSize again;
    int againComponents = 0;
    if (PdfPhotoPass::plainJpeg(plain, &again, &againComponents) != plain || again != size ||
        againComponents != components)
        __builtin_trap();
    return 0;
}
