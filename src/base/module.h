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

}  // namespace base
