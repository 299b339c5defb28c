// Fuzz target: page production.  The first bytes choose the settings within
// the ranges that the form accepts; the rest is the source.  Each input is
// run through run_job() on real files with the in-memory console, and the
// page files are checked against what must always hold: the byte format of
// a page file, and the text of every page, in order, in the file of its
// parity, and the widest line's columns, exactly as an independent model of
// the page rules predicts.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "../tests/faults/page_model.h"
#include "console/memory.h"
#include "driver.h"
#include "job.h"

namespace {

using duopager::model::Settings;

std::string folder;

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
constexpr std::size_t kMaxSource = 3 << 20;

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
// while a source can still cross the reader's block and a page file its
// buffer.
std::size_t output_bound(const std::string& source, const Settings& s) {
    std::size_t breaks = 2;
    for (const char c : source) breaks += c == '\n' || c == '\f';
    const std::size_t lines_per_page = static_cast<std::size_t>(
        std::max(0, s.header_lines) + s.page_length + std::max(0, s.footer_lines) + 1);
    return breaks * (lines_per_page * 2 + 2 * 1024) + source.size();
}

std::string read_all(const std::string& path) {
    std::string bytes;
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) return bytes;
    char buf[65536];
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof buf)) > 0) bytes.append(buf, static_cast<std::size_t>(n));
    ::close(fd);
    return bytes;
}

void write_all(const std::string& path, const std::string& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) std::abort();
    for (std::size_t at = 0; at < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + at, bytes.size() - at);
        if (n <= 0) std::abort();
        at += static_cast<std::size_t>(n);
    }
    ::close(fd);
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

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char tmpl[] = "/dev/shm/duopager-fuzz-XXXXXX";
    char fallback[] = "/tmp/duopager-fuzz-XXXXXX";
    const char* dir = ::mkdtemp(tmpl);
    if (!dir) dir = ::mkdtemp(fallback);
    if (!dir) std::abort();
    folder = dir;
    std::atexit([] {
        for (const char* name : {"/SRC.TXT", "/SRC.odd", "/SRC.evn"}) ::unlink((folder + name).c_str());
        ::rmdir(folder.c_str());
    });
    return 0;
}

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
    if (output_bound(source, s) > (std::size_t{3} << 20)) return -1;

    const std::string src = folder + "/SRC.TXT";
    write_all(src, source);
    duopager::reset_job();
    console::memory::reset();
    duopager::model::apply(s);
    std::snprintf(duopager::filename, sizeof duopager::filename, "%s", src.c_str());

    const int result = duopager::run_job();
    if (result != duopager::kJobDone)
        fail("run_job", std::to_string(result) + ": " + console::memory::row(25));
    const duopager::model::PageFiles want = duopager::model::expected_pages(source, s);
    compare("odd page file", read_all(folder + "/SRC.odd"), want.odd);
    compare("even page file", read_all(folder + "/SRC.evn"), want.even);
    if (read_all(src) != source) fail("source", "changed by the run");
    if (duopager::widest_line != want.widest)
        fail("widest line", std::to_string(duopager::widest_line) + " columns, model " +
                                std::to_string(want.widest));
    if (duopager::page != want.last_page)
        fail("page counter", std::to_string(duopager::page) + " after the run, model " +
                                 std::to_string(want.last_page));
    return 0;
}
