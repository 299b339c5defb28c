// --print: the sides sent to the printer one after the other (jobs.h), each
// followed until it is printed, with the question on the terminal between
// them.
#pragma once

#include <string>
#include <vector>

#include "print/commands.h"

namespace duopager::print {

// Opens the controlling terminal (/dev/tty) for the question between the
// two sides; -1 when the process has none.
int open_terminal();

// Writes `question` on the terminal `tty` and waits for Enter (true) or
// Esc (false); Ctrl+C, the end of the input and a termination signal stop
// as Esc does.  The terminal's modes are put back before it returns.
bool ask(int tty, const std::string& question);

// Prints `sides` (one or two, in order) on `queue`: each sent as a job and
// followed until it is printed; before the second, `between` (what to do
// with the pile) is asked on `tty`.  Returns the exit status: 0 when every
// side is printed, 1 when one could not be sent or printed, or the user
// stopped (the page files stay as they are).
int print_sides(const std::string& queue, const std::vector<Side>& sides,
                const std::string& between, int tty);

}  // namespace duopager::print
