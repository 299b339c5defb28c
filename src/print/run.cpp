#include "print/run.h"

#include <unistd.h>

#include <algorithm>

#include "base/output.h"
#include "pages/page.h"
#include "print/send.h"

namespace duopager::print {

Job job_of(const RunRecord& record, const Settings& settings) {
    Job job;
    job.odd_name = record.odd.name;
    job.even_name = record.even.name;
    job.odd_pages = record.odd.pages;
    job.even_pages = record.even.pages;
    if (record.odd.pages > 0 && record.even.pages > 0)
        job.first_page = std::min(record.odd.first, record.even.first);
    else
        job.first_page = record.odd.pages > 0 ? record.odd.first : record.even.first;
    job.full_length = pages::full_length(settings);
    job.widest = record.widest;
    return job;
}

int after_run(const RunRecord& record, const Settings& settings, const Request& request,
              std::FILE* out) {
    if (!record.done) return 0;
    const Job job = job_of(record, settings);
    Paper paper;
    std::string why;
    if (!request_paper(request, paper, why)) {
        std::fprintf(out, "\nNo print commands: %s; name one with --paper=NAME.\n", why.c_str());
        base::flush(out);
        return request.print ? 1 : 0;
    }
    // One layout for the commands that the summary shows and those --print sends.
    const Layout layout = layout_for(job.full_length, job.widest, paper);
    write_instructions(request, job, layout, out);
    base::flush(out);
    if (!request.print) return 0;

    const int tty = open_terminal();
    if (tty < 0 && job.odd_pages > 0 && job.even_pages > 0) {
        std::fprintf(stderr, "duopager: --print: no terminal to ask on between the two sides; nothing printed\n");
        return 1;
    }
    const int status = print_job(request, job, layout, tty);
    if (tty >= 0) ::close(tty);
    return status;
}

}  // namespace duopager::print
