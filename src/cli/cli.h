// The command line: duopager [OPTION]... [FILE], GNU style (getopt_long).
//
// Every setting has a long option named after its field, most a short one
// too, all taken from the form's field table (form/layout.h); a value is
// checked by the field's own rules and refused with the field's own
// complaint.  FILE fills the Source File field ("-": standard input, with
// --batch and --output only).  The options that are no setting stand in a
// table of their own, with their help, like the settings.  Parsing makes
// the settings and the print request and says what the program is to do;
// it prints nothing and opens nothing (it only looks whether --output
// names a folder).  The remembered settings (the defaults file) are lines
// that take_remembered() reads with the same table.
#pragma once

#include <string>

#include "pages/settings.h"
#include "print/commands.h"

namespace duopager::cli {

enum class Mode {
    kForm,        // open the form on the settings (FILE, if given, filled in)
    kBatch,       // --batch: run the job without the form
    kHelp,        // --help: `message` is the usage for standard output
    kVersion,     // --version: `message` for standard output
    kUsageError,  // `message` for standard error
};

// Exit statuses.
inline constexpr int kExitDone = 0;
inline constexpr int kExitFailed = 1;  // a file could not be opened, read or written
inline constexpr int kExitUsage = 2;   // the command line is wrong

struct Parsed {
    Mode mode;
    std::string message;   // whole lines, each ending in a newline; empty for kForm and kBatch
    Settings settings;     // `start` with the settings given
    print::Request print;  // --print, --printer, --paper, --reverse-even
    bool no_defaults;      // --no-defaults: the remembered settings are not read
    bool save_defaults;    // --save-defaults: remember the settings as they stand
};

// Parses argv[1 .. argc - 1] (argv[0] is not used for messages: they start
// with "duopager: ") over the settings `start` and the print request
// `print_start`.
Parsed parse(int argc, char* const argv[], const Settings& start = {},
             const print::Request& print_start = {});

// The --help text, with the values of `start` as the values at start.
std::string usage(const Settings& start = {});

// The message for --batch --print where no terminal can be asked on.
std::string no_terminal_for_print();

// Why standard input cannot be read, without "duopager: ": with no
// --output, and with an --output that names a folder (`output` as given).
std::string needs_output();
std::string no_name_in_folder(const std::string& output);

// One line of the defaults file, "--long-option=value" (or without the
// "--"): a setting, --paper or --printer, checked as on the command line
// and stored in `settings` or `request`.  The complaint, without
// "duopager: ", or empty.
std::string take_remembered(const std::string& line, Settings& settings, print::Request& request);

}  // namespace duopager::cli
