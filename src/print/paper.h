// Paper sizes from the system's paper library (libpaper): a paper by name,
// the system's paper (the PAPERSIZE variable, else the file that PAPERCONF
// or /etc/papersize names, else the library's default), and every paper
// the library knows.
#pragma once

#include <string>
#include <vector>

#include "print/options.h"

namespace duopager::print {

// The paper named `name` (any letter case, as libpaper knows it: "a4",
// "letter", "legal", ...); false when there is none of that name.
bool find_paper(const std::string& name, Paper& paper);

// The paper that the system is set to use; false when that paper is
// unknown.  PAPERSIZE set but empty counts as not set, as for the paper
// library's own commands.
bool system_paper(Paper& paper);

// Every paper the library knows, in its own order.
std::vector<Paper> known_papers();

}  // namespace duopager::print
