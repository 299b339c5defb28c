// After a finished run: the print section of the summary, and --print.
#pragma once

#include <cstdio>

#include "pages/settings.h"
#include "print/commands.h"
#include "summary.h"

namespace duopager::print {

// The finished run as printing needs it, from its record and the settings.
Job job_of(const RunRecord& record, const Settings& settings);

// Writes the print section after the summary of a done run and, with
// --print, prints both sides, asking on the controlling terminal; returns
// the exit status of this step: 0, or 1 when printing failed or stopped.
int after_run(const RunRecord& record, const Settings& settings, const Request& request,
              std::FILE* out);

}  // namespace duopager::print
