// What a look at a print job says: printed, failed and why, or waiting.
#include "print/jobs.h"

#include <gtest/gtest.h>

namespace duopager::print {
namespace {

TEST(PrintJobs, Judge) {
    const struct {
        JobStatus status;
        Verdict verdict;
        const char* why;
    } rows[] = {
        {{9, {"job-completed-successfully"}, "", 3, {"none"}, ""}, Verdict::kPrinted, ""},
        // A printer that lacks the paper, as CUPS reports it.
        {{7,
          {"processing-to-stop-point"},
          "Printer cannot print with supplied options.",
          3,
          {"none"},
          ""},
         Verdict::kFailed,
         "job Q-3 was cancelled: Printer cannot print with supplied options "
         "(processing-to-stop-point)"},
        {{7, {"job-canceled-by-user"}, "", 3, {}, ""},
         Verdict::kFailed,
         "job Q-3 was cancelled (job-canceled-by-user)"},
        {{8, {"aborted-by-system"}, "Filter failed", 3, {}, ""},
         Verdict::kFailed,
         "job Q-3 was aborted: Filter failed (aborted-by-system)"},
        {{6, {"printer-stopped"}, "", 5, {"paused"}, ""},
         Verdict::kFailed,
         "job Q-3 was stopped (printer-stopped)"},
        {{4, {"job-hold-until-specified"}, "", 3, {}, ""},
         Verdict::kFailed,
         "job Q-3 is held (job-hold-until-specified)"},
        {{9, {"job-completed-with-errors"}, "", 3, {}, ""},
         Verdict::kFailed,
         "job Q-3 was completed with errors (job-completed-with-errors)"},
        // Waiting on a printer that has stopped: it will not print by itself.
        {{3, {"none"}, "", 5, {"paused"}, "Paused by the administrator."},
         Verdict::kFailed,
         "the printer Q is stopped: Paused by the administrator (paused); job Q-3 waits in its "
         "queue"},
        {{3, {"none"}, "", 4, {"none"}, ""}, Verdict::kWaiting, ""},
        {{5, {"job-printing"}, "Printing.", 4, {"media-jam-error"}, "Paper jam"},
         Verdict::kWaiting,
         ""},
    };
    for (const auto& r : rows) {
        std::string why;
        EXPECT_EQ(judge("Q-3", "Q", r.status, why), r.verdict) << r.why;
        EXPECT_EQ(why, r.why);
    }
}

}  // namespace
}  // namespace duopager::print
