// "~" and "~/..." at the start of a file name mean the home folder, as in
// the shell: $HOME, or the user's entry in the password database when HOME
// is not set.  "~user" and a "~" further on are left as they are.
#pragma once

#include <cstddef>

namespace duopager {

// The home folder: $HOME, else the user's entry in the password database;
// nullptr when neither gives one.
const char* home_folder();

// Writes `name` with a leading "~" expanded to `out` (`size` bytes).  False
// when the result does not fit.
bool expand_home(const char* name, char* out, std::size_t size);

}  // namespace duopager
