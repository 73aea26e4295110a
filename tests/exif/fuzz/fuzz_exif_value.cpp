// libFuzzer target for the value texts: one entry with any tag, type, count,
// data and buffer size, in either byte order.

#include "photos/exif/exifbuffer.h"
#include "photos/exif/exifbyteorder.h"
#include "photos/exif/exifrecords.h"
#include "photos/exif/exifvalue.h"
#include "photos/exif/kqrexif.h"

#include <cstring>

// The tags with rules of their own, so most inputs reach one of them.
static const int Tags[] = {0x0000, 0x0002, 0x0005, 0x0007, 0x0103, 0x0106, 0x0112, 0x011C, 0x0128, 0x0212,
                           0x0213, 0x8298, 0x829A, 0x829D, 0x8822, 0x9000, 0x9101, 0x9201, 0x9202, 0x9203,
                           0x9204, 0x9205, 0x9206, 0x9207, 0x9208, 0x9209, 0x920A, 0x9214, 0x9286, 0x9C9B,
                           0x9C9F, 0xA000, 0xA001, 0xA210, 0xA217, 0xA300, 0xA301, 0xA401, 0xA40C, 0x1234};

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t length)
{
    // The first six bytes choose the parameters and the rest becomes the entry's data, so shorter
    // inputs are skipped and the data is capped at 4090 bytes.
    if (length < 6 || length > 4096)
        return 0;
    // Bit 0 of byte 0 picks the byte order and its other seven bits index Tags by modulo. Byte 1
    // gives a type from 0 to 13, byte 2 a buffer size from 1 to 256, bit 0 of byte 3 the count
    // mode, and bytes 4 and 5 a little-endian raw count from 0 to 65535.
    const bool intel = bytes[0] & 1;
    const int tag = Tags[(bytes[0] >> 1) % (sizeof Tags / sizeof Tags[0])];
    const int type = bytes[1] % 14;
    const unsigned size = bytes[2] + 1u;
    const bool exactCount = bytes[3] & 1;
    const uint32_t rawCount = bytes[4] | (uint32_t(bytes[5]) << 8);
    bytes += 6;
    length -= 6;

    KQRExifMem *mem = createExifMem();
    KQRExifData *data = createExifData(mem);
    unrefExifMem(mem);
    if (!data)
        return 0;
    const unsigned char order = intel ? 'I' : 'M';
    // Header, two order bytes, then 42 at offset 8 in the chosen order and a zero directory
    // offset; loading this gives the record its byte order and no entries.
    unsigned char block[14] = {'E', 'x', 'i', 'f', 0, 0, order, order, 0, 0, 0, 0, 0, 0};
    setUSHORT(block + 8, intel ? EXIF_INTEL : EXIF_MOTOROLA, 42);
    fillExifData(data, block, sizeof block);

    // A Minolta camera, so the focal length rule looks further.
    for (int extra = 0; extra < 2; ++extra) {
        KQRExifEntry *e = createExifEntry(mem);
        const char *text = extra ? "DiMAGE 7" : "Minolta";
        e->tag = extra ? 0x0110 : 0x010F;
        e->dataType = 2;
        // The count leaves out the terminating zero, and each ASCII component takes one byte.
        e->components = std::strlen(text);
        e->size = uint32_t(e->components);
        e->data = static_cast<unsigned char *>(allocExifData(data, e->size));
        std::memcpy(e->data, text, e->size);
        addContentEntry(data->ifd[IFD_0], e);
        unrefExifEntry(e);
    }

    KQRExifEntry *entry = createExifEntry(mem);
    entry->tag = tag;
    entry->dataType = type;
    const unsigned componentSize = getDataTypeSize(type);
    // With exactCount and a known type size the count matches the data, e.g. 7 bytes of type 3
    // (two bytes each) give 3 components. Otherwise the raw count usually disagrees with size,
    // which reaches the size-mismatch text. A type size of 0 also falls back to the raw count and
    // avoids dividing by zero.
    entry->components = exactCount && componentSize ? length / componentSize : rawCount;
    if (length) {
        entry->data = static_cast<unsigned char *>(allocExifData(data, length));
        std::memcpy(entry->data, bytes, length);
        entry->size = uint32_t(length);
    }
    addContentEntry(data->ifd[IFD_EXIF], entry);
    unrefExifEntry(entry);

    // The buffer is exactly size bytes, so any text that is not terminated inside it traps.
    char *text = new char[size];
    getExifEntryValue(entry, text, size);
    if (std::strlen(text) >= size)
        __builtin_trap();
    delete[] text;
    freeExifData(data);
    return 0;
}
