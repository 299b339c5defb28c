// The print system (libcups) in a module of its own, duopager-print.so,
// loaded the first time the program needs it (base/module.h): the
// libraries behind it are many, so the program starts, shows its help and
// its form, and runs a job without them, even in a process with little
// address space.  A build that links the module's calls in (the tests)
// uses them directly.
//
// The functions that reach the print system, declared where they belong
// (pwg.h, printer.h, jobs.h), are this table's entries; where the module
// cannot be loaded they say so in their own terms.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "print/jobs.h"
#include "print/printer.h"
#include "print/pwg.h"

namespace duopager::print {

struct System {
    PwgSize (*pwg_size_of)(double width_points, double height_points);
    PwgSize (*pwg_size_named)(const std::string& name);
    Printer (*ask_printer)(const std::string& queue, const Paper& paper);
    int (*submit)(const std::string& queue, const std::string& file,
                  const std::vector<Option>& options, std::string& why);
    bool (*look_job)(const std::string& queue, int id, JobStatus& status, std::string& why);
};

// The module's table, loaded once; null, with `why` set, when it cannot be.
const System* print_system(std::string& why);

// The module's file name, and the name of the function that gives its table.
inline constexpr const char* kModuleFile = "duopager-print.so";
inline constexpr const char* kModuleEntry = "duopager_print_system";

}  // namespace duopager::print

// The module's entry; defined in the module (and in builds that link it in).
extern "C" const void* duopager_print_system();
