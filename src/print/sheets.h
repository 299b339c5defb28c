// Sheets to print again (--sheets=LIST, after a paper jam): a list of sheet
// numbers and ranges such as "3,7-8", counted from the first sheet of the
// pile, and the pages of each side that they hold.  Sheet N holds, on its
// front, the odd file's Nth page and, on its back, the even file's Nth page;
// where the first page is even, the first sheet has only a back (the blank
// sheet before the pile), so that its front is the odd file's (N - 1)th.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace duopager::print {

// Ranges of sheet numbers, each from..to (from <= to), in the order given.
using Sheets = std::vector<std::pair<std::int64_t, std::int64_t>>;

// Parses LIST; false, with `why`, for anything but numbers from 1 and
// ranges of them, separated by commas.
bool parse_sheets(const std::string& list, Sheets& sheets, std::string& why);

// The pages of the odd (or the even) file that `sheets` hold, as CUPS's
// page-ranges option takes them ("3,7-8"), for a run whose odd file has
// `pages` pages (or the even file) and whose first page is `first_page`;
// "" when none of them holds a page of that file.
std::string page_ranges(const Sheets& sheets, bool odd, std::int64_t pages,
                        std::int64_t first_page);

// Whether sheet number `n` is among `sheets`.
bool holds_sheet(const Sheets& sheets, std::int64_t n);

// The number of pages of that file that `sheets` hold.
std::int64_t pages_held(const Sheets& sheets, bool odd, std::int64_t pages,
                        std::int64_t first_page);

}  // namespace duopager::print
