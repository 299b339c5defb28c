// What the print system says about a printer (libcups): the queue that
// --printer, PRINTER or the default names, the paper sizes it offers, and
// for the paper to print on its own name for it, its exact size and the
// border it cannot print on.
#pragma once

#include <string>
#include <vector>

#include "print/options.h"

namespace duopager::print {

enum class Reach {
    kAsked,      // the printer answered
    kNoServer,   // no print system answers (no cupsd)
    kNoQueue,    // the print system has no such queue
    kNoDefault,  // no queue named, and the print system has no default
    kNoAnswer,   // the queue is there, but its printer's facts could not be had
    kNoModule,   // the print module could not be loaded (system.h): `why` says why
};

struct Printer {
    Reach reach = Reach::kNoServer;
    std::string queue;  // as named; once asked, as the print system names it ("Q/instance")
    std::string why;    // kNoServer: where the server was looked for; kNoAnswer: the print
                        // system's reason
    bool has_paper = false;
    Sheet sheet;  // has_paper: the printer's media for the paper; the label is the paper's
    std::vector<std::string> offered;  // the sizes it offers, named for the user, each once
};

// Asks the print system about `queue` (empty: the default, as lp takes it)
// and finds its media for `paper`, matched by size through the PWG names.
// (Through the print module, system.h.)
Printer ask_printer(const std::string& queue, const Paper& paper);

// Why the printer could not be asked, as part of a sentence: "there is no
// printer Q", "no print system answers at /run/cups/cups.sock", ...;
// "" when it was asked.
std::string not_asked_text(const Printer& printer);

// "the printer Q has no A5 paper; it has: A4, Letter, ..." for a printer that
// was asked and lacks the paper labelled `label`.
std::string lacks_paper_text(const Printer& printer, const std::string& label);

}  // namespace duopager::print
