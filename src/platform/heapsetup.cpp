#include "platform/heapsetup.h"

#include <malloc.h>

namespace
{
// Below this a block comes from the heap, not from a mapping of its own.
constexpr int MapFrom = 4 * 1024 * 1024;
// Free memory at the heap's top is kept up to this for the next blocks.
constexpr int KeepUpTo = 32 * 1024 * 1024;
} // namespace

void HeapSetup::apply()
{
    // The C library moves both limits with the largest block freed so far, so work that takes and
    // frees blocks of a few hundred kilobytes in turn (a photo's bytes, its pixels, its JPEG for
    // a PDF) maps and unmaps them, or grows and trims the heap, for every photo: each time the
    // system hands out fresh pages again. Fixed limits keep those pages in the heap; a report
    // PDF with photos takes about a sixth less processor time, and peak memory stays as it was.
    mallopt(M_MMAP_THRESHOLD, MapFrom);
    mallopt(M_TRIM_THRESHOLD, KeepUpTo);
}
