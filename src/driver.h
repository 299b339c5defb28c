// The run driver: opening the source and the two page files, the page loop
// with its counter, and the program's main loop.  Its messages go through
// the status line (status.h), on the screen or on standard error alike.
#pragma once

#include <cstddef>

#include "pages/settings.h"
#include "summary.h"

namespace duopager {

// How a run ended.
enum class JobResult {
    kDone,     // every page written, files closed
    kFailed,   // a file could not be opened, read or written: the status line says which
    kQuit,     // a termination request stopped the run
    kStopped,  // Esc stopped the run: the status line names the incomplete page files
};

// How a run does its work; the bytes written are the same either way.
struct Lanes {
    // The page rules' own line reader for every line, with no bulk lane
    // and no thread: to compare with the fast lane, or to debug.
    bool plain = false;
    // Threads that read the source ahead: -1 as the processors and the
    // file allow, or 0, 1 or 2 (see io/readahead.h).
    int readers = -1;
};

// The lanes that the environment asks for: DUOPAGER_LANES=plain runs the
// plain lane; unset, empty or "fast" the fast one.
Lanes lanes_from_environment();

// The page file name of `source` with extension `ext`: the extension goes
// after the first "." of the part after the last "/", or after a "." added
// to the whole name when that part has none.  Returns false when the result
// does not fit in `size` bytes.
bool page_file_name(const char* source, const char* ext, char* out, std::size_t size);

// How page_file_names() ended.
enum class Naming {
    kNamed,
    kTooLong,  // a name does not fit
    kNoName,   // standard input, with no --output or one that names a folder
};

// The page file names of a run on `source` ("-": standard input) with
// `output` (the settings' output, "~" expanded): beside the source as
// page_file_name() has them when `output` is empty; in the folder that
// `output` names (io::names_folder) under the name page_file_name() gives
// the source's file name there; else `output` with ".odd" and ".evn".
// `odd` and `even` hold `size` bytes each.
Naming page_file_names(const char* source, const char* output, char* odd, char* even,
                       std::size_t size);

// Opens the source named by the settings ("-": standard input) and the two
// page files, runs the page loop from the first page number and closes the
// files; `record` says what was written (done only for kDone) and what the
// warnings tell.  A page file is neither created
// nor emptied unless both can be used.  The run looks at the keyboard at
// every page and every source block: Esc stops it.  A quit request, the
// first read or write error, or Esc stops it at once, even inside one
// endless line or while a FIFO or device waits.
JobResult run_job(const Settings& settings, const Lanes& lanes, RunRecord& record);

// The whole program: the form on `settings` (which keeps what the user
// made of them), then the run; returns the exit status.  Standard input is
// the form's keyboard: a source "-" is refused there.
int duopager_main(Settings& settings, const Lanes& lanes, RunRecord& record);

}  // namespace duopager
