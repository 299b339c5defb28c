// The command line: duopager [OPTION]... [FILE], GNU style (getopt_long).
//
// Every setting has a long option named after its field, most a short one
// too, all taken from the form's field table (form/layout.h); a value is
// checked by the field's own rules and refused with the field's own
// complaint.  FILE fills the Source File field.  Parsing writes the settings
// into the job state and says what the program is to do; it prints nothing.
#pragma once

#include <string>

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
    std::string message;  // whole lines, each ending in a newline; empty for kForm and kBatch
};

// Parses argv[1 .. argc - 1] (argv[0] is not used for messages: they start
// with "duopager: ").  The job state should hold its initial values; every
// valid setting given is stored in it, even when a later one is wrong.
Parsed parse(int argc, char* const argv[]);

// The --help text.
std::string usage();

}  // namespace duopager::cli
