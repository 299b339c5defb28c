#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/output.h"
#include "cli/cli.h"
#include "console/console.h"
#include "defaults.h"
#include "driver.h"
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

// --batch: the job as the command line set it, with no screen; what the
// status line would say goes to standard error, the run's warnings too.
int run_batch(const duopager::cli::Parsed& parsed, const duopager::Lanes& lanes) {
    duopager::set_status_sink(duopager::StatusSink::kStandardError);
    duopager::RunRecord record{};
    if (duopager::run_job(parsed.settings, lanes, record) != duopager::JobResult::kDone)
        return kExitFailed;
    const std::string warnings = duopager::run_warnings(record);
    for (std::size_t at = 0, end; (end = warnings.find('\n', at)) != std::string::npos;
         at = end + 1)
        duopager::show_msg(warnings.substr(at, end - at).c_str());
    duopager::print_summary(record, stdout);
    const int printed = duopager::print::after_run(record, parsed.settings, parsed.print, stdout);
    return with_output_written(printed == 0 ? kExitDone : kExitFailed);
}

int run_form(duopager::cli::Parsed& parsed, const duopager::Lanes& lanes) {
    if (const int status = console::start(); status != 0) return status;
    duopager::RunRecord record{};
    const int status = duopager::duopager_main(parsed.settings, lanes, record);
    console::finish();  // the summary goes to the terminal as the user has it back
    duopager::print_summary(record, stdout, true);
    if (duopager::print::after_run(record, parsed.settings, parsed.print, stdout) != 0)
        return with_output_written(kExitFailed);
    return with_output_written(status);
}

// The remembered settings under the command line's: `parsed` made again
// over them.  0, or the exit status after the message.
int take_defaults(int argc, char* argv[], duopager::cli::Parsed& parsed) {
    if (parsed.no_defaults) return 0;
    duopager::Remembered start;
    std::string message;
    const int status = duopager::read_defaults(duopager::defaults_path(), start, message);
    if (status != 0) {
        std::fputs(message.c_str(), stderr);
        return status;
    }
    parsed = duopager::cli::parse(argc, argv, start.settings, start.print);
    return 0;
}

// --save-defaults: the settings as they now stand, remembered; what was
// saved, or why not, on standard error.
int save_defaults(const duopager::cli::Parsed& parsed) {
    std::string message;
    const int status = duopager::save_defaults(duopager::defaults_path(),
                                               {parsed.settings, parsed.print}, message);
    std::fputs(message.c_str(), stderr);
    return status;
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
        case duopager::cli::Mode::kForm:
            break;
    }
    // --print asks between the two sides: a terminal must be there.
    if (parsed.mode == duopager::cli::Mode::kBatch && parsed.print.print) {
        const int tty = duopager::print::open_terminal();
        if (tty < 0) {
            std::fputs(duopager::cli::no_terminal_for_print().c_str(), stderr);
            return kExitUsage;
        }
        ::close(tty);
    }
    if (const int status = take_defaults(argc, argv, parsed); status != 0) return status;
    if (parsed.save_defaults) {
        if (const int status = save_defaults(parsed); status != 0) return status;
        // Saving was all there was to do, unless a FILE is given.
        if (parsed.settings.filename[0] == '\0') return kExitDone;
    }
    if (parsed.mode == duopager::cli::Mode::kBatch)
        return run_batch(parsed, duopager::lanes_from_environment());
    return run_form(parsed, duopager::lanes_from_environment());
}
