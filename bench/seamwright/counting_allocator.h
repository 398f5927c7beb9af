// Heap bytes in use and their peak, counted by replacing the global
// operator new and delete of the program that links counting_allocator.cpp.
#pragma once

#include <cstddef>

namespace counting_allocator {

size_t CurrentBytes();
size_t PeakBytes();
// Starts a new peak at what is in use now.
void ResetPeak();
// Counts memory taken (nChange > 0) or returned outside the heap.
void AddOutsideBytes(ptrdiff_t nChange);

} // namespace counting_allocator
