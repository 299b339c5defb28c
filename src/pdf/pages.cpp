/*
 * Cuts the text in one pass into byte ranges, copying nothing.
 */
#include "pdf/pages.h"

namespace duopager::pdf {

std::vector<Page> split_pages(std::string_view text, std::int64_t full_length) {
    std::vector<Page> pages;
    std::size_t begin = 0;
    std::int64_t lines = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        if (c == '\n' && ++lines >= full_length) {
            pages.push_back({begin, at + 1});
            begin = at + 1;
            lines = 0;
        } else if (c == kFormFeed) {
            pages.push_back({begin, at});
            begin = at + 1;
            lines = 0;
        }
    }
    // With full_length 2, "a\nb\nc" gives 0-4 and 4-5; without the "c", begin would equal the size
    // and no blank page would follow.
    if (begin < text.size()) pages.push_back({begin, text.size()});
    return pages;
}

}  // namespace duopager::pdf
