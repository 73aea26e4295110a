#pragma once

#include "photos/exif/kqrexif.h"

// Reads and writes numbers in a block's byte order. A null pointer or an
// unknown byte order reads as 0 and writes nothing.

int16_t getSHORT(const unsigned char *b, EndianType order);
uint16_t getUSHORT(const unsigned char *b, EndianType order);
int32_t getLONG(const unsigned char *b, EndianType order);
uint32_t getULONG(const unsigned char *b, EndianType order);
KQRExifRATIONAL getRATIONAL(const unsigned char *b, EndianType order);
KQRExifURATIONAL getURATIONAL(const unsigned char *b, EndianType order);

void setSHORT(unsigned char *b, EndianType order, int16_t value);
void setUSHORT(unsigned char *b, EndianType order, uint16_t value);
void setLONG(unsigned char *b, EndianType order, int32_t value);
void setULONG(unsigned char *b, EndianType order, uint32_t value);
void setRATIONAL(unsigned char *b, EndianType order, KQRExifRATIONAL value);
void setURATIONAL(unsigned char *b, EndianType order, KQRExifURATIONAL value);
