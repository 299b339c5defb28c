// The remembered settings: the defaults file, read at start before the
// command line, so that the form opens on them and a --batch run takes
// them.  It is $XDG_CONFIG_HOME/duopager/defaults, else
// ~/.config/duopager/defaults, and holds one "--long-option=value" a line
// as the command line takes it (the "--" may be left out), blank lines and
// "#" comments: the twelve settings, --paper and --printer, each checked as
// on the command line.  --save-defaults writes it anew, all at once.
#pragma once

#include <string>
#include <vector>

#include "pages/settings.h"
#include "print/commands.h"

namespace duopager {

// What the defaults file holds, over the built-in values.
struct Remembered {
    Settings settings;
    print::Request print;
};

// The defaults file's path; empty when there is no folder for it (no
// XDG_CONFIG_HOME that is an absolute path, and no home folder).
std::string defaults_path();

// `path` as messages show it: "~/" for the home folder, else whole.
std::string shown_path(const std::string& path);

// Reads the defaults file at `path` over `into`; a file that is not there
// holds nothing.  Returns 0, or the exit status with `message` (whole lines
// for standard error): 1 when the file cannot be read, 2 for a bad line
// ("duopager: ~/.config/duopager/defaults:3: --page-length=0: Number must
// be greater than zero").
int read_defaults(const std::string& path, Remembered& into, std::string& message);

// The lines that remember `values`: each setting that differs from its
// built-in value, in the form's order, then --paper and --printer where
// given.
std::vector<std::string> remembered_lines(const Remembered& values);

// Writes the defaults file at `path` with the lines of `values`: into a
// new file in the same folder (made if need be), renamed over the old one
// once it is whole, so that a reader sees the old file or the new one.  A
// symbolic link is followed.  Returns 0 with `message` saying what was
// saved, or 1 (the file cannot be written) or 2 (a value that a line cannot
// hold) with `message` saying why; whole lines for standard error.
int save_defaults(const std::string& path, const Remembered& values, std::string& message);

}  // namespace duopager
