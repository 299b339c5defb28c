/*
 * Turns the odd and even page files into PDFs through a function table that is linked in or loaded
 * at run time, then writes the commands that print them and, on request, prints them.
 * print_pdf_run() drives this: it builds a job for each side that has pages, takes the geometry
 * from the sheet's printable area, and reads each outcome back from the same vector that
 * render_pdfs() was given. Commands are written once no PDF has failed.
 */
#include "print/pdf_pages.h"

#include "base/module.h"
#include "base/output.h"
#include "base/shown.h"

// Defined where the renderer is linked in; null elsewhere, where it is loaded.
extern "C" const void* duopager_pdf_system() __attribute__((weak));

namespace duopager::print {
namespace {

const PdfSystem* pdf_system(std::string& why) {
    // The weak symbol is handed over as an address, not called here, because it is null where the
    // renderer is not linked in.
    return base::module_table<PdfSystem>(duopager_pdf_system, kPdfModuleFile, kPdfModuleEntry, why);
}

// "A4, PDF pages of 66 lines at 8.7 points": the heading's text.
std::string pdf_summary(const Sheet& sheet, std::int64_t full_length, const pdf::Report& report) {
    char size[32];
    std::snprintf(size, sizeof size, "%.1f", report.font_size);
    std::string text = sheet.label + ", PDF pages of " + std::to_string(full_length) +
                       (full_length == 1 ? " line" : " lines");
    // A font size of 0 leaves the size out of the heading; 8.66 would read "8.7".
    if (report.font_size > 0) text += std::string(" at ") + size + " points";
    return text;
}

}  // namespace

void render_pdfs(std::vector<pdf::Job>& jobs, const pdf::Geometry& geometry) {
    std::string why;
    if (const PdfSystem* s = pdf_system(why)) {
        s->render(jobs, geometry, {});
        return;
    }
    // Marking every job lets print_pdf_run() report a missing module through the same loop as a
    // failed write.
    for (pdf::Job& j : jobs) {
        j.result = pdf::Result::kCantWrite;
        j.report.reason = "the PDF library could not be loaded (" + why + ")";
    }
}

pdf::Geometry pdf_geometry(const Sheet& sheet, std::int64_t full_length) {
    const Area a = printable_area(sheet);
    pdf::Geometry g;
    g.paper_width = sheet.width;
    g.paper_height = sheet.height;
    g.top = a.y;
    g.left = a.x;
    // An Area holds a corner and a size, so the far margins are what remains: 842 - 18 - 806 gives
    // 18.
    g.bottom = sheet.height - a.y - a.height;
    g.right = sheet.width - a.x - a.width;
    g.full_length = std::max<std::int64_t>(1, full_length);
    return g;
}

int print_pdf_run(const Job& job, const Request& request, const Target& target, std::FILE* out) {
    // Only the copy gets the PDF names; `job` keeps the page files' names, which the renderer
    // reads.
    Job pdfs = job;
    pdfs.odd_name += ".pdf";
    pdfs.even_name += ".pdf";
    std::vector<pdf::Job> jobs;
    const auto add = [&jobs](const std::string& page_file, const std::string& pdf_file) {
        pdf::Job j;
        j.page_file = page_file;
        j.pdf_file = pdf_file;
        jobs.push_back(j);
    };
    // The heading below reads jobs.front(), so at least one side must have pages.
    if (job.odd_pages > 0) add(job.odd_name, pdfs.odd_name);
    if (job.even_pages > 0) add(job.even_name, pdfs.even_name);
    render_pdfs(jobs, pdf_geometry(target.sheet, job.full_length));

    std::string warned;
    bool failed = false;
    for (const pdf::Job& j : jobs) {
        if (j.result == pdf::Result::kWritten) {
            warned += pdf::warnings(j.pdf_file, j.report);
            continue;
        }
        std::fprintf(
            stderr, "duopager: %s\n",
            base::shown(pdf::message(j.result, j.page_file, j.pdf_file, j.report)).c_str());
        failed = true;
    }
    // Checked after the loop, so that each failed PDF is reported first.
    if (failed) return 1;
    warned = base::shown(warned);
    // A warning's lines keep their line ends.
    for (std::size_t at; (at = warned.find("\\012")) != std::string::npos;)
        warned.replace(at, 4, "\n");

    const std::vector<Side> sides = sides_of(pdfs, request,
                                             {{"document-format", "application/pdf"},
                                              {"media", target.sheet.media},
                                              {"print-scaling", "none"}});
    write_instructions(pdfs, request,
                       pdf_summary(target.sheet, job.full_length, jobs.front().report), sides,
                       warned + target.note, out);
    base::flush(out);
    if (!request.print) return 0;
    return print_sides_on(target, pdfs, request, sides, warned);
}

}  // namespace duopager::print
