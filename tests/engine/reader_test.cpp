// The line reader: DOS text rules, terminators and indentation.
#include <sched.h>

#include <string>
#include <utility>
#include <vector>

#include "fixture.h"
#include "io/memory_blocks.h"
#include "io/readahead.h"
#include "io/text_stream.h"
#include "pages/line.h"
#include "pages/page.h"

namespace duopager::testing {
namespace {

using Lines = std::vector<std::pair<std::string, int>>;
using pages::get_line;
using pages::Line;
using pages::LineEnd;

Line line;

// Reads every line of `bytes` (until the first end of input) with `indent`,
// the source fed in blocks of `block` bytes.
Lines read_all(const std::string& bytes, int indent, int tab_val = 4, std::size_t block = 4096) {
    io::MemoryBlocks blocks(bytes, block, false);
    io::TextStream text;
    text.attach(blocks);
    Lines lines;
    for (;;) {
        const LineEnd end = get_line(text, indent, tab_val, line);
        lines.emplace_back(std::string(line.text, line.length), static_cast<int>(end));
        if (end == LineEnd::kEndOfInput) break;
    }
    return lines;
}

class ReaderTest : public JobTest {};

struct Case {
    const char* name;
    int indent;
    std::string input;
    Lines expected;
};

TEST_F(ReaderTest, LinesTerminatorsAndIndentation) {
    const Case cases[] = {
        {"plain", 0, "abc\n", {{"abc", 0}, {"", -1}}},
        {"positive indent", 2, "abc\n", {{"  abc", 0}, {"", -1}}},
        {"empty line gets no indent", 2, "\nx", {{"", 0}, {"  x", -1}}},
        {"cut two columns", -2, "abcdef\n", {{"cdef", 0}, {"", -1}}},
        {"tab past the cut", -2, "\tabc\n", {{"  abc", 0}, {"", -1}}},
        {"line shorter than the cut", -2, "x\nyz\n", {{"", 0}, {"", 0}, {"", -1}}},
        {"tab after a character", -3, "a\tb\n", {{"  b", 0}, {"", -1}}},
        {"cut reaching a form feed", -2, "a\fbcd\n", {{"", -2}, {"d", 0}, {"", -1}}},
        {"cut reaching the end", -2, "a", {{"", -1}}},
        {"form feed ends a line", 0, "abc\fdef\n", {{"abc", -2}, {"def", 0}, {"", -1}}},
        {"form feed alone", 0, "\f\f", {{"", -2}, {"", -2}, {"", -1}}},
        {"last line without line feed", 0, "xyz", {{"xyz", -1}}},
        {"CR dropped wherever it stands", 0, "a\rb\r\nc\r\r\n\r", {{"ab", 0}, {"c", 0}, {"", -1}}},
        {"CR does not count as a cut column", -1, "\rab\n", {{"b", 0}, {"", -1}}},
        {"Ctrl+Z ends the input", 0, "ab\ncd\x1a" "ef\ngh\n", {{"ab", 0}, {"cd", -1}}},
        {"Ctrl+Z at a line start", 0, "ab\n\x1a" "cd\n", {{"ab", 0}, {"", -1}}},
        {"NUL is text", 0, std::string("a\0b\n", 4), {{std::string("a\0b", 3), 0}, {"", -1}}},
        {"high bytes are text", 0, "\xe9\xff\t \n", {{"\xe9\xff\t ", 0}, {"", -1}}},
        {"trailing blanks stay", 0, "a  \n", {{"a  ", 0}, {"", -1}}},
        {"empty input", 0, "", {{"", -1}}},
        {"cut takes a character whole", -1, "\xc3\xa9" "bc\n", {{"bc", 0}, {"", -1}}},
        {"cut takes a 4-byte character", -1, "\xf0\x9f\x98\x80x\n", {{"x", 0}, {"", -1}}},
        {"cut: TAB after a character", -3, "\xc3\xa9\tb\n", {{"  b", 0}, {"", -1}}},
        {"cut: lead byte without its end", -1, "\xc3x\n", {{"x", 0}, {"", -1}}},
        {"cut: broken sequence, byte each", -2, "\xe2\x82x\n", {{"x", 0}, {"", -1}}},
        {"cut: rest of a broken sequence", -1, "\xe2\x82x\n",
         {{"\x82x", 0}, {"", -1}}},
        {"cut: over-long form is bytes", -1, "\xc0\xafz\n", {{"\xafz", 0}, {"", -1}}},
        {"cut: surrogate is bytes", -1, "\xed\xa0\x80z\n", {{"\xa0\x80z", 0}, {"", -1}}},
        {"cut: lead byte before LF", -1, "\xc3\nab\n", {{"", 0}, {"b", 0}, {"", -1}}},
        {"cut: broken sequence at the end", -1, "\xe2\x82", {{"\x82", -1}}},
    };
    for (const Case& c : cases)
        for (const std::size_t block : {std::size_t{1}, std::size_t{3}, std::size_t{4096}})
            EXPECT_EQ(read_all(c.input, c.indent, 4, block), c.expected) << c.name << ", blocks of " << block;
}

TEST_F(ReaderTest, IndentationFollowsPageParity) {
    settings.even_indent = 3;
    settings.odd_indent = 1;
    EXPECT_EQ(read_all("ab\n", pages::indent_of(settings, 2))[0].first, "   ab");
    EXPECT_EQ(read_all("ab\n", pages::indent_of(settings, 3))[0].first, " ab");
}

// Lines that span read blocks come back whole and in order.
TEST_F(ReaderTest, LinesAcrossBlocksStayWhole) {
    std::string input;
    Lines expected;
    for (int k = 0; k < 20000; ++k) {
        const std::string l(static_cast<std::size_t>(k % 97), static_cast<char>('A' + k % 26));
        input += l + "\r\n";
        expected.emplace_back(l, 0);
    }
    expected.emplace_back("", -1);
    const Lines got = read_all(input, 0);
    EXPECT_EQ(got, expected);
}

// Ordinary lines are copied in bulk over the marks of their line ends and
// TABs; a line whose TABs and end fall on either side of where the marks
// found at once end (a scan window, a read block), or that is longer than a
// window, is still measured at its tab stops.  With one processor the
// reader finds the marks itself, a window at a time.
TEST_F(ReaderTest, CopiedLinesMeasuredAtTabStops) {
    const std::size_t window = 16 * 1024;
    const std::size_t block = io::ReadAhead::kBlock;
    std::string tabbed = "ab";
    for (int k = 0; k < 10; ++k) tabbed += '\t';
    tabbed += "z";  // 81 columns
    std::string long_line;
    for (int k = 0; k < 20000; ++k) long_line += "\tx";  // 160001 columns
    struct {
        const char* name;
        std::size_t at;  // where the line starts
        std::string line;
        std::uint64_t widest;
    } const cases[] = {
        {"TABs across a window", window - 3, tabbed, 81},
        {"TAB last before a window", window - 3, "ab\t" + std::string(60, 'y'), 68},
        {"TABs across a block", block - 6, tabbed, 81},
        {"TABs across the second block", 2 * block - 3, tabbed, 81},
        {"line longer than a window", window + 500, long_line, 160001},
    };
    cpu_set_t all;
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    for (const bool one_processor : {false, true}) {
        if (one_processor) {
            cpu_set_t one;
            CPU_ZERO(&one);
            for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
                if (CPU_ISSET(cpu, &all)) {
                    CPU_SET(cpu, &one);
                    break;
                }
            }
            ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
        }
        for (const auto& c : cases) {
            // Lines of 59 columns up to the place, the case's line, more lines.
            const std::string filler = std::string(59, 'x') + "\r\n";
            std::string source;
            while (source.size() + filler.size() <= c.at) source += filler;
            source += std::string(c.at - source.size(), '\n');
            source += c.line + "\r\n";
            for (int k = 0; k < 1000; ++k) source += filler;
            settings = Settings{};
            settings.page_length = 60;
            ASSERT_EQ(run(source), JobResult::kDone) << c.name;
            EXPECT_EQ(record.widest, c.widest) << c.name << (one_processor ? ", one processor" : "");
        }
    }
    sched_setaffinity(0, sizeof all, &all);
}

// A quit request ends the input at the next block, even inside a line.
TEST_F(ReaderTest, QuitRequestEndsTheInputAtTheNextBlock) {
    constexpr std::size_t kBlock = io::ReadAhead::kBlock;
    io::MemoryBlocks blocks(std::string(3 * kBlock, 'x'), kBlock, false);
    io::TextStream text;
    text.attach(blocks);
    // Requested as soon as the first block is in.
    struct Watch {
        io::TextStream& text;
        std::uint64_t before;
    } watch{text, text.block_number()};
    text.stop_when({[](void* w) {
                        const Watch& watch = *static_cast<Watch*>(w);
                        return watch.text.block_number() != watch.before;
                    },
                    &watch});
    EXPECT_EQ(get_line(text, 0, 4, line), LineEnd::kEndOfInput);
    EXPECT_EQ(line.offset + line.length, kBlock);
}

}  // namespace
}  // namespace duopager::testing
