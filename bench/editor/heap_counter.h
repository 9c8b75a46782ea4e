// The bytes the process holds on the heap, counted by the program itself.
//
// A program that links heap_counter.cpp gets its own malloc, free and their
// kin, which hand every call to the C library's allocator and keep count of
// the bytes held (each block at its usable size), from every thread and
// every library. The resident size tells what the process takes from the
// system; these counts tell what the heap really holds, without the pages
// the allocator keeps after a free.
#pragma once

#include <cstdint>

namespace vellumo::bench {

// The bytes held now.
std::int64_t heapBytes();
// The most bytes held since the last resetHeapPeak (or the start).
std::int64_t heapPeakBytes();
// Starts the peak again from what is held now.
void resetHeapPeak();

}  // namespace vellumo::bench
