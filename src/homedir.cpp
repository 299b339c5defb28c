/*
 * Turns a leading tilde into the home folder, which is looked up only for names that need it.
 */
#include "homedir.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace duopager {

const char* home_folder() {
    const char* home = std::getenv("HOME");
    // An empty HOME counts as unset.
    if (home != nullptr && home[0] != '\0') return home;
    const passwd* entry = ::getpwuid(::getuid());
    return entry != nullptr && entry->pw_dir != nullptr ? entry->pw_dir : nullptr;
}

bool expand_home(const char* name, char* out, std::size_t size) {
    const char* home = nullptr;
    if (name[0] == '~' && (name[1] == '\0' || name[1] == '/')) home = home_folder();
    // When no home folder is found, the name is copied with its tilde.
    const int n = home != nullptr ? std::snprintf(out, size, "%s%s", home, name + 1)
                                  : std::snprintf(out, size, "%s", name);
    // snprintf's count leaves out the terminator, so n equal to size is already cut.
    return n >= 0 && static_cast<std::size_t>(n) < size;
}

}  // namespace duopager
