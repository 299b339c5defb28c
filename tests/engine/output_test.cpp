// Where the page files go (beside the source, STEM.odd and STEM.evn, or a
// folder under the source's name) and standard input as the source: the
// names, the bytes, and the refusals that keep every file as it was.
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "console/memory.h"
#include "driver.h"
#include "fixture.h"

namespace duopager::testing {
namespace {

namespace fs = std::filesystem;

TEST(PageFileNames, BesideTheSourceAsAStemOrInAFolder) {
    char folder_template[] = "/tmp/duopager-names-XXXXXX";
    ASSERT_NE(::mkdtemp(folder_template), nullptr);
    const std::string folder = folder_template;  // exists: a folder without the "/"
    const struct {
        std::string source, output;
        Naming naming;
        std::string odd, even;
    } cases[] = {
        {"R.TXT", "", Naming::kNamed, "R.odd", "R.evn"},
        {"a/R.TXT", "", Naming::kNamed, "a/R.odd", "a/R.evn"},
        {"R.TXT", "x", Naming::kNamed, "x.odd", "x.evn"},
        {"R.TXT", "out/x.v2", Naming::kNamed, "out/x.v2.odd", "out/x.v2.evn"},  // no dot cut off
        {"R.TXT", "R.TXT", Naming::kNamed, "R.TXT.odd", "R.TXT.evn"},
        {"a/R.TXT", "new/", Naming::kNamed, "new/R.odd", "new/R.evn"},  // "/": a folder, there or not
        {"a/R.TXT", folder, Naming::kNamed, folder + "/R.odd", folder + "/R.evn"},
        {"a/R.TXT", folder + "/", Naming::kNamed, folder + "/R.odd", folder + "/R.evn"},
        {"a/b.c/R", "/", Naming::kNamed, "/R.odd", "/R.evn"},
        {"-", "x", Naming::kNamed, "x.odd", "x.evn"},
        {"-", "-", Naming::kNamed, "-.odd", "-.evn"},
        {"-", "", Naming::kNoName, "", ""},
        {"-", "new/", Naming::kNoName, "", ""},
        {"-", folder, Naming::kNoName, "", ""},
        {"./-", "", Naming::kNamed, "./-.odd", "./-.evn"},  // a file named "-"
    };
    for (const auto& c : cases) {
        char odd[kPageNameSize] = "", even[kPageNameSize] = "";
        EXPECT_EQ(page_file_names(c.source.c_str(), c.output.c_str(), odd, even, sizeof odd), c.naming)
            << c.source << " " << c.output;
        if (c.naming != Naming::kNamed) continue;
        EXPECT_EQ(odd, c.odd) << c.source << " " << c.output;
        EXPECT_EQ(even, c.even) << c.source << " " << c.output;
    }
    char small[6];
    EXPECT_EQ(page_file_names("R", "stem", small, small, sizeof small), Naming::kTooLong);
    EXPECT_EQ(page_file_names("R", (folder + "/").c_str(), small, small, sizeof small), Naming::kTooLong);
    fs::remove(folder);
}

// Descriptor 0 replaced for one test, given back afterwards.
class StandardInput {
public:
    explicit StandardInput(int fd) : saved_(::dup(0)) {
        if (fd >= 0) {
            ::dup2(fd, 0);
            ::close(fd);
        } else {
            ::close(0);
        }
    }
    ~StandardInput() {
        ::dup2(saved_, 0);
        ::close(saved_);
    }

private:
    int saved_;
};

class OutputTest : public JobTest {
protected:
    void SetUp() override {
        JobTest::SetUp();
        ASSERT_EQ(::chdir(dir_.c_str()), 0);
    }
    void use(const char* source, const char* output) {
        std::strcpy(settings.filename, source);
        std::strcpy(settings.output, output);
    }
    std::string status() const {
        std::string s = status_line();
        return s.substr(0, s.find_last_not_of(' ') + 1);
    }
};

// --output=STEM and --output=DIR/ write the bytes that a run beside the
// source writes, under their names; the summary names them.
TEST_F(OutputTest, StemAndFolderTakeTheSameBytes) {
    settings.page_length = 2;
    ASSERT_EQ(run("a\nb\nc\n", "R.TXT"), JobResult::kDone);
    const std::string odd = read_file(path("R.odd")), even = read_file(path("R.evn"));
    fs::create_directory(path("out"));
    for (const char* output : {"out/stem", "out/", "out"}) {
        for (const auto& e : fs::directory_iterator(path("out"))) fs::remove(e.path());
        use("R.TXT", output);
        ASSERT_EQ(run_job(), JobResult::kDone) << output;
        const std::string stem = std::strcmp(output, "out/stem") == 0 ? "out/stem" : "out/R";
        EXPECT_EQ(read_file(path(stem + ".odd")), odd) << output;
        EXPECT_EQ(read_file(path(stem + ".evn")), even) << output;
        EXPECT_STREQ(record.odd.name, (stem + ".odd").c_str());
        EXPECT_STREQ(record.even.name, (stem + ".evn").c_str());
    }
}

// Standard input as the source, a file or a pipe: the same bytes as the
// file itself gives, and the open file it shares with the caller gets its
// flags back.
TEST_F(OutputTest, StandardInputIsTheSource) {
    std::string text;
    for (int k = 0; k < 30000; ++k) text += "line " + std::to_string(k) + "\tof the text\r\n";
    settings.page_length = 60;
    settings.odd_indent = 4;
    ASSERT_EQ(run(text, "R.TXT"), JobResult::kDone);
    const std::string odd = read_file(path("R.odd")), even = read_file(path("R.evn"));

    {
        StandardInput in(::open(path("R.TXT").c_str(), O_RDONLY));
        use("-", "file");
        ASSERT_EQ(run_job(), JobResult::kDone) << status();
        EXPECT_EQ(::fcntl(0, F_GETFL) & O_NONBLOCK, 0) << "standard input was left non-blocking";
    }
    EXPECT_TRUE(read_file(path("file.odd")) == odd);
    EXPECT_TRUE(read_file(path("file.evn")) == even);

    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    std::thread writer([&] {
        for (std::size_t at = 0; at < text.size();) {
            const ssize_t n = ::write(ends[1], text.data() + at, text.size() - at);
            if (n <= 0) break;
            at += static_cast<std::size_t>(n);
        }
        ::close(ends[1]);
    });
    {
        StandardInput in(ends[0]);
        use("-", "pipe");
        EXPECT_EQ(run_job(), JobResult::kDone) << status();
        EXPECT_EQ(::fcntl(0, F_GETFL) & O_NONBLOCK, 0) << "standard input was left non-blocking";
    }
    writer.join();
    EXPECT_TRUE(read_file(path("pipe.odd")) == odd);
    EXPECT_TRUE(read_file(path("pipe.evn")) == even);
}

// A pipe has no size: a Ctrl+Z that bytes came after is told without one,
// a Ctrl+Z that ends the pipe's bytes is no loss.
TEST_F(OutputTest, CtrlZInAPipe) {
    const struct {
        std::string bytes;
        std::string warnings;
    } cases[] = {
        {"abc\n\x1a" "more\n", "Warning: the input ended at a Ctrl+Z at byte 5: the rest was not read\n"},
        {"abc\n\x1a", ""},
    };
    for (const auto& c : cases) {
        int ends[2];
        ASSERT_EQ(::pipe(ends), 0);
        ASSERT_EQ(::write(ends[1], c.bytes.data(), c.bytes.size()), static_cast<ssize_t>(c.bytes.size()));
        ::close(ends[1]);
        StandardInput in(ends[0]);
        use("-", "P");
        ASSERT_EQ(run_job(), JobResult::kDone) << status();
        EXPECT_EQ(run_warnings(record), c.warnings);
        EXPECT_EQ(read_file(path("P.odd")), "abc\r\n\f");
    }
}

// Every refusal says why and changes no file: a page file that is the
// source (named by --output, or standard input's own file), standard input
// with no name for the page files, a folder that is not there, standard
// input closed.
TEST_F(OutputTest, RefusalsLoseNothing) {
    const struct {
        const char* name;
        const char* source;
        const char* output;
        const char* input;  // the file on standard input, "" for none, nullptr: closed
        std::string message;
    } cases[] = {
        {"the stem names the source", "R.odd", "R", "", "Won't overwrite the source file R.odd"},
        {"the folder holds the source's page file", "sub/R.odd", "sub/", "",
         "Won't overwrite the source file sub/R.odd"},
        {"standard input is the even page file", "-", "R", "R.evn", "Won't overwrite the source file R.evn"},
        {"standard input is the odd page file", "-", "./R", "R.odd", "Won't overwrite the source file ./R.odd"},
        {"standard input without --output", "-", "", "R.TXT", "reading standard input needs --output=NAME"},
        {"standard input into a folder", "-", "sub/", "R.TXT",
         "--output=sub/: standard input has no name for the page files there: give one, as in --output=sub/NAME"},
        {"a folder that is not there", "R.TXT", "none/", "", "Can't open none/R.evn: No such file or directory"},
        {"standard input closed", "-", "X", nullptr, "Can't open standard input: Bad file descriptor"},
    };
    for (const auto& c : cases) {
        for (const auto& e : fs::directory_iterator(dir_)) fs::remove_all(e.path());
        fs::create_directory(path("sub"));
        for (const char* name : {"R.TXT", "R.odd", "R.evn", "sub/R.odd"}) write_file(path(name), "keep\n");
        console::memory::reset();
        {
            StandardInput in(c.input == nullptr ? -1 : ::open(c.input[0] ? c.input : "/dev/null", O_RDONLY));
            use(c.source, c.output);
            EXPECT_EQ(run_job(), JobResult::kFailed) << c.name;
        }
        const std::string shown = c.message.substr(0, 78);  // the status line's width
        EXPECT_EQ(status(), shown.substr(0, shown.find_last_not_of(' ') + 1)) << c.name;
        EXPECT_EQ(console::memory::bells(), 1) << c.name;
        for (const char* name : {"R.TXT", "R.odd", "R.evn", "sub/R.odd"})
            EXPECT_EQ(read_file(path(name)), "keep\n") << c.name << ": " << name;
        EXPECT_FALSE(fs::exists(path("X.odd")) || fs::exists(path("sub/R.evn"))) << c.name;
    }
}

}  // namespace
}  // namespace duopager::testing
