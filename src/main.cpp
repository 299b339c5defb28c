#include <csignal>
#include <cstdio>

#include "cli/cli.h"
#include "console/console.h"
#include "driver.h"
#include "print/run.h"
#include "status.h"
#include "summary.h"

namespace {

// --batch: the job as the command line set it, with no screen; what the
// status line would say goes to standard error.
int run_batch() {
    duopager::set_status_sink(duopager::StatusSink::kStandardError);
    const int result = duopager::run_job();
    if (result != duopager::kJobDone) return duopager::cli::kExitFailed;
    duopager::print_summary(duopager::last_run(), stdout);
    return duopager::print::after_run(duopager::last_run(), stdout) == 0 ? duopager::cli::kExitDone
                                                                         : duopager::cli::kExitFailed;
}

int run_form() {
    if (const int status = console::start(); status != 0) return status;
    const int status = duopager::duopager_main();
    console::finish();  // the summary goes to the terminal as the user has it back
    duopager::print_summary(duopager::last_run(), stdout);
    if (duopager::print::after_run(duopager::last_run(), stdout) != 0) return duopager::cli::kExitFailed;
    return status;
}

}  // namespace

int main(int argc, char* argv[]) {
    // A write past a file size limit or into a pipe without a reader must
    // fail with an error that the run reports, not end the process with the
    // terminal still taken over.
    std::signal(SIGXFSZ, SIG_IGN);
    std::signal(SIGPIPE, SIG_IGN);
    const duopager::cli::Parsed parsed = duopager::cli::parse(argc, argv);
    switch (parsed.mode) {
        case duopager::cli::Mode::kHelp:
        case duopager::cli::Mode::kVersion:
            std::fputs(parsed.message.c_str(), stdout);
            return std::fflush(stdout) == 0 && !std::ferror(stdout) ? duopager::cli::kExitDone
                                                                   : duopager::cli::kExitFailed;
        case duopager::cli::Mode::kUsageError:
            std::fputs(parsed.message.c_str(), stderr);
            return duopager::cli::kExitUsage;
        case duopager::cli::Mode::kBatch:
            return run_batch();
        case duopager::cli::Mode::kForm:
            break;
    }
    return run_form();
}
