// A finished page file (NAME.odd or NAME.evn) rendered as a PDF, one PDF page
// per page-file page, read as a printer reads it: a page ends at a form feed
// or after `full_length` lines, whichever comes first (pages.h).  Each line
// takes its row of the printable area, which the page's full length fills;
// the text is set in a monospaced font (DejaVu Sans Mono) with fontconfig's
// fallback for characters it lacks, each character in one column, TABs at
// 8-column stops, nothing wrapped.  The font size is the largest that fits
// both the row pitch and the widest line, up to kLargestSize, but no
// smaller than kSmallestSize for the width: lines wider than that are cut
// at the right margin (and reported).  Page files rendered together (the odd and the even one)
// share one font size, that of the widest line of them all, so that the two sides of a sheet match;
// they are rendered side by side, on threads of their own.
//
// Rendering never touches the page file.  The PDF is written under a
// temporary name in its own folder and renamed into place when complete; on
// any outcome but Result::kWritten no file is left at the PDF's name (a PDF of
// an earlier run is removed too, since it would no longer match the page
// file).  The same page files and geometry give the same bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/stop.h"

namespace duopager::pdf {

// The paper and the part of it that is printed on, in points.
struct Geometry {
    double paper_width = 0, paper_height = 0;
    double top = 0, bottom = 0, left = 0, right = 0;  // unprintable margins
    std::int64_t full_length = 0;                     // lines a page, at least 1
};

inline constexpr double kSmallestSize = 6;        // points: about 20 characters per inch
inline constexpr double kLargestSize = 12;        // points: a short page's rows are far apart,
                                                  // its type the size of a typewriter's
inline constexpr std::size_t kListedMissing = 4;  // characters without a glyph named by warnings()

enum class Result {
    kWritten,    // the PDF is complete at its name
    kEmpty,      // the page file has no pages: no PDF (a PDF must have a page)
    kCantRead,   // the page file can't be read
    kCantWrite,  // the PDF can't be written (or the geometry has no printable area)
    kStopped,    // the stop hook asked to stop
};

struct Report {
    std::int64_t pages = 0;         // pages rendered
    std::uint64_t widest = 0;       // columns of the widest line, trailing blanks aside
    double font_size = 0;           // points
    double cell = 0;                // the width of a column, points
    std::uint64_t columns = 0;      // columns that fit in the printable width
    std::int64_t cut_lines = 0;     // lines wider than `columns`, cut at the right margin
    std::vector<char32_t> missing;  // characters that no font has a glyph for, ascending
    int error = 0;                  // errno of a failure, 0 when it has none
    std::string reason;             // the failure's text: strerror(error) or the library's
};

// Asked before each page, from the thread that renders it (so it may only
// read what such a thread may: an atomic flag); true stops the render.
using StopHook = base::StopHook;

struct Job {
    std::string page_file, pdf_file;
    Result result = Result::kWritten;  // filled by render()
    Report report;                     // filled by render()
};

// Renders each job's page file as its PDF on `geometry`, all in one font
// size.  Each job's outcome is its own: one that fails leaves the others be.
void render(std::vector<Job>& jobs, const Geometry& geometry, StopHook stop = {});

// Renders the page file `page_file` alone as the PDF `pdf_file`.
Result render(const std::string& page_file, const std::string& pdf_file, const Geometry& geometry,
              Report& report, StopHook stop = {});

// What the user is told of an outcome other than written: "Can't read NAME:
// reason", "Can't write NAME.pdf: reason", ...; "" for written.
std::string message(Result result, const std::string& page_file, const std::string& pdf_file,
                    const Report& report);

// The warnings of a written PDF, whole lines each starting with "Warning: "
// ("" when there are none): lines cut at the right margin, characters
// printed as empty boxes.
std::string warnings(const std::string& pdf_file, const Report& report);

}  // namespace duopager::pdf
