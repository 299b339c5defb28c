/*
 * Turns a finished job and a print request into lp commands and the text that walks the user
 * through them. sides_of() picks the files and adds page ranges and order to their options,
 * lp_command() makes an argument vector of a side, and shell_text() or wrapped_shell_text() quotes
 * it for pasting. write_instructions() puts these together with the advice of turn_pile_text(),
 * which belongs between the two commands.
 */
#include "print/commands.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "base/shown.h"
#include "print/paper.h"
#include "print/stacking.h"

namespace duopager::print {
namespace {

// Characters that a shell takes as themselves.
bool plain_word(const std::string& w) {
    // An empty word has to be quoted as '' or the shell would drop the argument.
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
    const auto add = [&](const std::string& file, std::int64_t pages, bool odd) {
        if (pages == 0) return;
        // Pushed first so that the page ranges can be added to the side's own copy of the options;
        // the side is taken off again when the chosen sheets hold none of its pages.
        sides.push_back({file, options});
        if (request.sheets.empty()) return;
        const std::string ranges = page_ranges(request.sheets, odd, pages, job.first_page);
        if (ranges.empty())
            sides.pop_back();
        else
            sides.back().options.push_back({"page-ranges", ranges});
    };
    add(job.odd_name, job.odd_pages, true);
    add(job.even_name, job.even_pages, false);
    // The last side is compared by name because the even side may have been left out, and the odd
    // file must not be reversed in its place.
    if (request.reverse_even && !sides.empty() && sides.back().file == job.even_name)
        sides.back().options.push_back({"outputorder", "reverse"});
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
            // Room for a backslash, three octal digits and the closing NUL; the highest byte, 255,
            // gives \377. With all three digits written, a digit that follows in the word isn't
            // read as part of the escape: byte 27 before a "7" becomes \0337.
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
        // A single quote can't stand inside single quotes, so the quoting is closed, an escaped
        // quote added and the quoting opened again: it's becomes 'it'\''s'.
        for (const char c : w) text += c == '\'' ? std::string("'\\''") : std::string(1, c);
        text += '\'';
    }
    return text;
}

std::string wrapped_shell_text(const std::vector<std::string>& words, std::size_t first,
                               std::size_t indent, std::size_t width) {
    // Units that stay on one line: an option with its value.
    std::vector<std::string> units;
    for (std::size_t k = 0; k < words.size(); ++k) {
        std::string unit = shell_text({words[k]});
        // Takes the value along with its option and steps past it, so that the loop doesn't add it
        // again as a unit of its own.
        if ((words[k] == "-o" || words[k] == "-d") && k + 1 < words.size())
            unit += " " + shell_text({words[++k]});
        units.push_back(unit);
    }
    std::string text;
    std::size_t column = first;
    for (std::size_t k = 0; k < units.size(); ++k) {
        const std::size_t more = units[k].size() + (k > 0 ? 1 : 0);
        // The last unit needs no room for the " \" that would follow it.
        const std::size_t after = k + 1 < units.size() ? 2 : 0;
        // Breaks before a unit that would not fit with its leading blank and, unless it is the
        // last, the " \" after it. At column 70 with a width of 79, a unit of 8 characters fits as
        // the last one (70 + 9 = 79) but moves to the next line otherwise (81). A unit is not
        // split, and the first one stays on the first line.
        if (k > 0 && column + more + after > width) {
            text += " \\\n" + std::string(indent, ' ');
            column = indent;
        } else if (k > 0) {
            text += ' ';
            ++column;
        }
        text += units[k];
        column += units[k].size();
    }
    return text;
}

std::string turn_pile_text(const Job& job, const Request& request) {
    std::int64_t odd = job.odd_pages, even = job.even_pages, first = job.first_page;
    if (!request.sheets.empty()) {
        // Only the pile of those sheets: it starts with a back alone only
        // where the first sheet, a back alone, is among them.
        odd = pages_held(request.sheets, true, job.odd_pages, job.first_page);
        even = pages_held(request.sheets, false, job.even_pages, job.first_page);
        // An even first page is a back alone on sheet 1. Without that sheet the pile starts with a
        // front, so the page number is moved on to an odd one: first page 4 with sheets 2-3 counts
        // as 5.
        if (job.first_page % 2 == 0 && !holds_sheet(request.sheets, 1)) ++first;
    }
    return stacking_text(stacking_for(odd, even, first, request.reverse_even), first);
}

std::string layout_summary(const Layout& layout) {
    return layout.label + ", " + std::to_string(layout.lines) + " lines a side, " +
           std::to_string(layout.columns) + " columns";
}

namespace {

// A command as a step of the instructions: on a terminal, in lines that fit
// it (80 columns at the most), continued with "\" so that it pastes as one.
std::string command_step(int step, const std::vector<std::string>& words, std::FILE* out) {
    const std::string head = "  " + std::to_string(step) + ". ";
    // Zero stands for output that is no terminal, where the command stays on one line.
    std::size_t width = 0;
    if (::isatty(::fileno(out))) {
        width = 80;
        winsize size{};
        // A terminal of 60 columns gives 60; one wider than 80, narrower than 40 or of unknown
        // size leaves the width at 80.
        if (::ioctl(::fileno(out), TIOCGWINSZ, &size) == 0 && size.ws_col >= 40 &&
            size.ws_col < width)
            width = size.ws_col;
    }
    const std::string text =
        width > 0 ? wrapped_shell_text(words, head.size(), head.size() + 2, width - 1)
                  : shell_text(words);
    return head + text + "\n";
}

// Which sheets --sheets prints, and those the pile does not have.
std::string sheets_note(const Job& job, const Request& request) {
    if (request.sheets.empty()) return "";
    // With an even first page, sheet 1 has no front and the odd pages start on sheet 2, hence the
    // one added. Pages 2 to 6 are two odd and three even pages: max(2 + 1, 3) = 3 sheets.
    const std::int64_t all =
        std::max(job.odd_pages + (job.first_page % 2 == 0 ? 1 : 0), job.even_pages);
    std::string listed, beyond;
    for (const auto& [from, to] : request.sheets) {
        listed += (listed.empty() ? "" : ",") + std::to_string(from) +
                  (to > from ? "-" + std::to_string(to) : "");
        // The remark gives the size of the whole pile, so the first range that goes past it is
        // enough to write it once.
        if (to > all && beyond.empty())
            beyond = " The pile has " + std::to_string(all) + (all == 1 ? " sheet" : " sheets") +
                     "; sheets past it print nothing.";
    }
    return "Only sheets " + listed + " (--sheets), both sides." + beyond + "\n";
}

}  // namespace

void write_instructions(const Job& job, const Request& request, const std::string& what,
                        const std::vector<Side>& sides, const std::string& notes, std::FILE* out) {
    if (sides.empty()) return;
    std::fprintf(out, "\nTo print on %s (%s):\n", sides.size() == 2 ? "both sides" : "one side",
                 what.c_str());
    std::fputs(notes.c_str(), out);
    std::fputs(sheets_note(job, request).c_str(), out);
    int step = 1;
    std::fputs(command_step(step++, lp_command(request, sides[0]), out).c_str(), out);
    // Two sides give three steps: print, turn the pile, print again. The step number is counted up
    // as they are written.
    if (sides.size() == 2) {
        std::fprintf(out, "  %d. %s\n", step++, turn_pile_text(job, request).c_str());
        std::fputs(command_step(step, lp_command(request, sides[1]), out).c_str(), out);
    } else if (job.even_pages == 0) {
        std::fprintf(out, "  The even file is empty: nothing prints on the backs.\n");
    }
    // The hint is left out when the user already prints chosen sheets, and for jobs of one or two
    // pages.
    if (request.sheets.empty() && job.odd_pages + job.even_pages > 2)
        std::fputs(
            "  A sheet spoilt (a paper jam)?  Run duopager again with these settings and\n"
            "  --print --sheets=N to print sheet N again (3,7-8 for more sheets).\n",
            out);
}

}  // namespace duopager::print
