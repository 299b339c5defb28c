// --pdf: the page files rendered as PDFs of the program's own (pdf/pdf.h),
// NAME.odd.pdf and NAME.evn.pdf beside them, each page filling the
// printable area of the paper (or of the printer, when one was asked), and
// the print section and --print made with them instead of the page files.
// The renderer lives in a module of its own, duopager-pdf.so, loaded when
// --pdf asks for it (base/module.h).
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "pdf/pdf.h"
#include "print/commands.h"
#include "print/run.h"

namespace duopager::print {

// The PDF module's table.
struct PdfSystem {
    void (*render)(std::vector<pdf::Job>& jobs, const pdf::Geometry& geometry, pdf::StopHook stop);
};
inline constexpr const char* kPdfModuleFile = "duopager-pdf.so";
inline constexpr const char* kPdfModuleEntry = "duopager_pdf_system";

// Renders the jobs through the module; where it cannot be loaded, each job
// fails as an unwritable PDF, with the reason.
void render_pdfs(std::vector<pdf::Job>& jobs, const pdf::Geometry& geometry);

// The geometry of `full_length`-line pages on `sheet`: the paper, and the
// margins of its printable area (options.h).
pdf::Geometry pdf_geometry(const Sheet& sheet, std::int64_t full_length);

// The print section for `job` with PDFs on `target` (aim(), with the paper):
// renders them, writes the commands that print them (document-format
// application/pdf, print-scaling=none, the sheet's media) and with --print
// prints them.  Returns the exit status of this step: 0, or 1 when a PDF
// could not be written (said on standard error), or --print could not print
// or was stopped.
int print_pdf_run(const Job& job, const Request& request, const Target& target, std::FILE* out);

}  // namespace duopager::print

extern "C" const void* duopager_pdf_system();
