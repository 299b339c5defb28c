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
