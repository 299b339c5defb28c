/*
 * Turns a list of sheet numbers into ranges, and those into page positions within the odd or the
 * even file. parse_sheets() checks the text; page_ranges() and pages_held() both go through
 * pages_of(), whose ordered set removes duplicates, so that text and count agree.
 */
#include "print/sheets.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <set>

namespace duopager::print {
namespace {

constexpr std::int64_t kMostSheets = 1000000000;

bool number(const std::string& text, std::int64_t& n) {
    // Digits alone pass, so strtoll() never meets a sign or a space; 0 and numbers above
    // kMostSheets are refused below.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
    errno = 0;
    n = std::strtoll(text.c_str(), nullptr, 10);
    return errno == 0 && n >= 1 && n <= kMostSheets;
}

// The file's page on sheet `sheet`, or 0 for none.
std::int64_t page_on(std::int64_t sheet, bool odd, std::int64_t pages, std::int64_t first_page) {
    // With first page 4, sheet 1 has no odd page (1 - 1 = 0) and sheet 2 has the odd file's page
    // 1.
    const std::int64_t page = odd && first_page % 2 == 0 ? sheet - 1 : sheet;
    return page >= 1 && page <= pages ? page : 0;
}

std::set<std::int64_t> pages_of(const Sheets& sheets, bool odd, std::int64_t pages,
                                std::int64_t first_page) {
    std::set<std::int64_t> held;
    // Stopping at pages + 1, the last sheet that can hold a page, keeps a range like 1-1000000000
    // short: 11 steps for a 10-page file.
    for (const auto& [from, to] : sheets)
        for (std::int64_t s = from; s <= std::min(to, pages + 1); ++s)
            if (const std::int64_t p = page_on(s, odd, pages, first_page)) held.insert(p);
    return held;
}

}  // namespace

bool parse_sheets(const std::string& list, Sheets& sheets, std::string& why) {
    sheets.clear();
    std::size_t at = 0;
    // When at equals the size, one empty item is still read, so that an empty list or a trailing
    // comma is refused.
    while (at <= list.size()) {
        std::size_t comma = list.find(',', at);
        if (comma == std::string::npos) comma = list.size();
        const std::string item = list.substr(at, comma - at);
        const std::size_t dash = item.find('-');
        std::int64_t from = 0, to = 0;
        const bool ok = dash == std::string::npos ? number(item, from) && (to = from, true)
                                                  : number(item.substr(0, dash), from) &&
                                                        number(item.substr(dash + 1), to);
        if (!ok || to < from) {
            why = "not a list of sheet numbers, such as 3,7-8";
            return false;
        }
        sheets.emplace_back(from, to);
        at = comma + 1;
    }
    return true;
}

std::string page_ranges(const Sheets& sheets, bool odd, std::int64_t pages,
                        std::int64_t first_page) {
    const std::set<std::int64_t> held = pages_of(sheets, odd, pages, first_page);
    std::string text;
    // Pages 3, 7 and 8 become 3,7-8: each pass of the loop takes one unbroken run.
    for (auto it = held.begin(); it != held.end();) {
        const std::int64_t from = *it;
        std::int64_t to = from;
        while (++it != held.end() && *it == to + 1) ++to;
        text += (text.empty() ? "" : ",") + std::to_string(from);
        if (to > from) text += "-" + std::to_string(to);
    }
    return text;
}

bool holds_sheet(const Sheets& sheets, std::int64_t n) {
    for (const auto& [from, to] : sheets)
        if (n >= from && n <= to) return true;
    return false;
}

std::int64_t pages_held(const Sheets& sheets, bool odd, std::int64_t pages,
                        std::int64_t first_page) {
    return static_cast<std::int64_t>(pages_of(sheets, odd, pages, first_page).size());
}

}  // namespace duopager::print
