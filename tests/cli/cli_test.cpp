// The command line: argument lists and what they make of the job state, the
// outcome and the message; the option table that the form's fields give.
#include "cli/cli.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "form/layout.h"
#include "pages/settings.h"

namespace duopager::testing {
namespace {

using cli::Mode;

// The settings as "option=value" for every one that differs from the start.
std::string changed_settings(const Settings& settings) {
    // Renders the fields in the order of kFields, so the lists made from two Settings have the
    // same length and line up index by index. The field without an option name is shown as FILE.
    auto values = [](const Settings& s) {
        std::vector<std::string> out;
        for (const Field& f : kFields) {
            // Number fields are read with value() and printed in decimal, the others are read as
            // text: a page length of 60 becomes "page-length=60", a form feed choice becomes
            // "form-feed-output=N".
            std::string v = f.editor != Editor::kNumber ? f.text(s) : std::to_string(f.value(s));
            out.push_back(std::string(f.option ? f.option : "FILE") + "=" + v);
        }
        return out;
    };
    const std::vector<std::string> now = values(settings);
    // The baseline is the built-in Settings{}, never the values a test started from. An option
    // given its built-in value therefore leaves no trace in the result, so a row that is to show
    // an option has to pick another value.
    const std::vector<std::string> start = values(Settings{});
    std::string out;
    for (std::size_t i = 0; i < now.size(); ++i)
        if (now[i] != start[i]) out += (out.empty() ? "" : " ") + now[i];
    // The output name is added apart from the field loop, so it comes last wherever --output stood
    // on the command line: {"--output=x", "R"} gives "FILE=R output=x".
    if (settings.output[0] != '\0') out += std::string(out.empty() ? "" : " ") + "output=" + settings.output;
    return out;
}

// Runs cli::parse() with the default start values, on an argument vector laid out as main() gets
// it. The list is taken by value because the program name goes in front and argv needs writable
// characters.
cli::Parsed parse(std::vector<std::string> args) {
    args.insert(args.begin(), "duopager");
    std::vector<char*> argv;
    // The pointers lead into the strings of args, so args must not change from here on: growing it
    // could move the strings and leave argv dangling. That is why the program name is inserted
    // before this loop.
    for (std::string& a : args) argv.push_back(a.data());
    // By the rule for main(), argv[argc] is null, and the count passed on leaves this entry out:
    // {"-l", "60"} gives a count of 3 and four pointers.
    argv.push_back(nullptr);
    return cli::parse(static_cast<int>(args.size()), argv.data());
}

// The second line of messages about how the command line is put together, such as an unknown
// option or a missing FILE. Complaints about a number, such as --page-length=0, end after their
// first line.
constexpr const char* kTry = "Try 'duopager --help' for more information.\n";

// Each row is one command line over the built-in settings, with the mode, the settings and the
// message it must give. The rows need no input files, but the one with --output=/tmp depends on
// that folder being there, since only a look at the disk tells it from a file name.
TEST(CommandLine, ArgumentListsAndTheirOutcomes) {
    // The shortest name that is refused. Rows below take the same name less one character with
    // substr(1), so the limit for FILE is tested from both sides: kNameSize characters fail and
    // kNameSize - 1 pass.
    const std::string long_name(kNameSize, 'x');
    const struct {
        std::vector<std::string> args;
        Mode mode;
        // Written in the order of the form's fields, not of the arguments: --ignore-form-feeds=y
        // comes last but one in its row and yet stands right after FILE here. Letters appear as
        // they are stored, so "y" is expected as "Y".
        std::string settings;  // those that differ from the start
        std::string message;   // for errors: the first line; "" for none
        // clang-format off
    } cases[] = {
        {{}, Mode::kForm, "", ""},
        {{"REPORT.TXT"}, Mode::kForm, "FILE=REPORT.TXT", ""},
        {{"-b", "R"}, Mode::kBatch, "FILE=R", ""},
        {{"R", "--batch"}, Mode::kBatch, "FILE=R", ""},
        {{"--page-length=60", "--odd-indent=5", "--tab-value=8", "--even-indent=-2",
          "--first-page=12", "--odd-number-column=70", "--number-line=1",
          "--even-number-column=10", "--header-lines=2", "--form-feed-output=n",
          "--footer-lines=-1", "--ignore-form-feeds=y", "R"},
         Mode::kForm,
         "FILE=R ignore-form-feeds=Y page-length=60 odd-indent=5 tab-value=8 even-indent=-2 "
         "first-page=12 odd-number-column=70 number-line=1 even-number-column=10 header-lines=2 "
         "form-feed-output=N footer-lines=-1", ""},
        {{"-l", "60", "-o5", "-t", "8", "-e", "-2", "-p", "12", "-n1", "-H", "2", "-f", "N",
          "-F", "-1", "-i", "Y", "-b", "R"},
         Mode::kBatch,
         "FILE=R ignore-form-feeds=Y page-length=60 odd-indent=5 tab-value=8 even-indent=-2 "
         "first-page=12 number-line=1 header-lines=2 form-feed-output=N footer-lines=-1", ""},
        {{"--page-length", "7", "--page-length=9"}, Mode::kForm, "page-length=9", ""},  // last wins
        {{"--page=+7"}, Mode::kForm, "page-length=7", ""},       // a unique abbreviation
        {{"-l", "007", "-p", "9999"}, Mode::kForm, "page-length=7 first-page=9999", ""},
        {{"--", "-l"}, Mode::kForm, "FILE=-l", ""},
        {{"-h", "-l0"}, Mode::kHelp, "", ""},
        {{"--version"}, Mode::kVersion, "", "duopager 2.0\n"},
        // Values: the field's own complaints, and the field's width as its bound.
        {{"--page-length=0"}, Mode::kUsageError, "",
         "duopager: --page-length=0: Number must be greater than zero\n"},
        {{"-l", "0"}, Mode::kUsageError, "", "duopager: --page-length=0: Number must be greater than zero\n"},
        {{"-l", "12a"}, Mode::kUsageError, "", "duopager: --page-length=12a: Invalid Number\n"},
        {{"-l", ""}, Mode::kUsageError, "", "duopager: --page-length=: Invalid Number\n"},
        {{"-l", "1 2"}, Mode::kUsageError, "", "duopager: --page-length=1 2: Invalid Number\n"},
        {{"-l", "1000"}, Mode::kUsageError, "", "duopager: --page-length=1000: Number must be at most 999\n"},
        {{"-l", "99999999999999999999"}, Mode::kUsageError, "",
         "duopager: --page-length=99999999999999999999: Number must be at most 999\n"},
        {{"-l", "4294967297"}, Mode::kUsageError, "",
         "duopager: --page-length=4294967297: Number must be at most 999\n"},
        {{"-H", "-100"}, Mode::kUsageError, "", "duopager: --header-lines=-100: Number must be at least -99\n"},
        {{"--number-line=-1"}, Mode::kUsageError, "",
         "duopager: --number-line=-1: Number cannot be negative\n"},
        {{"--odd-number-column=-1000"}, Mode::kUsageError, "",
         "duopager: --odd-number-column=-1000: Number cannot be negative\n"},
        {{"-i", "yes"}, Mode::kUsageError, "", "duopager: --ignore-form-feeds=yes: Must be 'N' or 'Y'\n"},
        {{"-f", "x"}, Mode::kUsageError, "", "duopager: --form-feed-output=x: Must be 'N' or 'Y'\n"},
        // The command line itself.
        {{"-b"}, Mode::kUsageError, "", std::string("duopager: --batch needs a FILE\n") + kTry},
        {{"a", "b"}, Mode::kUsageError, "",
         std::string("duopager: one FILE only: 'b' is one more\n") + kTry},
        {{"-x"}, Mode::kUsageError, "", std::string("duopager: unknown option -- 'x'\n") + kTry},
        {{"--nope=1"}, Mode::kUsageError, "", std::string("duopager: unknown option '--nope'\n") + kTry},
        {{"--odd=1"}, Mode::kUsageError, "",
         std::string("duopager: option '--odd' is ambiguous: --odd-indent, --odd-number-column\n") + kTry},
        {{"--batch=1"}, Mode::kUsageError, "", std::string("duopager: option '--batch' takes no value\n") + kTry},
        {{"-l"}, Mode::kUsageError, "", std::string("duopager: option '-l' needs a value\n") + kTry},
        {{"--footer-lines"}, Mode::kUsageError, "",
         std::string("duopager: option '--footer-lines' needs a value\n") + kTry},
        {{long_name}, Mode::kUsageError, "", "duopager: " + long_name + ": File name too long\n"},
        {{long_name.substr(1)}, Mode::kForm, "FILE=" + long_name.substr(1), ""},
        // Standard input and --output: -o is the odd indentation, --o is
        // ambiguous, --out is --output.
        {{"-b", "--output=ls", "-"}, Mode::kBatch, "FILE=- output=ls", ""},
        {{"--output", "out/R", "-b", "--", "-"}, Mode::kBatch, "FILE=- output=out/R", ""},
        {{"--out=x", "R"}, Mode::kForm, "FILE=R output=x", ""},
        {{"--output=dir/", "R"}, Mode::kForm, "FILE=R output=dir/", ""},
        {{"-o", "x"}, Mode::kUsageError, "", "duopager: --odd-indent=x: Invalid Number\n"},
        {{"-o", "5", "--output=5", "R"}, Mode::kForm, "FILE=R odd-indent=5 output=5", ""},
        {{"--o=x"}, Mode::kUsageError, "",
         std::string("duopager: option '--o' is ambiguous: --odd-indent, --odd-number-column, --output\n") + kTry},
        {{"--output="}, Mode::kUsageError, "", "duopager: --output=: the page files need a name\n"},
        {{"--output=" + long_name}, Mode::kUsageError, "",
         "duopager: --output=" + long_name + ": File name too long\n"},
        {{"-b", "-"}, Mode::kUsageError, "",
         std::string("duopager: reading standard input needs --output=NAME\n") + kTry},
        {{"--output=x", "-"}, Mode::kUsageError, "",
         std::string("duopager: reading standard input needs --batch (the form takes its keys from there)\n") + kTry},
        {{"-b", "--output=out/", "-"}, Mode::kUsageError, "",
         std::string("duopager: --output=out/: standard input has no name for the page files there: "
                     "give one, as in --output=out/NAME\n") + kTry},
        {{"-b", "--output=/tmp", "-"}, Mode::kUsageError, "",  // a folder that exists
         std::string("duopager: --output=/tmp: standard input has no name for the page files there: "
                     "give one, as in --output=/tmp/NAME\n") + kTry},
        {{"-b", "--output=./-", "./-"}, Mode::kBatch, "FILE=./- output=./-", ""},  // a file named "-"
        // The remembered settings: skipped, or saved.
        {{"--no-defaults", "--save-defaults", "-l", "60"}, Mode::kForm, "page-length=60", ""},
        {{"--no-defaults=1"}, Mode::kUsageError, "",
         std::string("duopager: option '--no-defaults' takes no value\n") + kTry},
        // clang-format on
    };
    for (const auto& c : cases) {
        std::string label;
        // Arguments are cut to 30 characters so that the rows built from long_name don't bury a
        // failure report under the name.
        for (const std::string& a : c.args) label += " " + a.substr(0, 30);
        const cli::Parsed p = parse(c.args);
        EXPECT_EQ(p.mode, c.mode) << label;
        // The help text is left out here because it is long and follows the option table;
        // EveryFieldHasItsOptionAndHelpLine checks it piece by piece.
        if (c.mode != Mode::kHelp) {
            // Only the start of the version text is compared, so lines may follow "duopager 2.0"
            // without breaking the row. All other messages must match to the last character, with
            // kTry where it belongs.
            if (c.mode == Mode::kVersion)
                EXPECT_EQ(p.message.substr(0, c.message.size()), c.message) << label;
            else
                EXPECT_EQ(p.message, c.message) << label;
        }
        // After a usage error the settings are left open: the empty string in those rows is a
        // filler, not a claim that nothing was changed before the error was met.
        if (c.mode != Mode::kUsageError) {
            EXPECT_EQ(changed_settings(p.settings), c.settings) << label;
        }
    }
    // These two switches are not part of Settings, so the table above cannot see them. Without
    // them on the command line both must be off.
    const cli::Parsed plain = parse({"R"});
    EXPECT_FALSE(plain.no_defaults || plain.save_defaults);
    // Both are given as abbreviations, which are accepted as long as just one option begins that
    // way.
    const cli::Parsed both = parse({"--no-def", "--save", "R"});
    EXPECT_TRUE(both.no_defaults && both.save_defaults);
}

// The command line goes over the remembered settings and print options:
// what it gives wins, the rest is kept.
TEST(CommandLine, GoesOverTheRememberedSettings) {
    // Stands for what a defaults file would have given. The page length is overridden below and
    // the even indentation is not, so one value shows the winning side and the other shows what is
    // kept.
    Settings start;
    start.page_length = 60;
    start.even_indent = 8;
    // The same split for the print options: the paper must survive and the printer must be
    // replaced.
    print::Request print_start;
    print_start.paper = "letter";
    print_start.printer = "Office";
    // The argument vector is built by hand here because the helper parse() has no way to pass
    // start values.
    std::vector<std::string> args = {"duopager", "-l", "50", "--printer=PDF", "R"};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const cli::Parsed p = cli::parse(static_cast<int>(args.size()), argv.data(), start, print_start);
    // The comparison is with the built-in settings, not with start, so the kept even-indent=8
    // shows up beside the new page length of 50. An 8 lost on the way would drop out of the
    // string.
    EXPECT_EQ(changed_settings(p.settings), "FILE=R page-length=50 even-indent=8");
    EXPECT_EQ(p.print.paper, "letter");
    EXPECT_EQ(p.print.printer, "PDF");
}

// A line of the defaults file: a setting, --paper or --printer, as the
// command line takes it; anything else is refused with the reason.
TEST(CommandLine, RememberedLines) {
    // The complaint is the bare reason, without the "duopager: " in front and without kTry, so
    // that a caller can put the file and line number before it. In the rows that are refused the
    // settings stay empty: a bad line must change nothing.
    const struct {
        std::string line;
        std::string complaint;  // "" for a line taken
        std::string settings;
        // clang-format off
    } cases[] = {
        {"--page-length=60", "", "page-length=60"},
        {"page-length=60", "", "page-length=60"},
        {"--page=60", "", "page-length=60"},  // abbreviated, as on the command line
        {"--form-feed-output=n", "", "form-feed-output=N"},
        {"--printer=Office", "", ""},
        {"--paper=letter", "", ""},
        {"--page-length=0", "--page-length=0: Number must be greater than zero", ""},
        {"--paper=nosuch", "--paper=nosuch: unknown paper", ""},
        {"--page-length", "option '--page-length' needs a value", ""},
        {"--nope=1", "unknown option '--nope'", ""},
        {"--odd=1", "option '--odd' is ambiguous: --odd-indent, --odd-number-column", ""},
        {"-l60", "-l60: not a long option (as --page-length=60)", ""},
        {"--", "--: not a --long-option=value line", ""},
        {"--batch", "--batch: only the settings, --paper and --printer are remembered", ""},
        {"--print", "--print: only the settings, --paper and --printer are remembered", ""},
        {"--help", "--help: only the settings, --paper and --printer are remembered", ""},
        {"--output=x", "--output: only the settings, --paper and --printer are remembered", ""},
        {"--save-defaults", "--save-defaults: only the settings, --paper and --printer are remembered", ""},
        {"--reverse-even", "--reverse-even: only the settings, --paper and --printer are remembered", ""},
        {"--batch=1", "option '--batch' takes no value", ""},
        // clang-format on
    };
    // Settings and request are made anew for each row, so a value taken from one line cannot hide
    // that the next was refused.
    for (const auto& c : cases) {
        Settings settings;
        print::Request request;
        EXPECT_EQ(cli::take_remembered(c.line, settings, request), c.complaint) << c.line;
        EXPECT_EQ(changed_settings(settings), c.settings) << c.line;
        // No row gives both a printer and a paper, so joining the two is enough to check them at
        // once. It also catches a refused line that still wrote to the request: --paper=nosuch
        // must leave the result empty.
        const std::string print = request.printer + request.paper;
        EXPECT_EQ(print, c.line == "--printer=Office" ? "Office" : c.line == "--paper=letter" ? "letter" : "")
            << c.line;
    }
}

// The options are the form's fields: one each (the source is FILE), with
// names and short forms that no other option takes, and a help line each.
TEST(CommandLine, EveryFieldHasItsOptionAndHelpLine) {
    // The help is searched in two forms: as printed for option names and line widths, and with its
    // wrapped lines joined for the help texts.
    const std::string help = cli::usage();
    std::string unwrapped = help;  // the help texts with their continuation lines joined
    // A continuation line is known by its 32 leading blanks. The line feed and those blanks, 33
    // characters, become one blank, so each round makes the text 32 characters shorter and the
    // loop must end.
    for (std::size_t at; (at = unwrapped.find("\n" + std::string(32, ' '))) != std::string::npos;)
        unwrapped.replace(at, 33, " ");
    // Filled beforehand with options that are no fields, so a field that took one of their names
    // would fail the insert below just as two equal fields would.
    std::set<std::string> names = {"batch", "help", "version"};
    std::set<char> shorts = {'b', 'h'};
    for (const Field& f : kFields) {
        // The text field is the source file, given as a plain argument. Its option must be null,
        // which is also what makes changed_settings() call it FILE.
        if (f.editor == Editor::kText) {
            EXPECT_EQ(f.option, nullptr);
            continue;
        }
        // This has to end the test on a null name, because the lines below make std::string
        // objects from it, which is undefined for a null pointer.
        ASSERT_NE(f.option, nullptr) << f.label;
        EXPECT_TRUE(names.insert(f.option).second) << f.option;
        // Zero means that the field has no short form. Such fields must skip the set, or the
        // second of them would count as a duplicate.
        if (f.short_option != 0) {
            EXPECT_TRUE(shorts.insert(f.short_option).second) << f.option;
        }
        // The "=" is part of the search so that a longer option beginning with the same name
        // cannot satisfy it.
        EXPECT_NE(help.find(std::string("--") + f.option + "="), std::string::npos) << f.option;
        EXPECT_NE(unwrapped.find(f.help), std::string::npos) << f.option;
    }
    std::size_t start = 0;
    // Walks the help line by line; end - start is the length without the line feed, so 79
    // characters pass and 80 fail. That keeps a line off the last column of an 80-column terminal.
    for (std::size_t end; (end = help.find('\n', start)) != std::string::npos; start = end + 1)
        EXPECT_LE(end - start, 79u) << help.substr(start, end - start);
    // One line is pinned exactly, to fix the layout: 6 characters for the short form, 15 for the
    // long one and 11 blanks put the text at column 32, the same indentation that the unwrapping
    // above looks for.
    EXPECT_NE(help.find("  -l, --page-length=N           source lines per page (1 to 999; 66)\n"),
              std::string::npos);
}

}  // namespace
}  // namespace duopager::testing
