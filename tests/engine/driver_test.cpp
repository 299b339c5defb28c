// The run driver: page file names, opening rules, the counter and errors.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

#include "console/console.h"
#include "console/memory.h"
#include "driver.h"
#include "status.h"
#include "fixture.h"

namespace duopager::testing {
namespace {

class DriverTest : public JobTest {};

TEST(PageFileName, ExtensionGoesAfterTheFirstDotOfTheFileName) {
    const struct {
        const char* source;
        const char* even;
    } cases[] = {
        {"REPORT", "REPORT.evn"},
        {"REPORT.TXT", "REPORT.evn"},
        {"A.B.C", "A.evn"},
        {"../X.TXT", "../X.evn"},
        {"dir.d/notes", "dir.d/notes.evn"},
        {"/tmp/a.b/c.d.e", "/tmp/a.b/c.evn"},
        {".profile", ".evn"},
        {"averyveryverylongname.text", "averyveryverylongname.evn"},
        {"", ".evn"},
    };
    for (const auto& c : cases) {
        char out[64];
        ASSERT_TRUE(page_file_name(c.source, "evn", out, sizeof out)) << c.source;
        EXPECT_STREQ(out, c.even) << c.source;
    }
    char small[6];
    EXPECT_FALSE(page_file_name("REPORT", "odd", small, sizeof small));
}

TEST_F(DriverTest, CounterShowsEveryPageIncludingTheLastCall) {
    settings.page_length = 1;
    settings.page = 2;
    ASSERT_EQ(run("a\nb\n"), JobResult::kDone);
    EXPECT_EQ(status_line().substr(0, 21), "Processing page  0004");
    EXPECT_EQ(console::memory::cell(19, 25).attr, 0x79);
    EXPECT_EQ(even(), "a\r\n");
    EXPECT_EQ(odd(), "b\r\n");
    EXPECT_EQ(record.last_page, 4);
    EXPECT_EQ(console::memory::bells(), 0);
}

TEST_F(DriverTest, StatusLineKeepsColumnsOneAndEighty) {
    show_msg(std::string(200, 'm').c_str());
    EXPECT_EQ(console::memory::cell(1, 25).attr, 0x07);
    EXPECT_EQ(console::memory::cell(80, 25).attr, 0x07);
    EXPECT_EQ(console::memory::text(2, 25, 78), std::string(78, 'm'));
    EXPECT_EQ(console::memory::cell(79, 25).attr, 0x79);
    EXPECT_EQ(console::memory::current_attr(), 0x1F);

    // UTF-8 is cut by cells, never inside a character.
    std::string wide;
    for (int k = 0; k < 100; ++k) wide += "é";
    show_msg(wide.c_str());
    EXPECT_EQ(console::memory::text(2, 25, 78), wide.substr(0, 2 * 78));
    EXPECT_EQ(console::memory::cell(80, 25).ch, U' ');
}

// What the folder holds: each entry's name with its kind and, for a file,
// its content, so that a refused run is seen to have created, emptied or
// changed nothing.
std::string folder_state(const std::filesystem::path& dir) {
    std::set<std::string> entries;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        if (e.is_symlink())
            entries.insert(name + " -> " + std::filesystem::read_symlink(e.path()).string());
        else if (e.is_regular_file())
            entries.insert(name + " = " + read_file(e.path()));
        else
            entries.insert(name + (e.is_directory() ? " (folder)" : " (other)"));
    }
    std::string text;
    for (const std::string& entry : entries) text += entry + "\n";
    return text;
}

// Every way the files can fail to open: the user is told which file and the
// system's reason, with a beep; the first page number is as it was, and no
// page file is created, emptied or changed, even when the other one could
// have been used.
TEST_F(DriverTest, OpenFailuresAreReportedAndLoseNothing) {
    namespace fs = std::filesystem;
    const struct {
        const char* name;
        void (*prepare)(const fs::path& dir);
        std::string source;  // the name the user typed, relative to the folder
        std::string message;
    } cases[] = {
        {"missing source", [](const fs::path&) {}, "NONE.TXT",
         "Can't open NONE.TXT: No such file or directory"},
        {"source is a directory", [](const fs::path& d) { fs::create_directory(d / "D.TXT"); },
         "D.TXT", "Can't open D.TXT: Is a directory"},
        {"source in a missing folder", [](const fs::path&) {}, "NO/R.TXT",
         "Can't open NO/R.TXT: No such file or directory"},
        {"even page file is a directory",
         [](const fs::path& d) { fs::create_directory(d / "R.evn"); }, "R.TXT",
         "Can't open R.evn: Is a directory"},
        {"odd page file is a directory",
         [](const fs::path& d) { fs::create_directory(d / "R.odd"); }, "R.TXT",
         "Can't open R.odd: Is a directory"},
        {"odd page file is a FIFO that nobody reads",
         [](const fs::path& d) { ::mkfifo((d / "R.odd").c_str(), 0666); }, "R.TXT",
         "Can't open R.odd: No such device or address"},
        {"odd page file is the source", [](const fs::path&) {}, "R.odd",
         "Won't overwrite the source file R.odd"},
        {"even page file is the source, the odd one exists",
         [](const fs::path& d) { write_file(d / "R.odd", "earlier run"); }, "R.evn",
         "Won't overwrite the source file R.evn"},
        {"even page file is a hard link to the source",
         [](const fs::path& d) { fs::create_hard_link(d / "R.TXT", d / "R.evn"); }, "R.TXT",
         "Won't overwrite the source file R.evn"},
        {"odd page file is a symbolic link to the source",
         [](const fs::path& d) { fs::create_symlink(d / "R.TXT", d / "R.odd"); }, "R.TXT",
         "Won't overwrite the source file R.odd"},
        {"odd page file leads to the missing even one",
         [](const fs::path& d) { fs::create_symlink(d / "R.evn", d / "R.odd"); }, "R.TXT",
         "The page files are one file: R.odd"},
    };
    for (const auto& c : cases) {
        for (const auto& e : fs::directory_iterator(dir_)) fs::remove_all(e.path());
        write_file(path("R.TXT"), "keep\n");
        if (c.source == "R.odd" || c.source == "R.evn") write_file(path(c.source), "keep\n");
        c.prepare(dir_);
        const std::string before = folder_state(dir_);
        console::memory::reset();
        ASSERT_EQ(::chdir(dir_.c_str()), 0);
        set_source_name(c.source);
        settings.page = 7;
        EXPECT_EQ(run_job(), JobResult::kFailed) << c.name;
        EXPECT_EQ(status_line(), c.message + std::string(78 - c.message.size(), ' ')) << c.name;
        EXPECT_EQ(console::memory::bells(), 1) << c.name;
        EXPECT_EQ(settings.page, 7) << c.name;
        EXPECT_EQ(folder_state(dir_), before) << c.name;
    }
}

TEST_F(DriverTest, EmptyNameCannotBeOpened) {
    settings.filename[0] = '\0';
    EXPECT_EQ(run_job(), JobResult::kFailed);
    EXPECT_EQ(status_line().substr(0, 38), "Can't open : No such file or directory");
}

// A quit request stops the run before the next page and closes the files.
TEST_F(DriverTest, QuitRequestStopsTheRun) {
    console::memory::set_quit_requested(true);
    settings.page = 5;
    EXPECT_EQ(run("a\nb\n"), JobResult::kQuit);
    EXPECT_EQ(settings.page, 5);
    EXPECT_EQ(read_file(path("SRC.TXT")), "a\nb\n");
}

// Esc typed before the first page stops the run there.  The message names
// the page files without their folders when the whole names do not fit in
// the status line, and says "both page files" when even those do not.
TEST_F(DriverTest, StopMessageFitsTheStatusLine) {
    ASSERT_EQ(::chdir(dir_.c_str()), 0);
    const std::string long_name(60, 'n');
    const struct {
        std::string source;
        std::string message;
    } cases[] = {
        {"SRC.TXT", "Stopped at page 4: SRC.odd and SRC.evn are incomplete"},
        {path("SRC.TXT").string(), "Stopped at page 4: SRC.odd and SRC.evn are incomplete"},
        {long_name + ".TXT", "Stopped at page 4: both page files are incomplete"},
    };
    for (const auto& c : cases) {
        console::memory::reset();
        console::memory::push_keys({'x', console::kKeyEsc});
        settings.page = 4;
        write_file(c.source, "a\nb\n");
        set_source_name(c.source);
        EXPECT_EQ(run_job(), JobResult::kStopped) << c.source;
        EXPECT_EQ(status_line(), c.message + std::string(78 - c.message.size(), ' '));
        EXPECT_EQ(console::memory::bells(), 1);
        EXPECT_EQ(settings.page, 4);
        EXPECT_EQ(console::memory::keys_left(), 0);
    }
}

// A retry after a failure opens all three files afresh and runs.
TEST_F(DriverTest, RetryAfterFailureRuns) {
    set_source_name(path("MISSING"));
    ASSERT_EQ(run_job(), JobResult::kFailed);
    ASSERT_EQ(run("x\n"), JobResult::kDone);
    EXPECT_EQ(odd(), "x\r\n\f");
}

// A full disk, whether the first write fails at close or in mid-run: the run
// fails, names the file, and the first page number comes back.
TEST_F(DriverTest, WriteErrorsAreReported) {
    const std::string small = "a\nb\n";
    const std::string large = [] {
        std::string s;
        for (int k = 0; k < 200000; ++k) s += "0123456789012345678901234567890123456789\n";
        return s;
    }();
    for (const std::string* source : {&small, &large}) {
        std::filesystem::remove_all(path("SRC.odd"));
        std::filesystem::create_symlink("/dev/full", path("SRC.odd"));
        console::memory::reset();
        settings.page = 3;
        EXPECT_EQ(run(*source), JobResult::kFailed);
        const std::string message =
            "Can't write " + path("SRC.odd").string() + ": No space left on device";
        EXPECT_EQ(status_line().substr(0, message.size()), message) << source->size();
        EXPECT_EQ(settings.page, 3);
        EXPECT_EQ(console::memory::bells(), 1);
        EXPECT_EQ(read_file(path("SRC.TXT")), *source);
    }
}

}  // namespace
}  // namespace duopager::testing

namespace duopager::testing {
namespace {

// A source that fails on its first read (this process's memory file does,
// at offset 0): the run fails and says so instead of writing empty pages.
TEST_F(DriverTest, ReadErrorsAreReported) {
    std::filesystem::create_symlink("/proc/self/mem", path("MEM.TXT"));
    set_source_name(path("MEM.TXT"));
    EXPECT_EQ(run_job(), JobResult::kFailed);
    const std::string message = "Can't read " + path("MEM.TXT").string() + ": Input/output error";
    EXPECT_EQ(status_line().substr(0, message.size()), message);
    EXPECT_EQ(console::memory::bells(), 1);
}

}  // namespace
}  // namespace duopager::testing

#include <cstdlib>

#include "homedir.h"

namespace duopager::testing {
namespace {

TEST(HomeFolder, TildeAtTheStartMeansHome) {
    const char* saved = std::getenv("HOME");
    const std::string kept = saved ? saved : "";
    ::setenv("HOME", "/home/someone", 1);
    const struct {
        const char* name;
        const char* expanded;
    } cases[] = {
        {"~", "/home/someone"},          {"~/", "/home/someone/"},
        {"~/a/x.txt", "/home/someone/a/x.txt"}, {"~user/x.txt", "~user/x.txt"},
        {"a/~/x", "a/~/x"},               {"~~", "~~"},
        {"x.txt", "x.txt"},               {"", ""},
    };
    for (const auto& c : cases) {
        char out[64];
        ASSERT_TRUE(expand_home(c.name, out, sizeof out)) << c.name;
        EXPECT_STREQ(out, c.expanded) << c.name;
    }
    char small[16];
    EXPECT_FALSE(expand_home("~/abc", small, sizeof small));
    ::unsetenv("HOME");  // the password database's entry instead
    char out[256];
    ASSERT_TRUE(expand_home("~/x", out, sizeof out));
    EXPECT_NE(out[0], '~');
    if (saved) ::setenv("HOME", kept.c_str(), 1);
}

// A source under "~/": found in the home folder, its page files beside it.
TEST_F(DriverTest, TildeSourceRunsInTheHomeFolder) {
    const char* saved = std::getenv("HOME");
    const std::string kept = saved ? saved : "";
    ::setenv("HOME", dir_.c_str(), 1);
    write_file(path("SRC.TXT"), "a\nb\n");
    settings.page_length = 1;
    set_source_name("~/SRC.TXT");
    EXPECT_EQ(run_job(), JobResult::kDone);
    EXPECT_EQ(odd(), "a\r\n");
    EXPECT_EQ(even(), "b\r\n");
    EXPECT_STREQ(settings.filename, "~/SRC.TXT");  // the field keeps the name as typed
    EXPECT_STREQ(record.odd.name, path("SRC.odd").c_str());
    if (saved) ::setenv("HOME", kept.c_str(), 1);
}

}  // namespace
}  // namespace duopager::testing
