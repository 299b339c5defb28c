// The print commands of the summary: their words, their quoting for a
// shell, the sections they make, and the paper library's look-ups.
#include "print/commands.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "print/paper.h"
#include "print/pwg.h"

namespace duopager::print {
namespace {

const Paper kA4Paper{"a4", 595, 842};

std::string instructions(const Job& job, const Request& request, const std::string& notes = "") {
    char* text = nullptr;
    std::size_t size = 0;
    std::FILE* out = open_memstream(&text, &size);
    const Layout layout = layout_for(job.full_length, job.widest, paper_sheet(kA4Paper));
    write_instructions(job, request, layout_summary(layout),
                       sides_of(job, request, layout_options(layout)), notes, out);
    std::fclose(out);
    std::string s(text, size);
    std::free(text);
    return s;
}

// An environment variable set for one test and put back after it.
class Variable {
  public:
    Variable(const char* name, const char* value) : name_(name) {
        const char* old = std::getenv(name);
        had_ = old != nullptr;
        if (had_) old_ = old;
        ::setenv(name, value, 1);
    }
    ~Variable() {
        if (had_)
            ::setenv(name_, old_.c_str(), 1);
        else
            ::unsetenv(name_);
    }
    Variable(const Variable&) = delete;
    Variable& operator=(const Variable&) = delete;

  private:
    const char* name_;
    bool had_;
    std::string old_;
};

TEST(PrintCommands, ShellQuoting) {
    const struct {
        std::string word, text;
    } cases[] = {
        {"REPORT.odd", "REPORT.odd"},
        {"dir/page-top=22", "dir/page-top=22"},
        {"my report.odd", "'my report.odd'"},
        {"it's.odd", "'it'\\''s.odd'"},
        {"$(rm x).odd", "'$(rm x).odd'"},
        {"a;b|c&d`e`*?.odd", "'a;b|c&d`e`*?.odd'"},
        {"", "''"},
        // Control bytes never reach the terminal raw; pasted, the command
        // still names the same file.
        {"t\x1b]2;PWNED\a.odd", "$'t\\033]2;PWNED\\007.odd'"},
        {"x\x1b[2J it's \\.odd", "$'x\\033[2J it\\'s \\\\.odd'"},
        {"caf\xc3\xa9\x9b.odd", "$'caf\xc3\xa9\\233.odd'"},
        {"caf\xc3\xa9.odd", "'caf\xc3\xa9.odd'"},
    };
    for (const auto& c : cases) EXPECT_EQ(shell_text({c.word}), c.text) << c.word;
}

TEST(PrintCommands, LpWords) {
    const Job job{"R.odd", "R.evn", 2, 2, 1, 66, 10};
    const std::vector<Option> options = layout_options(layout_for(66, 10, paper_sheet(kA4Paper)));
    const std::string words =
        " -o document-format=text/plain -o media=A4 -o page-top=22 -o page-bottom=22 -o "
        "page-left=18"
        " -o page-right=18 -o lpi=6 -o cpi=10 ";
    Request request;
    std::vector<Side> sides = sides_of(job, request, options);
    ASSERT_EQ(sides.size(), 2u);
    EXPECT_EQ(shell_text(lp_command(request, sides[0])), "lp" + words + "R.odd");
    EXPECT_EQ(shell_text(lp_command(request, sides[1])), "lp" + words + "R.evn");
    request.printer = "pdf queue";
    request.reverse_even = true;
    sides = sides_of(job, request, options);
    EXPECT_EQ(shell_text(lp_command(request, sides[0])), "lp -d 'pdf queue'" + words + "R.odd");
    EXPECT_EQ(shell_text(lp_command(request, sides[1])),
              "lp -d 'pdf queue'" + words + "-o outputorder=reverse R.evn");
    // A name that lp would take for an option.
    EXPECT_EQ(lp_command(request, Side{"-x.odd", {}}).back(), "./-x.odd");
    // A file without pages is not printed.
    EXPECT_EQ(sides_of(Job{"R.odd", "R.evn", 1, 0, 1, 66, 10}, request, options).size(), 1u);
}

TEST(PrintCommands, Sections) {
    const Request forward, reverse{false, "", "", true, false, {}};
    const std::string three = instructions(Job{"R.odd", "R.evn", 3, 2, 1, 66, 10}, forward);
    EXPECT_EQ(three.rfind("\nTo print on both sides (A4, 66 lines a side, 77 columns):\n"
                          "  1. lp -o document-format=text/plain -o media=A4 ",
                          0),
              0u)
        << three;
    EXPECT_NE(
        three.find(" R.odd\n  2. Take the printed pile; the sheet on top of the pile, printed "
                   "last: put it aside, it has no back (the odd file has one page more). Turn "
                   "the rest over and put it back in the tray.\n  3. lp "),
        std::string::npos)
        << three;
    // The even side's command, then how to print a spoilt sheet again.
    EXPECT_NE(three.find(" R.evn\n  A sheet spoilt (a paper jam)?  Run duopager again with these "
                         "settings and\n  --print --sheets=N to print sheet N again (3,7-8 for "
                         "more sheets).\n"),
              std::string::npos)
        << three;
    EXPECT_EQ(three.substr(three.size() - 25), "(3,7-8 for more sheets).\n");
    EXPECT_NE(instructions(Job{"R.odd", "R.evn", 2, 2, 1, 66, 10}, reverse)
                  .find("  2. Take the printed pile and put it back in the tray as it came out, "
                        "without turning it over (the even pages print last to first).\n"),
              std::string::npos);

    // An empty even file: one side, and it says so; notes come after the heading.
    const std::string one =
        instructions(Job{"R.odd", "R.evn", 1, 0, 1, 66, 10}, forward, "Note: n.\n");
    EXPECT_EQ(one.find("both sides"), std::string::npos) << one;
    EXPECT_EQ(
        one.rfind("\nTo print on one side (A4, 66 lines a side, 77 columns):\nNote: n.\n  1. lp ",
                  0),
        0u)
        << one;
    EXPECT_NE(one.find(" R.odd\n  The even file is empty: nothing prints on the backs.\n"),
              std::string::npos);
    // Only an even page (the first page is 2): one side, no stack to turn.
    const std::string even = instructions(Job{"R.odd", "R.evn", 0, 1, 2, 66, 10}, forward);
    EXPECT_NE(even.find("To print on one side"), std::string::npos) << even;
    EXPECT_EQ(even.find("2. "), std::string::npos) << even;
    EXPECT_EQ(instructions(Job{"R.odd", "R.evn", 0, 0, 1, 66, 10}, forward),
              "");  // an empty source
}

TEST(PrintCommands, PaperLibrary) {
    Paper p;
    ASSERT_TRUE(find_paper("A4", p));
    EXPECT_EQ(p.name, "a4");
    EXPECT_NEAR(p.height, 842, 0.5);
    ASSERT_TRUE(find_paper("letter", p));
    EXPECT_NEAR(p.width, 612, 0.5);
    EXPECT_FALSE(find_paper("no-such-paper", p));
    EXPECT_FALSE(find_paper("", p));

    // The system's paper: PAPERSIZE, else the file that PAPERCONF names,
    // also where PAPERSIZE is set but empty; --paper holds over both.
    const std::string conf = testing::TempDir() + "duopager-papersize";
    std::ofstream(conf) << "# the paper\nexecutive\n";
    const Variable paperconf("PAPERCONF", conf.c_str());
    {
        const Variable papersize("PAPERSIZE", "legal");
        ASSERT_TRUE(system_paper(p));
        EXPECT_EQ(p.name, "legal");
        std::string why;
        ASSERT_TRUE(request_paper(Request{false, "", "a5", false, false, {}}, p, why));
        EXPECT_EQ(p.name, "a5");
    }
    {
        const Variable papersize("PAPERSIZE", "");
        ASSERT_TRUE(system_paper(p));
        EXPECT_EQ(p.name, "executive");
        const char* after = std::getenv("PAPERSIZE");
        EXPECT_TRUE(after != nullptr && *after == '\0');  // left as it was
    }
    std::remove(conf.c_str());
}

}  // namespace
}  // namespace duopager::print
