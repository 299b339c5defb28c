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

// PAPERSIZE set to nothing, taken out of the environment while the paper
// library reads it (which would take the empty name for a paper's), and
// put back as it was.
class EmptyPaperSizeAside {
  public:
    EmptyPaperSizeAside() {
        const char* value = std::getenv("PAPERSIZE");
        aside_ = value != nullptr && *value == '\0';
        if (aside_) ::unsetenv("PAPERSIZE");
    }
    ~EmptyPaperSizeAside() {
        if (aside_) ::setenv("PAPERSIZE", "", 1);
    }
    EmptyPaperSizeAside(const EmptyPaperSizeAside&) = delete;
    EmptyPaperSizeAside& operator=(const EmptyPaperSizeAside&) = delete;

  private:
    bool aside_;
};

Paper paper_of(const struct paper* p) {
    return {papername(p), paperpswidth(p), paperpsheight(p)};
}

bool look_up(const char* name, Paper& paper) {
    const struct paper* p = paperinfo(name);
    if (p == nullptr) return false;
    paper = paper_of(p);
    return true;
}

}  // namespace

bool find_paper(const std::string& name, Paper& paper) {
    const Library library;
    return !name.empty() && look_up(name.c_str(), paper);
}

bool system_paper(Paper& paper) {
    const Library library;
    char* name = nullptr;
    {
        const EmptyPaperSizeAside aside;
        name = systempapername();
    }
    const bool found = look_up(name != nullptr && *name != '\0' ? name : defaultpapername(), paper);
    std::free(name);
    return found;
}

std::vector<Paper> known_papers() {
    const Library library;
    std::vector<Paper> papers;
    for (const struct paper* p = paperfirst(); p != nullptr; p = papernext(p))
        papers.push_back(paper_of(p));
    return papers;
}

}  // namespace duopager::print
