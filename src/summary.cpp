#include "summary.h"

#include <cinttypes>
#include <cstring>

#include "base/output.h"
#include "base/shown.h"

namespace duopager {
namespace {

// Page numbers listed in full up to this many; longer lists show the first
// two, "..." and the last.
constexpr std::int64_t kListedInFull = 5;

void name_file(PageFileRecord& file, const char* name) {
    std::snprintf(file.name, sizeof file.name, "%s", name);
    file.pages = file.first = file.last = 0;
}

int digits(std::int64_t n) {
    int d = 1;
    for (; n >= 10; n /= 10) ++d;
    return d;
}

// One file's line; the page count right-aligned to `width` digits.  The
// pages of one file are every second number from the first to the last.
void print_file(const PageFileRecord& f, int width, std::FILE* out) {
    std::fprintf(out, "%s  %*" PRId64 " %s", base::shown(f.name).c_str(), width, f.pages,
                 f.pages == 1 ? "page" : "pages");
    if (f.pages > 0) {
        std::fprintf(out, " (%" PRId64, f.first);
        if (f.pages <= kListedInFull) {
            for (std::int64_t p = f.first + 2; p <= f.last; p += 2) std::fprintf(out, ", %" PRId64, p);
        } else {
            std::fprintf(out, ", %" PRId64 ", ..., %" PRId64, f.first + 2, f.last);
        }
        std::fputc(')', out);
    }
    std::fputc('\n', out);
}

}  // namespace

void begin_record(RunRecord& record, const char* odd_name, const char* even_name) {
    record.done = false;
    name_file(record.odd, odd_name);
    name_file(record.even, even_name);
    record.widest = 0;
    record.last_page = 0;
}

void note_pages(RunRecord& record, const pages::PageCounts& counts, std::uint64_t widest,
                std::int64_t last_page) {
    const auto take = [](PageFileRecord& file, const pages::SideCount& side) {
        file.pages = side.pages;
        file.first = side.first;
        file.last = side.last;
    };
    take(record.odd, counts.odd);
    take(record.even, counts.even);
    record.widest = widest;
    record.last_page = last_page;
}

void print_summary(const RunRecord& record, std::FILE* out) {
    if (!record.done) return;
    const int width = digits(record.odd.pages > record.even.pages ? record.odd.pages : record.even.pages);
    print_file(record.odd, width, out);
    print_file(record.even, width, out);
    base::flush(out);
}

}  // namespace duopager
