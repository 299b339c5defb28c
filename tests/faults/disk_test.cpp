// A full disk when the page files are opened, in mid-run and when they are
// closed: the run stops, the status line names the page file and the error,
// the source and the settings are kept, and a retry on a disk with room
// writes every page.
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>

#include <filesystem>

#include "console/memory.h"
#include "driver.h"
#include "fault_fixture.h"
#include "pages/settings.h"

namespace duopager::faults {
namespace {

namespace fs = std::filesystem;

// Numbered lines of about 40 bytes, so that a page file's share of `bytes`
// is told apart by its content.
std::string numbered_lines(std::size_t bytes) {
    std::string text;
    for (std::size_t n = 1; text.size() < bytes; ++n)
        text += "line " + std::to_string(n) + " of a source that fills the disk\n";
    return text;
}

// Pairs of lines, a long one for each odd page and a short one for each
// even page when a page holds one line.
std::string odd_heavy_lines(std::size_t bytes) {
    std::string text;
    for (std::size_t n = 1; text.size() < bytes; ++n)
        text += std::string(1000, 'o') + std::to_string(n) + "\neven " + std::to_string(n) + "\n";
    return text;
}

struct FullDevice {
    const char* name;
    const char* full_page_file;  // the page file that is a link to /dev/full
    std::size_t source_bytes;    // below 1 MiB per page file: fails at close; above: mid-run
    const char* message;
};
void PrintTo(const FullDevice& c, std::ostream* os) { *os << c.name; }

class FullDeviceTest : public FaultTest, public ::testing::WithParamInterface<FullDevice> {};

TEST_P(FullDeviceTest, RunStopsAndTellsAndLosesNothing) {
    const FullDevice& c = GetParam();
    const std::string source = numbered_lines(c.source_bytes);
    write_file(path("SRC.TXT"), source);
    fs::create_symlink("/dev/full", path(c.full_page_file));
    const model::Settings settings{.first_page = 3};
    const model::PageFiles want = model::expected_pages(source, settings);

    const Settings before{"SRC.TXT", settings};
    const JobResult result = run("SRC.TXT", settings);
    expect_told_and_kept(result, c.message, before, "SRC.TXT", source);

    // What reached the other page file is the start of its pages.
    const bool odd_full = std::string(c.full_page_file) == "SRC.odd";
    const std::string other = read_file(path(odd_full ? "SRC.evn" : "SRC.odd"));
    const std::string& other_want = odd_full ? want.even : want.odd;
    EXPECT_EQ(other, other_want.substr(0, other.size()));

    // The form comes back as it was: the user makes room and runs again.
    fs::remove(path(c.full_page_file));
    console::memory::reset();
    ASSERT_EQ(run("SRC.TXT", current_settings().values), JobResult::kDone);
    EXPECT_TRUE(read_file(path("SRC.odd")) == want.odd);
    EXPECT_TRUE(read_file(path("SRC.evn")) == want.even);
}

INSTANTIATE_TEST_SUITE_P(
    Disk, FullDeviceTest,
    ::testing::Values(
        FullDevice{"OddAtClose", "SRC.odd", 4096, "Can't write SRC.odd: No space left on device"},
        FullDevice{"EvenAtClose", "SRC.evn", 4096, "Can't write SRC.evn: No space left on device"},
        FullDevice{"OddMidRun", "SRC.odd", 6 << 20, "Can't write SRC.odd: No space left on device"},
        FullDevice{"EvenMidRun", "SRC.evn", 6 << 20,
                   "Can't write SRC.evn: No space left on device"}),
    [](const auto& info) { return std::string(info.param.name); });

// The mid-run failure stops the run where it happens: the pages after it are
// not composed.
TEST_F(FaultTest, FullDeviceStopsTheRunAtTheFailedWrite) {
    const std::string source = numbered_lines(16 << 20);
    write_file(path("SRC.TXT"), source);
    fs::create_symlink("/dev/full", path("SRC.odd"));
    std::int64_t last_page = 0;
    on_page = [&](std::int64_t p) { last_page = p; };
    ASSERT_EQ(run(), JobResult::kFailed);
    const std::int64_t all_pages = model::expected_pages(source, {}).last_page;
    EXPECT_LT(last_page, all_pages / 2);
    EXPECT_EQ(job_.page, 1);
}

// A limit on the size of the files that the process may write acts as a full
// disk: the write fails (with SIGXFSZ ignored, as a process that checks its
// writes must have it) and is reported.
TEST_F(FaultTest, FileSizeLimitIsReported) {
    const std::string source = numbered_lines(256 << 10);
    write_file(path("SRC.TXT"), source);
    const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit old_limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old_limit), 0);
    const rlimit small{64 << 10, old_limit.rlim_max};
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const Settings before{"SRC.TXT", {}};
    const JobResult result = run();
    ::setrlimit(RLIMIT_FSIZE, &old_limit);
    std::signal(SIGXFSZ, old_handler);
    expect_told_and_kept(result, "Can't write SRC.evn: File too large", before, "SRC.TXT",
                         source);
}

// A file system with no room left: the page file cannot be created at all,
// or fills up in mid-run.
struct SmallFs {
    const char* name;
    const char* options;
    std::size_t source_bytes;
    const char* message;
};
void PrintTo(const SmallFs& c, std::ostream* os) { *os << c.name; }

class SmallFsTest : public FaultTest, public ::testing::WithParamInterface<SmallFs> {};

TEST_P(SmallFsTest, RunStopsAndTellsAndLosesNothing) {
    const SmallFs& c = GetParam();
    if (!mount_small_fs("fs", c.options))
        GTEST_SKIP() << "this system does not let the test mount a small file system";
    const std::string source = odd_heavy_lines(c.source_bytes);
    write_file("SRC.TXT", source);
    ASSERT_TRUE(read_file("SRC.TXT") == source) << "the small file system holds the source";

    const model::Settings settings{.page_length = 1};
    const Settings before{"SRC.TXT", settings};
    const JobResult result = run("SRC.TXT", settings);
    EXPECT_EQ(result, JobResult::kFailed);
    EXPECT_EQ(status_line(), c.message);
    EXPECT_EQ(console::memory::bells(), 1);
    EXPECT_TRUE(current_settings() == before);
    EXPECT_TRUE(read_file("SRC.TXT") == source) << "the source changed";
    if (std::string(c.message).starts_with("Can't open")) {
        EXPECT_FALSE(fs::exists("SRC.evn")) << "a page file was left behind";
        EXPECT_FALSE(fs::exists("SRC.odd")) << "a page file was left behind";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Disk, SmallFsTest,
    ::testing::Values(
        // The root folder and the source take the only two inodes.
        SmallFs{"NoRoomToCreate", "nr_inodes=2,size=1m", 1000,
                "Can't open SRC.evn: No space left on device"},
        // Room for one more file: the even page file made first goes again.
        SmallFs{"NoRoomForBoth", "nr_inodes=3,size=1m", 1000,
                "Can't open SRC.odd: No space left on device"},
        // More than the odd page file's buffer of text, and little room.
        SmallFs{"FullInMidRun", "size=1536k", 1200 << 10,
                "Can't write SRC.odd: No space left on device"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace duopager::faults
