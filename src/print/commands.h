// Printing a finished run on both sides: the two lp commands with the
// options that give one page per sheet side (options.h), what to do
// between them, and --print, which runs them, asking on the terminal
// before the second.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "print/options.h"

namespace duopager::print {

// What the command line asks of printing.
struct Request {
    bool print = false;         // --print: send both files with lp after the run
    std::string printer;        // --printer=QUEUE; empty: PRINTER, else lp's default
    std::string paper;          // --paper=NAME; empty: the system's paper
    bool reverse_even = false;  // --reverse-even: the even pages last to first
};

// A finished run, as printing needs it.
struct Job {
    std::string odd_name, even_name;
    std::int64_t odd_pages = 0, even_pages = 0;
    std::int64_t first_page = 1;   // the number of the document's first page
    std::int64_t full_length = 0;  // lines of a full page: page length + header + footer
    std::uint64_t widest = 0;      // columns of the widest line written
};

// The paper of the request (or the system's); false, with `why` set, when
// the paper library does not know it.
bool request_paper(const Request& request, Paper& paper, std::string& why);

// The lp command for one page file: its argument vector, program first.
std::vector<std::string> lp_command(const Request& request, const Layout& layout,
                                    const std::string& file, bool even);

// The command as the user types it into a shell: words quoted as needed.
std::string shell_text(const std::vector<std::string>& words);

// The print section of the summary for the job laid out as `layout`:
// warnings, the two commands in order and what to do between them.
void write_instructions(const Request& request, const Job& job, const Layout& layout,
                        std::FILE* out);

// What to do with the printed stack before the even file, as one sentence.
std::string turn_stack_text(const Job& job);

}  // namespace duopager::print
