#include "print/paper.h"

#include <paper.h>

#include <cstdlib>

namespace duopager::print {
namespace {

// libpaper's tables, open for one look-up.
struct Library {
    Library() { paperinit(); }
    ~Library() { paperdone(); }
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;
};

bool look_up(const char* name, Paper& paper) {
    const struct paper* p = paperinfo(name);
    if (p == nullptr) return false;
    paper.name = papername(p);
    paper.width = paperpswidth(p);
    paper.height = paperpsheight(p);
    return true;
}

}  // namespace

bool find_paper(const std::string& name, Paper& paper) {
    const Library library;
    return !name.empty() && look_up(name.c_str(), paper);
}

bool system_paper(Paper& paper) {
    const Library library;
    char* name = systempapername();
    const bool found = look_up(name != nullptr ? name : defaultpapername(), paper);
    std::free(name);
    return found;
}

}  // namespace duopager::print
