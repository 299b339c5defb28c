// Asking the printer ahead of the summary: what the printer says of its
// paper does not depend on the run, and asking (loading the print module,
// a round trip to the print system) takes a few milliseconds, so a run
// from the command line asks on a thread of its own while it composes.
// The answer is the one asking after the run would give.
#pragma once

#include "print/commands.h"
#include "print/run.h"

namespace duopager::print {

// Starts asking about the paper and the printer of `request`; does nothing
// where no thread can be had (the summary asks then).
void ask_ahead(const Request& request);

// Waits for the answer asked ahead; false when none was asked.
bool take_ahead(Paper& paper, bool& paper_known, std::string& why, Target& target);

// Whether the answer asked ahead is still coming: a program that ends
// before its summary does not wait for it.
bool asking_ahead();

}  // namespace duopager::print
