// libFuzzer target for the Exif reader: feeds the input to the loader in
// pieces of varying size, decodes the block as well, and formats every entry.

#include "photos/exif/exifbuffer.h"
#include "photos/exif/exifrecords.h"
#include "photos/exif/exifvalue.h"
#include "photos/exif/kqrexif.h"

#include <cstring>
#include <initializer_list>

static void formatAll(KQRExifData *data)
{
    if (!data)
        return;
    for (KQRExifIFD *ifd : data->ifd) {
        for (unsigned i = 0; i < ifd->count; ++i) {
            for (unsigned size : {1u, 8u, 32u, 200u}) {
                char text[200];
                getExifEntryValue(ifd->entries[i], text, size);
                if (std::strlen(text) >= size)
                    __builtin_trap();
            }
        }
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t length)
{
    if (length > 200000)
        return 0;
    // The last byte picks the piece size, so window and chunk edges move.
    const size_t piece = length ? (bytes[length - 1] % 64) + 1 : 1;
    KQRExifBuffer *loader = createExifBuffer();
    if (!loader)
        return 0;
    for (size_t pos = 0; pos < length; pos += piece) {
        const size_t n = length - pos < piece ? length - pos : piece;
        if (!fillExifBuffer(loader, bytes + pos, uint32_t(n)))
            break;
    }
    KQRExifData *data = getExifData(loader);
    formatAll(data);
    freeExifData(data);
    unrefExifBuffer(loader);

    // The decoder on its own, for blocks that start with JPEG markers or the header.
    KQRExifMem *mem = createExifMem();
    KQRExifData *direct = createExifData(mem);
    unrefExifMem(mem);
    if (direct) {
        fillExifData(direct, bytes, uint32_t(length));
        formatAll(direct);
        freeExifData(direct);
    }
    return 0;
}
