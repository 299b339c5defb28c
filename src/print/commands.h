// Printing a finished run on both sides: the two lp commands with the
// options that give one page per sheet side (options.h), what to do
// between them (stacking.h), and the request that --print and its
// companions make.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "print/options.h"
#include "print/sheets.h"

namespace duopager::print {

// What the command line asks of printing.
struct Request {
    bool print = false;         // --print: send both files after the run
    std::string printer;        // --printer=QUEUE; empty: PRINTER, else the default
    std::string paper;          // --paper=NAME; empty: the system's paper
    bool reverse_even = false;  // --reverse-even: the even pages last to first
    bool pdf = false;           // --pdf: PDFs of the page files, printed instead of them
    Sheets sheets;              // --sheets=LIST: only these sheets (sheets.h); empty: all
};

// A finished run, as printing needs it.
struct Job {
    std::string odd_name, even_name;
    std::int64_t odd_pages = 0, even_pages = 0;
    std::int64_t first_page = 1;   // the number of the document's first page
    std::int64_t full_length = 0;  // lines of a full page: page length + header + footer
    std::uint64_t widest = 0;      // columns of the widest line written
};

// One page file as it is printed: the file and its job options.
struct Side {
    std::string file;
    std::vector<Option> options;
};

// The paper of `request` (or the system's); false, with `why` set, when
// the paper library does not know it.
bool request_paper(const Request& request, Paper& paper, std::string& why);

// The sides of `job` in the order they print (the odd file first; a file
// with no pages left out), each with `options`; the even side also last to
// first (outputorder=reverse) when `request` says so; with --sheets, each
// side with the pages of those sheets (page-ranges), a side with none of
// them left out.
std::vector<Side> sides_of(const Job& job, const Request& request,
                           const std::vector<Option>& options);

// The lp command for one side: its argument vector, program first.
std::vector<std::string> lp_command(const Request& request, const Side& side);

// The command as the user types it into a shell: words quoted as needed.
std::string shell_text(const std::vector<std::string>& words);

// The same in lines of at most `width` columns, each but the last ended
// with " \" and the next indented by `indent` blanks (an option and its
// value kept on one line), after `first` columns of the first line.
std::string wrapped_shell_text(const std::vector<std::string>& words, std::size_t first,
                               std::size_t indent, std::size_t width);

// What to do with the printed pile before the even side, as sentences.
std::string turn_pile_text(const Job& job, const Request& request);

// "A4, 66 lines a side, 77 columns": what `layout` gives, for the heading.
std::string layout_summary(const Layout& layout);

// The print section of the summary for `sides` of `job`: the heading with
// `what` (layout_summary()), `notes` (whole lines: warnings and notes; ""
// for none), the commands in order and what to do between them.
void write_instructions(const Job& job, const Request& request, const std::string& what,
                        const std::vector<Side>& sides, const std::string& notes, std::FILE* out);

}  // namespace duopager::print
