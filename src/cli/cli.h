// The command line: duopager [OPTION]... [FILE], GNU style (getopt_long).
//
// Every setting has a long option named after its field, most a short one
// too, all taken from the form's field table (form/layout.h); a value is
// checked by the field's own rules and refused with the field's own
// complaint.  FILE fills the Source File field.  The options that are no
// setting stand in a table of their own, with their help, like the
// settings.  Parsing makes the settings and the print request and says
// what the program is to do; it prints nothing and opens nothing.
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
    std::string message;    // whole lines, each ending in a newline; empty for kForm and kBatch
    Settings settings;      // `start` with the settings given
    print::Request print;   // --print, --printer, --paper, --reverse-even
};

// Parses argv[1 .. argc - 1] (argv[0] is not used for messages: they start
// with "duopager: ") over the settings `start`.
Parsed parse(int argc, char* const argv[], const Settings& start = {});

// The --help text, with the values of `start` as the values at start.
std::string usage(const Settings& start = {});

// The message for --batch --print where no terminal can be asked on.
std::string no_terminal_for_print();

}  // namespace duopager::cli
