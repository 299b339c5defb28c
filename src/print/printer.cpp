/*
 * Words the outcome of asking a printer as sentence fragments, with no capital or full stop, for a
 * caller to build into its message.
 */
#include "print/printer.h"

namespace duopager::print {

std::string not_asked_text(const Printer& p) {
    switch (p.reach) {
        case Reach::kAsked:
            return "";
        case Reach::kNoServer:
            return "no print system answers at " + p.why;
        case Reach::kNoQueue:
            return "there is no printer " + p.queue + " (lpstat -p lists the printers)";
        case Reach::kNoDefault:
            return "there is no default printer (name one with --printer=QUEUE)";
        case Reach::kNoAnswer:
            return "the printer " + p.queue + " could not be asked (" + p.why + ")";
        case Reach::kNoModule:
            return "the print library could not be loaded (" + p.why + ")";
    }
    // Reached only by a value outside the enumerators, as each of them returns above.
    return "";
}

std::string lacks_paper_text(const Printer& p, const std::string& label) {
    std::string text = "the printer " + p.queue + " has no " + label + " paper; it has: ";
    // The comma goes before each size but the first, so none trails: "A4, Letter".
    for (std::size_t k = 0; k < p.offered.size(); ++k) text += (k > 0 ? ", " : "") + p.offered[k];
    if (p.offered.empty()) text += "no paper it names";
    return text;
}

}  // namespace duopager::print
