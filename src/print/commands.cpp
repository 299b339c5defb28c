#include "print/commands.h"

#include <cstdio>

#include "base/shown.h"
#include "print/paper.h"

namespace duopager::print {
namespace {

// Characters that a shell takes as themselves.
bool plain_word(const std::string& w) {
    if (w.empty()) return false;
    for (const char c : w) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                        c == '.' || c == '_' || c == '-' || c == '/' || c == '=' || c == ',' ||
                        c == '+' || c == ':' || c == '@' || c == '%';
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

std::vector<std::string> lp_command(const Request& request, const Layout& layout,
                                    const std::string& file, bool even) {
    std::vector<std::string> words = {"lp"};
    if (!request.printer.empty()) {
        words.push_back("-d");
        words.push_back(request.printer);
    }
    for (const std::string& w : option_words(layout)) words.push_back(w);
    if (even && request.reverse_even) {
        words.push_back("-o");
        words.push_back("outputorder=reverse");
    }
    words.push_back(file_argument(file));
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

std::string turn_stack_text(const Job& job) {
    std::string text =
        job.odd_pages > job.even_pages
            ? "Take the printed stack, take its last sheet off (the odd file has one page more), "
              "turn the rest over and put it back in the tray."
            : "Take the printed stack, turn it over and put it back in the tray.";
    if (job.first_page % 2 == 0)
        text += " The first page (" + std::to_string(job.first_page) +
                ") is even, the back of a sheet with no front: put one blank sheet in the tray "
                "so that it is taken before the stack.";
    return text;
}

void write_instructions(const Request& request, const Job& job, const Layout& layout,
                        std::FILE* out) {
    if (job.odd_pages == 0 && job.even_pages == 0) return;
    std::fprintf(out, "\nTo print on both sides (%s, %d lines a side, %d columns):\n",
                 layout.media.c_str(), layout.lines, layout.columns);
    std::fputs(warnings(layout, job.full_length, job.widest).c_str(), out);
    int step = 1;
    if (job.odd_pages > 0)
        std::fprintf(out, "  %d. %s\n", step++, shell_text(lp_command(request, layout, job.odd_name, false)).c_str());
    if (job.even_pages == 0) {
        std::fprintf(out, "  The even file is empty: nothing prints on the backs.\n");
        return;
    }
    if (job.odd_pages > 0) std::fprintf(out, "  %d. %s\n", step++, turn_stack_text(job).c_str());
    std::fprintf(out, "  %d. %s\n", step, shell_text(lp_command(request, layout, job.even_name, true)).c_str());
}

}  // namespace duopager::print
