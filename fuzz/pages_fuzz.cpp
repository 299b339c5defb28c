// Fuzz target: page production.  The first bytes choose the settings within
// the ranges that the form accepts and how the source is fed (its block
// size, marks found ahead or not, the plain lane or the fast one); the rest
// is the source.  Each input is composed in memory, with no file and no
// thread, and the page files are checked against what must always hold:
// the byte format of a page file, and the text of every page, in order, in
// the file of its parity, the widest line's columns and the last page
// number, exactly as an independent model of the page rules predicts.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "../tests/faults/page_model.h"
#include "../tests/support/compose.h"

namespace {

using duopager::model::Settings;

class Bytes {
  public:
    Bytes(const std::uint8_t* data, std::size_t size) : p_(data), end_(data + size) {}

    // A number in [lo, hi] from the next two bytes (0 once they run out).
    // The top two bits choose how far from the range's start (or, for a
    // range that holds negative numbers, from 0) the number may lie, so
    // that small settings, where the page rules meet, come up often.
    int in_range(int lo, int hi) {
        unsigned v = next();
        v = v << 8 | next();
        static constexpr int kReach[] = {8, 64, 1024, 1 << 14};
        const int k = static_cast<int>(v & 0x3FFF) % kReach[v >> 14];
        const int x = lo < 0 ? (k % 2 != 0 ? -(k + 1) / 2 : k / 2) : lo + k;
        return std::clamp(x, lo, hi);
    }
    std::uint8_t next() { return p_ < end_ ? *p_++ : 0; }
    const std::uint8_t* rest() const { return p_; }
    std::size_t left() const { return static_cast<std::size_t>(end_ - p_); }

  private:
    const std::uint8_t* p_;
    const std::uint8_t* end_;
};

// With the long-runs flag, FF c hi lo stands for the byte c repeated
// hi * 256 + lo + 1 times, so that short inputs can make lines far longer
// than the reader's line buffer.
constexpr std::uint8_t kRun = 0xFF;
constexpr std::size_t kMaxSource = 16 << 10;  // lines past the line buffer, many times

std::string source_of(const std::uint8_t* p, std::size_t n, bool runs) {
    std::string s;
    for (std::size_t k = 0; k < n; ++k) {
        if (runs && p[k] == kRun && k + 3 < n) {
            std::size_t count = (std::size_t{p[k + 2]} << 8 | p[k + 3]) + 1;
            count = std::min(count, kMaxSource - std::min(kMaxSource, s.size()));
            s.append(count, static_cast<char>(p[k + 1]));
            k += 3;
        } else {
            s += static_cast<char>(p[k]);
        }
    }
    return s;
}

// A bound on the bytes the page files can receive, to keep each run short
// while a line can still outgrow the line reader's buffer.
std::size_t output_bound(const std::string& source, const Settings& s) {
    std::size_t breaks = 2;
    for (const char c : {'\n', '\f'})
        for (const char *p = source.data(), *end = p + source.size();
             (p = static_cast<const char*>(std::memchr(p, c, static_cast<std::size_t>(end - p))));
             ++p)
            ++breaks;
    const std::size_t lines_per_page = static_cast<std::size_t>(
        std::max(0, s.header_lines) + s.page_length + std::max(0, s.footer_lines) + 1);
    return breaks * (lines_per_page * 2 + 2 * 1024) + source.size();
}

[[noreturn]] void fail(const char* what, const std::string& detail) {
    std::fprintf(stderr, "page production: %s: %s\n", what, detail.c_str());
    std::abort();
}

void compare(const char* which, const std::string& got, const std::string& want) {
    if (const std::string fault = duopager::model::check_page_file(got); !fault.empty())
        fail(which, fault);
    if (got == want) return;
    std::size_t k = 0;
    while (k < got.size() && k < want.size() && got[k] == want[k]) ++k;
    fail(which, "differs from the model at byte " + std::to_string(k) + " of " +
                    std::to_string(got.size()) + " (model: " + std::to_string(want.size()) + ")");
}

}  // namespace

// Block sizes to feed the source in: tiny ones put every line end and
// character on a block's edge.
constexpr std::size_t kBlocks[] = {1, 3, 64, 4096, 256 * 1024};

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Bytes in(data, size);
    Settings s;
    s.page_length = in.in_range(1, 999);
    s.tab_val = in.in_range(1, 99);
    s.odd_indent = in.in_range(-99, 999);
    s.even_indent = in.in_range(-99, 999);
    s.first_page = in.in_range(1, 9999);
    s.odd_col = in.in_range(0, 999);
    s.page_no_line = in.in_range(0, 999);
    s.even_col = in.in_range(0, 999);
    s.header_lines = in.in_range(-99, 999);
    s.footer_lines = in.in_range(-99, 999);
    const std::uint8_t flags = in.next();
    s.ignore_ff = flags & 1;
    s.output_ff = flags & 2;
    const std::string source = source_of(in.rest(), in.left(), flags & 4);
    if (output_bound(source, s) > (std::size_t{256} << 10)) return -1;
    // At most about a thousand blocks, so that a long source stays quick.
    const std::size_t block = std::max(kBlocks[(flags >> 3) % 5], source.size() / 1024 + 1);

    // The plain lane or the fast one: each must give what the model gives.
    const bool fast = (flags & 0x80) != 0;
    const duopager::testing::Feed feed{block, (flags & 0x40) != 0, fast};

    duopager::Settings job;
    duopager::model::apply(s, job);
    const duopager::model::PageFiles want = duopager::model::expected_pages(source, s);
    const duopager::testing::Composed got = duopager::testing::compose(job, source, feed);
    const char* const lane = fast ? "fast lane" : "plain lane";
    compare(fast ? "odd page file, fast lane" : "odd page file, plain lane", got.odd, want.odd);
    compare(fast ? "even page file, fast lane" : "even page file, plain lane", got.even, want.even);
    if (got.widest != want.widest)
        fail(lane, "widest line " + std::to_string(got.widest) + " columns, model " +
                       std::to_string(want.widest));
    if (got.last_page != want.last_page)
        fail(lane, "last page " + std::to_string(got.last_page) + ", model " +
                       std::to_string(want.last_page));
    return 0;
}
