/*
 * Collects what a run wrote and turns it into the text the user reads at the end. begin_record()
 * resets the record, the note functions copy in counts, settings and an early end of input, and
 * print_summary() formats the result. All state lives in the caller's RunRecord, so begin_record()
 * must come first: it would wipe anything noted earlier. Nothing here sets `done`; the caller
 * does, and until then print_summary() writes nothing.
 */
#include "summary.h"

#include <algorithm>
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
    // A name too long for the array is cut, and the result is still terminated.
    std::snprintf(file.name, sizeof file.name, "%s", name);
    file.pages = file.first = file.last = 0;
}

// Zero still counts as one digit, since the loop runs only from 10 up: 120 goes to 12, then 1,
// giving 3.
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
        // With first 1 and last 5 the loop adds 3 and 5, giving "(1, 3, 5)"; seven pages from 1 to
        // 13 give "(1, 3, ..., 13)".
        if (f.pages <= kListedInFull) {
            for (std::int64_t p = f.first + 2; p <= f.last; p += 2)
                std::fprintf(out, ", %" PRId64, p);
        } else {
            std::fprintf(out, ", %" PRId64 ", ..., %" PRId64, f.first + 2, f.last);
        }
        std::fputc(')', out);
    }
    std::fputc('\n', out);
}

// A number with a comma between each group of three digits: 20,480.
std::string grouped(std::int64_t n) {
    const std::string digits = std::to_string(n);
    std::string out;
    for (std::size_t k = 0; k < digits.size(); ++k) {
        // A comma goes in where the digits still to come are a multiple of three: for 20480 that
        // is at k = 2, with 3 left. The test k > 0 keeps 480 from starting with one.
        if (k > 0 && (digits.size() - k) % 3 == 0) out += ',';
        out += digits[k];
    }
    return out;
}

// "page 14 is empty", "pages 2, 4 and 6 are empty", or for longer lists the
// first two numbers and the last with the count: "pages 2, 4, ..., 98 are
// empty (49 pages)".
std::string empty_pages_text(const RunRecord& r) {
    // Expects at least one empty page; run_warnings() checks that before calling.
    if (r.empty_pages == 1) return "page " + std::to_string(r.empty[0]) + " is empty";
    std::string text = "pages ";
    // This branch reads one kept number per page, so kListedInFull must not exceed kEmptyKept. Two
    // pages give "2 and 4", because the last-item test picks " and ".
    if (r.empty_pages <= kListedInFull) {
        for (std::int64_t k = 0; k < r.empty_pages; ++k)
            text += (k == 0                   ? ""
                     : k + 1 == r.empty_pages ? " and "
                                              : ", ") +
                    std::to_string(r.empty[k]);
        return text + " are empty";
    }
    return text + std::to_string(r.empty[0]) + ", " + std::to_string(r.empty[1]) + ", ..., " +
           std::to_string(r.last_empty) + " are empty (" + std::to_string(r.empty_pages) +
           " pages)";
}

}  // namespace

void begin_record(RunRecord& record, const char* odd_name, const char* even_name) {
    record.done = false;
    name_file(record.odd, odd_name);
    name_file(record.even, even_name);
    record.widest = 0;
    record.last_page = 0;
    record.column_without_line = record.line_without_column = false;
    record.empty_pages = record.last_empty = 0;
    std::fill(std::begin(record.empty), std::end(record.empty), 0);
    record.ctrl_z_byte = 0;
    // Zero is a possible size, so -1 marks an unknown one.
    record.source_bytes = -1;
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
    record.empty_pages = counts.empty_pages;
    // The count may exceed the numbers kept; longer lists need only the first two and last_empty.
    const std::size_t kept = std::min(counts.empty.size(), kEmptyKept);
    std::copy(counts.empty.begin(), counts.empty.begin() + static_cast<std::ptrdiff_t>(kept),
              record.empty);
    record.last_empty = counts.last_empty;
}

void note_numbers(RunRecord& record, const Settings& settings) {
    // One nonzero column is enough, so the two flags are never both true.
    const bool column = settings.odd_col > 0 || settings.even_col > 0;
    record.column_without_line = column && settings.page_no_line == 0;
    record.line_without_column = !column && settings.page_no_line > 0;
}

void note_ctrl_z(RunRecord& record, std::int64_t byte, std::int64_t size) {
    record.ctrl_z_byte = byte;
    record.source_bytes = size;
}

std::string run_warnings(const RunRecord& record) {
    std::string text;
    if (record.column_without_line)
        text += "Warning: no page numbers: a number column is set, but the number line is 0\n";
    if (record.line_without_column)
        text += "Warning: no page numbers: the number line is set, but both number columns are 0\n";
    if (record.empty_pages > 0) text += "Warning: " + empty_pages_text(record) + "\n";
    if (record.ctrl_z_byte > 0) {
        text += "Warning: the input ended at a Ctrl+Z at byte " + grouped(record.ctrl_z_byte);
        if (record.source_bytes >= 0) text += " of " + grouped(record.source_bytes);
        text += ": the rest was not read\n";
    }
    return text;
}

void print_summary(const RunRecord& record, std::FILE* out, bool warnings) {
    if (!record.done) return;
    // Both files share the wider count's width, so 12 and 9 pages line up as "12" and " 9".
    const int width =
        digits(record.odd.pages > record.even.pages ? record.odd.pages : record.even.pages);
    print_file(record.odd, width, out);
    print_file(record.even, width, out);
    if (warnings) std::fputs(run_warnings(record).c_str(), out);
    base::flush(out);
}

}  // namespace duopager
