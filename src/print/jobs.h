// Jobs in the print system (libcups): a page file sent as one job, and the
// job followed until it is printed or cannot be, with the reasons that the
// print system and the printer give.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "print/options.h"

namespace duopager::print {

// One look at a job and at its printer.
struct JobStatus {
    int job_state = 0;                     // IPP job-state: 3 pending ... 9 completed; 0 unknown
    std::vector<std::string> job_reasons;  // job-state-reasons
    std::string job_message;               // job-printer-state-message, else job-state-message
    int printer_state = 0;                 // IPP printer-state: 3 idle, 4 processing, 5 stopped
    std::vector<std::string> printer_reasons;  // printer-state-reasons
    std::string printer_message;               // printer-state-message
};

enum class Verdict { kWaiting, kPrinted, kFailed };

// What one look at the job named `job` ("Q-12") on the printer `queue`
// says: printed (completed), failed (cancelled, aborted, stopped, held, or
// waiting on a stopped printer; `why` then names it with the print
// system's reasons), or not done yet.
Verdict judge(const std::string& job, const std::string& queue, const JobStatus& status,
              std::string& why);

// One look at job `id` on `queue` and at its printer; false, with `why`,
// when the job's state cannot be had (the printer's are left unknown when
// they cannot).  (Through the print module, system.h.)
bool look_job(const std::string& queue, int id, JobStatus& status, std::string& why);

// Sends `file` to `queue` ("Q" or "Q/instance") as one job titled with the
// file's name: `options`, and the queue's own defaults for the options they
// leave out, as lp sends them; the document format from the
// document-format option (else the print system tells it from the file).
// Returns the job's id, or 0 with `why` set (nothing is left queued).
// (Through the print module, system.h.)
int submit(const std::string& queue, const std::string& file, const std::vector<Option>& options,
           std::string& why);

// Follows job `id` on `queue` until judge() says it is printed (true) or
// failed (false, `why` set); once it has waited a moment, writes that it
// waits on `progress`, then each new message of the printer.  No time limit:
// a printer may take long, and the wait ends as the program does.
bool follow(const std::string& queue, int id, std::string& why, std::FILE* progress);

}  // namespace duopager::print
