// After a finished run: the print section of the summary, and --print.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "pages/settings.h"
#include "print/commands.h"
#include "print/printer.h"
#include "summary.h"

namespace duopager::print {

// The finished run as printing needs it, from its record and the settings.
Job job_of(const RunRecord& record, const Settings& settings);

// Where a run's pages print: the printer as asked, and the sheet to lay
// them out on.
struct Target {
    Printer printer;
    Sheet sheet;       // the printer's own for the paper; else the paper library's
    std::string note;  // "Note: the printer could not be asked: ...\n", or ""
};

// Asks the printer that `request` names (or the default) about `paper`.
// The sheet is the printer's where it has the paper; where it was asked
// and lacks it, printer.has_paper is false and nothing may be sent.
Target aim(const Request& request, const Paper& paper);

// --print for `sides` (sides_of()) on the target's printer, asking on the
// controlling terminal between them; `warnings` (whole lines) go to
// standard error first.  Returns the exit status: 0 when every side is
// printed; 1, with the reason on standard error and nothing sent, when the
// printer could not be asked or there is no terminal to ask on, and when a
// side could not be printed or the user stopped.
int print_sides_on(const Target& target, const Job& job, const Request& request,
                   const std::vector<Side>& sides, const std::string& warnings);

// The print section for `job` on `out`, laid out for the target of
// `request`; with --print, both sides printed.  Returns the exit status of
// this step: 0, or 1 when --print could not print or was stopped, or the
// printer lacks the paper (nothing is then sent; the page files stay).
int print_run(const Job& job, const Request& request, std::FILE* out);

// print_run() for a done run with the command line's request; 0 for a run
// that is not done.
int after_run(const RunRecord& record, const Settings& settings, const Request& request,
              std::FILE* out);

}  // namespace duopager::print
