/*
 * Turns a page number into the column and digits that put_pageno() stamps.
 */
#include "pages/stamp.h"

#include <cinttypes>
#include <cstdio>

namespace duopager::pages {

Number number_of(const Settings& settings, std::int64_t page) {
    Number n;
    const int column = number_column(settings, page);
    // A negative setting becomes 0, no number, instead of wrapping to a huge column.
    n.column = column > 0 ? static_cast<std::uint64_t>(column) : 0;
    if (page < 0) {
        n.count =
            static_cast<std::uint64_t>(std::snprintf(n.digits, sizeof n.digits, "%" PRId64, page));
        return n;
    }
    // Decimal digits, as "%" PRId64 gives them, without a formatter per page.
    char reversed[24];
    int k = 0;
    // `k == 0` lets page 0 yield one digit; 120 is gathered as 0, 2, 1, then turned round.
    for (std::uint64_t v = static_cast<std::uint64_t>(page); k == 0 || v > 0; v /= 10)
        reversed[k++] = static_cast<char>('0' + v % 10);
    for (int i = 0; i < k; ++i) n.digits[i] = reversed[k - 1 - i];
    n.count = static_cast<std::uint64_t>(k);
    return n;
}

}  // namespace duopager::pages
