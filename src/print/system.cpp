/*
 * Forwards print system calls to a table of functions fetched from a module. Each wrapper asks
 * print_system() for the table first, and when there is none it returns a failure in its own
 * result type, so that callers need no separate check for the module.
 */
#include "print/system.h"

#include "base/module.h"

// Defined where the module is linked in; null elsewhere, where it is loaded.
extern "C" const void* duopager_print_system() __attribute__((weak));

namespace duopager::print {

const System* print_system(std::string& why) {
    return base::module_table<System>(duopager_print_system, kModuleFile, kModuleEntry, why);
}

PwgSize pwg_size_of(double width_points, double height_points) {
    std::string why;
    // The reason for a missing module is dropped here; the caller gets a value-initialized PwgSize
    // instead.
    const System* s = print_system(why);
    return s ? s->pwg_size_of(width_points, height_points) : PwgSize{};
}

PwgSize pwg_size_named(const std::string& name) {
    std::string why;
    const System* s = print_system(why);
    return s ? s->pwg_size_named(name) : PwgSize{};
}

Printer ask_printer(const std::string& queue, const Paper& paper) {
    std::string why;
    if (const System* s = print_system(why)) return s->ask_printer(queue, paper);
    Printer p;
    // This differs from kAsked, so aim() keeps the paper library's sheet and print_sides_on()
    // sends nothing.
    p.reach = Reach::kNoModule;
    p.queue = queue;
    p.why = why;
    return p;
}

int submit(const std::string& queue, const std::string& file, const std::vector<Option>& options,
           std::string& why) {
    std::string failure;
    if (const System* s = print_system(failure)) return s->submit(queue, file, options, why);
    why = "the print library could not be loaded (" + failure + ")";
    // print_sides() takes 0 as not sent and shows why.
    return 0;
}

bool look_job(const std::string& queue, int id, JobStatus& status, std::string& why) {
    std::string failure;
    if (const System* s = print_system(failure)) return s->look_job(queue, id, status, why);
    why = "the print library could not be loaded (" + failure + ")";
    return false;
}

}  // namespace duopager::print
