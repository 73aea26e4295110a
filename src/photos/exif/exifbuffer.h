#pragma once

#include "photos/exif/exifmem.h"
#include "photos/exif/kqrexif.h"

// Incremental loader: fed a file piece by piece, it walks the JPEG markers
// and copies the Exif APP1 segment.

enum ExifBufferState {
    EXIF_STATE_SCAN = 0,
    EXIF_STATE_LENGTH1 = 1,
    EXIF_STATE_LENGTH2 = 2,
    EXIF_STATE_LENGTH3 = 3,
    EXIF_STATE_LENGTH4 = 4,
    EXIF_STATE_SKIP = 5,
    EXIF_STATE_COPY = 6,
    // Reading the first bytes of an APP1 segment to tell Exif from XMP and others.
    EXIF_STATE_CHECK = 7
};

enum ExifBufferFormat {
    EXIF_FORMAT_UNKNOWN = 0,
    EXIF_FORMAT_EXIF = 1,
    EXIF_FORMAT_JPEG = 2,
    EXIF_FORMAT_FUJI = 3,
    // An APP1 segment whose header has not been seen yet.
    EXIF_FORMAT_APP1 = 4
};

struct KQRExifBuffer {
    int state;
    int dataFormat;
    unsigned char window[12];
    uint8_t windowFill;
    unsigned char header[6];
    uint8_t headerFill;
    uint32_t size;
    unsigned char *buffer;
    uint32_t bytesRead;
    int ref;
    KQRExifMem *mem;
};

KQRExifBuffer *createExifBuffer();
KQRExifBuffer *createExifBufferMem(KQRExifMem *mem);
void resetExifBuffer(KQRExifBuffer *loader);
void unrefExifBuffer(KQRExifBuffer *loader);
// 1 while more input is wanted, 0 when done or when the input holds no Exif block.
int fillExifBuffer(KQRExifBuffer *loader, const unsigned char *bytes, uint32_t length);
int copyExifBuffer(KQRExifBuffer *loader, const unsigned char *bytes, uint32_t length);
void fillExifBufferByFile(KQRExifBuffer *loader, const char *path);
KQRExifData *getExifData(KQRExifBuffer *loader);

// Decoding (exifdecoder.cpp).
void fillExifData(KQRExifData *data, const unsigned char *bytes, uint32_t length);
struct ExifWalk;
void getDataIFD(KQRExifData *data, int ifdIndex, const unsigned char *tiff, uint32_t tiffLength,
                uint32_t offset, int depth, ExifWalk *walk = nullptr);
