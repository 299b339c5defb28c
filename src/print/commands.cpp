#include "print/commands.h"

#include <cstdio>

#include "base/shown.h"
#include "print/paper.h"
#include "print/stacking.h"

namespace duopager::print {
namespace {

// Characters that a shell takes as themselves.
bool plain_word(const std::string& w) {
    if (w.empty()) return false;
    for (const char c : w) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-' || c == '/' ||
                        c == '=' || c == ',' || c == '+' || c == ':' || c == '@' || c == '%';
        if (!ok) return false;
    }
    return true;
}

// A page file name as lp's argument: one that starts with "-" would be
// taken for an option.
std::string file_argument(const std::string& file) {
    return !file.empty() && file[0] == '-' ? "./" + file : file;
}

}  // namespace

bool request_paper(const Request& request, Paper& paper, std::string& why) {
    if (!request.paper.empty()) {
        if (find_paper(request.paper, paper)) return true;
        why = "unknown paper '" + request.paper + "'";
        return false;
    }
    if (system_paper(paper)) return true;
    why = "the system's paper size is unknown (PAPERSIZE, /etc/papersize)";
    return false;
}

std::vector<Side> sides_of(const Job& job, const Request& request,
                           const std::vector<Option>& options) {
    std::vector<Side> sides;
    if (job.odd_pages > 0) sides.push_back({job.odd_name, options});
    if (job.even_pages > 0) {
        sides.push_back({job.even_name, options});
        if (request.reverse_even) sides.back().options.push_back({"outputorder", "reverse"});
    }
    return sides;
}

std::vector<std::string> lp_command(const Request& request, const Side& side) {
    std::vector<std::string> words = {"lp"};
    if (!request.printer.empty()) {
        words.push_back("-d");
        words.push_back(request.printer);
    }
    for (const std::string& w : option_words(side.options)) words.push_back(w);
    words.push_back(file_argument(side.file));
    return words;
}

// A word with control bytes (or bytes that are no character), which must
// not reach a terminal raw, quoted as $'...' with those bytes as octal
// escapes: pasted into bash, zsh or ksh, it still names the same file.
std::string dollar_quoted(const std::string& w) {
    std::string text = "$'";
    for (std::size_t at = 0; at < w.size();) {
        const std::size_t n = base::plain_at(w, at);
        if (n == 0) {
            char code[5];
            std::snprintf(code, sizeof code, "\\%03o", static_cast<unsigned char>(w[at]));
            text += code;
            ++at;
            continue;
        }
        if (w[at] == '\\' || w[at] == '\'') text += '\\';
        text.append(w, at, n);
        at += n;
    }
    return text + "'";
}

std::string shell_text(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& w : words) {
        if (!text.empty()) text += ' ';
        if (plain_word(w)) {
            text += w;
            continue;
        }
        if (base::needs_showing(w)) {
            text += dollar_quoted(w);
            continue;
        }
        text += '\'';
        for (const char c : w) text += c == '\'' ? std::string("'\\''") : std::string(1, c);
        text += '\'';
    }
    return text;
}

std::string turn_pile_text(const Job& job, const Request& request) {
    return stacking_text(
        stacking_for(job.odd_pages, job.even_pages, job.first_page, request.reverse_even),
        job.first_page);
}

std::string layout_summary(const Layout& layout) {
    return layout.label + ", " + std::to_string(layout.lines) + " lines a side, " +
           std::to_string(layout.columns) + " columns";
}

void write_instructions(const Job& job, const Request& request, const std::string& what,
                        const std::vector<Side>& sides, const std::string& notes, std::FILE* out) {
    if (sides.empty()) return;
    std::fprintf(out, "\nTo print on %s (%s):\n", sides.size() == 2 ? "both sides" : "one side",
                 what.c_str());
    std::fputs(notes.c_str(), out);
    int step = 1;
    std::fprintf(out, "  %d. %s\n", step++, shell_text(lp_command(request, sides[0])).c_str());
    if (sides.size() == 2) {
        std::fprintf(out, "  %d. %s\n", step++, turn_pile_text(job, request).c_str());
        std::fprintf(out, "  %d. %s\n", step, shell_text(lp_command(request, sides[1])).c_str());
    } else if (job.even_pages == 0) {
        std::fprintf(out, "  The even file is empty: nothing prints on the backs.\n");
    }
}

}  // namespace duopager::print
