/*
 * Turns a finished run into print instructions for the summary and, with --print, into jobs on the
 * printer. The run record and settings are condensed into a Job; the requested paper and the
 * printer's answer give a Target, whose sheet fixes the layout. Missing paper, an empty run, a
 * printer without the paper and PDF output each leave early, in that order. Otherwise the
 * instructions are written and flushed before anything is sent.
 */
#include "print/run.h"

#include <unistd.h>

#include <algorithm>

#include "base/output.h"
#include "base/shown.h"
#include "pages/page.h"
#include "print/pdf_pages.h"
#include "print/pwg.h"
#include "print/send.h"

namespace duopager::print {

Job job_of(const RunRecord& record, const Settings& settings) {
    Job job;
    job.odd_name = record.odd.name;
    job.even_name = record.even.name;
    job.odd_pages = record.odd.pages;
    job.even_pages = record.even.pages;
    // A side without pages has no say in the first page: with no odd pages and an even side
    // starting at 2, the result is 2. When both have pages, starting at 1 and 2, it is 1.
    if (record.odd.pages > 0 && record.even.pages > 0)
        job.first_page = std::min(record.odd.first, record.even.first);
    else
        job.first_page = record.odd.pages > 0 ? record.odd.first : record.even.first;
    job.full_length = pages::full_length(settings);
    job.widest = record.widest;
    return job;
}

Target aim(const Request& request, const Paper& paper) {
    Target t;
    t.printer = ask_printer(request.printer, paper);
    t.sheet = paper_sheet(paper);
    if (t.printer.reach == Reach::kAsked) {
        // Where the printer lacks the paper, the sheet from the paper library stays, and
        // print_run() takes its label for the message.
        if (t.printer.has_paper) t.sheet = t.printer.sheet;
        return t;
    }
    t.note = "Note: the printer could not be asked: " + base::shown(not_asked_text(t.printer)) +
             ". The commands are for " + t.sheet.label + " as the paper library gives it.\n";
    return t;
}

int print_sides_on(const Target& target, const Job& job, const Request& request,
                   const std::vector<Side>& sides, const std::string& warnings) {
    if (target.printer.reach != Reach::kAsked) {
        std::fprintf(stderr, "duopager: %s; nothing printed, the page files are kept\n",
                     base::shown(not_asked_text(target.printer)).c_str());
        return 1;
    }
    const int tty = open_terminal();
    // A single side needs no question, so it prints without a terminal too; two sides are refused
    // before the first is sent, rather than left half done.
    if (tty < 0 && sides.size() == 2) {
        std::fprintf(
            stderr,
            "duopager: --print: no terminal to ask on between the two sides; nothing printed\n");
        return 1;
    }
    std::fputs(warnings.c_str(), stderr);
    const int status = print_sides(target.printer.queue, sides, turn_pile_text(job, request), tty);
    if (tty >= 0) ::close(tty);
    return status;
}

int print_run(const Job& job, const Request& request, std::FILE* out) {
    Paper paper;
    std::string why;
    if (!request_paper(request, paper, why)) {
        std::fprintf(out, "\nNo print commands: %s; name one with --paper=NAME.\n",
                     base::shown(why).c_str());
        base::flush(out);
        // Without --print, missing commands do not turn the exit status into a failure.
        return request.print ? 1 : 0;
    }
    if (job.odd_pages == 0 && job.even_pages == 0) return 0;  // an empty source: nothing to print

    const Target target = aim(request, paper);
    // A printer that could not be asked passes this test: commands can still be shown for the
    // library's sheet, and print_sides_on() refuses to send.
    if (target.printer.reach == Reach::kAsked && !target.printer.has_paper) {
        const std::string lacks = base::shown(lacks_paper_text(target.printer, target.sheet.label));
        if (request.print) {
            std::fprintf(stderr, "duopager: %s\n", lacks.c_str());
            return 1;
        }
        std::fprintf(
            out, "\nNo print commands: %s; name another with --paper=NAME or --printer=QUEUE.\n",
            lacks.c_str());
        base::flush(out);
        return 0;
    }

    if (request.pdf) return print_pdf_run(job, request, target, out);

    // One layout for the commands that the summary shows and those --print sends.
    const Layout layout = layout_for(job.full_length, job.widest, target.sheet);
    const std::vector<Side> sides = sides_of(job, request, layout_options(layout));
    const std::string warned = warnings(layout, job.full_length, job.widest);
    write_instructions(job, request, layout_summary(layout), sides,
                       warned + target.note + pitch_note(layout, job.widest), out);
    base::flush(out);
    if (!request.print) return 0;
    return print_sides_on(target, job, request, sides, warned);
}

int after_run(const RunRecord& record, const Settings& settings, const Request& request,
              std::FILE* out) {
    if (!record.done) return 0;
    return print_run(job_of(record, settings), request, out);
}

}  // namespace duopager::print
