/*
 * Waits for a print job to end and says why when it doesn't print. follow() polls look_job(),
 * passes each status it gets to judge(), and stops on a verdict other than waiting or after
 * several looks in a row without an answer. Progress goes to the given stream, failure to `why`.
 */
#include "print/jobs.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "base/clock.h"

namespace duopager::print {
namespace {

constexpr int kLookEveryMs = 250;
constexpr long kQuietForMs = 2000;  // a job done sooner is not said to be waited for
constexpr int kMissesAllowed = 3;   // looks in a row that get no answer before giving up

// The job and printer states of IPP (RFC 8011).
constexpr int kJobHeld = 4;
constexpr int kJobStopped = 6;
constexpr int kJobCanceled = 7;
constexpr int kJobAborted = 8;
constexpr int kJobCompleted = 9;
constexpr int kPrinterStopped = 5;

// The states in which a job will not print, and how they are told.
struct Failed {
    int state;
    const char* words;
};
constexpr Failed kFailed[] = {
    {kJobCanceled, "was cancelled"},
    {kJobAborted, "was aborted"},
    {kJobStopped, "was stopped"},
    {kJobHeld, "is held"},
};

std::string queue_name(const std::string& queue) {
    return queue.substr(0, queue.find('/'));
}

// ": MESSAGE (REASON, ...)" for what the print system says; the message's
// closing full stop is left off, "none" is no reason.
std::string detail(const std::string& message, const std::vector<std::string>& reasons) {
    // "Out of paper." with the reasons "none" and "media-empty" becomes ": Out of paper
    // (media-empty)"; with nothing to tell the text is empty, so callers can append it as it is.
    std::string text;
    std::string m = message;
    while (!m.empty() && (m.back() == '.' || m.back() == ' ')) m.pop_back();
    if (!m.empty()) text += ": " + m;
    std::string listed;
    for (const std::string& r : reasons) {
        if (r == "none") continue;
        listed += (listed.empty() ? "" : ", ") + r;
    }
    if (!listed.empty()) text += " (" + listed + ")";
    return text;
}

}  // namespace

Verdict judge(const std::string& job, const std::string& queue, const JobStatus& s,
              std::string& why) {
    const std::string said = detail(s.job_message, s.job_reasons);
    if (s.job_state == kJobCompleted) {
        // A completed job may still have gone wrong; the state alone doesn't show it, the reason
        // does.
        if (std::find(s.job_reasons.begin(), s.job_reasons.end(), "job-completed-with-errors") ==
            s.job_reasons.end())
            return Verdict::kPrinted;
        why = "job " + job + " was completed with errors" + said;
        return Verdict::kFailed;
    }
    for (const Failed& f : kFailed)
        if (s.job_state == f.state) {
            why = "job " + job + " " + f.words + said;
            return Verdict::kFailed;
        }
    // Looked at after the job's own states, so a job that has completed counts as printed even if
    // the printer has stopped since. A stopped printer ends the wait, though the job stays queued.
    if (s.printer_state == kPrinterStopped) {
        why = "the printer " + queue + " is stopped" +
              detail(s.printer_message, s.printer_reasons) + "; job " + job + " waits in its queue";
        return Verdict::kFailed;
    }
    return Verdict::kWaiting;
}

bool follow(const std::string& queue, int id, std::string& why, std::FILE* progress) {
    const std::string job = queue_name(queue) + "-" + std::to_string(id);
    const long start = base::monotonic_ms();
    bool told = false;
    std::string last_message;
    int misses = 0;
    for (;;) {
        JobStatus status;
        std::string failure;
        if (!look_job(queue, id, status, failure)) {
            // Misses count in a row: two are passed over, the third gives up, and an answer in
            // between starts the count again.
            if (++misses >= kMissesAllowed) {
                why = "the print system no longer answers about job " + job + ": " + failure;
                return false;
            }
        } else {
            misses = 0;
            const Verdict v = judge(job, queue, status, why);
            if (v != Verdict::kWaiting) return v == Verdict::kPrinted;
            if (!told && base::monotonic_ms() - start >= kQuietForMs) {
                std::fprintf(progress,
                             "duopager: waiting for job %s to be printed (Ctrl+C ends the wait; "
                             "the job stays queued)\n",
                             job.c_str());
                told = true;
            }
            // The printer's message goes before the job's, which is used when the printer says
            // nothing.
            const std::string message =
                !status.printer_message.empty() ? status.printer_message : status.job_message;
            if (told && !message.empty() && message != last_message)
                std::fprintf(progress, "duopager: %s: %s\n", queue_name(queue).c_str(),
                             message.c_str());
            // Kept only once the waiting notice is out, so that a message already there before it
            // is still shown after it. An empty message is kept too, so one that goes and comes
            // back is told again.
            if (told) last_message = message;
            std::fflush(progress);
        }
        // Also reached after a miss, which gives the print system time to recover before the next
        // look.
        std::this_thread::sleep_for(std::chrono::milliseconds(kLookEveryMs));
    }
}

}  // namespace duopager::print
