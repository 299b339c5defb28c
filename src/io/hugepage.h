// Huge pages for the large buffers that the threads pass data through: a
// buffer of a megabyte in 4 KiB pages costs the processor a page-table walk
// every few kilobytes, once its translations no longer fit the TLB.  Where
// the system backs memory with huge pages only when asked (transparent huge
// pages in "madvise" mode), the buffers ask; elsewhere nothing changes.
//
// The buffers are taken when a run needs them, never at start, so that a
// process with little address space still starts, shows its help or its
// form, and a run that cannot have them says so.
#pragma once

#include <cstddef>

namespace duopager::io {

inline constexpr std::size_t kHugePage = 2 * 1024 * 1024;

// `size` bytes of zeroed memory on a kHugePage boundary, advised for huge
// pages; owned while it lives.  Empty (data() null) when the system gives
// no memory.
class HugeBuffer {
  public:
    HugeBuffer() = default;
    explicit HugeBuffer(std::size_t size) { allocate(size); }
    ~HugeBuffer() { release(); }
    HugeBuffer(const HugeBuffer&) = delete;
    HugeBuffer& operator=(const HugeBuffer&) = delete;

    // Takes `size` bytes (what it held before is given back); false when
    // the system gives none.
    bool allocate(std::size_t size);
    void release();
    char* data() const { return data_; }
    std::size_t size() const { return size_; }

  private:
    void* map_ = nullptr;
    std::size_t mapped_ = 0;
    char* data_ = nullptr;
    std::size_t size_ = 0;
};

}  // namespace duopager::io
