/*
 * Maps anonymous memory with room to spare and hands out the part that starts on a kHugePage
 * boundary, keeping the mapping's own address and length for munmap().
 */
#include "io/hugepage.h"

#include <sys/mman.h>

#include <cstdint>

namespace duopager::io {

bool HugeBuffer::allocate(std::size_t size) {
    release();
    // Room to start on a boundary: the mapping is a little larger.
    const std::size_t mapped = size + kHugePage;
    void* map = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (map == MAP_FAILED) return false;
    const auto at = reinterpret_cast<std::uintptr_t>(map);
    // Rounds up to a 2 MiB boundary: 0x201000 becomes 0x400000. The shift stays below kHugePage,
    // so `size` bytes still fit.
    const std::uintptr_t aligned = (at + kHugePage - 1) & ~(std::uintptr_t{kHugePage} - 1);
    map_ = map;
    mapped_ = mapped;
    data_ = reinterpret_cast<char*>(aligned);
    size_ = size;
#ifdef MADV_HUGEPAGE
    ::madvise(data_, size_, MADV_HUGEPAGE);
#endif
    return true;
}

void HugeBuffer::release() {
    if (map_ != nullptr) ::munmap(map_, mapped_);
    map_ = nullptr;
    mapped_ = 0;
    data_ = nullptr;
    size_ = 0;
}

}  // namespace duopager::io
