// A source held in memory, handed out as blocks (blocks.h) of a chosen
// size, with the marks found ahead or not: the page engine's lanes run on
// it without a file or a thread (the tests, the fuzz targets).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "io/blocks.h"
#include "io/marks.h"

namespace duopager::io {

class MemoryBlocks final : public BlockReader {
  public:
    // `bytes` in blocks of `block` bytes (the last may be shorter); with
    // `marked`, each block comes with its marks, as the read-ahead finds them.
    MemoryBlocks(const std::string& bytes, std::size_t block, bool marked);

    Block next(base::StopHook stop) override;

  private:
    std::vector<char> bytes_;  // with kSlack bytes to spare at the end
    std::size_t size_;
    std::size_t block_;
    bool marked_;
    std::size_t at_ = 0;
    std::vector<std::uint32_t> marks_;
};

}  // namespace duopager::io
