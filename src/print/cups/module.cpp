// The print module's table (print/system.h): the module's entry, also in a
// build that links the module's calls in (the tests).
#include "print/cups/calls.h"
#include "print/system.h"

namespace duopager::print {
namespace {

constexpr System kSystem = {cups::pwg_size_of, cups::pwg_size_named, cups::ask_printer,
                            cups::submit, cups::look_job};

}  // namespace
}  // namespace duopager::print

extern "C" __attribute__((visibility("default"))) const void* duopager_print_system() {
    return &duopager::print::kSystem;
}
