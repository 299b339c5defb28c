// The print commands of the summary: their words, their quoting for a
// shell, the steps between them, lp run from an argument vector, and the
// paper library's look-ups.
#include "print/commands.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "print/paper.h"
#include "print/send.h"

namespace duopager::print {
namespace {

const Paper kA4{"a4", 595, 842};

class PrintCommands : public ::testing::Test {
protected:
    Request request;  // what the command line asked of printing
};

std::string instructions(const Job& job, const Request& request = {}) {
    char* text = nullptr;
    std::size_t size = 0;
    std::FILE* out = open_memstream(&text, &size);
    write_instructions(request, job, layout_for(job.full_length, job.widest, kA4), out);
    std::fclose(out);
    std::string s(text, size);
    std::free(text);
    return s;
}

TEST_F(PrintCommands, ShellQuoting) {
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
    };
    for (const auto& c : cases) EXPECT_EQ(shell_text({c.word}), c.text) << c.word;
}

TEST_F(PrintCommands, LpWords) {
    const Layout l = layout_for(66, 10, kA4);
    const std::string options =
        " -o media=A4 -o page-top=22 -o page-bottom=22 -o page-left=18 -o page-right=18"
        " -o lpi=6 -o cpi=10 ";
    EXPECT_EQ(shell_text(lp_command(request, l, "R.odd", false)), "lp" + options + "R.odd");
    request.printer = "pdf queue";
    request.reverse_even = true;
    EXPECT_EQ(shell_text(lp_command(request, l, "R.odd", false)), "lp -d 'pdf queue'" + options + "R.odd");
    EXPECT_EQ(shell_text(lp_command(request, l, "R.evn", true)),
              "lp -d 'pdf queue'" + options + "-o outputorder=reverse R.evn");
    // A name that lp would take for an option.
    EXPECT_EQ(lp_command(request, l, "-x.odd", false).back(), "./-x.odd");
}

TEST_F(PrintCommands, StepsBetweenTheSides) {
    Job job{"R.odd", "R.evn", 3, 2, 1, 66, 10};
    const std::string three = instructions(job);
    EXPECT_NE(three.find("\nTo print on both sides (A4, 66 lines a side, 77 columns):\n"
                         "  1. lp -o media=A4 "),
              std::string::npos)
        << three;
    EXPECT_NE(three.find(" R.odd\n  2. Take the printed stack, take its last sheet off (the odd "
                         "file has one page more), turn the rest over and put it back in the "
                         "tray.\n  3. lp -o media=A4 "),
              std::string::npos)
        << three;
    EXPECT_EQ(three.substr(three.size() - 7), " R.evn\n");

    job.odd_pages = 2;
    EXPECT_NE(instructions(job).find("2. Take the printed stack, turn it over"), std::string::npos);
    job.even_pages = 0;
    job.odd_pages = 1;
    EXPECT_NE(instructions(job).find("The even file is empty"), std::string::npos);
    job.odd_pages = 0;
    EXPECT_EQ(instructions(job), "");  // an empty source: nothing to print
    job = {"R.odd", "R.evn", 1, 2, 2, 66, 10};
    EXPECT_NE(turn_stack_text(job).find("first page (2) is even"), std::string::npos);
}

TEST_F(PrintCommands, RunsAProgramWithoutAShell) {
    EXPECT_EQ(run_command({"true"}), "");
    EXPECT_EQ(run_command({"false"}), "false ended with exit status 1");
    EXPECT_EQ(run_command({"sh", "-c", "exit 3", "$(false)"}), "sh ended with exit status 3");
    EXPECT_EQ(run_command({"test", "a b", "=", "a b"}), "");  // one word stays one argument
    const std::string missing = run_command({"duopager-no-such-program"});
    EXPECT_EQ(missing.rfind("can't run duopager-no-such-program", 0), 0u) << missing;
}

TEST_F(PrintCommands, PaperLibrary) {
    Paper p;
    ASSERT_TRUE(find_paper("A4", p));
    EXPECT_EQ(p.name, "a4");
    EXPECT_NEAR(p.height, 842, 0.5);
    ASSERT_TRUE(find_paper("letter", p));
    EXPECT_NEAR(p.width, 612, 0.5);
    EXPECT_FALSE(find_paper("no-such-paper", p));
    EXPECT_FALSE(find_paper("", p));

    const char* saved = std::getenv("PAPERSIZE");
    const std::string keep = saved ? saved : "";
    ::setenv("PAPERSIZE", "legal", 1);
    ASSERT_TRUE(system_paper(p));
    EXPECT_EQ(p.name, "legal");
    std::string why;
    request.paper = "a5";
    ASSERT_TRUE(request_paper(request, p, why));
    EXPECT_EQ(p.name, "a5");  // --paper holds over PAPERSIZE
    if (saved)
        ::setenv("PAPERSIZE", keep.c_str(), 1);
    else
        ::unsetenv("PAPERSIZE");
}

}  // namespace
}  // namespace duopager::print
