// Ending the program as a signal would have: for a quit signal that was
// caught (so that the terminal could be given back first), the exit status
// that the shell sees is still the signal's.
#pragma once

namespace base {

// Flushes the output, then raises `sig` with its default action (it may be
// blocked or caught until now); exits with 128 + sig should it not end the
// process.
[[noreturn]] void end_as_signal(int sig);

}  // namespace base
