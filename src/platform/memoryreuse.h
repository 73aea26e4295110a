#pragma once

#include <malloc.h>

// Memory the program frees is kept for its next use instead of going back to the system at
// once. Each page the system hands out again costs a page fault, and the open of a diary frees
// and takes again the same few megabytes on each of its threads: on a virtual machine, where a
// fault costs some ten microseconds, the faults of the window's open took a tenth of it. The
// limits are those the C library reaches by itself once it has freed a block that large.
namespace MemoryReuse
{
// Called once, first in main; a benchmark's measuring process runs as the program does.
inline void keepFreedMemory()
{
    // Blocks up to 32 MiB come from the heap, and up to 64 MiB free at its top stay there.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
}
} // namespace MemoryReuse
