// The run driver: opening the source and the two page files, the page loop
// with its counter, and the program's main loop.  Its messages go through
// the status line (status.h), on the screen or on standard error alike.
#pragma once

#include <cstddef>

#include "summary.h"

namespace duopager {

// Results of run_job().
inline constexpr int kJobDone = 0;    // every page written, files closed
inline constexpr int kJobFailed = 1;  // a file could not be opened, read or written: the
                                      // status line says which; settings are as before
inline constexpr int kJobQuit = 2;    // a termination request stopped the run
inline constexpr int kJobStopped = 3; // Esc stopped the run: the status line names the
                                      // incomplete page files; settings are as before

// Reports that `name` cannot be opened, with the reason that errno holds,
// beeps and closes the streams.
void file_error(const char* name);

// The page file name of `source` with extension `ext`: the extension goes
// after the first "." of the part after the last "/", or after a "." added
// to the whole name when that part has none.  Returns false when the result
// does not fit in `size` bytes.
bool page_file_name(const char* source, const char* ext, char* out, std::size_t size);

// Opens the source named by `filename` and the two page files, runs the page
// loop from the current first page number and closes the files.  A page file
// is neither created nor emptied unless both can be used.  The run looks at
// the keyboard at every page and every source block: Esc stops it.  A quit
// request, the first read or write error, or Esc stops it at once, even
// inside one endless line or while a FIFO or device waits.
int run_job();

// What the last run_job() wrote (done only when it returned kJobDone).
const RunRecord& last_run();

// The whole program: the form, then the run; returns the exit status.
int duopager_main();

}  // namespace duopager
