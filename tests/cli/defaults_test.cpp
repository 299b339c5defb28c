// The remembered settings: where the defaults file is, what a line of it
// may hold, the message for a bad one, and saving it whole or not at all.
#include "defaults.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace duopager::testing {
namespace {

namespace fs = std::filesystem;

// HOME and XDG_CONFIG_HOME for one test, given back afterwards; a folder of
// its own as the home folder.
class DefaultsTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (int k = 0; k < 2; ++k) {
            const char* v = std::getenv(kNames[k]);
            had_[k] = v != nullptr;
            saved_[k] = v ? v : "";
        }
        char tmpl[] = "/tmp/duopager-defaults-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        home_ = tmpl;
        ::setenv("HOME", home_.c_str(), 1);
        ::unsetenv("XDG_CONFIG_HOME");
    }
    void TearDown() override {
        for (int k = 0; k < 2; ++k) {
            if (had_[k])
                ::setenv(kNames[k], saved_[k].c_str(), 1);
            else
                ::unsetenv(kNames[k]);
        }
        fs::remove_all(home_);
    }
    std::string file() const { return home_.string() + "/.config/duopager/defaults"; }
    static void write(const std::string& path, const std::string& text) {
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    static std::string read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static std::string lines_of(const Remembered& r) {
        std::string out;
        for (const std::string& line : remembered_lines(r)) out += line + " ";
        return out;
    }

    static constexpr const char* kNames[2] = {"HOME", "XDG_CONFIG_HOME"};
    bool had_[2] = {};
    std::string saved_[2];
    fs::path home_;
};

TEST_F(DefaultsTest, WhereTheFileIsAndHowItIsShown) {
    EXPECT_EQ(defaults_path(), file());
    EXPECT_EQ(shown_path(file()), "~/.config/duopager/defaults");
    ::setenv("HOME", (home_.string() + "//").c_str(), 1);  // slashes at its end change nothing
    EXPECT_EQ(defaults_path(), file());
    EXPECT_EQ(shown_path(file()), "~/.config/duopager/defaults");
    ::setenv("XDG_CONFIG_HOME", "/etc/xdg/", 1);
    EXPECT_EQ(defaults_path(), "/etc/xdg/duopager/defaults");
    EXPECT_EQ(shown_path(defaults_path()), "/etc/xdg/duopager/defaults");
    ::setenv("XDG_CONFIG_HOME", "relative", 1);  // not a path the rules allow: ignored
    EXPECT_EQ(defaults_path(), file());
    ::setenv("XDG_CONFIG_HOME", "", 1);
    EXPECT_EQ(defaults_path(), file());
    EXPECT_EQ(shown_path(home_.string() + "x/defaults"), home_.string() + "x/defaults");  // not under it
}

// Values as the command line takes them, with comments, blank lines, blanks
// around and DOS line ends; a missing file holds nothing.
TEST_F(DefaultsTest, ReadsTheValues) {
    Remembered r;
    std::string message;
    EXPECT_EQ(read_defaults(file(), r, message), 0);
    EXPECT_EQ(lines_of(r), "");
    write(file(),
          "# printed on the office printer\n"
          "  --page-length=60\n"
          "\n"
          "odd-indent=8\r\n"
          "\t--even-num=2   \n"
          "--number-line=1\n"
          "--paper=letter\n"
          "--printer=Office\n"
          "--ignore-form-feeds=y\n");
    EXPECT_EQ(read_defaults(file(), r, message), 0) << message;
    EXPECT_EQ(message, "");
    EXPECT_EQ(lines_of(r),
              "--ignore-form-feeds=Y --page-length=60 --odd-indent=8 --number-line=1 --even-number-column=2 "
              "--paper=letter --printer=Office ");
}

// A bad line: its number among all lines, the path with "~", exit status
// 2; a file that is there and cannot be read: status 1.
TEST_F(DefaultsTest, BadLinesAndUnreadableFiles) {
    const struct {
        std::string text;
        std::string message;
    } cases[] = {
        {"# a comment\n--odd-indent=3\n--page-length=0\n--tab-value=9\n",
         "duopager: ~/.config/duopager/defaults:3: --page-length=0: Number must be greater than zero\n"},
        {"--batch\n", "duopager: ~/.config/duopager/defaults:1: --batch: only the settings, --paper and "
                      "--printer are remembered\n"},
        {"--page-length=\x1b[2J\n", "duopager: ~/.config/duopager/defaults:1: --page-length=\\033[2J: Invalid Number\n"},
    };
    for (const auto& c : cases) {
        write(file(), c.text);
        Remembered r;
        std::string message;
        EXPECT_EQ(read_defaults(file(), r, message), 2) << c.text;
        EXPECT_EQ(message, c.message);
    }
    const std::string elsewhere = home_.string() + "x";
    write(elsewhere + "/defaults", "--page-length=1000\n");
    Remembered r;
    std::string message;
    EXPECT_EQ(read_defaults(elsewhere + "/defaults", r, message), 2);
    EXPECT_EQ(message, "duopager: " + elsewhere + "/defaults:1: --page-length=1000: Number must be at most 999\n");
    fs::remove_all(elsewhere);

    fs::remove(file());
    fs::create_directory(file());
    EXPECT_EQ(read_defaults(file(), r, message), 1);
    EXPECT_EQ(message, "duopager: Can't read ~/.config/duopager/defaults: Is a directory\n");
}

// Saving writes every value that is not the built-in one, in a folder made
// for it; what it wrote reads back the same, and the message says what.
TEST_F(DefaultsTest, SavesWhatReadsBack) {
    Remembered r;
    r.settings.page_length = 60;
    r.settings.even_indent = -8;
    r.settings.output_ff[0] = 'N';
    std::strcpy(r.settings.filename, "REPORT.TXT");  // never remembered
    std::strcpy(r.settings.output, "out/");          // never remembered
    r.print.paper = "a4";
    r.print.print = true;         // never remembered
    r.print.reverse_even = true;  // never remembered
    std::string message;
    ASSERT_EQ(save_defaults(file(), r, message), 0) << message;
    EXPECT_EQ(message, "duopager: saved in ~/.config/duopager/defaults: --page-length=60 --even-indent=-8 "
                       "--form-feed-output=N --paper=a4\n");
    const std::string text = read(file());
    EXPECT_EQ(text.substr(text.find("\n--")), "\n--page-length=60\n--even-indent=-8\n--form-feed-output=N\n--paper=a4\n");
    EXPECT_EQ(text[0], '#');
    Remembered back;
    ASSERT_EQ(read_defaults(file(), back, message), 0) << message;
    EXPECT_EQ(lines_of(back), lines_of(r));
    EXPECT_EQ(back.settings.filename[0], '\0');
    EXPECT_FALSE(back.print.reverse_even);
    // Nothing but the file is left in its folder: the new file was renamed.
    int entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(fs::path(file()).parent_path())) ++entries;
    EXPECT_EQ(entries, 1);

    ASSERT_EQ(save_defaults(file(), Remembered{}, message), 0);
    EXPECT_EQ(message, "duopager: saved in ~/.config/duopager/defaults: nothing (every setting as built in)\n");
    EXPECT_EQ(text.substr(0, text.find("\n--") + 1), read(file()));  // the comment alone
}

// The file's mode is kept and a link to it stays a link; a value with a
// line break or a folder that cannot be made leaves the old file whole.
TEST_F(DefaultsTest, SavingKeepsTheFileOrChangesNothing) {
    const std::string kept = home_.string() + "/dotfiles/duopager";
    write(kept, "--page-length=50\n");
    ASSERT_EQ(::chmod(kept.c_str(), 0600), 0);
    fs::create_directories(fs::path(file()).parent_path());
    fs::create_symlink(kept, file());
    Remembered r;
    r.settings.page_length = 40;
    std::string message;
    ASSERT_EQ(save_defaults(file(), r, message), 0) << message;
    EXPECT_TRUE(fs::is_symlink(file()));
    EXPECT_NE(read(kept).find("\n--page-length=40\n"), std::string::npos);
    struct stat st {};
    ASSERT_EQ(::stat(kept.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    const std::string before = read(kept);
    r.print.printer = "Office\n--page-length=1";
    EXPECT_EQ(save_defaults(file(), r, message), 2);
    EXPECT_EQ(message, "duopager: --printer=Office\\012--page-length=1: a line break cannot be remembered\n");
    EXPECT_EQ(read(kept), before);

    write(home_.string() + "/plain", "a file, not a folder\n");
    r.print.printer = "Office";
    EXPECT_EQ(save_defaults(home_.string() + "/plain/duopager/defaults", r, message), 1);
    EXPECT_EQ(message, "duopager: Can't write ~/plain/duopager/defaults: Not a directory\n");
}

}  // namespace
}  // namespace duopager::testing
