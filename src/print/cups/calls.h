// The print system's calls as libcups makes them, inside the print module
// (print/system.h): the table's entries before they are entries.
#pragma once

#include <string>
#include <vector>

#include "print/jobs.h"
#include "print/printer.h"
#include "print/pwg.h"

namespace duopager::print::cups {

PwgSize pwg_size_of(double width_points, double height_points);
PwgSize pwg_size_named(const std::string& name);
Printer ask_printer(const std::string& queue, const Paper& paper);
int submit(const std::string& queue, const std::string& file, const std::vector<Option>& options,
           std::string& why);
bool look_job(const std::string& queue, int id, JobStatus& status, std::string& why);

}  // namespace duopager::print::cups
