// After a finished run: the print section of the summary, and --print.
#pragma once

#include <cstdio>

#include "print/commands.h"
#include "summary.h"

namespace duopager::print {

// The finished run as printing needs it, from its record and the settings.
Job job_of(const RunRecord& record);

// The print section for `job` on `out`, after the printer that `request`
// names (or the default) is asked about the paper; with --print, both sides
// printed, asking on the controlling terminal.  Returns the exit status of
// this step: 0, or 1 when --print could not print or was stopped, or the
// printer lacks the paper (nothing is then sent; the page files stay).
int print_run(const Job& job, const Request& request, std::FILE* out);

// print_run() for a done run with the command line's request; 0 for a run
// that is not done.
int after_run(const RunRecord& record, std::FILE* out);

}  // namespace duopager::print
