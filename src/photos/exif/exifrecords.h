#pragma once

#include "photos/exif/exifmem.h"
#include "photos/exif/kqrexif.h"

// Reference-counted records of a decoded Exif block.

struct KQRExifEntryPrivate {
    int ref;
    KQRExifMem *mem;
};

struct KQRExifIFDPrivate {
    int ref;
    KQRExifMem *mem;
};

struct KQRExifDataPrivate {
    EndianType order;
    KQRExifMem *mem;
    int ref;
    ExifCompressType compressType;
};

struct KQRExifDataTypeInfo {
    int type;
    const char *name;
    unsigned size;
};
extern const KQRExifDataTypeInfo KQRExifDataTypeTable[12];

// Size of one component of the type; 0 for a type not in the table.
unsigned getDataTypeSize(int type);

KQRExifEntry *createExifEntry(KQRExifMem *mem);
void refExifEntry(KQRExifEntry *entry);
void unrefExifEntry(KQRExifEntry *entry);
void freeExifEntry(KQRExifEntry *entry);

KQRExifIFD *createExifIFD(KQRExifMem *mem);
void refExifIFD(KQRExifIFD *ifd);
void unrefExifIFD(KQRExifIFD *ifd);
void freeExifIFD(KQRExifIFD *ifd);
// Appends the entry unless it already has a parent or the directory holds the
// tag already (the first entry read for a tag wins).
void addContentEntry(KQRExifIFD *ifd, KQRExifEntry *entry);

KQRExifData *createExifData(KQRExifMem *mem);
void *allocExifData(KQRExifData *data, size_t size);
EndianType getEndianType(KQRExifData *data);
bool getTagTypeImageFileDirectory(int tag, int ifdIndex, ExifCompressType compressType);
