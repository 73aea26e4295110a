/*
 * Holds the value names used by byTagList and byTagList2. tagList gives each tag up to nine texts
 * indexed by the value itself; an empty text marks a value with no name, and unfilled trailing
 * slots are null, which ends the row. tagList2 gives each tag a value-sorted array of rows, each
 * with up to three alternative texts, of which the longest one shorter than the buffer limit is
 * printed.
 */
#include "photos/exif/exifvalue.h"

namespace KQRExifTables
{

// Rows are found by a linear search on the tag, so their order does not matter. Example: 0xA217
// with value 6 hits the empty text and prints "Unknown value 6"; value 9 is past the row and
// prints "9".
const ExifTagTexts tagList[13] = {
    {0x011C, {"chunky format", "planar format"}},
    {0xA217,
     {"", "Not defined", "One-chip color area sensor", "Two-chip color area sensor",
      "Three-chip color area sensor", "Color sequential area sensor", "", "Trilinear sensor",
      "Color sequential linear sensor"}},
    {0x0112,
     {"", "top - left", "top - right", "bottom - right", "bottom - left", "left - top", "right - top",
      "right - bottom", "left - bottom"}},
    {0x0213, {"", "centered", "co-sited"}},
    {0x0106, {"Reversed mono", "Normal mono", "RGB", "Palette", "", "CMYK", "YCbCr", "", "CieLAB"}},
    {0xA401, {"Normal process", "Custom process"}},
    {0xA402, {"Auto exposure", "Manual exposure", "Auto bracket"}},
    {0xA403, {"Auto white balance", "Manual white balance"}},
    {0xA406, {"Standard", "Landscape", "Portrait", "Night scene"}},
    {0xA407, {"Normal", "Low gain up", "High gain up", "Low gain down", "High gain down"}},
    {0xA409, {"Normal", "Low saturation", "High saturation"}},
    {0xA408, {"Normal", "Soft", "Hard"}},
    {0xA40A, {"Normal", "Soft", "Hard"}},
};

// Each array must stay sorted by value, since the lookup stops at the first value that is not
// below the wanted one. Example: value 7 stops at 255 and prints the internal error text.
static const ExifValueTexts meteringMode[] = {
    {0, {"Unknown"}}, {1, {"Average", "avg"}}, {2, {"Center-Weighted Average", "Center-Weight"}},
    {3, {"Spot"}},    {4, {"Multi Spot"}},     {5, {"Pattern"}},
    {6, {"Partial"}}, {255, {"Other"}},
};

// Values 6 and 7 share one text.
static const ExifValueTexts compression[] = {
    {1, {"Uncompressed"}},     {5, {"LZW compression"}},         {6, {"JPEG compression"}},
    {7, {"JPEG compression"}}, {8, {"Deflate/ZIP compression"}}, {32773, {"PackBits compression"}},
};

static const ExifValueTexts lightSource[] = {
    {0, {"Unknown"}},
    {1, {"Daylight"}},
    {2, {"Fluorescent"}},
    {3, {"Tungsten incandescent light", "Tungsten"}},
    {4, {"Flash"}},
    {9, {"Fine weather"}},
    {10, {"Cloudy weather", "Cloudy"}},
    {11, {"Shade"}},
    {12, {"Daylight fluorescent"}},
    {13, {"Day white fluorescent"}},
    {14, {"Cool white fluorescent"}},
    {15, {"White fluorescent"}},
    {17, {"Standard light A"}},
    {18, {"Standard light B"}},
    {19, {"Standard light C"}},
    {20, {"D55"}},
    {21, {"D65"}},
    {22, {"D75"}},
    {24, {"ISO studio tungsten"}},
    {255, {"Other"}},
};

// Shared by two tags in tagList2. Example: value 2 prints "Inch" when the limit is 5 and "in" when
// it is 4.
static const ExifValueTexts resolutionUnit[] = {
    {2, {"Inch", "in"}},
    {3, {"Centimeter", "cm"}},
};

static const ExifValueTexts exposureProgram[] = {
    {0, {"Not defined"}},
    {1, {"Manual"}},
    {2, {"Normal program", "Normal"}},
    {3, {"Aperture priority", "Aperture"}},
    {4, {"Shutter priority", "Shutter"}},
    {5, {"Creative program (biased toward depth of field)", "Creative"}},
    {6, {"Creative program (biased toward fast shutter speed)", "Action"}},
    {7, {"Portrait mode (for closeup photos with the background out of focus)", "Portrait"}},
    {8, {"Landscape mode (for landscape photos with the background in focus)", "Landscape"}},
};

// The alternatives are listed long to short, but the choice goes by length, not by position.
static const ExifValueTexts flash[] = {
    {0, {"Flash did not fire", "no flash"}},
    {1, {"Flash fired", "flash", "Yes"}},
    {5, {"Strobe return light not detected", "W/o strobe"}},
    {7, {"Strobe return light detected", "W. strobe"}},
    {8, {"Flash did not fire"}},
    {9, {"Flash fired, compulsory flash mode"}},
    {13, {"Flash fired, compulsory flash mode, return light not detected"}},
    {15, {"Flash fired, compulsory flash mode, return light detected"}},
    {16, {"Flash did not fire, compulsory flash mode"}},
    {24, {"Flash did not fire, auto mode"}},
    {25, {"Flash fired, auto mode"}},
    {29, {"Flash fired, auto mode, return light not detected"}},
    {31, {"Flash fired, auto mode, return light detected"}},
    {32, {"No flash function"}},
    {65, {"Flash fired, red-eye reduction mode"}},
    {69, {"Flash fired, red-eye reduction mode, return light not detected"}},
    {71, {"Flash fired, red-eye reduction mode, return light detected"}},
    {73, {"Flash fired, compulsory flash mode, red-eye reduction mode"}},
    {77, {"Flash fired, compulsory flash mode, red-eye reduction mode, return light not detected"}},
    {79, {"Flash fired, compulsory flash mode, red-eye reduction mode, return light detected"}},
    {88, {"Flash did not fire, auto mode, red-eye reduction mode"}},
    {89, {"Flash fired, auto mode, red-eye reduction mode"}},
    {93, {"Flash fired, auto mode, return light not detected, red-eye reduction mode"}},
    {95, {"Flash fired, auto mode, return light detected, red-eye reduction mode"}},
};

static const ExifValueTexts subjectDistanceRange[] = {
    {0, {"Unknown", "?"}},
    {1, {"Macro"}},
    {2, {"Close view", "Close"}},
    {3, {"Distant view", "Distant"}},
};

static const ExifValueTexts colorSpace[] = {
    {1, {"sRGB"}},
    {2, {"Adobe RGB"}},
    {65535, {"Uncalibrated"}},
};

// Expands to the array and its element count, so it works only on arrays whose size is visible
// here, not on pointers.
#define VALUES(list) list, sizeof(list) / sizeof(list[0])

// One row per tag; a tag listed twice would only ever match its first row.
const ExifTagValueTexts tagList2[9] = {
    {0x9207, VALUES(meteringMode)},   {0x0103, VALUES(compression)},
    {0x9208, VALUES(lightSource)},    {0xA210, VALUES(resolutionUnit)},
    {0x0128, VALUES(resolutionUnit)}, {0x8822, VALUES(exposureProgram)},
    {0x9209, VALUES(flash)},          {0xA40C, VALUES(subjectDistanceRange)},
    {0xA001, VALUES(colorSpace)},
};

} // namespace KQRExifTables
