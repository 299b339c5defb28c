/*
 * Each call builds its own source, stream and sink, copies pages until copy_page returns false,
 * then gathers the result from the sink and the composing state.
 */
#include "compose.h"

#include "fast/lines.h"
#include "io/memory_blocks.h"
#include "io/text_stream.h"
#include "pages/composer.h"
#include "pages/sink.h"

namespace duopager::testing {

Composed compose(const Settings& settings, const std::string& source, const Feed& feed) {
    io::MemoryBlocks blocks(source, feed.block, feed.marked);
    io::TextStream text;
    text.attach(blocks);
    struct Watch {
        const io::TextStream& text;
        // Read after attach, so the count starts there: with first 1 and stop_after 2, the stop
        // comes at block 3.
        std::uint64_t first;
        std::uint64_t stop_after;
    } watch{text, text.block_number(), static_cast<std::uint64_t>(feed.stop_after)};
    if (feed.stop_after > 0)
        text.stop_when({[](void* w) {
                            const Watch& watch = *static_cast<const Watch*>(w);
                            return watch.text.block_number() - watch.first >= watch.stop_after;
                        },
                        &watch});
    fast::FastLane lane(text);
    pages::MemorySink sink;
    pages::Composing c{settings, text, sink, feed.fast ? &lane : nullptr, {}};
    Composed out;
    // Rises only after a true return: from page 1, two true calls and a false one leave last_page
    // at 3.
    std::int64_t page = settings.page;
    while (pages::copy_page(c, page)) ++page;
    out.odd = sink.odd();
    out.even = sink.even();
    out.widest = c.widest.columns;
    out.last_page = page;
    out.pages = sink.counts().odd.pages + sink.counts().even.pages;
    return out;
}

}  // namespace duopager::testing
