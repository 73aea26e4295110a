#pragma once

#include "photos/exif/kqrexif.h"

// Value texts of Exif entries (getExifEntryValue is declared in kqrexif.h).

// The text by data type alone, at most limit characters.
char *getExifEntryValue4DataType(KQRExifEntry *entry, char *buffer, unsigned limit);

// UTF-8 text of at most count bytes (plus the terminating zero) from
// little-endian 16-bit units; stops at a zero unit or after unitCount units.
void UTF_16_to_UTF_8(char *out, const unsigned char *units, size_t unitCount, int count);

// Tables of the value names.
namespace KQRExifTables
{
struct ExifTagTexts {
    int tag;
    const char *texts[9];
};
extern const ExifTagTexts tagList[13];

struct ExifValueTexts {
    unsigned value;
    const char *texts[3];
};
struct ExifTagValueTexts {
    int tag;
    const ExifValueTexts *values;
    unsigned count;
};
extern const ExifTagValueTexts tagList2[9];
} // namespace KQRExifTables
