// Sources that cannot be read as files or vanish while being read, and page
// files that would be the source itself: the user is told and nothing is
// lost.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "console/memory.h"
#include "driver.h"
#include "fault_fixture.h"
#include "pages/settings.h"

namespace duopager::faults {
namespace {

namespace fs = std::filesystem;

const std::string kText = "first line\nsecond line\n\fthird page\n";

TEST_F(FaultTest, DirectoryAsSourceCannotBeOpened) {
    fs::create_directory(path("SRC.TXT"));
    const Settings before{"SRC.TXT", {}};
    EXPECT_EQ(run(), JobResult::kFailed);
    EXPECT_EQ(status_line(), "Can't open SRC.TXT: Is a directory");
    EXPECT_EQ(console::memory::bells(), 1);
    EXPECT_TRUE(current_settings() == before);
    EXPECT_FALSE(fs::exists(path("SRC.evn")));
    EXPECT_FALSE(fs::exists(path("SRC.odd")));
}

TEST_F(FaultTest, UnreadableSourceCannotBeOpened) {
    write_file(path("SRC.TXT"), kText);
    ASSERT_EQ(::chmod(path("SRC.TXT").c_str(), 0), 0);
    PermissionsBind binding;
    if (!binding.active()) GTEST_SKIP() << "permission bits do not bind this process";
    const Settings before{"SRC.TXT", {}};
    EXPECT_EQ(run(), JobResult::kFailed);
    EXPECT_EQ(status_line(), "Can't open SRC.TXT: Permission denied");
    EXPECT_EQ(console::memory::bells(), 1);
    EXPECT_TRUE(current_settings() == before);
    EXPECT_FALSE(fs::exists(path("SRC.evn")));
    EXPECT_FALSE(fs::exists(path("SRC.odd")));
}

TEST_F(FaultTest, UnwritablePageFileIsReportedAndKept) {
    write_file(path("SRC.TXT"), kText);
    write_file(path("SRC.odd"), "an odd file of an earlier run");
    ASSERT_EQ(::chmod(path("SRC.odd").c_str(), 0444), 0);
    PermissionsBind binding;
    if (!binding.active()) GTEST_SKIP() << "permission bits do not bind this process";
    const Settings before{"SRC.TXT", {}};
    expect_told_and_kept(run(), "Can't open SRC.odd: Permission denied", before, "SRC.TXT", kText);
    EXPECT_EQ(read_file(path("SRC.odd")), "an odd file of an earlier run");
    EXPECT_FALSE(fs::exists(path("SRC.evn"))) << "the even page file was made all the same";
}

// The source is removed while the run reads it: what was opened is read to
// its end, every page is written.
TEST_F(FaultTest, SourceRemovedWhileBeingRead) {
    std::string source;
    for (int n = 0; source.size() < (4 << 20); ++n) source += "line " + std::to_string(n) + "\n";
    write_file(path("SRC.TXT"), source);
    bool removed = false;
    on_page = [&](std::int64_t p) {
        if (p == 3) removed = ::unlink("SRC.TXT") == 0;
    };
    ASSERT_EQ(run(), JobResult::kDone);
    ASSERT_TRUE(removed);
    const model::PageFiles want = model::expected_pages(source, {});
    EXPECT_TRUE(read_file(path("SRC.odd")) == want.odd);
    EXPECT_TRUE(read_file(path("SRC.evn")) == want.even);
}

// Page files that lead back to the source, or to each other, are neither
// created nor emptied, and the other page file keeps what it held.
struct SelfOverwrite {
    const char* name;
    const char* source;
    const char* link;    // a page file made a link, or "" for none
    const char* target;  // what a symbolic link holds; "" for the source's absolute path
    bool hard;
    const char* other;   // the other page file, which holds text of an earlier run
    const char* message;
};
void PrintTo(const SelfOverwrite& c, std::ostream* os) { *os << c.name; }

class SelfOverwriteTest : public FaultTest, public ::testing::WithParamInterface<SelfOverwrite> {};

TEST_P(SelfOverwriteTest, SourceIsKept) {
    const SelfOverwrite& c = GetParam();
    fs::create_directory(path("sub"));
    write_file(path(c.source), kText);
    write_file(path(c.other), "earlier run");
    if (*c.link && c.hard)
        fs::create_hard_link(path(c.source), path(c.link));
    else if (*c.link)
        fs::create_symlink(*c.target ? fs::path(c.target) : path(c.source), path(c.link));
    if (std::string(c.target) == "sub/hop") fs::create_symlink("../SRC.TXT", path("sub/hop"));
    const Settings before{c.source, {}};
    expect_told_and_kept(run(c.source), c.message, before, c.source, kText);
    EXPECT_EQ(read_file(path(c.other)), "earlier run");
}

INSTANTIATE_TEST_SUITE_P(
    Source, SelfOverwriteTest,
    ::testing::Values(
        SelfOverwrite{"EvenNameIsTheSource", "SRC.evn", "", "", false, "SRC.odd",
                      "Won't overwrite the source file SRC.evn"},
        SelfOverwrite{"OddNameIsTheSource", "sub/SRC.odd", "", "", false, "sub/SRC.evn",
                      "Won't overwrite the source file sub/SRC.odd"},
        SelfOverwrite{"HardLinkAsOddFile", "SRC.TXT", "SRC.odd", "", true, "SRC.evn",
                      "Won't overwrite the source file SRC.odd"},
        SelfOverwrite{"SymbolicLinkAsEvenFile", "SRC.TXT", "SRC.evn", "SRC.TXT", false,
                      "SRC.odd", "Won't overwrite the source file SRC.evn"},
        SelfOverwrite{"AbsoluteLinkAsOddFile", "sub/SRC.TXT", "sub/SRC.odd", "", false,
                      "sub/SRC.evn", "Won't overwrite the source file sub/SRC.odd"},
        SelfOverwrite{"LinkToALinkAsOddFile", "SRC.TXT", "SRC.odd", "sub/hop", false,
                      "SRC.evn", "Won't overwrite the source file SRC.odd"},
        SelfOverwrite{"OddFileIsTheEvenFile", "SRC.TXT", "SRC.odd", "SRC.evn", false,
                      "SRC.evn", "The page files are one file: SRC.odd"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace duopager::faults
