/*
 * Turns the command line, or one line of the defaults file, into settings and a print request.
 * Both build the same getopt_long table from kFields and kOthers, so a remembered setting is
 * checked by the same rules as a typed one. A field's option goes through take_setting and
 * take_value; the others are handled case by case. The take_ functions return a complaint, empty
 * once the value is stored, and parse stops at the first one. getopt's globals (optind, optarg,
 * optopt) are shared state: each scan resets optind, and one scan must end before another starts.
 */
#include "cli/cli.h"

#include <getopt.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/shown.h"
#include "form/fields.h"
#include "form/layout.h"
#include "io/open.h"
#include "print/commands.h"
#include "print/paper.h"

namespace duopager::cli {
namespace {

constexpr char kProgram[] = "duopager";
constexpr char kVersion[] =
    "duopager 2.0\n"
    "Splits a text file into odd and even pages for printing on both sides of the paper.\n";
constexpr char kTryHelp[] = "Try 'duopager --help' for more information.\n";

// getopt_long's codes for the options that are no setting; the settings are
// kFieldCode + their index in the field table.
enum Code : int {
    // The codes must not meet: these two are their short letters, those from kVersionCode on run
    // from 1 to 10, below getopt's ':' and '?', and the fields start at 256, beyond any single
    // character.
    kBatch = 'b',
    kHelp = 'h',
    kVersionCode = 1,
    kPrint,
    kPrinter,
    kPaper,
    kReverseEven,
    kPdf,
    kSheets,
    kOutput,
    kNoDefaults,
    kSaveDefaults,
    kFieldCode = 256,
};

// An option that is no setting: its names, whether it takes a value (and
// what the value is called in the help), and its help line.
struct Other {
    const char* name;
    // 0 when there is only the long form; option_table and add_help both test for it.
    char short_name;
    Code code;
    const char* value;  // nullptr: takes none
    const char* help;
};

constexpr Other kOthers[] = {
    {"batch", 'b', kBatch, nullptr,
     "run without the form (FILE needed): messages on standard error"},
    {"output", 0, kOutput, "STEM",
     "write the page files as STEM.odd and STEM.evn; a folder (DIR/, or one that exists) gets "
     "them under the names they have beside the source; for - (standard input) a STEM is "
     "needed"},
    {"print", 0, kPrint, nullptr,
     "after the run, print both sides, asking on the terminal before the even pages "
     "(with --batch too)"},
    {"printer", 0, kPrinter, "QUEUE", "the print queue (else PRINTER, else lp's default)"},
    {"paper", 0, kPaper, "NAME",
     "the paper, e.g. a4 or letter (else PAPERSIZE, else /etc/papersize)"},
    {"reverse-even", 0, kReverseEven, nullptr,
     "print the even pages last to first; the pile goes back as it came out"},
    {"pdf", 0, kPdf, nullptr,
     "also write NAME.odd.pdf and NAME.evn.pdf, a PDF page for each page, and print those"},
    {"sheets", 0, kSheets, "LIST",
     "print only these sheets again, both sides, e.g. 3,7-8 (counted from the first sheet)"},
    {"no-defaults", 0, kNoDefaults, nullptr,
     "start from the built-in settings, not the remembered ones"},
    {"save-defaults", 0, kSaveDefaults, nullptr,
     "remember the settings as they now stand (the remembered ones with those given on top), "
     "--paper and --printer too; without FILE, exit after saving"},
    {"help", 'h', kHelp, nullptr, "show this help and exit"},
    {"version", 0, kVersionCode, nullptr, "show the version and exit"},
};

constexpr int kHelpColumn = 32;  // where the help lines' texts start
constexpr int kHelpWidth = 79;

// A message line; what the user gave in it may hold control bytes, shown
// escaped (base/shown.h).
std::string line_of(const std::string& text) {
    return std::string(kProgram) + ": " + base::shown(text) + "\n";
}

// What the value of a field looks like in the help: N or Y|N.
const char* value_name(const Field& f) {
    return f.editor == Editor::kYesNo ? "Y|N" : "N";
}

// The numbers a number field of `width` cells can hold.
long long widest(int width) {
    // Ten to the power of `width`, less one: width 3 gives 1000 - 1 = 999.
    long long n = 1;
    for (int i = 0; i < width; ++i) n *= 10;
    return n - 1;
}
long long lowest(const Field& f) {
    if (f.mode == RangeMode::kPositive) return 1;
    if (f.mode == RangeMode::kNotNegative) return 0;
    // The minus sign takes one of the cells, so width 3 reaches down to -99.
    return -widest(f.width - 1);
}

// A whole number with an optional sign, blanks around it allowed; false for
// anything else.  Values beyond long long are held at its ends.
bool whole_number(const char* text, long long& value) {
    char* end = nullptr;
    value = std::strtoll(text, &end, 10);
    // end == text means that strtoll found no number; testing it first keeps end[-1] inside the
    // text.
    if (end == text || !(end[-1] >= '0' && end[-1] <= '9')) return false;
    while (*end == ' ') ++end;
    // strtoll also skips tabs and newlines, so the first character is checked here: only a blank,
    // a sign or a digit may lead.
    return *end == '\0' &&
           (*text == ' ' || *text == '+' || *text == '-' || (*text >= '0' && *text <= '9'));
}

// Checks `text` by the field's rules and stores it in `settings`; the
// complaint, or empty.
std::string take_value(const Field& f, const char* text, Settings& settings) {
    const std::size_t length = std::strlen(text);
    if (f.editor == Editor::kYesNo) {
        // check_yes_no gets this private buffer, and what the buffer holds after the check is what
        // is stored. An empty text is refused by its length.
        char value[2] = {text[0], '\0'};
        if (length != 1 || !check_yes_no(value)) return kNotYesNo;
        std::strcpy(f.text(settings), value);
        return "";
    }
    int value = 0;
    if (length <= static_cast<std::size_t>(f.width)) {
        // Text the field itself could hold: exactly the form's check.
        if (const char* complaint = check_number(text, f.mode, value)) return complaint;
    } else {
        // Longer than the field, yet possibly a good number: with width 3, 0060 is taken as 60 if
        // check_range agrees, while 1000 is refused as above 999. A number beyond long long was
        // held at its end by strtoll, so it cannot pass these limits either.
        long long wide = 0;
        if (!whole_number(text, wide)) return kInvalidNumber;
        if (const char* complaint = check_range(wide, f.mode)) return complaint;
        if (wide > widest(f.width))
            return "Number must be at most " + std::to_string(widest(f.width));
        if (wide < lowest(f)) return "Number must be at least " + std::to_string(lowest(f));
        // Now between lowest and widest, so the cast loses nothing for a field of up to nine
        // cells.
        value = static_cast<int>(wide);
    }
    f.set(settings, value);
    return "";
}

std::string take_file(const char* name, Settings& settings) {
    // A length equal to kNameSize is refused too, which keeps the copy and its terminator within
    // kNameSize bytes.
    if (std::strlen(name) >= kNameSize)
        return std::string(name) + ": " + std::strerror(ENAMETOOLONG);
    std::strcpy(settings.filename, name);
    return "";
}

std::string take_output(const char* name, Settings& settings) {
    const std::string given = std::string("--output=") + name;
    // parse reads an empty settings.output as no --output given, so an empty name must not be
    // stored.
    if (name[0] == '\0') return given + ": the page files need a name";
    if (std::strlen(name) >= kNameSize) return given + ": " + std::strerror(ENAMETOOLONG);
    std::strcpy(settings.output, name);
    return "";
}

std::string take_paper(const char* name, print::Request& request) {
    print::Paper paper;
    // The lookup only shows that the name is known; the request keeps the name itself, not the
    // Paper found.
    if (!print::find_paper(name, paper)) return std::string("--paper=") + name + ": unknown paper";
    request.paper = name;
    return "";
}

// The options other than the settings that the defaults file may hold.
constexpr Code kRemembered[] = {kPrinter, kPaper};

// The argument getopt_long looked at last, for the messages.
std::string written(int index, char* const argv[]) {
    // Callers pass optind - 1; index 0 would be the program's name, not an option.
    return index >= 1 ? argv[index] : "";
}

// What getopt_long needs for one scan. It is handed pointers into both members, so a Table must
// live until the scan, and any refusal built from it, is done.
struct Table {
    std::vector<option> longs;
    std::string shorts;
};

Table option_table() {
    Table t;
    t.shorts = ":";  // a missing value is reported as such, not as an unknown option
    for (int i = 0; i < kFieldCount; ++i) {
        const Field& f = kFields[i];
        if (f.option == nullptr) continue;
        // The null flag makes getopt_long return the last member, here 256 plus the field's index,
        // which take_setting turns back into the index.
        t.longs.push_back({f.option, required_argument, nullptr, kFieldCode + i});
        if (f.short_option != 0) {
            t.shorts += f.short_option;
            t.shorts += ':';
        }
    }
    for (const Other& o : kOthers) {
        t.longs.push_back({o.name, o.value ? required_argument : no_argument, nullptr, o.code});
        if (o.short_name != 0) t.shorts += o.short_name;
    }
    // getopt_long finds the end of the table by this all-zero entry.
    t.longs.push_back({nullptr, 0, nullptr, 0});
    return t;
}

// The field whose short option is `c`, or -1.
int field_of_short(int c) {
    for (int i = 0; i < kFieldCount; ++i)
        if (kFields[i].short_option != 0 && kFields[i].short_option == c) return i;
    return -1;
}

// Why getopt_long refused an option; `arg` is the argument it was looking at.
std::string refusal(const Table& table, const std::string& arg) {
    // GNU getopt leaves the option's own code in optopt when a long option was given a value it
    // does not take: --batch=yes arrives as 'b' and is reported as '--batch'.
    for (const Other& o : kOthers)
        if (optopt == o.code && o.value == nullptr)
            return "option '" + arg.substr(0, arg.find('=')) + "' takes no value";
    // An unknown short option leaves its character in optopt; an unknown or ambiguous long one
    // leaves 0 and goes on to the search by name.
    if (optopt != 0) return std::string("unknown option -- '") + static_cast<char>(optopt) + "'";
    // The name between the dashes and any '='. Without '=', find gives npos, and npos - 2 still
    // exceeds what is left, so the whole rest is taken.
    const std::string name = arg.substr(2, arg.find('=') - 2);
    std::string matches;
    int count = 0;
    for (const option& o : table.longs)
        if (o.name != nullptr && std::strncmp(o.name, name.c_str(), name.size()) == 0) {
            // --pri is the start of both print and printer, so it is listed as ambiguous. --print
            // in full is not, since getopt_long prefers an exact match.
            matches += std::string(count++ == 0 ? "" : ", ") + "--" + o.name;
        }
    if (count > 1) return "option '--" + name + "' is ambiguous: " + matches;
    return "unknown option '--" + name + "'";
}

Parsed usage_error(const std::string& text) {
    // A fresh Parsed: nothing read so far is carried over, unlike `refused` in parse, which
    // returns what has been filled in.
    Parsed p{};
    p.mode = Mode::kUsageError;
    p.message = line_of(text) + kTryHelp;
    return p;
}

// Stores the value of setting `c` (a field's code, or a short option), or
// says why not: "--page-length=0: Number must be greater than zero".
std::string take_setting(int c, const char* value, Settings& settings) {
    // `c` must belong to a setting: for another character field_of_short gives -1, which cannot
    // index kFields. parse deals with the other codes first, and take_remembered passes field
    // codes only.
    const int i = c >= kFieldCode ? c - kFieldCode : field_of_short(c);
    const Field& f = kFields[i];
    const std::string complaint = take_value(f, value, settings);
    if (complaint.empty()) return "";
    // The long option is named even when the short one was typed.
    return std::string("--") + f.option + "=" + value + ": " + complaint;
}

// One help line: the option's forms, then its text from kHelpColumn,
// continued on further lines at that column where it is too long.
void add_help(std::string& out, char short_name, const std::string& forms,
              const std::string& text) {
    std::string line =
        short_name != 0 ? std::string("  -") + short_name + ", " : std::string("      ");
    line += forms;
    // At least one blank must stay between the forms and the text, so forms that reach 32 columns
    // get a line of their own, while 31 still fit.
    if (line.size() + 1 > kHelpColumn) {
        out += line + "\n";
        line.clear();
    }
    line.resize(kHelpColumn, ' ');
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t room = kHelpWidth - kHelpColumn;
        // The room is 79 - 32 = 47. Searching back from at + room, one past the last column, lets
        // a line of exactly 47 characters end just before a blank.
        std::size_t cut = text.size() - at <= room ? text.size() : text.rfind(' ', at + room);
        // A word longer than the room has no blank to break on and is cut at 47 characters;
        // without this the loop would not advance.
        if (cut == std::string::npos || cut <= at) cut = std::min(text.size(), at + room);
        line += text.substr(at, cut - at);
        out += line + "\n";
        line.assign(kHelpColumn, ' ');
        // The blank that the line broke on is dropped; after a cut inside a word there is none to
        // drop.
        at = cut < text.size() && text[cut] == ' ' ? cut + 1 : cut;
    }
}

// A setting's range and its value at start, for its help line.
std::string range_of(const Field& f, const Settings& start) {
    if (f.editor == Editor::kYesNo) return std::string(" (") + f.text(start) + ")";
    // A kPositive field of width 3 that starts at 60 gives " (1 to 999; 60)".
    return " (" + std::to_string(lowest(f)) + " to " + std::to_string(widest(f.width)) + "; " +
           std::to_string(f.value(start)) + ")";
}

}  // namespace

std::string usage(const Settings& start) {
    std::string out =
        "Usage: duopager [OPTION]... [FILE]\n"
        "Splits the text file FILE into NAME.odd (pages 1, 3, 5, ...) and NAME.evn\n"
        "(pages 2, 4, ...) for printing on both sides of the paper.  The form opens\n"
        "on the settings given, with FILE as the source: Ctrl+Enter (or Ctrl+J) runs.\n"
        "FILE - is standard input, read with --batch and --output=STEM.\n"
        "\n"
        "Settings (each as its field on the form; the range and the built-in value):\n";
    // A field without an option name cannot be set from the command line and is left out, as in
    // option_table.
    for (const Field& f : kFields) {
        if (f.option == nullptr) continue;
        add_help(out, f.short_option, std::string("--") + f.option + "=" + value_name(f),
                 f.help + range_of(f, start));
    }
    out += "\nOther options:\n";
    for (const Other& o : kOthers)
        add_help(out, o.short_name,
                 std::string("--") + o.name + (o.value ? std::string("=") + o.value : ""), o.help);
    out +=
        "\n"
        "The remembered settings are read before the command line from\n"
        "$XDG_CONFIG_HOME/duopager/defaults, else ~/.config/duopager/defaults: one\n"
        "--long-option=value a line, as the command line takes it; # starts a comment.\n"
        "\n"
        "After a run, each page file is listed on standard output with its pages,\n"
        "then the two lp commands that print it on both sides, one page per sheet\n"
        "side, and what to do with the stack between them.\n"
        "Exit status: 0 when both page files are written (or the form is left with\n"
        "Esc), 1 when a file cannot be opened, read or written, or --print could not\n"
        "print or was stopped, 2 for a wrong command line or defaults file.\n";
    return out;
}

std::string no_terminal_for_print() {
    return line_of("--print needs a terminal to ask on between the two sides") + kTryHelp;
}

// Bare text, without the program's name or a newline: parse has usage_error add them, while
// no_terminal_for_print comes complete.
std::string needs_output() {
    return "reading standard input needs --output=NAME";
}

std::string no_name_in_folder(const std::string& output) {
    // The example keeps the folder given and adds "/" only where it is absent: out and out/ both
    // suggest --output=out/NAME.
    const std::string folder = output + (!output.empty() && output.back() == '/' ? "" : "/");
    return "--output=" + output +
           ": standard input has no name for the page files there: give one, as in --output=" +
           folder + "NAME";
}

std::string take_remembered(const std::string& line, Settings& settings, print::Request& request) {
    // Refused before the dashes are added below, which would turn -x into ---x.
    if (line.size() >= 2 && line[0] == '-' && line[1] != '-')
        return line + ": not a long option (as --page-length=60)";
    // Both page-length=60 and --page-length=60 are taken.
    std::string arg = line.compare(0, 2, "--") == 0 ? line : "--" + line;
    char program[] = "duopager";
    // A command line of one argument, so that getopt_long does the parsing. optarg will point into
    // `arg`, which must stay unchanged while it is used.
    char* argv[] = {program, arg.data(), nullptr};
    const Table table = option_table();
    opterr = 0;
    optind = 0;
    int index = -1;
    const int c = getopt_long(2, argv, table.shorts.c_str(), table.longs.data(), &index);
    // An empty line or a bare -- arrives as "--", which ends the options and gives -1.
    if (c == -1 || optind != 2) return line + ": not a --long-option=value line";
    // There is no second argument to take a value from, so --paper alone ends here.
    if (c == ':') return "option '" + arg + "' needs a value";
    if (c == '?') return refusal(table, arg);
    if (c >= kFieldCode) return take_setting(c, optarg, settings);
    const bool remembered =
        std::find(std::begin(kRemembered), std::end(kRemembered), c) != std::end(kRemembered);
    // `index` is set, since only a long option can come this far; the table has its full name even
    // if the line shortened it.
    if (!remembered)
        return std::string("--") + table.longs[index].name +
               ": only the settings, --paper and --printer are remembered";
    if (c == kPaper) return take_paper(optarg, request);
    // Of the remembered codes only kPrinter is left here.
    request.printer = optarg;
    return "";
}

Parsed parse(int argc, char* const argv[], const Settings& start,
             const print::Request& print_start) {
    // The options overwrite copies of the starting values: a setting that is not given keeps its
    // start, and of one given twice the last counts.
    Parsed parsed{Mode::kForm, "", start, print_start, false, false};
    Settings& settings = parsed.settings;
    print::Request& request = parsed.print;
    // Returns a copy of what is filled in so far. With line_of it gives the complaint alone,
    // without the hint at --help that usage_error adds.
    const auto refused = [&parsed](Mode mode, std::string message) {
        parsed.mode = mode;
        parsed.message = std::move(message);
        return parsed;
    };
    const Table table = option_table();
    // Judged only after the scan, since --batch, --output and FILE may come in any order.
    bool batch = false;
    opterr = 0;
    optind = 0;  // a fresh scan, as GNU getopt does for 0
    for (;;) {
        int index = -1;
        const int c = getopt_long(argc, argv, table.shorts.c_str(), table.longs.data(), &index);
        if (c == -1) break;
        // A case that has dealt with its option continues the loop; only a setting's code breaks
        // out of the switch and reaches take_setting.
        switch (c) {
            case kHelp:
                // Shows the values of `start`, not those of options already read, and ends the
                // scan, so a mistake further on goes unreported.
                return refused(Mode::kHelp, usage(start));
            case kVersionCode:
                return refused(Mode::kVersion, kVersion);
            case kBatch:
                batch = true;
                continue;
            case kPrint:
                request.print = true;
                continue;
            case kReverseEven:
                request.reverse_even = true;
                continue;
            case kPdf:
                request.pdf = true;
                continue;
            case kSheets: {
                std::string why;
                if (!print::parse_sheets(optarg, request.sheets, why))
                    return usage_error(std::string("--sheets=") + optarg + ": " + why);
                continue;
            }
            case kPrinter:
                request.printer = optarg;
                continue;
            case kPaper: {
                const std::string complaint = take_paper(optarg, request);
                if (!complaint.empty()) return usage_error(complaint);
                continue;
            }
            case kOutput: {
                const std::string complaint = take_output(optarg, settings);
                if (!complaint.empty()) return refused(Mode::kUsageError, line_of(complaint));
                continue;
            }
            case kNoDefaults:
                parsed.no_defaults = true;
                continue;
            case kSaveDefaults:
                parsed.save_defaults = true;
                continue;
            case ':':
                // getopt_long has already stepped past the option, so it stands at optind - 1.
                return usage_error("option '" + written(optind - 1, argv) + "' needs a value");
            case '?':
                return usage_error(refusal(table, written(optind - 1, argv)));
            default:
                break;
        }
        const std::string complaint = take_setting(c, optarg, settings);
        if (!complaint.empty()) return refused(Mode::kUsageError, line_of(complaint));
    }
    // What is left from optind on is no option; the first of these is FILE, so argv[optind + 1] is
    // the first one too many.
    if (argc - optind > 1)
        return usage_error("one FILE only: '" + std::string(argv[optind + 1]) + "' is one more");
    if (optind < argc) {
        const std::string complaint = take_file(argv[optind], settings);
        if (!complaint.empty()) return refused(Mode::kUsageError, line_of(complaint));
    }
    // The name is tested, not whether an argument was given, since it may also have come from
    // `start`.
    if (batch && settings.filename[0] == '\0') return usage_error("--batch needs a FILE");
    // Standard input: the form takes its keys from there, and it has no
    // name to give the page files.
    if (io::is_standard_input(settings.filename)) {
        if (!batch)
            return usage_error(
                "reading standard input needs --batch (the form takes its keys from there)");
        // Tested before names_folder, so that an absent --output gets its own message and not the
        // one about folders.
        if (settings.output[0] == '\0') return usage_error(needs_output());
        if (io::names_folder(settings.output))
            return usage_error(no_name_in_folder(settings.output));
    }
    // --save-defaults has no mode of its own: without --batch the mode is kForm even when no FILE
    // was given, and only parsed.save_defaults tells the caller.
    parsed.mode = batch ? Mode::kBatch : Mode::kForm;
    return parsed;
}

}  // namespace duopager::cli
