/*
 * Pulls the Exif block out of a JPEG or FUJIFILM stream that is fed in pieces, so a caller can
 * stop reading a file once the block is complete. fillExifBuffer gathers input into a 12-byte
 * window and runs a byte-level state machine over it. The machine scans marker codes, reads
 * big-endian lengths, skips segments, checks an APP1 header, and finally hands over to
 * copyExifBuffer, which fills a buffer sized from the segment length. The loader keeps its state
 * between calls, so pieces must come in file order. getExifData then decodes whatever was copied
 * into a new record that shares the loader's memory set.
 */
#include "photos/exif/exifbuffer.h"
#include "photos/exif/exifrecords.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

static const unsigned char ExifHeader[6] = {'E', 'x', 'i', 'f', 0, 0};
// The big-endian offset of the embedded JPEG stands at this file offset.
static const uint32_t FujiOffsetPosition = 84;

// Makes a loader on a fresh default memory set; returns null when either allocation fails.
KQRExifBuffer *createExifBuffer()
{
    KQRExifMem *mem = createExifMem();
    if (!mem)
        return nullptr;
    KQRExifBuffer *loader = createExifBufferMem(mem);
    unrefExifMem(mem); // the loader holds the only reference now
    return loader;
}

KQRExifBuffer *createExifBufferMem(KQRExifMem *mem)
{
    // The loader is allocated from its own set, so the set must outlive it. The zero fill leaves
    // state SCAN, format UNKNOWN, no buffer and no bytes read.
    auto *loader = static_cast<KQRExifBuffer *>(allocExifMem(mem, sizeof(KQRExifBuffer)));
    if (!loader)
        return nullptr;
    std::memset(loader, 0, sizeof(KQRExifBuffer));
    loader->ref = 1;
    loader->mem = mem;
    // The loader holds its own reference to the set, which unrefExifBuffer releases.
    refExifMem(mem);
    return loader;
}

// Returns the loader to its just-made state and drops any copied bytes, keeping its reference
// count and memory set. Afterwards getExifData returns null because the format is UNKNOWN.
void resetExifBuffer(KQRExifBuffer *loader)
{
    if (!loader)
        return;
    freeExifMem(loader->mem, loader->buffer);
    loader->buffer = nullptr;
    loader->state = EXIF_STATE_SCAN;
    loader->dataFormat = EXIF_FORMAT_UNKNOWN;
    loader->windowFill = 0;
    loader->headerFill = 0;
    loader->size = 0;
    loader->bytesRead = 0;
}

void unrefExifBuffer(KQRExifBuffer *loader)
{
    if (!loader || --loader->ref > 0)
        return;
    // The set is released only after both frees, because freeExifMem calls the set's own free
    // function.
    KQRExifMem *mem = loader->mem;
    freeExifMem(mem, loader->buffer);
    freeExifMem(mem, loader);
    unrefExifMem(mem);
}

// Appends up to the room left in a buffer whose size is the current segment length, allocating
// that buffer on first use. It returns 1 while room remains and 0 once full or on failure. For
// example, with size 100 and 94 already read, it takes 6 bytes of a 1024-byte piece and returns 0.
int copyExifBuffer(KQRExifBuffer *loader, const unsigned char *bytes, uint32_t length)
{
    // Also returns 0 when size is 0, since bytesRead is then never below it.
    if (!loader || (length && !bytes) || loader->bytesRead >= loader->size)
        return 0;
    if (!loader->buffer) {
        loader->buffer = static_cast<unsigned char *>(allocExifMem(loader->mem, loader->size));
        if (!loader->buffer)
            return 0;
    }
    const uint32_t n = std::min(length, loader->size - loader->bytesRead);
    if (n)
        std::memcpy(loader->buffer + loader->bytesRead, bytes, n);
    loader->bytesRead += n;
    return loader->bytesRead < loader->size ? 1 : 0;
}

// Handles one marker code while scanning; false when the input holds no Exif block.
static bool scanMarker(KQRExifBuffer *loader, unsigned i)
{
    const unsigned char code = loader->window[i];
    // Filler 0xFF and the start-of-image code are passed over. A listed segment code leads to
    // reading its two length bytes, which starts at LENGTH3 because the length is only 16 bits.
    // Any other code ends the search.
    switch (code) {
    case 0xD8:
    case 0xFF:
        return true;
    case 0xC4:
    case 0xDB:
    case 0xE0:
    case 0xE2:
    case 0xE3:
    case 0xE4:
    case 0xE5:
    case 0xE6:
    case 0xE7:
    case 0xE8:
    case 0xE9:
    case 0xEA:
    case 0xEB:
    case 0xEC:
    case 0xED:
    case 0xEE:
    case 0xEF:
    case 0xFE:
        // These segments are skipped once their length has been read.
        loader->dataFormat = EXIF_FORMAT_JPEG;
        loader->size = 0;
        loader->state = EXIF_STATE_LENGTH3;
        return true;
    case 0xE1:
        // Exif or XMP: told apart by the header once it has been read, wherever the
        // marker falls in the window.
        loader->dataFormat = EXIF_FORMAT_APP1;
        loader->size = 0;
        loader->state = EXIF_STATE_LENGTH3;
        return true;
    default:
        return false;
    }
}

// Consumes one piece of input. A single window pass can move the state several times, and the
// outer loop repeats until the piece is used up or copying begins.
int fillExifBuffer(KQRExifBuffer *loader, const unsigned char *bytes, uint32_t length)
{
    if (!loader || (length && !bytes))
        return 0;
    for (;;) {
        // SKIP at the top of the loop drops input directly without filling the window. For
        // example, size 500 with a 1024-byte piece drops 500 bytes and goes on with the remaining
        // 524.
        if (loader->state == EXIF_STATE_SKIP) {
            if (loader->size > length) {
                loader->size -= length;
                return 1;
            }
            if (loader->size) {
                bytes += loader->size;
                length -= loader->size;
            }
            loader->size = 0;
            loader->windowFill = 0;
            // A Fuji file goes on to read its 4-byte offset; other input scans for the next
            // marker, starting with an empty window.
            loader->state = loader->dataFormat == EXIF_FORMAT_FUJI ? EXIF_STATE_LENGTH1 : EXIF_STATE_SCAN;
        } else if (loader->state == EXIF_STATE_COPY) {
            // Once copying has started, every further byte goes to the buffer.
            return copyExifBuffer(loader, bytes, length);
        }
        if (length == 0)
            return 1;

        // Bytes wait in the window until it holds 12, so an input shorter than 12 bytes in total
        // is never examined and the result stays 1.
        const uint32_t take = std::min<uint32_t>(length, 12u - loader->windowFill);
        std::memcpy(loader->window + loader->windowFill, bytes, take);
        loader->windowFill = static_cast<uint8_t>(loader->windowFill + take);
        bytes += take;
        length -= take;
        if (loader->windowFill < 12)
            return 1;

        // Format detection runs only on the first full window, while the format is still UNKNOWN.
        // Input matching neither pattern is scanned as JPEG markers.
        if (loader->dataFormat == EXIF_FORMAT_UNKNOWN) {
            if (std::memcmp(loader->window, "FUJIFILM", 8) == 0) {
                loader->dataFormat = EXIF_FORMAT_FUJI;
                loader->state = EXIF_STATE_SKIP;
                // Here size counts bytes to pass. The 12 bytes of this window count toward it in
                // the SKIP case below, so 84 bytes are passed in all.
                loader->size = FujiOffsetPosition;
            } else if (std::memcmp(loader->window + 2, ExifHeader, 6) == 0) {
                // Input starts with the two length bytes of an APP1 segment.
                loader->dataFormat = EXIF_FORMAT_EXIF;
                loader->state = EXIF_STATE_LENGTH3;
            }
        }

        // Each window byte drives one state step. Lengths are built most significant byte first,
        // so the JPEG length bytes 00 10 give size 16.
        for (unsigned i = 0; i < 12; ++i) {
            const unsigned char b = loader->window[i];
            switch (loader->state) {
            case EXIF_STATE_LENGTH1:
                loader->size |= uint32_t(b) << 24;
                loader->state = EXIF_STATE_LENGTH2;
                break;
            case EXIF_STATE_LENGTH2:
                loader->size |= uint32_t(b) << 16;
                loader->state = EXIF_STATE_LENGTH3;
                break;
            case EXIF_STATE_LENGTH3:
                loader->size |= uint32_t(b) << 8;
                loader->state = EXIF_STATE_LENGTH4;
                break;
            case EXIF_STATE_LENGTH4:
                loader->size |= b;
                if (loader->dataFormat == EXIF_FORMAT_EXIF) {
                    loader->state = EXIF_STATE_COPY;
                } else if (loader->dataFormat == EXIF_FORMAT_APP1 && loader->size >= 2 + 6) {
                    loader->headerFill = 0;
                    loader->state = EXIF_STATE_CHECK;
                } else if (loader->dataFormat == EXIF_FORMAT_FUJI) {
                    // 88 bytes are passed already; the skip ends behind the
                    // embedded JPEG's start-of-image marker. A short offset
                    // wraps and skips the rest of the file.
                    loader->dataFormat = EXIF_FORMAT_EXIF;
                    loader->state = EXIF_STATE_SKIP;
                    loader->size -= 86;
                } else {
                    // The length counts its own two bytes. An APP1 segment too short for
                    // the header is skipped like any other.
                    loader->dataFormat = EXIF_FORMAT_JPEG;
                    loader->state = EXIF_STATE_SKIP;
                    // Example: size 16 from length bytes 00 10 leaves 14 payload bytes to skip.
                    loader->size -= 2;
                }
                break;
            case EXIF_STATE_CHECK:
                // Header bytes are collected across windows, counted in headerFill, until all six
                // are in.
                loader->header[loader->headerFill++] = b;
                if (loader->headerFill < sizeof loader->header)
                    break;
                if (std::memcmp(loader->header, ExifHeader, sizeof ExifHeader) == 0) {
                    loader->dataFormat = EXIF_FORMAT_EXIF;
                    loader->state = EXIF_STATE_COPY;
                    // The six header bytes become the start of the copy. With size at least 8,
                    // this call returns 1 unless the allocation fails.
                    if (!copyExifBuffer(loader, loader->header, sizeof loader->header)) {
                        resetExifBuffer(loader);
                        return 0;
                    }
                } else {
                    loader->dataFormat = EXIF_FORMAT_JPEG;
                    loader->state = EXIF_STATE_SKIP;
                    // Skips what remains after the two length bytes and six header bytes already
                    // read.
                    loader->size -= 2 + sizeof loader->header;
                }
                break;
            case EXIF_STATE_SKIP:
                // Counts skipped bytes one at a time inside the window. Reaching zero returns to
                // SCAN, so the next byte is read as a marker code.
                if (loader->size != 0) {
                    if (--loader->size == 0)
                        loader->state = EXIF_STATE_SCAN;
                    break;
                }
                // A skip of size zero ends here, and this byte is read as a marker code at once.
                loader->state = EXIF_STATE_SCAN;
                if (!scanMarker(loader, i)) {
                    resetExifBuffer(loader);
                    return 0;
                }
                break;
            case EXIF_STATE_COPY: {
                // Copies the rest of this window, then the rest of the piece. It returns without
                // clearing the window, since the COPY state no longer uses it.
                int more = copyExifBuffer(loader, loader->window + i, 12 - i);
                if (more)
                    more = copyExifBuffer(loader, bytes, length);
                return more;
            }
            default:
                if (!scanMarker(loader, i)) {
                    resetExifBuffer(loader);
                    return 0;
                }
                break;
            }
        }
        // The whole window has been consumed; it is refilled from the remaining input.
        loader->windowFill = 0;
    }
}

// Feeds the file in 1024-byte pieces until its end, a read error, or the loader wanting no more
// input. A file that cannot be opened leaves the loader untouched.
void fillExifBufferByFile(KQRExifBuffer *loader, const char *path)
{
    if (!loader || !path)
        return;
    FILE *file = std::fopen(path, "rb");
    if (!file)
        return;
    unsigned char chunk[1024];
    for (;;) {
        const size_t n = std::fread(chunk, 1, sizeof chunk, file);
        if (n == 0 || !fillExifBuffer(loader, chunk, static_cast<uint32_t>(n)))
            break;
    }
    std::fclose(file);
}

KQRExifData *getExifData(KQRExifBuffer *loader)
{
    // A partly filled buffer is still decoded, for example when the file ends mid-segment. The
    // decoder copies what it keeps, so the loader can be released afterwards.
    if (!loader || loader->dataFormat == EXIF_FORMAT_UNKNOWN || loader->bytesRead == 0)
        return nullptr;
    // The record is made on the loader's memory set and takes its own reference to it.
    KQRExifData *data = createExifData(loader->mem);
    if (data)
        fillExifData(data, loader->buffer, loader->bytesRead);
    return data;
}

// One-shot helper. The loader is released before returning, leaving only the decoded record, or
// null when nothing was copied.
KQRExifData *getExifDataByFile(const char *path)
{
    KQRExifBuffer *loader = createExifBuffer();
    if (!loader)
        return nullptr;
    fillExifBufferByFile(loader, path);
    KQRExifData *data = getExifData(loader);
    unrefExifBuffer(loader);
    return data;
}
