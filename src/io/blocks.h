// Where the source stream's blocks come from: the read-ahead of a file
// (readahead.h), or memory (memory_blocks.h) for the tests and the fuzz
// targets.  A block is handed out whole, with kSlack more bytes readable
// past its end (their values mean nothing), and, where they were found
// ahead of time, the positions of its control bytes and TABs (marks.h).
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>

#include "base/stop.h"

namespace duopager::io {

inline constexpr std::size_t kSlack = 128;

struct Block {
    char* data;
    ssize_t size;                // > 0: the data; 0: the end of the input; < 0: -errno, or kStopped
    const std::uint32_t* marks;  // offsets of the marks among the first `marked` bytes
    std::size_t mark_count;
    std::size_t marked;  // 0: none found ahead
};
inline constexpr ssize_t kStopped = -100000;

class BlockReader {
  public:
    // The next block, in order; the block handed out before is given back.
    // After the end or a failure, nothing more.  While it waits it asks
    // `stop` and gives kStopped once it says so.
    virtual Block next(base::StopHook stop) = 0;

  protected:
    ~BlockReader() = default;
};

}  // namespace duopager::io
