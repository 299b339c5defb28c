/*
 * Serves a copy of a string block by block, moving at_ forward until it reaches size_.
 */
#include "io/memory_blocks.h"

#include <algorithm>

namespace duopager::io {

// A block size of 0 becomes 1, or next() would never advance.
MemoryBlocks::MemoryBlocks(const std::string& bytes, std::size_t block, bool marked)
    : bytes_(bytes.size() + kSlack + kMarkScan),
      size_(bytes.size()),
      block_(std::max<std::size_t>(1, block)),
      marked_(marked) {
    std::copy(bytes.begin(), bytes.end(), bytes_.begin());
}

Block MemoryBlocks::next(base::StopHook stop) {
    if (stop()) return {nullptr, kStopped, nullptr, 0, 0};
    if (at_ >= size_) return {nullptr, 0, nullptr, 0, 0};
    char* const data = bytes_.data() + at_;
    const std::size_t n = std::min(block_, size_ - at_);
    at_ += n;
    if (!marked_) return {data, static_cast<ssize_t>(n), nullptr, 0, 0};
    // One buffer serves every block, so a block's marks last only until the next call.
    marks_.resize(n + kMarkOverrun);
    const std::size_t count = find_marks(data, n, 0, marks_.data());
    return {data, static_cast<ssize_t>(n), marks_.data(), count, n};
}

}  // namespace duopager::io
