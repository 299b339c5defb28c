// A module of the program's own (a shared object beside the program, or in
// its library folder after make install), loaded when first needed: the
// print system's and the PDF renderer's libraries are many, and the
// program starts, shows its help and its form and runs a job without them.
#pragma once

#include <string>

namespace base {

// Loads the module `file` and returns what its function `entry` (of type
// `const void* ()`) gives; null, with `why` set, when it cannot be loaded.
// Looks beside the program (the build folder), then in ../lib/duopager/.
const void* load_module(const char* file, const char* entry, std::string& why);

// A module's table of functions, `Table`, had once for the process: from
// `linked` where the module is linked into the program (its entry, a weak
// symbol that is null elsewhere), else loaded from `file`.  Null, with `why`
// set, when it cannot be had; each Table is one module's.
template <class Table>
const Table* module_table(const void* (*linked)(), const char* file, const char* entry,
                          std::string& why) {
    static std::string failure;
    static const Table* const loaded =
        static_cast<const Table*>(linked ? linked() : load_module(file, entry, failure));
    if (loaded == nullptr) why = failure;
    return loaded;
}

}  // namespace base
