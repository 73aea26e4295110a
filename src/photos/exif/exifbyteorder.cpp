/*
 * Converts between raw bytes and 16-bit, 32-bit and rational values in Motorola order (most
 * significant byte first) or Intel order (least significant byte first). The signed forms reuse
 * the unsigned ones by casting, and a rational is two 32-bit values, numerator then denominator,
 * eight bytes in all.
 */
#include "photos/exif/exifbyteorder.h"

static bool knownOrder(EndianType order)
{
    return order == EXIF_MOTOROLA || order == EXIF_INTEL;
}

uint16_t getUSHORT(const unsigned char *b, EndianType order)
{
    if (!b || !knownOrder(order))
        return 0;
    if (order == EXIF_MOTOROLA)
        return static_cast<uint16_t>((b[0] << 8) | b[1]);
    return static_cast<uint16_t>((b[1] << 8) | b[0]);
}

int16_t getSHORT(const unsigned char *b, EndianType order)
{
    // Reinterprets the bits, so bytes FF FE in Motorola order read as 65534 unsigned and -2 here.
    return static_cast<int16_t>(getUSHORT(b, order));
}

uint32_t getULONG(const unsigned char *b, EndianType order)
{
    if (!b || !knownOrder(order))
        return 0;
    // Example: bytes 01 02 03 04 give 0x01020304 in Motorola order and 0x04030201 in Intel order.
    if (order == EXIF_MOTOROLA)
        return (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | uint32_t(b[3]);
    return (uint32_t(b[3]) << 24) | (uint32_t(b[2]) << 16) | (uint32_t(b[1]) << 8) | uint32_t(b[0]);
}

int32_t getLONG(const unsigned char *b, EndianType order)
{
    return static_cast<int32_t>(getULONG(b, order));
}

KQRExifRATIONAL getRATIONAL(const unsigned char *b, EndianType order)
{
    KQRExifRATIONAL r{0, 0};
    if (!b || !knownOrder(order))
        return r;
    // Reads 8 bytes; only the pointer is checked, so the caller must make sure all 8 are there.
    r.numerator = getLONG(b, order);
    r.denominator = getLONG(b + 4, order);
    return r;
}

KQRExifURATIONAL getURATIONAL(const unsigned char *b, EndianType order)
{
    KQRExifURATIONAL r{0, 0};
    if (!b || !knownOrder(order))
        return r;
    r.numerator = getULONG(b, order);
    r.denominator = getULONG(b + 4, order);
    return r;
}

void setUSHORT(unsigned char *b, EndianType order, uint16_t value)
{
    if (!b || !knownOrder(order))
        return;
    const unsigned char hi = static_cast<unsigned char>(value >> 8);
    const unsigned char lo = static_cast<unsigned char>(value);
    b[0] = order == EXIF_MOTOROLA ? hi : lo;
    b[1] = order == EXIF_MOTOROLA ? lo : hi;
}

void setSHORT(unsigned char *b, EndianType order, int16_t value)
{
    setUSHORT(b, order, static_cast<uint16_t>(value));
}

void setULONG(unsigned char *b, EndianType order, uint32_t value)
{
    if (!b || !knownOrder(order))
        return;
    // Byte i holds bits 8i to 8i+7 and goes to index 3 - i in Motorola order. So 0x01020304 is
    // stored as 01 02 03 04 there and as 04 03 02 01 in Intel order.
    for (int i = 0; i < 4; ++i) {
        const unsigned char byte = static_cast<unsigned char>(value >> (8 * i));
        b[order == EXIF_MOTOROLA ? 3 - i : i] = byte;
    }
}

void setLONG(unsigned char *b, EndianType order, int32_t value)
{
    setULONG(b, order, static_cast<uint32_t>(value));
}

void setRATIONAL(unsigned char *b, EndianType order, KQRExifRATIONAL value)
{
    // Checking here as well means an invalid order writes neither half of the 8 bytes.
    if (!b || !knownOrder(order))
        return;
    setLONG(b, order, value.numerator);
    setLONG(b + 4, order, value.denominator);
}

void setURATIONAL(unsigned char *b, EndianType order, KQRExifURATIONAL value)
{
    if (!b || !knownOrder(order))
        return;
    setULONG(b, order, value.numerator);
    setULONG(b + 4, order, value.denominator);
}
