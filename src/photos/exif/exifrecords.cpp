/*
 * Builds and frees the record tree that the decoder fills. A data record owns one directory per
 * IFD slot, each directory owns a growing array of entries, and each level has a parent pointer
 * back up. Each record keeps its reference count and memory set in a separately allocated private
 * part. It takes a reference on the set when made and drops it last when freed, so the set
 * outlives everything allocated from it. The type table gives the byte size of each Exif type,
 * which is used to size entry values.
 */
#include "photos/exif/exifrecords.h"

#include <cstring>

// Lookup is a linear search by type, so the order of rows does not matter.
const KQRExifDataTypeInfo KQRExifDataTypeTable[12] = {
    {EXIF_TYPE_USHORT, "UShort", 2},     {EXIF_TYPE_URATIONAL, "URational", 8},
    {EXIF_TYPE_RATIONAL, "Rational", 8}, {EXIF_TYPE_UNDEFINED, "Undefined", 1},
    {EXIF_TYPE_ASCII, "ASCII", 1},       {EXIF_TYPE_ULONG, "ULong", 4},
    {EXIF_TYPE_BYTE, "Byte", 1},         {EXIF_TYPE_SBYTE, "SByte", 1},
    {EXIF_TYPE_SHORT, "Short", 2},       {EXIF_TYPE_LONG, "Long", 4},
    {EXIF_TYPE_FLOAT, "Float", 4},       {EXIF_TYPE_DOUBLE, "Double", 8},
};

unsigned getDataTypeSize(int type)
{
    for (const KQRExifDataTypeInfo &info : KQRExifDataTypeTable) {
        if (info.type == type)
            return info.size;
    }
    // Size 0 for an unknown type makes the decoder drop the entry.
    return 0;
}

// Zero-filled block: a memory set may allocate through realloc only.
static void *allocZeroed(KQRExifMem *mem, size_t size)
{
    void *block = allocExifMem(mem, size);
    if (block)
        std::memset(block, 0, size);
    return block;
}

KQRExifEntry *createExifEntry(KQRExifMem *mem)
{
    // If the second allocation fails the first is freed; the set reference is taken only on
    // success.
    auto *entry = static_cast<KQRExifEntry *>(allocZeroed(mem, sizeof(KQRExifEntry)));
    if (!entry)
        return nullptr;
    entry->priv = static_cast<KQRExifEntryPrivate *>(allocZeroed(mem, sizeof(KQRExifEntryPrivate)));
    if (!entry->priv) {
        freeExifMem(mem, entry);
        return nullptr;
    }
    entry->priv->ref = 1;
    entry->priv->mem = mem;
    refExifMem(mem);
    return entry;
}

void refExifEntry(KQRExifEntry *entry)
{
    if (entry && entry->priv)
        ++entry->priv->ref;
}

void unrefExifEntry(KQRExifEntry *entry)
{
    if (!entry || !entry->priv)
        return;
    // The record is freed when the count reaches zero.
    if (--entry->priv->ref <= 0)
        freeExifEntry(entry);
}

void freeExifEntry(KQRExifEntry *entry)
{
    if (!entry || !entry->priv)
        return;
    KQRExifMem *mem = entry->priv->mem;
    // The set is released last because its free function performs these frees. The entry's parent
    // is not touched; freeExifIFD clears it first.
    freeExifMem(mem, entry->data);
    freeExifMem(mem, entry->priv);
    freeExifMem(mem, entry);
    unrefExifMem(mem);
}

KQRExifIFD *createExifIFD(KQRExifMem *mem)
{
    auto *ifd = static_cast<KQRExifIFD *>(allocZeroed(mem, sizeof(KQRExifIFD)));
    if (!ifd)
        return nullptr;
    ifd->priv = static_cast<KQRExifIFDPrivate *>(allocZeroed(mem, sizeof(KQRExifIFDPrivate)));
    if (!ifd->priv) {
        freeExifMem(mem, ifd);
        return nullptr;
    }
    ifd->priv->ref = 1;
    ifd->priv->mem = mem;
    refExifMem(mem);
    return ifd;
}

void refExifIFD(KQRExifIFD *ifd)
{
    if (ifd && ifd->priv)
        ++ifd->priv->ref;
}

void unrefExifIFD(KQRExifIFD *ifd)
{
    if (!ifd || !ifd->priv)
        return;
    if (--ifd->priv->ref <= 0)
        freeExifIFD(ifd);
}

void freeExifIFD(KQRExifIFD *ifd)
{
    if (!ifd || !ifd->priv)
        return;
    KQRExifMem *mem = ifd->priv->mem;
    for (unsigned i = 0; i < ifd->count; ++i) {
        if (ifd->entries[i]) {
            // The parent is cleared first so that an entry still referenced elsewhere does not
            // point at the directory being freed.
            ifd->entries[i]->parent = nullptr;
            unrefExifEntry(ifd->entries[i]);
        }
    }
    freeExifMem(mem, ifd->entries);
    freeExifMem(mem, ifd->priv);
    freeExifMem(mem, ifd);
    unrefExifMem(mem);
}

KQRExifEntry *getContentEntry(KQRExifIFD *ifd, int tag)
{
    if (!ifd)
        return nullptr;
    // Returns the first entry with the tag, or null.
    for (unsigned i = 0; i < ifd->count; ++i) {
        if (ifd->entries[i] && ifd->entries[i]->tag == tag)
            return ifd->entries[i];
    }
    return nullptr;
}

void addContentEntry(KQRExifIFD *ifd, KQRExifEntry *entry)
{
    // An entry already in a directory is refused, and so is a tag already present, so the first
    // entry with a tag wins.
    if (!ifd || !ifd->priv || !entry || entry->parent)
        return;
    if (getContentEntry(ifd, entry->tag))
        return;
    auto *grown = static_cast<KQRExifEntry **>(
        reallocExifMem(ifd->priv->mem, ifd->entries, sizeof(KQRExifEntry *) * (size_t(ifd->count) + 1)));
    if (!grown)
        return;
    ifd->entries = grown;
    entry->parent = ifd;
    ifd->entries[ifd->count++] = entry;
    // The directory holds its own reference; the caller keeps its own.
    refExifEntry(entry);
}

KQRExifData *createExifData(KQRExifMem *mem)
{
    auto *data = static_cast<KQRExifData *>(allocZeroed(mem, sizeof(KQRExifData)));
    if (!data)
        return nullptr;
    data->priv = static_cast<KQRExifDataPrivate *>(allocZeroed(mem, sizeof(KQRExifDataPrivate)));
    if (!data->priv) {
        freeExifMem(mem, data);
        return nullptr;
    }
    // Motorola order and an unset compression type are the defaults until decoding sets them.
    data->priv->order = EXIF_MOTOROLA;
    data->priv->mem = mem;
    data->priv->ref = 1;
    data->priv->compressType = EXIF_COMPRESS_NOT_SET;
    refExifMem(mem);
    // On failure, freeExifData cleans up the slots filled so far; the rest are null from the
    // zeroed allocation and are skipped.
    for (KQRExifIFD *&ifd : data->ifd) {
        ifd = createExifIFD(mem);
        if (!ifd) {
            freeExifData(data);
            return nullptr;
        }
        ifd->parent = data;
    }
    return data;
}

void freeExifData(KQRExifData *data)
{
    if (!data)
        return;
    KQRExifMem *mem = data->priv ? data->priv->mem : nullptr;
    for (KQRExifIFD *&ifd : data->ifd) {
        if (ifd) {
            // Directories are released by reference, and clearing parent keeps any still-held
            // directory from pointing at this record.
            ifd->parent = nullptr;
            unrefExifIFD(ifd);
            ifd = nullptr;
        }
    }
    freeExifMem(mem, data->thumbnailData);
    freeExifMem(mem, data->priv);
    freeExifMem(mem, data);
    unrefExifMem(mem);
}

void *allocExifData(KQRExifData *data, size_t size)
{
    // A zero size returns null without calling the set.
    if (!data || !data->priv || size == 0)
        return nullptr;
    return allocExifMem(data->priv->mem, size);
}

EndianType getEndianType(KQRExifData *data)
{
    // Motorola is returned for a missing record, matching the default that createExifData sets.
    return data && data->priv ? data->priv->order : EXIF_MOTOROLA;
}

ExifCompressType getCompressType(KQRExifData *data)
{
    return data && data->priv ? data->priv->compressType : EXIF_COMPRESS_NOT_SET;
}

void setCompressType(KQRExifData *data, ExifCompressType type)
{
    if (data && data->priv)
        data->priv->compressType = type;
}

// The tag does not affect the result, which depends only on the slot index and compression type.
bool getTagTypeImageFileDirectory(int /*tag*/, int ifdIndex, ExifCompressType compressType)
{
    return ifdIndex < IFD_COUNT && compressType < EXIF_COMPRESS_NOT_SET;
}
