#pragma once

#include <cstddef>

// Pluggable memory functions shared by every record made with them.
// Reference counted; the set frees itself with its own free function.

typedef void *(*ExifAllocFunc)(size_t size);
typedef void *(*ExifReallocFunc)(void *block, size_t size);
typedef void (*ExifFreeFunc)(void *block);

struct KQRExifMem {
    int ref;
    ExifAllocFunc alloc;
    ExifReallocFunc realloc;
    ExifFreeFunc free;
};

void *allocExifMemFunc(size_t size);
void *reallocExifMemFunc(void *block, size_t size);
void freeExifMemFunc(void *block);

KQRExifMem *createExifMem();
// Null when both alloc and realloc are missing.
KQRExifMem *createExifMemByFunc(ExifAllocFunc alloc, ExifReallocFunc realloc, ExifFreeFunc free);
void refExifMem(KQRExifMem *mem);
void unrefExifMem(KQRExifMem *mem);

void *allocExifMem(KQRExifMem *mem, size_t size);
void *reallocExifMem(KQRExifMem *mem, void *block, size_t size);
void freeExifMem(KQRExifMem *mem, void *block);
