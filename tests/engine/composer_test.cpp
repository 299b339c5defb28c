// The page composer, through whole runs: header, body, closing block, page
// numbers and which file each page goes to.  Every run is made through
// every lane, and every lane must write the same bytes: the fast lane and
// the plain one, with 0, 1 and 2 reading threads, through the page files;
// and the composer alone, in memory, fed in blocks of many sizes.
#include <string>

#include "compose.h"
#include "fixture.h"
#include "pages/line.h"

namespace duopager::testing {
namespace {

using pages::Line;

const std::string E = "\r\n";
const std::string F = "\f";

struct Layout {
    int length = 66;
    int header = 0;
    int footer = 0;
    int number_line = 0;
    int odd_column = 0;
    int even_column = 0;
    const char* ignore = "N";
    const char* form_feed = "Y";
    std::int64_t first = 1;

    void apply(Settings& s) const {
        s.page_length = length;
        s.header_lines = header;
        s.footer_lines = footer;
        s.page_no_line = number_line;
        s.odd_col = odd_column;
        s.even_col = even_column;
        s.ignore_ff[0] = *ignore;
        s.output_ff[0] = *form_feed;
        s.page = first;
    }
};

// Runs each job through every lane and demands the same bytes of all.
class ComposerTest : public JobTest {
protected:
    JobResult run(const std::string& source) {
        lanes = Lanes{};
        const JobResult result = JobTest::run(source);
        const std::string odd_file = odd(), even_file = even();
        const std::uint64_t widest = record.widest;
        const struct {
            const char* name;
            Lanes lanes;
        } file_lanes[] = {
            {"plain", {true, 0}}, {"fast, no reader", {false, 0}},
            {"fast, one reader", {false, 1}}, {"fast, two readers", {false, 2}},
        };
        for (const auto& l : file_lanes) {
            lanes = l.lanes;
            EXPECT_EQ(JobTest::run(source), result) << l.name;
            EXPECT_TRUE(odd() == odd_file && even() == even_file) << l.name;
            EXPECT_EQ(record.widest, widest) << l.name;
        }
        lanes = Lanes{};
        if (result != JobResult::kDone) return result;
        for (const std::size_t block : {std::size_t{1}, std::size_t{7}, std::size_t{4096}, source.size() + 1})
            for (const bool marked : {false, true})
                for (const bool fast : {false, true}) {
                    const Composed c = compose(settings, source, {block, marked, fast});
                    const std::string feed = "in memory, blocks of " + std::to_string(block) +
                                             (marked ? ", marked" : "") + (fast ? ", fast" : ", plain");
                    EXPECT_TRUE(c.odd == odd_file && c.even == even_file) << feed;
                    EXPECT_EQ(c.widest, widest) << feed;
                }
        return result;
    }
};

std::string lines(int from, int to, const char* prefix = "L") {
    std::string s;
    for (int k = from; k <= to; ++k) s += prefix + std::to_string(k) + "\n";
    return s;
}

std::string blank_lines(int n) {
    std::string s;
    for (int k = 0; k < n; ++k) s += E;
    return s;
}

struct Case {
    const char* name;
    Layout settings;
    std::string source;
    std::string odd;
    std::string even;
};

TEST_F(ComposerTest, PageLayouts) {
    const Case cases[] = {
        {"short source, one page", {}, "a\nb\nc\n", "a" + E + "b" + E + "c" + E + F, ""},
        {"filled with blank lines", {.form_feed = "N"}, "a\nb\nc\n",
         "a" + E + "b" + E + "c" + E + blank_lines(63), ""},
        {"full page gets no form feed", {.length = 2}, "a\nb\nc\n", "a" + E + "b" + E,
         "c" + E + F},
        {"exact multiple: no empty page", {.length = 2}, "a\nb\n", "a" + E + "b" + E, ""},
        {"exact multiple with a header: no blank page", {.length = 2, .header = 2},
         "a\nb\n", E + E + "a" + E + "b" + E, ""},
        {"no blank page, numbered header", {.length = 1, .header = 1, .number_line = 1,
                                            .odd_column = 1, .even_column = 1},
         "a\n", " 1" + E + "a" + E, ""},
        {"no blank page after a final form feed", {.header = 1}, "a\f",
         E + "a" + E + F, ""},
        {"form feeds only, ignored: no page", {.header = 1, .ignore = "Y"}, "\f\f", "", ""},
        {"empty source", {}, "", "", ""},
        {"empty source with a header", {.header = 2}, "", "", ""},
        {"empty page between form feeds stays", {.header = 1}, "a\f\fb\n",
         E + "a" + E + F + E + "b" + E + F, E + F},
        {"numbers in the header, both parities",
         {.length = 3, .header = 1, .footer = 1, .number_line = 1, .odd_column = 5,
          .even_column = 2, .form_feed = "N"},
         lines(1, 7),
         "     1" + E + "L1" + E + "L2" + E + "L3" + E + E + "     3" + E + "L7" + E + E + E + E,
         "  2" + E + "L4" + E + "L5" + E + "L6" + E + E},
        {"number stamped over body text", {.number_line = 1, .odd_column = 3},
         "abcdefgh\nab\n", "abc1efgh" + E + "ab" + E + F, ""},
        {"number extends a short body line", {.number_line = 1, .odd_column = 3}, "ab\n",
         "ab 1" + E + F, ""},
        {"column 0 means no number", {.number_line = 1, .odd_column = 0}, "ab\n", "ab" + E + F,
         ""},
        {"number on the closing line: no form feed",
         {.length = 3, .header = 1, .footer = 1, .number_line = 5, .odd_column = 1}, "x\n",
         E + "x" + E + E + E + " 1" + E, ""},
        {"negative header and footer", {.length = 4, .header = -1, .footer = -1}, lines(1, 8),
         "L2" + E + "L3" + E, "L6" + E + "L7" + E},
        {"source form feed ends the page", {}, "a\nb\fc\n", "a" + E + "b" + E + F, "c" + E + F},
        {"source form feed ignored", {.ignore = "Y"}, "a\nb\fc\n", "a" + E + "b" + E + "c" + E + F,
         ""},
        {"form feed after a full page gives an empty page", {.length = 2}, "a\nb\n\fc\n",
         "a" + E + "b" + E + "c" + E + F, F},
        {"form feed after a full page, blank-filled", {.length = 2, .form_feed = "N"},
         "a\nb\n\fc\n", "a" + E + "b" + E + "c" + E + E, E + E},
        {"form feed ending a full page's last line", {.length = 2}, "a\nb\fc\n",
         "a" + E + "b" + E, "c" + E + F},
        {"dropped line takes its form feed along", {.length = 4, .header = -1},
         "ab\fcd\nS2\nS3\n", "cd" + E + "S2" + E + "S3" + E, ""},
        {"line feed after a form feed counts", {}, "a\f\nb\n", "a" + E + F, E + "b" + E + F},
        {"last line without line feed", {}, "a\nz", "a" + E + "z" + E + F, ""},
        {"first page 2 goes to the even file", {.length = 1, .first = 2}, "a\nb\n",
         "b" + E, "a" + E},
        {"five-digit page numbers", {.length = 1, .number_line = 1, .odd_column = 1,
                                     .even_column = 1, .first = 9999},
         "a\nb\n", "a9999" + E, "b10000" + E},
        {"numbers past 16 bits", {.length = 1, .number_line = 1, .odd_column = 1,
                                  .even_column = 1, .first = 32767},
         "a\nb\n", "a32767" + E, "b32768" + E},
        {"number over a UTF-8 character", {.number_line = 1, .odd_column = 1},
         "h\xc3\xa9llo\n", "h1llo" + E + F, ""},
        {"number counts characters", {.number_line = 1, .odd_column = 2},
         "h\xc3\xa9llo\n", "h\xc3\xa9" "1lo" + E + F, ""},
        {"number extends a UTF-8 line", {.number_line = 1, .odd_column = 3},
         "\xc3\xa9\n", "\xc3\xa9  1" + E + F, ""},
        {"NUL and the rest of its line reach the page", {}, std::string("a\0b\n", 4),
         std::string("a\0b", 3) + E + F, ""},
    };
    for (const Case& c : cases) {
        settings = Settings{};
        c.settings.apply(settings);
        ASSERT_EQ(run(c.source), JobResult::kDone) << c.name;
        EXPECT_EQ(odd(), c.odd) << c.name;
        EXPECT_EQ(even(), c.even) << c.name;
    }
}

TEST_F(ComposerTest, IndentationPerParity) {
    settings.odd_indent = 2;
    settings.even_indent = -1;
    settings.page_length = 1;
    ASSERT_EQ(run("ab\ncd\n\n"), JobResult::kDone);
    EXPECT_EQ(odd(), "  ab" + E + E);
    EXPECT_EQ(even(), "d" + E);
}

// Lines longer than the line buffer are written whole, indentation and page
// number included; one dropped by a negative header is dropped whole.
TEST_F(ComposerTest, OverlongLinesStreamWhole) {
    const std::string big(3 * Line::kCapacity + 11, 'q');
    std::string with_tail = big;
    with_tail[5] = 'Z';
    settings.page_length = 2;
    settings.page_no_line = 1;
    settings.odd_col = 3;
    settings.odd_indent = 1;
    ASSERT_EQ(run(with_tail + "\nsecond\n"), JobResult::kDone);
    std::string expected = " " + with_tail;
    expected.replace(3, 1, "1");
    EXPECT_EQ(odd(), expected + E + " second" + E);

    settings = Settings{};
    settings.header_lines = -1;
    ASSERT_EQ(run(big + "\nkept\n"), JobResult::kDone);
    EXPECT_EQ(odd(), "kept" + E + F);

    // The header waits for the first body line, also one that streams.
    settings = Settings{};
    settings.header_lines = 2;
    settings.page_no_line = 1;
    settings.odd_col = 1;
    ASSERT_EQ(run(big), JobResult::kDone);
    EXPECT_TRUE(odd() == " 1" + E + E + big + E + F);
}

// A character that straddles the line buffer's end is counted once, so the
// number lands on its column in characters.
TEST_F(ComposerTest, NumberColumnInCharactersPastTheLineBuffer) {
    const std::string e = "\xc3\xa9";
    std::string line = "x";
    for (int k = 0; k < 40000; ++k) line += e;  // a character across the buffer's end
    settings.page_no_line = 1;
    settings.odd_col = 40000;
    ASSERT_EQ(run(line + "\n"), JobResult::kDone);
    EXPECT_TRUE(odd() == line.substr(0, line.size() - 2) + "1" + E + F);
    EXPECT_EQ(record.widest, 40001u);
}

// The widest line in characters, whichever way its line was written.
TEST_F(ComposerTest, WidestLineInCharacters) {
    struct {
        const char* name;
        int indent;
        int column;
        std::uint64_t widest;
    } const cases[] = {
        {"as read", 0, 0, 11}, {"indent added", 2, 0, 13}, {"indent cut", -1, 0, 10},
        {"number line after a TAB", 0, 70, 78},
    };
    for (const auto& c : cases) {
        settings = Settings{};
        settings.odd_indent = c.indent;
        settings.page_no_line = 3;
        settings.odd_col = c.column;
        ASSERT_EQ(run("ab\nh\xc3\xa9llo w\xc3\xb6rld\n\tx\n"), JobResult::kDone);
        EXPECT_EQ(record.widest, c.widest) << c.name;
    }
}

// The widest line as the print system lays it out: a TAB moves to the next
// multiple of 8 from the written line's start, a line that ends with a TAB
// needs one column more, whichever way the line was read and written.
TEST_F(ComposerTest, WidestLineAtTabStops) {
    const std::string e8 = "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9";
    const std::string long_text(70000, 'x');
    struct {
        const char* name;
        std::string source;
        int indent;
        int number_line;
        int column;
        int header;
        std::uint64_t widest;
    } const cases[] = {
        {"TAB at column 0", "\tx\n", 0, 0, 0, 0, 9},
        {"TAB at column 7", "1234567\tx\n", 0, 0, 0, 0, 9},
        {"TAB at column 8", "12345678\tx\n", 0, 0, 0, 0, 17},
        {"two TABs", "\t\tx\n", 0, 0, 0, 0, 17},
        {"indentation blanks count", "ab\tx\n", 6, 0, 0, 0, 17},
        {"line ends with a TAB", "abc\t\n", 0, 0, 0, 0, 9},
        {"UTF-8 character one column", e8 + "\tx\n", 0, 0, 0, 0, 17},
        {"other byte one column", "\xff\xff\xff\xff\xff\xff\xff\xff\tx\n", 0, 0, 0, 0, 17},
        {"short line, TAB, long line", "\t\t\t\t\t\tx\nabcdefghijklmnop\n", 0, 0, 0, 0, 49},
        {"lone CR dropped", "abcd\refgh\tx\n", 0, 0, 0, 0, 17},
        {"cut counts settings.tab_val", "\tabc\tx\n", -2, 0, 0, 0, 9},
        {"first line under a header", "12345678\tx\n", 0, 0, 0, 1, 17},
        {"first line under a numbered header", "L1yab\tcd\n", 0, 1, 3, 1, 10},
        {"number after a TAB", "\tx\n", 0, 1, 20, 0, 28},
        {"number after a TAB, UTF-8", "\t\xc3\xa9\n", 0, 1, 20, 0, 28},
        {"number over a TAB", "a\tb\n", 0, 1, 1, 0, 3},
        {"TAB past the line buffer", long_text + "\ty\n", 0, 0, 0, 0, 70009},
        {"TAB before the line buffer", "\t" + long_text + "\n", 0, 0, 0, 0, 70008},
    };
    for (const auto& c : cases) {
        settings = Settings{};
        settings.tab_val = 4;
        settings.odd_indent = c.indent;
        settings.page_no_line = c.number_line;
        settings.odd_col = c.column;
        settings.header_lines = c.header;
        ASSERT_EQ(run(c.source), JobResult::kDone) << c.name;
        EXPECT_EQ(record.widest, c.widest) << c.name;
    }
}

// A stop (Esc, a quit request, a failed write) ends the input wherever it
// falls, inside a line too: each page file then holds the start of its
// pages and nothing they would not have, no line end after the cut line and
// no closing block.
TEST_F(ComposerTest, StoppedRunKeepsOnlyTheStartOfItsPages) {
    std::string source;
    for (int k = 1; source.size() < 20000; ++k)
        source += std::string(static_cast<std::size_t>(k % 37), 'a' + k % 26) + std::to_string(k) + "\n";
    const Layout layouts[] = {
        {.length = 5},
        {.length = 5, .form_feed = "N"},
        {.length = 5, .header = 1, .footer = 2, .number_line = 8, .odd_column = 3, .form_feed = "N"},
        {.length = 5, .header = 2, .number_line = 1, .odd_column = 4, .even_column = 1},
    };
    for (const Layout& layout : layouts) {
        settings = Settings{};
        layout.apply(settings);
        const Composed whole = compose(settings, source);
        for (const std::size_t block : {std::size_t{7}, std::size_t{64}, std::size_t{4096}})
            for (const int stop_after : {1, 2, 3})
                for (const bool fast : {false, true}) {
                    const Composed cut =
                        compose(settings, source, {block, true, fast, stop_after});
                    const std::string feed = "blocks of " + std::to_string(block) +
                                             ", stopped after " + std::to_string(stop_after) +
                                             (fast ? ", fast" : ", plain");
                    EXPECT_LT(cut.odd.size() + cut.even.size(), whole.odd.size() + whole.even.size()) << feed;
                    EXPECT_TRUE(whole.odd.compare(0, cut.odd.size(), cut.odd) == 0) << feed;
                    EXPECT_TRUE(whole.even.compare(0, cut.even.size(), cut.even) == 0) << feed;
                }
    }
}

// A page number column beyond the line buffer still lands at its column.
TEST_F(ComposerTest, NumberColumnBeyondTheLineBuffer) {
    settings.page_no_line = 1;
    settings.odd_col = static_cast<int>(Line::kCapacity) + 5;
    ASSERT_EQ(run("ab\n"), JobResult::kDone);
    EXPECT_EQ(odd(), "ab" + std::string(Line::kCapacity + 3, ' ') + "1" + E + F);
}

}  // namespace
}  // namespace duopager::testing
