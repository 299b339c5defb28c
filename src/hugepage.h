// Huge pages for the large buffers that the threads pass data through: a
// buffer of a megabyte in 4 KiB pages costs the processor a page-table walk
// every few kilobytes, once its translations no longer fit the TLB.  Where
// the system backs memory with huge pages only when asked (transparent huge
// pages in "madvise" mode), the buffers ask; elsewhere nothing changes.
#pragma once

#include <sys/mman.h>

#include <cstddef>

namespace duopager {

inline constexpr std::size_t kHugePage = 2 * 1024 * 1024;

// Asks for huge pages for [start, start + size), which starts on a
// kHugePage boundary; a system that has none ignores it.
inline void advise_huge_pages(void* start, std::size_t size) {
#ifdef MADV_HUGEPAGE
    ::madvise(start, size, MADV_HUGEPAGE);
#else
    (void)start;
    (void)size;
#endif
}

}  // namespace duopager
