// --print: the odd file sent with lp, the question on the terminal, then
// the even file.  lp runs from an argument vector, never through a shell.
#pragma once

#include <string>
#include <vector>

#include "print/commands.h"

namespace duopager::print {

// Opens the controlling terminal (/dev/tty) for the question between the
// two sides; -1 when the process has none.
int open_terminal();

// Runs `words` (the program first, looked up in PATH) with standard input
// from /dev/null and waits for it; "" when it ends with status 0, otherwise
// a message that names what failed.
std::string run_command(const std::vector<std::string>& words);

// Writes `question` on the terminal `tty` and waits for Enter (true) or
// Esc (false); Ctrl+C, the end of the input and a termination signal stop
// as Esc does.  The terminal's modes are put back before it returns.
bool ask(int tty, const std::string& question);

// Prints the finished run's two files on both sides with the options of
// `layout`, asking on `tty` in between (a quit signal there ends the
// process as that signal, once it has said what was not printed); returns
// the exit status: 0 when both
// are sent, 1 when lp failed or the user stopped (the page files stay as
// they are).
int print_job(const Request& request, const Job& job, const Layout& layout, int tty);

}  // namespace duopager::print
