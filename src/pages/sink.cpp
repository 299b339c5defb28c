/*
 * Sorts pages by parity into two growing byte strings and tallies them. begin_page() picks the
 * string that later writes go to, so it must come first. A string's size is its room; `used` marks
 * where written bytes stop.
 */
#include "pages/sink.h"

#include <algorithm>
#include <cstring>

namespace duopager::pages {

void PageCounts::begin(std::int64_t page) {
    SideCount& side = odd_page(page) ? odd : even;
    // Only a side's first page finds the count at 0 and sets `first`.
    if (side.pages++ == 0) side.first = page;
    side.last = page;
}

void PageCounts::end(std::int64_t page, const PageDone& done) {
    if (done.source_lines > 0) return;
    // Once kEmptyListed numbers are listed, only the count and `last_empty` go on.
    if (empty.size() < kEmptyListed) empty.push_back(page);
    ++empty_pages;
    last_empty = page;
}

void MemorySink::begin_page(std::int64_t page) {
    page_ = page;
    current_ = odd_page(page) ? &odd_ : &even_;
    counts_.begin(page);
}

namespace {

// Room for `more` bytes after what the file holds, growing by doubling.
void make_room(std::string& bytes, std::size_t used, std::size_t more) {
    // 10 bytes, all used, and 3 more give 20, not 13. Growing may move the string, so earlier
    // pointers into it go stale.
    if (bytes.size() < used + more) bytes.resize(std::max(used + more, 2 * bytes.size()));
}

}  // namespace

void MemorySink::put(const char* data, std::size_t size) {
    File& f = *current_;
    make_room(f.bytes, f.used, size);
    std::memcpy(f.bytes.data() + f.used, data, size);
    f.used += size;
}

void MemorySink::blanks(std::uint64_t count) {
    File& f = *current_;
    const std::size_t n = static_cast<std::size_t>(count);
    make_room(f.bytes, f.used, n);
    std::memset(f.bytes.data() + f.used, ' ', n);
    f.used += n;
}

void MemorySink::end_page(const PageDone& done) {
    if (done.form_feed) put("\f", 1);
    counts_.end(page_, done);
}

ByteOut::Space MemorySink::room(std::size_t size) {
    File& f = *current_;
    make_room(f.bytes, f.used, size);
    return {f.bytes.data() + f.used, f.bytes.size() - f.used};
}

void MemorySink::commit(const char* end) {
    File& f = *current_;
    // `end` must lie in the space room() last gave, before any other write.
    f.used = static_cast<std::size_t>(end - f.bytes.data());
}

}  // namespace duopager::pages
