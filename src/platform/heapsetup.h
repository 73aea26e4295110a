#pragma once

// How the process's heap takes and gives back memory, set once at the start of the program (and
// of a benchmark that stands in for it).
namespace HeapSetup
{
void apply();
} // namespace HeapSetup
