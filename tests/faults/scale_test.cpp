// Inputs far beyond the usual: more pages than a 16-bit counter holds, a
// source larger than 4 GiB, a single line of hundreds of megabytes, random
// binary bytes.  Each run must write exactly the pages that the page rules
// give, in page files of the right format.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <random>

#include "console/console.h"
#include "console/memory.h"
#include "driver.h"
#include "fault_fixture.h"
#include "pages/settings.h"

namespace duopager::faults {
namespace {

void expect_pages(const std::filesystem::path& dir, const std::string& source,
                  const model::Settings& settings, const RunRecord& record) {
    const model::PageFiles want = model::expected_pages(source, settings);
    const std::string odd = read_file(dir / "SRC.odd");
    const std::string even = read_file(dir / "SRC.evn");
    EXPECT_EQ(model::check_page_file(odd), "");
    EXPECT_EQ(model::check_page_file(even), "");
    EXPECT_EQ(odd.size(), want.odd.size());
    EXPECT_EQ(even.size(), want.even.size());
    EXPECT_TRUE(odd == want.odd) << "the odd page file differs from the page rules";
    EXPECT_TRUE(even == want.even) << "the even page file differs from the page rules";
    EXPECT_EQ(record.widest, want.widest);
}

TEST_F(FaultTest, PageNumbersCountPastSixteenBits) {
    // One numbered line per page, the page number stamped after it.
    std::string source;
    char line[16];
    for (int n = 1; n <= 70000; ++n) {
        std::snprintf(line, sizeof line, "%05d\n", n);
        source += line;
    }
    write_file(path("SRC.TXT"), source);
    const model::Settings settings{
        .page_length = 1, .odd_col = 6, .page_no_line = 1, .even_col = 6};
    ASSERT_EQ(run("SRC.TXT", settings), JobResult::kDone);
    expect_pages(dir_, source, settings, record_);
    const std::string odd = read_file(path("SRC.odd"));
    const std::string even = read_file(path("SRC.evn"));
    EXPECT_NE(odd.find("\n32767 32767\r\n32769 32769\r\n"), std::string::npos);
    EXPECT_NE(even.find("\n65534 65534\r\n65536 65536\r\n"), std::string::npos);
    EXPECT_EQ(console::memory::text(19, console::kRows, 5), "70001");
}

// A sparse source of more than 4 GiB: NUL bytes are text, so the gap is one
// line of 4 GiB, dropped by a negative footer; the lines around it are kept.
TEST_F(FaultTest, SourceLargerThanFourGigabytes) {
    constexpr off_t kFar = (off_t{4} << 30) + 4096;
    const int fd = ::open(path("SRC.TXT").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    const std::string head = "first\n";
    const std::string far = "\nx\nafter\n";
    ASSERT_EQ(::pwrite(fd, head.data(), head.size(), 0), static_cast<ssize_t>(head.size()));
    ASSERT_EQ(::pwrite(fd, far.data(), far.size(), kFar), static_cast<ssize_t>(far.size()));
    ASSERT_EQ(::ftruncate(fd, kFar + static_cast<off_t>(far.size()) + (1 << 20)), 0);
    ::close(fd);

    const model::Settings settings{.page_length = 3, .footer_lines = -2};
    ASSERT_EQ(run("SRC.TXT", settings), JobResult::kDone) << status_line();
    EXPECT_EQ(read_file(path("SRC.odd")), "first\r\n");
    EXPECT_EQ(read_file(path("SRC.evn")), "after\r\n");
    EXPECT_EQ(console::memory::text(19, console::kRows, 4), "0002");
}

// One line of 300 MB, indented and numbered, then a short one: written whole,
// in order, the number over its column.
TEST_F(FaultTest, LineOfHundredsOfMegabytes) {
    constexpr std::size_t kLength = 300'000'000;
    std::string source(kLength, ' ');
    std::minstd_rand noise(7);
    for (char& c : source) c = static_cast<char>('!' + noise() % 90);
    source += "\nlast\n";
    write_file(path("SRC.TXT"), source);
    const model::Settings settings{
        .odd_indent = 7, .odd_col = 500, .page_no_line = 1, .output_ff = false};
    ASSERT_EQ(run("SRC.TXT", settings), JobResult::kDone);
    const std::string odd = read_file(path("SRC.odd"));
    ASSERT_EQ(odd.size(), 7 + kLength + 2 + 11 + 2 + 64 * 2);
    EXPECT_EQ(odd.substr(0, 7), "       ");
    EXPECT_EQ(odd.substr(500, 2), "1" + source.substr(494, 1));
    EXPECT_TRUE(odd.compare(7, 493, source, 0, 493) == 0);
    EXPECT_TRUE(odd.compare(501, kLength - 494, source, 494, kLength - 494) == 0);
    EXPECT_EQ(odd.substr(7 + kLength, 13), "\r\n       last");
    expect_pages(dir_, source, settings, record_);
}

// Random bytes: CR, LF, FF, Ctrl+Z, NUL and TAB wherever they fall.
struct RandomBytes {
    const char* name;
    bool keep_ctrl_z;  // false: every Ctrl+Z is replaced, so that all of the bytes are read
    model::Settings settings;
};
void PrintTo(const RandomBytes& c, std::ostream* os) { *os << c.name; }

class RandomBytesTest : public FaultTest, public ::testing::WithParamInterface<RandomBytes> {};

TEST_P(RandomBytesTest, PagesFollowThePageRules) {
    const RandomBytes& c = GetParam();
    std::mt19937 noise(2024);
    std::string source(8 << 20, '\0');
    for (char& b : source) {
        b = static_cast<char>(noise());
        if (!c.keep_ctrl_z && b == '\x1a') b = 'z';
    }
    write_file(path("SRC.TXT"), source);
    ASSERT_EQ(run("SRC.TXT", c.settings), JobResult::kDone);
    expect_pages(dir_, source, c.settings, record_);
    EXPECT_TRUE(read_file(path("SRC.TXT")) == source);
}

INSTANTIATE_TEST_SUITE_P(
    Scale, RandomBytesTest,
    ::testing::Values(
        RandomBytes{"EndsAtTheFirstCtrlZ", true, {}},
        RandomBytes{"Defaults", false, {}},
        RandomBytes{"CutNumberedAndDropped", false,
                    {.page_length = 7, .tab_val = 3, .odd_indent = -5, .even_indent = 4,
                     .first_page = 32766, .odd_col = 2, .page_no_line = 2, .even_col = 300,
                     .header_lines = -2, .footer_lines = -1}},
        RandomBytes{"FormFeedsIgnoredBlankFill", false,
                    {.page_length = 20, .even_indent = -99, .page_no_line = 25, .even_col = 1,
                     .header_lines = 3, .footer_lines = 5, .ignore_ff = true,
                     .output_ff = false}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace duopager::faults
