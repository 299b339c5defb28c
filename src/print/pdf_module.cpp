// The PDF module's table (print/pdf_pages.h): the module's entry, also in a
// build that links the renderer in (the tests).
#include "print/pdf_pages.h"

namespace duopager::print {
namespace {

constexpr PdfSystem kPdfSystem = {pdf::render};

}  // namespace
}  // namespace duopager::print

extern "C" __attribute__((visibility("default"))) const void* duopager_pdf_system() {
    return &duopager::print::kPdfSystem;
}
