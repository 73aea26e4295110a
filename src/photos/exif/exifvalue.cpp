/*
 * Turns one decoded Exif entry into readable text. getExifEntryValue first checks that the entry's
 * byte size equals its component count times the type size. byTag then formats known tags with
 * units, with names from the value tables or with a layout of their own. When byTag cannot,
 * because the tag is unknown, the data is short or a denominator is zero, it sets byType and the
 * text is rebuilt by getExifEntryValue4DataType from the TIFF type alone. Every write goes through
 * Text, which bounds output to its limit, and every multi-byte read goes through Value, which
 * first checks that the bytes lie inside the entry's data.
 */
#include "photos/exif/exifvalue.h"

#include "photos/exif/exifbyteorder.h"
#include "photos/exif/exifrecords.h"

#include <cinttypes>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace
{

using namespace KQRExifTables;

// The text being written: at most limit characters into a buffer of limit + 1 bytes.
struct Text {
    char *buf;
    unsigned limit;

    // Counts up to the first zero byte, so buf must already be zero-terminated before any member
    // is used; both public callers set the first byte to zero before building a Text.
    size_t length() const { return std::strlen(buf); }
    // Never underflows, because copy, append and format keep the length at or below limit.
    size_t room() const { return limit - length(); }

    // Copies s, stopping at its first zero byte, after at most n bytes or at the limit.
    void copy(const char *s, size_t n)
    {
        size_t i = 0;
        // The loop stops before index limit, so the zero lands at buf[limit] at most, which is the
        // extra byte of the buffer. Example: limit 3 and s "abcdef" leave "abc".
        for (; i < n && i < limit && s[i]; ++i)
            buf[i] = s[i];
        buf[i] = 0;
    }
    void copy(const char *s) { copy(s, std::strlen(s)); }

    // Formatted text bounded by the limit, so at most limit - 1 characters.
    void format(const char *fmt, ...) __attribute__((format(printf, 2, 3)))
    {
        // Cleared first so that a zero limit leaves empty text instead of stale bytes.
        buf[0] = 0;
        if (limit == 0)
            return;
        va_list args;
        va_start(args, fmt);
        // vsnprintf counts the zero within its size, so this holds one character fewer than copy:
        // limit 4 gives at most 3 characters.
        std::vsnprintf(buf, limit, fmt, args);
        va_end(args);
    }

    // Appends at most n bytes of s (up to its zero byte) within the room left.
    void append(const char *s, size_t n)
    {
        size_t len = length();
        // Stops once len reaches limit, so a long s is cut instead of running past the buffer; the
        // zero then goes at buf[limit].
        for (size_t i = 0; i < n && len < limit && s[i]; ++i)
            buf[len++] = s[i];
        buf[len] = 0;
    }
    void append(const char *s) { append(s, std::strlen(s)); }

    // Appends s only when the whole of it fits.
    void appendWhole(const char *s, int formatted)
    {
        // formatted is the snprintf result for s. It is negative on error, and 64 or more means
        // the 64-byte scratch buffer was cut; in either case nothing is appended. Example: a
        // 10-character suffix with 8 characters of room appends nothing instead of a truncated
        // suffix.
        if (formatted >= 0 && size_t(formatted) < 64 && size_t(formatted) <= room())
            append(s);
    }
};

// Whole part of a value, kept within int.
int wholePart(double v)
{
    // NaN maps to 0, and out-of-range values, including infinity from a division by zero, clamp to
    // INT_MAX or INT_MIN, so the cast below never gets a value that int cannot hold.
    if (std::isnan(v))
        return 0;
    if (v >= double(INT_MAX))
        return INT_MAX;
    if (v <= double(INT_MIN))
        return INT_MIN;
    return static_cast<int>(v);
}

// Also true for n == 0, so callers test the length first.
bool isBlank(const unsigned char *s, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        if (s[i] != ' ')
            return false;
    }
    return true;
}

// Length up to the first zero byte, never reading past n; returns n when there is no zero.
size_t boundedLength(const unsigned char *s, size_t n)
{
    size_t i = 0;
    while (i < n && s[i])
        ++i;
    return i;
}

// Reads an entry's bytes in the block's byte order. A null data pointer counts as size 0, so every
// bounds check fails and the reader returns false instead of touching it.
struct Value {
    KQRExifEntry *entry;
    EndianType order;

    const unsigned char *data() const { return entry->data; }
    uint32_t size() const { return entry->data ? entry->size : 0; }
    // Done in 64 bits so that offset + n cannot wrap around; offset 0xFFFFFFFF with n 8 is
    // rejected.
    bool has(uint64_t offset, uint64_t n) const { return offset + n <= size(); }

    bool u16(uint32_t offset, unsigned &v) const
    {
        if (!has(offset, 2))
            return false;
        v = getUSHORT(data() + offset, order);
        return true;
    }
    // A rational with denominator 0 counts as missing.
    bool urational(uint32_t offset, KQRExifURATIONAL &r) const
    {
        if (!has(offset, 8))
            return false;
        r = getURATIONAL(data() + offset, order);
        // r is filled in even when this returns false, so callers must not divide it then.
        return r.denominator != 0;
    }
    bool rational(uint32_t offset, KQRExifRATIONAL &r) const
    {
        if (!has(offset, 8))
            return false;
        r = getRATIONAL(data() + offset, order);
        return r.denominator != 0;
    }
};

// Every caller passes only rationals whose denominator was checked to be non-zero.
double quotient(KQRExifURATIONAL r)
{
    return double(r.numerator) / double(r.denominator);
}

double quotient(KQRExifRATIONAL r)
{
    return double(r.numerator) / double(r.denominator);
}

// Prints each component with first for the first and next for the others,
// cutting the list when the limit is reached.
template <typename Print> void printList(Text &t, uint64_t components, Print print)
{
    // Zero components print nothing and leave whatever the caller put in the buffer.
    if (components == 0)
        return;
    // The first item goes straight into the buffer, bounded like format to limit - 1 characters;
    // the rest are built in a 64-byte scratch buffer and appended.
    print(t.buf, t.limit, 0, true);
    long room = long(t.limit) - long(t.length());
    char scratch[64];
    for (uint64_t i = 1; i < components && room >= 1; ++i) {
        scratch[0] = 0;
        print(scratch, sizeof scratch, i, false);
        t.append(scratch, size_t(room));
        // room drops by the full item length even when append cut the item, so it can go negative
        // and end the loop. Example: limit 10 after "0x01" leaves room 6; ", 0x02" fills it, and
        // room 0 stops the list.
        room -= long(std::strlen(scratch));
    }
}

void byTagList(Text &t, const Value &v, bool &byType)
{
    unsigned value = 0;
    // Only the first 16-bit value is named; fewer than two bytes fall back to type formatting.
    if (!v.u16(0, value)) {
        byType = true;
        return;
    }
    for (const ExifTagTexts &row : tagList) {
        if (row.tag != v.entry->tag)
            continue;
        // texts[i] is the name of value i. A null slot ends the row, so larger values print as a
        // plain number. Example: tag 0x0112 with value 6 gives "right - top".
        for (unsigned i = 0; i < 9 && row.texts[i]; ++i) {
            if (i == value) {
                // An empty text marks a value with no name and gives "Unknown value N".
                if (*row.texts[i])
                    t.copy(row.texts[i]);
                else
                    t.format("Unknown value %i", int(value));
                return;
            }
        }
        t.format("%i", int(value));
        return;
    }
    // Reached only when the tag has no row in tagList.
    t.format("Internal error (unknown value %i)", int(value));
}

void byTagList2(Text &t, const Value &v, bool &byType)
{
    unsigned value = 0;
    if (!v.u16(0, value)) {
        byType = true;
        return;
    }
    for (const ExifTagValueTexts &row : tagList2) {
        if (row.tag != v.entry->tag)
            continue;
        unsigned i = 0;
        // Rows must be sorted by value, because the scan stops at the first value that is not
        // below the wanted one.
        while (i < row.count && row.values[i].value < value)
            ++i;
        // A value missing from the row breaks out of the tag loop and ends in the internal error
        // text below, not in a plain number.
        if (i == row.count || row.values[i].value != value)
            break;
        const char *best = nullptr;
        size_t bestLength = 0;
        // Picks the longest alternative that is shorter than limit. Example: flash value 1 with
        // limit 5 skips "Flash fired" and "flash" (5 is not below 5) and gives "Yes"; when none
        // fits, the number is printed.
        for (const char *text : row.values[i].texts) {
            if (!text)
                continue;
            const size_t n = std::strlen(text);
            if (n < t.limit && n > bestLength) {
                best = text;
                bestLength = n;
            }
        }
        if (best)
            t.copy(best);
        else
            t.format("%i", int(value));
        return;
    }
    t.format("Internal error (unknown value %i)", int(value));
}

// The data holds the photographer text, a zero byte, then the editor text. Example: "Ann\0Bob\0"
// of size 8 gives "Ann (Photographer) - Bob (Editor)".
void copyright(Text &t, const Value &v)
{
    const unsigned char *d = v.data();
    const uint32_t size = v.size();
    const size_t photographer = d ? boundedLength(d, size) : 0;
    // An empty or all-space photographer part prints "[None]".
    if (size && photographer && !isBlank(d, photographer))
        t.copy(reinterpret_cast<const char *>(d), photographer);
    else
        t.copy("[None]");
    t.append(" ");
    t.append("(Photographer)");
    t.append(" - ");
    if (!size) {
        t.append("[None]");
    } else if (photographer < size) {
        const unsigned char *editor = d + photographer + 1;
        const size_t n = boundedLength(editor, size - photographer - 1);
        if (n && !isBlank(editor, n))
            t.append(reinterpret_cast<const char *>(editor), n);
    }
    t.append(" ");
    t.append("(Editor)");
}

void userComment(Text &t, const Value &v)
{
    const unsigned char *d = v.data();
    const uint32_t size = v.size();
    // The first 8 bytes name the character code. Only the ASCII code is copied as text, up to the
    // end of the data, the first zero or the limit.
    if (size >= 8 && std::memcmp(d, "ASCII\0\0\0", 8) == 0) {
        t.copy(reinterpret_cast<const char *>(d + 8), size - 8);
        return;
    }
    if (size >= 8 && std::memcmp(d, "UNICODE\0", 8) == 0) {
        t.copy("Unsupported UNICODE string");
        return;
    }
    if (size >= 8 && std::memcmp(d, "JIS\0\0\0\0\0", 8) == 0) {
        t.copy("Unsupported JIS string");
        return;
    }
    // Without a known prefix, leading zero and space bytes are skipped and the rest is printed
    // byte by byte, with anything outside printable ASCII replaced by '.'. Example: bytes 0, 0, '
    // ', 'H', 'i', newline give "Hi.".
    uint32_t i = 0;
    while (i < size && (d[i] == 0 || d[i] == ' '))
        ++i;
    size_t len = 0;
    const long maxLength = long(t.limit) - 1; // buffer size - 2
    // Stops at limit - 1 characters, so buf[len] stays inside the buffer.
    for (; i < size && long(len) < maxLength; ++i)
        t.buf[len++] = (d[i] >= 0x20 && d[i] < 0x7F) ? char(d[i]) : '.';
    t.buf[len] = 0;
}

void componentsConfiguration(Text &t, const Value &v)
{
    // Each byte names one channel: 0 is unused, 1 to 6 index this array, and anything from 7 up is
    // reserved. Example: bytes 1, 2, 3, 0 give "Y Cb Cr -".
    static const char *const names[] = {"-", "Y", "Cb", "Cr", "R", "G", "B"};
    // Only the first four bytes are read, with a space after each of the first three.
    const uint32_t n = v.size() < 4 ? v.size() : 4;
    t.buf[0] = 0;
    for (uint32_t i = 0; i < n; ++i) {
        const unsigned char c = v.data()[i];
        t.append(c < 7 ? names[c] : "reserved");
        if (i < 3)
            t.append(" ");
    }
}

bool focalLengthFactor(KQRExifData *data, double &factor)
{
    // Read from IFD_0 of the whole block, so the result depends on other entries than the one
    // being formatted.
    KQRExifEntry *make = getContentEntry(data->ifd[IFD_0], EXIF_TAG_MAKE);
    KQRExifEntry *model = getContentEntry(data->ifd[IFD_0], EXIF_TAG_MODEL);
    auto startsWith = [](KQRExifEntry *e, const char *prefix) {
        const size_t n = std::strlen(prefix);
        // A prefix match on the raw bytes; a missing entry, null data or shorter data does not
        // match.
        return e && e->data && e->size >= n && std::memcmp(e->data, prefix, n) == 0;
    };
    // Only the two model prefixes below, under this make, give a factor; every other camera gets
    // no 35 mm equivalent.
    if (!startsWith(make, "Minolta"))
        return false;
    if (startsWith(model, "DiMAGE 7")) {
        factor = 3.9;
        return true;
    }
    if (startsWith(model, "DiMAGE 5")) {
        factor = 4.9;
        return true;
    }
    return false;
}

// The text by tag; byType is set when the entry is to be formatted by its type.
void byTag(Text &t, const Value &v, KQRExifData *data, bool &byType)
{
    KQRExifEntry *entry = v.entry;
    // Holds a suffix while it is built, so the main text is not overwritten before the suffix is
    // appended.
    char scratch[64];
    KQRExifURATIONAL ur{0, 0};
    KQRExifRATIONAL sr{0, 0};
    unsigned a = 0;
    unsigned b = 0;

    switch (entry->tag) {
    case 0x0000: // GPSVersionID
        printList(t, v.size(), [&](char *out, size_t outSize, uint64_t i, bool first) {
            if (outSize)
                std::snprintf(out, outSize, first ? "%u" : ".%u", unsigned(v.data()[i]));
        });
        return;
    case 0x0002:
        // Only UNDEFINED data is copied as text here; other types go to type formatting.
        if (entry->dataType == EXIF_TYPE_UNDEFINED)
            t.copy(reinterpret_cast<const char *>(v.data()), v.size());
        else
            byType = true;
        return;
    case 0x0005: // GPSAltitudeRef
        if (!v.has(0, 1))
            byType = true;
        else if (v.data()[0] == 0)
            t.copy("Sea level");
        else if (v.data()[0] == 1)
            t.copy("Sea level reference");
        else
            t.format("Internal error (unknown value %i)", int(v.data()[0]));
        return;
    case 0x0007: { // GPSTimeStamp
        // Hours, minutes and seconds lie one type size apart. Example: 14/1, 30/1 and 505/100 give
        // "14:30:05.05". Any zero denominator or short data falls back to type formatting.
        const uint32_t step = getDataTypeSize(entry->dataType);
        KQRExifURATIONAL h, m, s;
        if (!v.urational(0, h) || !v.urational(step, m) || !v.urational(2 * step, s)) {
            byType = true;
            return;
        }
        // Hours and minutes use integer division and drop any fraction; only the seconds keep two
        // decimals.
        t.format("%02u:%02u:%05.2f", h.numerator / h.denominator, m.numerator / m.denominator, quotient(s));
        return;
    }
    case 0x0103:
    case 0x0128:
    case 0x8822:
    case 0x9207:
    case 0x9208:
    case 0x9209:
    case 0xA001:
    case 0xA210:
    case 0xA40C:
        byTagList2(t, v, byType);
        return;
    case 0x0106:
    case 0x0112:
    case 0x011C:
    case 0x0213:
    case 0xA217:
    case 0xA401:
    case 0xA402:
    case 0xA403:
    case 0xA406:
    case 0xA407:
    case 0xA408:
    case 0xA409:
    case 0xA40A:
        byTagList(t, v, byType);
        return;
    case 0x0212: // YCbCrSubSampling
        // Two 16-bit values; only the pairs 2,1 and 2,2 get names, and other pairs print as
        // numbers.
        if (!v.u16(0, a) || !v.u16(2, b)) {
            byType = true;
        } else if (a == 2 && b == 1) {
            t.copy("YCbCr4:2:2");
        } else if (a == 2 && b == 2) {
            t.copy("YCbCr4:2:0");
        } else {
            t.format("%u, %u", a, b);
        }
        return;
    case 0x8298:
        copyright(t, v);
        return;
    case 0x829A: { // ExposureTime
        if (!v.urational(0, ur)) {
            byType = true;
            return;
        }
        const double time = quotient(ur);
        // Times under a second print as a rounded reciprocal. Example: 1/250 gives 1/0.004 + 0.5 =
        // 250.5, so "1/250 sec."; 5/2 gives "2 sec.".
        if (time < 1)
            t.format("1/%i", wholePart(1 / time + 0.5));
        else
            t.format("%i", wholePart(time));
        // The unit is added only when all five of its characters fit.
        if (t.length() + 5 < t.limit)
            t.append(" sec.");
        return;
    }
    case 0x829D: // FNumber
        // Example: 28/10 gives "f/2.8".
        if (v.urational(0, ur))
            t.format("f/%.01lf", quotient(ur));
        else
            byType = true;
        return;
    case 0x9000: { // ExifVersion
        // Four ASCII bytes are compared with each code. "0221" prints as 2.21 because its minor is
        // stored as 21.
        static const struct {
            const char *code;
            int major;
            int minor;
        } versions[] = {{"0110", 1, 1}, {"0120", 1, 2}, {"0200", 2, 0},
                        {"0210", 2, 1}, {"0220", 2, 2}, {"0221", 2, 21}};
        if (v.has(0, 4)) {
            for (const auto &version : versions) {
                if (std::memcmp(v.data(), version.code, 4) == 0) {
                    t.format("Exif Version %d.%d", version.major, version.minor);
                    return;
                }
            }
        }
        // Short data or an unlisted code gives this text, not type formatting.
        t.copy("Unknown Exif Version");
        return;
    }
    case 0x9101:
        componentsConfiguration(t, v);
        return;
    case 0x9201: { // ShutterSpeedValue
        if (!v.rational(0, sr)) {
            byType = true;
            return;
        }
        const double value = quotient(sr);
        t.format("%.02f EV", value);
        // The value is an exponent, and the time is 2 to the minus value. Example: 8 gives 1/256,
        // so "8.00 EV (1/256 sec.)"; -2 gives 4, so " (4 sec.)".
        const double time = 1 / std::pow(2.0, value);
        if (time < 1)
            std::snprintf(scratch, sizeof scratch, " (1/%d sec.)", wholePart(1 / time));
        else
            std::snprintf(scratch, sizeof scratch, " (%d sec.)", wholePart(time));
        // Unlike the other suffixes, this one is appended even when the limit cuts it short.
        t.append(scratch);
        return;
    }
    case 0x9202:
    case 0x9205: { // ApertureValue, MaxApertureValue
        if (!v.urational(0, ur)) {
            byType = true;
            return;
        }
        const double value = quotient(ur);
        t.format("%.02lf EV", value);
        // The f-number is 2 to the power value / 2, so 4 gives "4.00 EV (f/4.0)". scratch is
        // filled while the argument is evaluated, before appendWhole reads it, and the suffix is
        // dropped unless it fits whole.
        t.appendWhole(scratch,
                      std::snprintf(scratch, sizeof scratch, " (f/%.01f)", std::pow(2.0, value / 2)));
        return;
    }
    case 0x9203: { // BrightnessValue
        if (!v.rational(0, sr)) {
            byType = true;
            return;
        }
        const double value = quotient(sr);
        t.format("%.02f EV", value);
        // Candela per square metre: 1 / (pi * 0.3048^2).
        const double luminance = std::pow(2.0, value) * 3.4262590996353905;
        // Example: value 0 gives "0.00 EV (3.43 cd/m^2)"; the suffix is dropped unless it fits
        // whole.
        t.appendWhole(scratch, std::snprintf(scratch, sizeof scratch, " (%.02f cd/m^2)", luminance));
        return;
    }
    case 0x9204: // ExposureBiasValue
        if (v.rational(0, sr))
            t.format("%.02f EV", quotient(sr));
        else
            byType = true;
        return;
    case 0x9206: // SubjectDistance
        if (v.urational(0, ur))
            t.format("%.1lf m", quotient(ur));
        else
            byType = true;
        return;
    case 0x920A: { // FocalLength
        if (!v.urational(0, ur)) {
            byType = true;
            return;
        }
        const double focal = quotient(ur);
        t.format("%.1lf mm", focal);
        double factor = 0;
        // A factor exists only for the cameras matched in focalLengthFactor. The product is
        // truncated, not rounded, so 38.9 would print as 38 mm.
        if (focalLengthFactor(data, factor)) {
            const int n =
                std::snprintf(scratch, sizeof scratch, " (35 equivalent: %d mm)", wholePart(focal * factor));
            t.appendWhole(scratch, n);
        }
        return;
    }
    case 0x9214: { // SubjectArea
        const uint64_t n = entry->components;
        unsigned c = 0;
        unsigned d = 0;
        // The count comes from the declared components, which getExifEntryValue has matched to the
        // size. Two values are a point, three a distance c around it, four a rectangle of width c
        // and height d. Other counts print a message instead of falling back to type formatting.
        if (n < 2 || n > 4) {
            t.format("Unexpected number of components (%li, expected 2, 3, or 4).", long(n));
        } else if (!v.u16(0, a) || !v.u16(2, b) || (n >= 3 && !v.u16(4, c)) || (n == 4 && !v.u16(6, d))) {
            byType = true;
        } else if (n == 2) {
            t.format("(x,y) = (%i,%i)", int(a), int(b));
        } else if (n == 3) {
            t.format("Within distance %i of (x,y) = (%i,%i)", int(c), int(a), int(b));
        } else {
            t.format("Within rectangle (width %i, height %i) around (x,y) = (%i,%i)", int(c), int(d), int(a),
                     int(b));
        }
        return;
    }
    case 0x9286:
        userComment(t, v);
        return;
    case 0x9C9B:
    case 0x9C9C:
    case 0x9C9D:
    case 0x9C9E:
    case 0x9C9F: { // XPTitle ... XPSubject
        // count caps the converted bytes at the data size or the limit, whichever is smaller; the
        // number of 16-bit units is size / 2.
        const uint32_t count = v.size() < t.limit ? v.size() : t.limit;
        UTF_16_to_UTF_8(t.buf, v.data(), v.size() / 2, int(count));
        return;
    }
    case 0xA000: // FlashpixVersion
        // Any other four bytes, or fewer than four, give the unknown text instead of type
        // formatting.
        if (v.has(0, 4) && std::memcmp(v.data(), "0100", 4) == 0)
            t.copy("FlashPix Version 1.0");
        else if (v.has(0, 4) && std::memcmp(v.data(), "0101", 4) == 0)
            t.copy("FlashPix Version 1.01");
        else
            t.copy("Unknown FlashPix Version");
        return;
    case 0xA300: // FileSource
        if (!v.has(0, 1))
            byType = true;
        else if (v.data()[0] == 3)
            t.copy("DSC");
        else
            t.format("Internal error (unknown value %i)", int(v.data()[0]));
        return;
    case 0xA301: // SceneType
        if (!v.has(0, 1))
            byType = true;
        else if (v.data()[0] == 1)
            t.copy("Directly photographed");
        else
            t.format("Internal error (unknown value %i)", int(v.data()[0]));
        return;
    default:
        // Tags without a case here are formatted by type.
        byType = true;
        return;
    }
}

} // namespace

char *getExifEntryValue4DataType(KQRExifEntry *entry, char *buffer, unsigned limit)
{
    if (!buffer)
        return buffer;
    buffer[0] = 0;
    // A null entry or an entry without data gives empty text.
    if (!entry || !entry->data || entry->size == 0)
        return buffer;
    // data is null for an entry outside any directory, and that null is passed to getEndianType as
    // it is.
    KQRExifData *data = entry->parent ? entry->parent->parent : nullptr;
    const Value v{entry, getEndianType(data)};
    Text t{buffer, limit};
    // Components are capped to what the bytes hold, so no element is read past the data. Example:
    // 5 declared components of 4 bytes each in 12 bytes print 3; a type of size 0 prints none.
    const unsigned componentSize = getDataTypeSize(entry->dataType);
    const uint64_t components =
        componentSize ? std::min<uint64_t>(entry->components, entry->size / componentSize) : 0;
    const unsigned char *d = entry->data;
    const EndianType order = v.order;

    switch (entry->dataType) {
    case EXIF_TYPE_BYTE:
    case EXIF_TYPE_SBYTE:
        // Signed and unsigned bytes both print as two hex digits.
        printList(t, components, [&](char *out, size_t outSize, uint64_t i, bool first) {
            if (outSize)
                std::snprintf(out, outSize, first ? "0x%02x" : ", 0x%02x", unsigned(d[i]));
        });
        break;
    case EXIF_TYPE_ASCII:
        // Copies up to the first zero, the data size or the limit.
        t.copy(reinterpret_cast<const char *>(d), entry->size);
        break;
    case EXIF_TYPE_USHORT:
        printList(t, components, [&](char *out, size_t outSize, uint64_t i, bool first) {
            if (outSize)
                std::snprintf(out, outSize, first ? "%u" : ", %u", unsigned(getUSHORT(d + 2 * i, order)));
        });
        break;
    case EXIF_TYPE_SHORT:
        printList(t, components, [&](char *out, size_t outSize, uint64_t i, bool first) {
            if (outSize)
                std::snprintf(out, outSize, first ? "%i" : ", %i", int(getSHORT(d + 2 * i, order)));
        });
        break;
    case EXIF_TYPE_ULONG:
        printList(t, components, [&](char *out, size_t outSize, uint64_t i, bool first) {
            if (outSize)
                std::snprintf(out, outSize, first ? "%lu" : ", %lu",
                              (unsigned long)getULONG(d + 4 * i, order));
        });
        break;
    case EXIF_TYPE_LONG:
        printList(t, components, [&](char *out, size_t outSize, uint64_t i, bool first) {
            if (outSize)
                std::snprintf(out, outSize, first ? "%li" : ", %li", long(getLONG(d + 4 * i, order)));
        });
        break;
    case EXIF_TYPE_URATIONAL:
        printList(t, components, [&](char *out, size_t outSize, uint64_t i, bool first) {
            if (!outSize)
                return;
            const KQRExifURATIONAL r = getURATIONAL(d + 8 * i, order);
            // A zero denominator prints the raw fraction instead of dividing. Example: 7/0 gives
            // "7/0", and 1/3 gives "0.33".
            if (r.denominator)
                std::snprintf(out, outSize, first ? "%2.2lf" : ", %2.2lf", quotient(r));
            else
                std::snprintf(out, outSize, first ? "%lu/%lu" : ", %lu/%lu", (unsigned long)r.numerator,
                              (unsigned long)r.denominator);
        });
        break;
    case EXIF_TYPE_RATIONAL:
        printList(t, components, [&](char *out, size_t outSize, uint64_t i, bool first) {
            if (!outSize)
                return;
            const KQRExifRATIONAL r = getRATIONAL(d + 8 * i, order);
            if (r.denominator)
                std::snprintf(out, outSize, first ? "%2.2f" : ", %2.2f", quotient(r));
            else
                std::snprintf(out, outSize, first ? "%li/%li" : ", %li/%li", long(r.numerator),
                              long(r.denominator));
        });
        break;
    case EXIF_TYPE_UNDEFINED:
        // Undefined bytes are not dumped; only their count is shown.
        t.format("%u bytes undefined data", unsigned(entry->size));
        break;
    default:
        // Types without a case here, such as EXIF_TYPE_FLOAT and EXIF_TYPE_DOUBLE, show only their
        // byte count.
        t.format("%u bytes unsupported data type", unsigned(entry->size));
        break;
    }
    return buffer;
}

void UTF_16_to_UTF_8(char *out, const unsigned char *units, size_t unitCount, int count)
{
    // count is the output budget. Below 1, nothing is written, not even the zero.
    if (!out || count < 1)
        return;
    size_t pos = 0;
    for (size_t i = 0; units && i < unitCount; ++i) {
        // Units are read low byte first. Example: bytes 0x41, 0x00 give 'A'; a zero unit ends the
        // text.
        const unsigned unit = unsigned(units[2 * i]) | (unsigned(units[2 * i + 1]) << 8);
        if (unit == 0)
            break;
        if (unit < 0x80) {
            // Each unit becomes one, two or three UTF-8 bytes and is written only when its check
            // passes, so conversion stops at the first unit that does not fit instead of splitting
            // a character. Example: 0x00E9 becomes 0xC3, 0xA9.
            if (count < 2)
                break;
            out[pos++] = char(unit);
            count -= 1;
        } else if (unit < 0x800) {
            if (count < 3)
                break;
            out[pos++] = char(0xC0 | (unit >> 6));
            out[pos++] = char(0x80 | (unit & 0x3F));
            count -= 2;
        } else {
            if (count < 3)
                break;
            out[pos++] = char(0xE0 | (unit >> 12));
            out[pos++] = char(0x80 | ((unit >> 6) & 0x3F));
            out[pos++] = char(0x80 | (unit & 0x3F));
            count -= 3;
        }
    }
    out[pos] = 0;
}

char *getExifEntryValue(KQRExifEntry *entry, char *buffer, unsigned size)
{
    if (!buffer || size == 0)
        return buffer;
    // Zeroing the whole buffer keeps it terminated for Text::length and leaves empty text on every
    // early return below.
    std::memset(buffer, 0, size);
    // Entries outside a directory of a block give empty text, since byTag needs the block for the
    // byte order and the camera lookups.
    if (!entry || !entry->parent || !entry->parent->parent)
        return buffer;
    KQRExifData *data = entry->parent->parent;
    // One byte is held back for the terminating zero.
    Text t{buffer, size - 1};
    const unsigned componentSize = getDataTypeSize(entry->dataType);
    const uint32_t size32 = entry->data ? entry->size : 0;
    // The declared components times the type size must equal the byte count exactly. Example:
    // three 2-byte components in 4 bytes give "Invalid size of entry (4, expected 3 x 2).".
    if (uint64_t(size32) != entry->components * componentSize) {
        t.format("Invalid size of entry (%u, expected %lu x %u).", unsigned(size32),
                 (unsigned long)entry->components, componentSize);
        return buffer;
    }
    bool byType = false;
    byTag(t, Value{entry, getEndianType(data)}, data, byType);
    if (byType) {
        // Cleared again because byTag may have written part of a text before falling back; the
        // type formatter then uses the same limit.
        std::memset(buffer, 0, size);
        getExifEntryValue4DataType(entry, buffer, t.limit);
    }
    return buffer;
}
