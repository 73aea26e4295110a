/*
 * Decodes an Exif block into the directories of a KQRExifData record. fillExifData finds the
 * block, after leading JPEG markers if present, reads the TIFF byte order and first directory
 * offset, and walks IFD0 and then IFD1 through getDataIFD. getDataIFD recurses into the Exif, GPS
 * and interoperability directories named by pointer tags. Each ordinary entry's value and the
 * thumbnail are copied into the record, so nothing keeps a pointer into the input. All offsets are
 * relative to the TIFF header, and one ExifWalk is shared by every directory read of a block.
 */
#include "photos/exif/exifbuffer.h"
#include "photos/exif/exifbyteorder.h"
#include "photos/exif/exifrecords.h"

#include <cstring>

static const unsigned char ExifHeader[6] = {'E', 'x', 'i', 'f', 0, 0};
// Limits how deeply directory pointers may nest.
static const int MaxDepth = 30;
// A crafted block can point many directories back at each other; every
// directory is read once per slot, and the work per block is capped.
static const int MaxDirectoryReads = 64;
// Total entries read across all directories of one block, including repeated reads.
static const int MaxEntriesPerBlock = 10000;

// Holds the limits for one block; it is passed down every recursive call so the caps cover IFD0,
// IFD1 and everything they point to together.
struct ExifWalk {
    struct Visit {
        int ifdIndex;
        uint32_t offset;
    };
    Visit visits[MaxDirectoryReads];
    int visitCount = 0;
    int entriesLeft = MaxEntriesPerBlock;

    // False when this directory was read into this slot already, or the
    // budget is spent.
    bool enter(int ifdIndex, uint32_t offset)
    {
        for (int i = 0; i < visitCount; ++i) {
            if (visits[i].ifdIndex == ifdIndex && visits[i].offset == offset)
                return false;
        }
        if (visitCount == MaxDirectoryReads)
            return false;
        visits[visitCount++] = {ifdIndex, offset};
        return true;
    }
};

// True when [offset, offset + length) lies within a buffer of total bytes.
static bool fits(uint64_t offset, uint64_t length, uint64_t total)
{
    // Written with a subtraction so the check cannot wrap. For example, offset 10, length 5 and
    // total 12 gives 5 <= 2, which is false.
    return offset <= total && length <= total - offset;
}

// Runs each time either thumbnail tag is seen, but copies only once both values are nonzero and in
// range. Both tags must be in the same directory, since the values are local to one getDataIFD
// call.
static void takeThumbnail(KQRExifData *data, const unsigned char *tiff, uint32_t tiffLength, uint32_t offset,
                          uint32_t length)
{
    if (offset == 0 || length == 0 || !fits(offset, length, tiffLength))
        return;
    KQRExifMem *mem = data->priv->mem;
    freeExifMem(mem, data->thumbnailData);
    data->thumbnailData = static_cast<unsigned char *>(allocExifData(data, length));
    data->thumbnailSize = 0;
    if (!data->thumbnailData)
        return;
    std::memcpy(data->thumbnailData, tiff + offset, length);
    data->thumbnailSize = length;
}

// An entry is 12 bytes: tag (2), type (2), count (4), then either the value itself or an offset to
// it (4). An all-zero tag and type is ignored.
static void loadEntry(KQRExifData *data, KQRExifIFD *ifd, const unsigned char *tiff, uint32_t tiffLength,
                      uint32_t entryOffset)
{
    const EndianType order = data->priv->order;
    const unsigned char *e = tiff + entryOffset;
    if (e[0] == 0 && e[1] == 0 && e[2] == 0 && e[3] == 0)
        return;
    const int type = getUSHORT(e + 2, order);
    const uint32_t count = getULONG(e + 4, order);
    // An unknown type has size 0 and is dropped. Example: USHORT with count 2 is 4 bytes, stored
    // inline at entryOffset + 8; with count 3 it is 6 bytes, found at the offset in e + 8.
    const uint64_t size = uint64_t(getDataTypeSize(type)) * count;
    if (size == 0 || size > tiffLength)
        return;
    const uint64_t valueOffset = size <= 4 ? uint64_t(entryOffset) + 8 : getULONG(e + 8, order);
    if (!fits(valueOffset, size, tiffLength))
        return;

    KQRExifEntry *entry = createExifEntry(data->priv->mem);
    if (!entry)
        return;
    entry->tag = getUSHORT(e, order);
    entry->dataType = type;
    entry->components = count;
    entry->data = static_cast<unsigned char *>(allocExifData(data, size));
    if (entry->data) {
        std::memcpy(entry->data, tiff + valueOffset, size);
        entry->size = static_cast<uint32_t>(size);
    }
    // addContentEntry takes its own reference, so the unref drops only the creation reference. An
    // entry refused as a duplicate tag is freed here.
    addContentEntry(ifd, entry);
    unrefExifEntry(entry);
}

void getDataIFD(KQRExifData *data, int ifdIndex, const unsigned char *tiff, uint32_t tiffLength,
                uint32_t offset, int depth, ExifWalk *walk)
{
    // A direct call without a walk gets fresh limits of its own.
    if (!walk) {
        ExifWalk own;
        getDataIFD(data, ifdIndex, tiff, tiffLength, offset, depth, &own);
        return;
    }
    if (!data || !data->priv || !tiff || ifdIndex < 0 || ifdIndex >= IFD_COUNT || depth > MaxDepth)
        return;
    if (!fits(offset, 2, tiffLength))
        return;
    if (!walk->enter(ifdIndex, offset))
        return;

    const EndianType order = data->priv->order;
    uint32_t n = getUSHORT(tiff + offset, order);
    // Entries past the end are dropped. For example, tiffLength 100 and offset 60 keep (100 - 60 -
    // 2) / 12 = 3 entries.
    if (!fits(uint64_t(offset) + 2, uint64_t(12) * n, tiffLength))
        n = (tiffLength - offset - 2) / 12;

    uint32_t thumbOffset = 0;
    uint32_t thumbLength = 0;
    for (uint32_t i = 0; i < n; ++i) {
        if (walk->entriesLeft <= 0)
            return;
        --walk->entriesLeft;
        const uint32_t entryOffset = offset + 2 + 12 * i;
        const unsigned char *e = tiff + entryOffset;
        const uint16_t tag = getUSHORT(e, order);
        switch (tag) {
        // Pointer tags are followed into their own slot one level deeper and are not stored as
        // entries.
        case EXIF_TAG_EXIF_IFD_POINTER:
            getDataIFD(data, IFD_EXIF, tiff, tiffLength, getULONG(e + 8, order), depth + 1, walk);
            break;
        case EXIF_TAG_GPS_IFD_POINTER:
            getDataIFD(data, IFD_GPS, tiff, tiffLength, getULONG(e + 8, order), depth + 1, walk);
            break;
        case EXIF_TAG_INTEROPERABILITY_IFD_POINTER:
            getDataIFD(data, IFD_INTEROPERABILITY, tiff, tiffLength, getULONG(e + 8, order), depth + 1, walk);
            break;
        case EXIF_TAG_JPEG_INTERCHANGE_FORMAT:
        case EXIF_TAG_JPEG_INTERCHANGE_FORMAT_LENGTH:
            (tag == EXIF_TAG_JPEG_INTERCHANGE_FORMAT ? thumbOffset : thumbLength) = getULONG(e + 8, order);
            takeThumbnail(data, tiff, tiffLength, thumbOffset, thumbLength);
            break;
        default:
            loadEntry(data, data->ifd[ifdIndex], tiff, tiffLength, entryOffset);
            break;
        }
    }
}

// Accepts either a block that begins with Exif\0\0 or one that begins with JPEG markers.
void fillExifData(KQRExifData *data, const unsigned char *bytes, uint32_t length)
{
    if (!data || !data->priv || !bytes || length < 6)
        return;

    uint32_t pos = 0;
    if (std::memcmp(bytes, ExifHeader, 6) != 0) {
        // A block that starts with JPEG markers: find the APP1 segment.
        for (;;) {
            if (pos >= length)
                return;
            const unsigned char code = bytes[pos];
            if (code == 0xFF || code == 0xD8) {
                ++pos;
            } else if (code == 0xE0) {
                if (!fits(pos, 3, length))
                    return;
                // The big-endian length counts its own two bytes, so E0 00 10 moves pos past the
                // code and 16 bytes, 17 in all.
                const uint32_t segment = getUSHORT(bytes + pos + 1, EXIF_MOTOROLA);
                if (segment > length - pos - 1)
                    return;
                pos += 1 + segment;
            } else if (code == 0xE1) {
                if (!fits(pos, 3, length))
                    return;
                // Steps over the E1 code and its two length bytes, so pos lands on the Exif
                // header.
                pos += 3;
                break;
            } else {
                return;
            }
        }
    }

    const unsigned char *block = bytes + pos;
    const uint32_t blockLength = length - pos;
    // 14 bytes is the smallest block holding the 6-byte header, the 2-byte order mark, the 2-byte
    // magic 42 and the 4-byte offset of IFD0.
    if (blockLength < 14 || std::memcmp(block, ExifHeader, 6) != 0)
        return;
    if (block[6] == 'I' && block[7] == 'I')
        data->priv->order = EXIF_INTEL;
    else if (block[6] == 'M' && block[7] == 'M')
        data->priv->order = EXIF_MOTOROLA;
    else
        return;
    const EndianType order = data->priv->order;
    if (getUSHORT(block + 8, order) != 42)
        return;

    const uint32_t ifd0 = getULONG(block + 10, order);
    // Directory and value offsets are counted from the byte-order mark.
    const unsigned char *tiff = block + 6;
    const uint32_t tiffLength = blockLength - 6;
    ExifWalk walk;
    getDataIFD(data, IFD_0, tiff, tiffLength, ifd0, 0, &walk);

    if (!fits(ifd0, 2, tiffLength))
        return;
    const uint32_t n = getUSHORT(tiff + ifd0, order);
    // The pointer to the next directory follows IFD0's entries and leads to IFD1. It uses the
    // stored entry count, unlike getDataIFD's clamped one.
    const uint64_t nextPointer = uint64_t(ifd0) + 2 + uint64_t(12) * n;
    if (!fits(nextPointer, 4, tiffLength))
        return;
    const uint32_t ifd1 = getULONG(tiff + nextPointer, order);
    if (ifd1 != 0 && ifd1 <= tiffLength)
        getDataIFD(data, IFD_1, tiff, tiffLength, ifd1, 0, &walk);
}
