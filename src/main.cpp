#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/output.h"
#include "cli/cli.h"
#include "console/console.h"
#include "driver.h"
#include "print/ahead.h"
#include "print/run.h"
#include "print/send.h"
#include "status.h"
#include "summary.h"

namespace {

using duopager::cli::kExitDone;
using duopager::cli::kExitFailed;
using duopager::cli::kExitUsage;

// The exit status once all that went to standard output has reached it: a
// summary or a help that is lost (a full disk, a closed pipe) is a failure
// that says so, as a filter would.
int with_output_written(int status) {
    const int error = base::output_error();
    if (error == 0) return status;
    std::fprintf(stderr, "duopager: Can't write standard output: %s\n", std::strerror(error));
    return kExitFailed;
}

// The program's end with `status`: a printer still being asked ahead (a
// run that failed before its summary) is not waited for.
int ending(int status) {
    if (!duopager::print::asking_ahead()) return status;
    std::fflush(nullptr);
    std::_Exit(status);
}

// --batch: the job as the command line set it, with no screen; what the
// status line would say goes to standard error.
int run_batch(const duopager::cli::Parsed& parsed, const duopager::Lanes& lanes) {
    duopager::set_status_sink(duopager::StatusSink::kStandardError);
    duopager::print::ask_ahead(parsed.print);
    duopager::RunRecord record{};
    if (duopager::run_job(parsed.settings, lanes, record) != duopager::JobResult::kDone)
        return kExitFailed;
    duopager::print_summary(record, stdout);
    const int printed = duopager::print::after_run(record, parsed.settings, parsed.print, stdout);
    return with_output_written(printed == 0 ? kExitDone : kExitFailed);
}

int run_form(duopager::cli::Parsed& parsed, const duopager::Lanes& lanes) {
    if (const int status = console::start(); status != 0) return status;
    duopager::RunRecord record{};
    const int status = duopager::duopager_main(parsed.settings, lanes, record);
    console::finish();  // the summary goes to the terminal as the user has it back
    duopager::print_summary(record, stdout);
    if (duopager::print::after_run(record, parsed.settings, parsed.print, stdout) != 0)
        return with_output_written(kExitFailed);
    return with_output_written(status);
}

}  // namespace

int main(int argc, char* argv[]) {
    // A write past a file size limit or into a pipe without a reader must
    // fail with an error that the run reports, not end the process with the
    // terminal still taken over.
    std::signal(SIGXFSZ, SIG_IGN);
    std::signal(SIGPIPE, SIG_IGN);
    duopager::cli::Parsed parsed = duopager::cli::parse(argc, argv);
    switch (parsed.mode) {
        case duopager::cli::Mode::kHelp:
        case duopager::cli::Mode::kVersion:
            std::fputs(parsed.message.c_str(), stdout);
            return with_output_written(kExitDone);
        case duopager::cli::Mode::kUsageError:
            std::fputs(parsed.message.c_str(), stderr);
            return kExitUsage;
        case duopager::cli::Mode::kBatch:
            // --print asks between the two sides: a terminal must be there.
            if (parsed.print.print) {
                const int tty = duopager::print::open_terminal();
                if (tty < 0) {
                    std::fputs(duopager::cli::no_terminal_for_print().c_str(), stderr);
                    return kExitUsage;
                }
                ::close(tty);
            }
            return ending(run_batch(parsed, duopager::lanes_from_environment()));
        case duopager::cli::Mode::kForm:
            break;
    }
    return ending(run_form(parsed, duopager::lanes_from_environment()));
}
