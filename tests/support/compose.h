// The page engine without a file or a thread: a source held in memory,
// composed by the plain lane or the fast lane into the memory sink.  The
// tests, the fuzz targets and the benchmarks run the page rules this way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "pages/settings.h"

namespace duopager::testing {

struct Composed {
    std::string odd;
    std::string even;
    std::uint64_t widest = 0;    // columns of the widest line, as printed
    std::int64_t last_page = 0;  // the page number of the composer's last call
    std::int64_t pages = 0;      // pages begun
};

// How the source reaches the composer: in blocks of `block` bytes, with
// the marks found ahead (`marked`) or not, through the fast lane (`fast`)
// or the line reader alone; with `stop_after` > 0, a stop is requested
// once that many blocks are in, as Esc or a failed write requests one.
struct Feed {
    std::size_t block = 256 * 1024;
    bool marked = true;
    bool fast = true;
    int stop_after = 0;
};

Composed compose(const Settings& settings, const std::string& source, const Feed& feed = {});

}  // namespace duopager::testing
