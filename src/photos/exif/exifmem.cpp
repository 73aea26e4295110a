/*
 * Supplies a reference-counted set of allocation functions, with calloc, realloc and free as
 * defaults, through which every record is allocated and freed. The set itself is allocated with
 * its own functions and released through its own free function when the last reference goes.
 */
#include "photos/exif/exifmem.h"

#include <cstdlib>

void *allocExifMemFunc(size_t size)
{
    // calloc zero-fills the block.
    return std::calloc(size, 1);
}

void *reallocExifMemFunc(void *block, size_t size)
{
    return std::realloc(block, size);
}

void freeExifMemFunc(void *block)
{
    std::free(block);
}

KQRExifMem *createExifMem()
{
    return createExifMemByFunc(allocExifMemFunc, reallocExifMemFunc, freeExifMemFunc);
}

KQRExifMem *createExifMemByFunc(ExifAllocFunc alloc, ExifReallocFunc realloc, ExifFreeFunc free)
{
    if (!alloc && !realloc)
        return nullptr;
    KQRExifMem *mem = nullptr;
    if (alloc)
        mem = static_cast<KQRExifMem *>(alloc(sizeof(KQRExifMem)));
    else
        mem = static_cast<KQRExifMem *>(realloc(nullptr, sizeof(KQRExifMem)));
    if (!mem)
        return nullptr;
    mem->ref = 1;
    mem->alloc = alloc;
    mem->realloc = realloc;
    mem->free = free;
    return mem;
}

void refExifMem(KQRExifMem *mem)
{
    if (mem)
        ++mem->ref;
}

void unrefExifMem(KQRExifMem *mem)
{
    if (!mem)
        return;
    if (--mem->ref > 0)
        return;
    if (mem->free)
        mem->free(mem);
}

void *allocExifMem(KQRExifMem *mem, size_t size)
{
    if (!mem)
        return nullptr;
    // alloc is preferred; realloc with a null block is the fallback.
    if (mem->alloc)
        return mem->alloc(size);
    if (mem->realloc)
        return mem->realloc(nullptr, size);
    return nullptr;
}

void *reallocExifMem(KQRExifMem *mem, void *block, size_t size)
{
    // There is no fallback here, so a set without realloc cannot grow a directory's entry array.
    if (!mem || !mem->realloc)
        return nullptr;
    return mem->realloc(block, size);
}

void freeExifMem(KQRExifMem *mem, void *block)
{
    // Null blocks are skipped, so fields that were never allocated can be passed.
    if (mem && mem->free && block)
        mem->free(block);
}
