// What a run records and the summary printed from it; the status line's
// texts on standard error for a run without a screen.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "console/memory.h"
#include "driver.h"
#include "fixture.h"
#include "status.h"
#include "summary.h"

namespace duopager::testing {
namespace {

std::string summary_of(const RunRecord& record) {
    char* text = nullptr;
    std::size_t size = 0;
    std::FILE* out = open_memstream(&text, &size);
    print_summary(record, out);
    std::fclose(out);
    std::string s(text, size);
    std::free(text);
    return s;
}

class SummaryTest : public JobTest {
  protected:
    void TearDown() override {
        set_status_sink(StatusSink::kScreen);
        JobTest::TearDown();
    }
};

// Pages counted per file as the composer writes them: a last call that
// finds the input at its end writes no page and is not counted.
TEST_F(SummaryTest, RunRecordsThePagesOfEachFile) {
    const struct {
        int page_length;
        int first;
        std::string source;
        const char* summary;
        // clang-format off
    } cases[] = {
        {1, 1, "a\nb\nc\nd\ne\n", "%s.odd  3 pages (1, 3, 5)\n%s.evn  2 pages (2, 4)\n"},
        {2, 1, "a\nb\nc\nd\n", "%s.odd  1 page (1)\n%s.evn  1 page (2)\n"},
        {1, 2, "a\n", "%s.odd  0 pages\n%s.evn  1 page (2)\n"},
        {5, 1, "", "%s.odd  0 pages\n%s.evn  0 pages\n"},
        {1, 1, std::string(141, '\n'),
         "%s.odd  71 pages (1, 3, ..., 141)\n%s.evn  70 pages (2, 4, ..., 140)\n"},
        {1, 1, std::string(19, '\n'),
         "%s.odd  10 pages (1, 3, ..., 19)\n%s.evn   9 pages (2, 4, ..., 18)\n"},
        {1, 9, std::string(11, '\n'),
         "%s.odd  6 pages (9, 11, ..., 19)\n%s.evn  5 pages (10, 12, 14, 16, 18)\n"},
        // clang-format on
    };
    for (const auto& c : cases) {
        console::memory::reset();
        settings.page_length = c.page_length;
        settings.page = c.first;
        ASSERT_EQ(run(c.source), JobResult::kDone) << c.summary;
        const std::string stem = path("SRC").string();
        char expected[512];
        std::snprintf(expected, sizeof expected, c.summary, stem.c_str(), stem.c_str());
        EXPECT_EQ(summary_of(record), expected);
    }
}

// The warnings of paper that a run would waste: settings that print no
// page numbers, empty pages, and a Ctrl+Z that ended the input before the
// end of the file (its byte counted from 1).  A Ctrl+Z as the last byte,
// as DOS text often ends, loses nothing and is no warning.
TEST_F(SummaryTest, WarningsOfWastedPaper) {
    std::string pages_of_two;  // 49 full pages, each with a form feed after it: 49 empty ones
    for (int k = 0; k < 49; ++k) pages_of_two += "a\nb\n\f";
    const std::string ctrl_z_halfway = std::string(10240, 'a') + "\x1a" + std::string(10239, 'b');
    std::string ctrl_z_far;  // past the first blocks: 1,300,000 bytes, the Ctrl+Z at 1,234,567
    while (ctrl_z_far.size() < 1234566) ctrl_z_far += "x\n";
    ctrl_z_far.resize(1234566, 'x');
    ctrl_z_far += "\x1a";
    ctrl_z_far.resize(1300000, 'y');
    const char* const no_line = "Warning: no page numbers: a number column is set, but the number line is 0\n";
    const struct {
        const char* name;
        int odd_col, page_no_line, even_col, page_length;
        std::string source;
        std::string warnings;
        // clang-format off
    } cases[] = {
        {"nothing to warn of", 0, 0, 0, 2, "a\nb\nc\n", ""},
        {"numbers on odd pages only", 70, 1, 0, 2, "a\nb\nc\n", ""},
        {"an odd column without the line", 70, 0, 0, 2, "a\n", no_line},
        {"an even column without the line", 0, 0, 2, 2, "a\n", no_line},
        {"the line without a column", 0, 1, 0, 2, "a\n",
         "Warning: no page numbers: the number line is set, but both number columns are 0\n"},
        {"one empty page", 0, 0, 0, 2, "a\nb\n\fc\n", "Warning: page 2 is empty\n"},
        {"an empty first page", 0, 0, 0, 2, "\fa\n", "Warning: page 1 is empty\n"},
        {"two empty pages", 0, 0, 0, 2, "a\nb\n\fc\nd\n\f", "Warning: pages 2 and 4 are empty\n"},
        {"four empty pages", 0, 0, 0, 2, pages_of_two.substr(0, 4 * 5),
         "Warning: pages 2, 4, 6 and 8 are empty\n"},
        {"49 empty pages", 0, 0, 0, 2, pages_of_two, "Warning: pages 2, 4, ..., 98 are empty (49 pages)\n"},
        {"a Ctrl+Z halfway", 0, 0, 0, 66, ctrl_z_halfway,
         "Warning: the input ended at a Ctrl+Z at byte 10,241 of 20,480: the rest was not read\n"},
        {"a Ctrl+Z first", 0, 0, 0, 66, "\x1a" "abc\n",
         "Warning: the input ended at a Ctrl+Z at byte 1 of 5: the rest was not read\n"},
        {"a Ctrl+Z past the first blocks", 0, 0, 0, 66, ctrl_z_far,
         "Warning: the input ended at a Ctrl+Z at byte 1,234,567 of 1,300,000: the rest was not read\n"},
        {"a Ctrl+Z as the last byte", 0, 0, 0, 66, "a\r\nb\r\n\x1a", ""},
        {"all at once", 5, 0, 0, 1, "a\n\f\x1a" "b",
         std::string(no_line) + "Warning: page 2 is empty\n"
         "Warning: the input ended at a Ctrl+Z at byte 4 of 5: the rest was not read\n"},
        // clang-format on
    };
    for (const auto& c : cases) {
        console::memory::reset();
        settings.odd_col = c.odd_col;
        settings.page_no_line = c.page_no_line;
        settings.even_col = c.even_col;
        settings.page_length = c.page_length;
        ASSERT_EQ(run(c.source), JobResult::kDone) << c.name;
        EXPECT_EQ(run_warnings(record), c.warnings) << c.name;
    }
    // After a run from the form they follow the files' lines in the summary.
    const std::string stem = path("SRC").string();
    EXPECT_EQ(summary_of(record), stem + ".odd  1 page (1)\n" + stem + ".evn  1 page (2)\n");
    char* text = nullptr;
    std::size_t size = 0;
    std::FILE* out = open_memstream(&text, &size);
    print_summary(record, out, true);
    std::fclose(out);
    EXPECT_EQ(std::string(text, size), summary_of(record) + run_warnings(record));
    std::free(text);
}

TEST_F(SummaryTest, NoSummaryAfterAFailedRun) {
    ASSERT_EQ(run("a\n"), JobResult::kDone);
    set_source_name(path("MISSING"));
    ASSERT_EQ(run_job(), JobResult::kFailed);
    EXPECT_EQ(summary_of(record), "");
}

// Without a screen, messages go to standard error with the program's name,
// whole; the screen and the bell are left alone.
TEST_F(SummaryTest, StandardErrorTakesTheStatusLine) {
    set_status_sink(StatusSink::kStandardError);
    set_source_name(path("MISSING"));
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(run_job(), JobResult::kFailed);
    complain(std::string(100, 'm').c_str());
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "duopager: Can't open " + path("MISSING").string() +
                  ": No such file or directory\nduopager: " +
                  std::string(100, 'm') + "\n");
    EXPECT_EQ(console::memory::bells(), 0);
    EXPECT_EQ(console::memory::row(25), std::string(80, ' '));

    // The counter is kept off standard error when it is not a terminal.
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(run("a\nb\n"), JobResult::kDone);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(odd(), "a\r\nb\r\n\f");
}

}  // namespace
}  // namespace duopager::testing
