// Paper sizes from the system's paper library (libpaper): a paper by name,
// or the system's paper (the PAPERSIZE variable, else /etc/papersize, else
// the library's default).
#pragma once

#include <string>

#include "print/options.h"

namespace duopager::print {

// The paper named `name` (any letter case, as libpaper knows it: "a4",
// "letter", "legal", ...); false when there is none of that name.
bool find_paper(const std::string& name, Paper& paper);

// The paper that the system is set to use; false when that paper is unknown.
bool system_paper(Paper& paper);

}  // namespace duopager::print
