// Sheets printed again (--sheets): the list, the pages of each side that
// the sheets hold, the steps for their pile; and the commands in lines that
// fit a terminal and still paste as one.
#include "print/sheets.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "print/commands.h"

namespace duopager::print {
namespace {

TEST(Sheets, ListsAndTheirMistakes) {
    const struct {
        const char* list;
        bool ok;
        Sheets sheets;
    } cases[] = {
        {"3", true, {{3, 3}}},   {"3,7-8", true, {{3, 3}, {7, 8}}},
        {"1-1", true, {{1, 1}}}, {"", false, {}},
        {"0", false, {}},        {"2-1", false, {}},
        {"3,", false, {}},       {"a", false, {}},
        {"-3", false, {}},       {"3-", false, {}},
        {"1 2", false, {}},      {"99999999999999999999", false, {}},
    };
    for (const auto& c : cases) {
        Sheets got;
        std::string why;
        EXPECT_EQ(parse_sheets(c.list, got, why), c.ok) << c.list;
        if (c.ok) {
            EXPECT_EQ(got, c.sheets) << c.list;
        } else {
            EXPECT_EQ(why, "not a list of sheet numbers, such as 3,7-8") << c.list;
        }
    }
}

// Sheet N holds the odd file's Nth page on its front and the even file's
// Nth on its back; with an even first page the first sheet is a back alone.
TEST(Sheets, PagesOfEachSide) {
    const struct {
        const char* list;
        std::int64_t odd_pages, even_pages, first;
        const char* odd;
        const char* even;
    } cases[] = {
        {"2", 3, 2, 1, "2", "2"},         {"1,3", 3, 2, 1, "1,3", "1"},  // sheet 3 has no back
        {"2-9", 3, 2, 1, "2-3", "2"},  // sheets past the pile hold nothing
        {"1-2,2", 3, 3, 1, "1-2", "1-2"}, {"1", 2, 2, 2, "", "1"},  // the first sheet: the back
                                                                    // alone
        {"2", 2, 2, 2, "1", "2"},         {"3", 2, 2, 2, "2", ""},      {"5", 2, 2, 1, "", ""},
    };
    for (const auto& c : cases) {
        Sheets sheets;
        std::string why;
        ASSERT_TRUE(parse_sheets(c.list, sheets, why));
        EXPECT_EQ(page_ranges(sheets, true, c.odd_pages, c.first), c.odd) << c.list;
        EXPECT_EQ(page_ranges(sheets, false, c.even_pages, c.first), c.even) << c.list;
    }
}

// The sides of a run with --sheets: each with its pages, a side that holds
// none of them left out; the steps are those of the pile of those sheets.
TEST(Sheets, SidesAndTheirPile) {
    const Job job{"R.odd", "R.evn", 3, 2, 1, 66, 10};
    Request request;
    std::string why;
    ASSERT_TRUE(parse_sheets("3", request.sheets, why));
    std::vector<Side> sides = sides_of(job, request, {});
    ASSERT_EQ(sides.size(), 1u);  // sheet 3 has no back
    EXPECT_EQ(sides[0].file, "R.odd");
    ASSERT_EQ(sides[0].options.size(), 1u);
    EXPECT_EQ(sides[0].options[0].value, "3");

    ASSERT_TRUE(parse_sheets("2-3", request.sheets, why));
    sides = sides_of(job, request, {});
    ASSERT_EQ(sides.size(), 2u);
    EXPECT_EQ(sides[0].options[0].value, "2-3");
    EXPECT_EQ(sides[1].options[0].value, "2");
    // Two fronts, one back: the top sheet, sheet 3, has no back.
    EXPECT_NE(turn_pile_text(job, request).find("put it aside, it has no back"), std::string::npos);
    ASSERT_TRUE(parse_sheets("1-2", request.sheets, why));
    EXPECT_EQ(turn_pile_text(job, request).find("put it aside"), std::string::npos);
}

// The words that bash makes of `text`, pasted as it stands.
std::vector<std::string> shell_words(const std::string& text) {
    char script[] = "/tmp/duopager-words-XXXXXX";
    const int fd = ::mkstemp(script);
    const std::string command = "for w in " + text + "; do printf '%s\\0' \"$w\"; done\n";
    if (fd < 0 ||
        ::write(fd, command.data(), command.size()) != static_cast<ssize_t>(command.size()))
        return {};
    ::close(fd);
    std::FILE* p = ::popen((std::string("bash ") + script).c_str(), "r");
    std::string out;
    char buf[256];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    ::pclose(p);
    ::unlink(script);
    std::vector<std::string> words;
    for (std::size_t at = 0; at < out.size();) {
        const std::size_t end = out.find('\0', at);
        words.push_back(out.substr(at, end - at));
        at = end + 1;
    }
    return words;
}

TEST(Commands, WrappedToFitAndStillOneCommand) {
    const std::vector<std::string> words = {"lp",
                                            "-d",
                                            "my queue",
                                            "-o",
                                            "document-format=text/plain",
                                            "-o",
                                            "media=A4",
                                            "-o",
                                            "page-top=22",
                                            "-o",
                                            "page-bottom=22",
                                            "-o",
                                            "page-left=18",
                                            "-o",
                                            "page-right=18",
                                            "-o",
                                            "lpi=6",
                                            "-o",
                                            "cpi=10",
                                            "a report with a long name.odd"};
    const std::string text = wrapped_shell_text(words, 5, 7, 79);
    std::size_t start = 0, lines = 0;
    for (std::size_t end; start <= text.size(); start = end + 1, ++lines) {
        end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::size_t width = (lines == 0 ? 5 : 0) + end - start;
        EXPECT_LE(width, 79u) << text;
        // An option and its value stay together.
        EXPECT_NE(text.substr(start, end - start).rfind("-o"), end - start - 2) << text;
    }
    EXPECT_GT(lines, 1u);
    EXPECT_EQ(shell_words(text), words);
    EXPECT_EQ(wrapped_shell_text({"lp", "R.odd"}, 5, 7, 79), "lp R.odd");
}

}  // namespace
}  // namespace duopager::print
