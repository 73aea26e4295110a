#pragma once

// Exif reader: finds the Exif block of a JPEG file (also inside a FUJIFILM raw
// file) and decodes its TIFF structure into five image file directories.
//
// Typical use:
//     KQRExifData *data = getExifDataByFile(QFile::encodeName(path).constData());
//     KQRExifEntry *e = data ? getContentEntry(data->ifd[IFD_0], EXIF_TAG_ORIENTATION) : nullptr;
//     char text[32];
//     getExifEntryValue(e, text, sizeof text);
//     freeExifData(data);
//
// The module reads only, keeps no global state and never reads outside the
// bytes it was given, whatever the input.

#include <cstddef>
#include <cstdint>

class QString;
class QIODevice;

struct KQRExifMem;
struct KQRExifEntryPrivate;
struct KQRExifIFDPrivate;
struct KQRExifDataPrivate;
struct KQRExifIFD;
struct KQRExifData;

// Byte order of a block.
enum EndianType { EXIF_MOTOROLA = 0, EXIF_INTEL = 1 };

// TIFF value types.
enum KQRExifDataType {
    EXIF_TYPE_BYTE = 1,
    EXIF_TYPE_ASCII = 2,
    EXIF_TYPE_USHORT = 3,
    EXIF_TYPE_ULONG = 4,
    EXIF_TYPE_URATIONAL = 5,
    EXIF_TYPE_SBYTE = 6,
    EXIF_TYPE_UNDEFINED = 7,
    EXIF_TYPE_SHORT = 8,
    EXIF_TYPE_LONG = 9,
    EXIF_TYPE_RATIONAL = 10,
    EXIF_TYPE_FLOAT = 11,
    EXIF_TYPE_DOUBLE = 12
};

// Index of a directory in KQRExifData::ifd.
enum IFDTags { IFD_0 = 0, IFD_1 = 1, IFD_EXIF = 2, IFD_GPS = 3, IFD_INTEROPERABILITY = 4, IFD_COUNT = 5 };

// A 16-bit tag number.
typedef int ExifTags;
enum : int {
    EXIF_TAG_MAKE = 0x010F,
    EXIF_TAG_MODEL = 0x0110,
    EXIF_TAG_ORIENTATION = 0x0112,
    EXIF_TAG_JPEG_INTERCHANGE_FORMAT = 0x0201,
    EXIF_TAG_JPEG_INTERCHANGE_FORMAT_LENGTH = 0x0202,
    EXIF_TAG_EXIF_IFD_POINTER = 0x8769,
    EXIF_TAG_GPS_IFD_POINTER = 0x8825,
    EXIF_TAG_DATE_TIME_ORIGINAL = 0x9003,
    EXIF_TAG_INTEROPERABILITY_IFD_POINTER = 0xA005
};

typedef int ExifCompressType;
enum : int { EXIF_COMPRESS_NOT_SET = 4 };

struct KQRExifURATIONAL {
    uint32_t numerator;
    uint32_t denominator;
};

struct KQRExifRATIONAL {
    int32_t numerator;
    int32_t denominator;
};

// One directory entry. The data is a copy of the value's bytes in the block's
// own byte order.
struct KQRExifEntry {
    int tag;
    int dataType;
    uint64_t components;
    unsigned char *data;
    uint32_t size;
    KQRExifIFD *parent;
    KQRExifEntryPrivate *priv;
};

struct KQRExifIFD {
    KQRExifEntry **entries;
    unsigned count;
    KQRExifData *parent;
    KQRExifIFDPrivate *priv;
};

struct KQRExifData {
    KQRExifIFD *ifd[IFD_COUNT];
    unsigned char *thumbnailData;
    uint32_t thumbnailSize;
    KQRExifDataPrivate *priv;
};

// The record names as the rest of the program knows them.
typedef KQRExifEntry _KQRExifEntry;
typedef KQRExifIFD _KQRExifIFD;
typedef KQRExifData _KQRExifData;
typedef KQRExifMem _KQRExifMem;

// Reads the file named by the bytes of path (pass QFile::encodeName of the
// file name). Null when the file cannot be opened, holds no Exif block or
// memory runs out; a block that fails its checks gives empty directories.
KQRExifData *getExifDataByFile(const char *path);
// Same for a file name as QString (encoded with QFile::encodeName).
KQRExifData *getExifDataByFile(const QString &path);
// Same for an open readable device; reads from its current position.
KQRExifData *getExifDataByDevice(QIODevice *device);

// First entry with the tag in the directory, or null.
KQRExifEntry *getContentEntry(KQRExifIFD *ifd, int tag);

// Releases a record from getExifDataByFile; null is accepted.
void freeExifData(KQRExifData *data);

ExifCompressType getCompressType(KQRExifData *data);
void setCompressType(KQRExifData *data, ExifCompressType type);

// Writes the entry's value as readable text into buffer (size bytes, at least
// 1): at most size - 1 characters, always zero-terminated. Returns buffer.
char *getExifEntryValue(KQRExifEntry *entry, char *buffer, unsigned size);
