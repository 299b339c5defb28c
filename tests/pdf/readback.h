// PDFs read back as a reader of the printed pages sees them: the page count
// and size from pdfinfo, and each page's lines from the words that
// pdftotext -tsv finds, put back in their rows and columns by their
// positions, so that a word in the wrong row or column shows as a wrong
// line.  And the lines that a page file must print as, from the page-file
// format alone (CR LF line ends, form feeds, full pages of full_length
// lines), for the tests to compare with.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "pdf/pdf.h"

namespace duopager::pdf::testing {

using Lines = std::vector<std::string>;  // UTF-8, trailing blanks and blank lines at the end cut
using Pages = std::vector<Lines>;

// The pages of `bytes` as they must print: TABs to 8-column stops, a byte
// that is no UTF-8 and a control character as U+FFFD, lines cut after
// `columns` characters.
Pages expected_pages(const std::string& bytes, std::int64_t full_length, std::uint64_t columns);

struct Info {
    int pages = -1;  // -1: pdfinfo could not read the file
    double width = 0, height = 0;
};
Info pdf_info(const std::filesystem::path& pdf);

// The pages of `pdf` as pdftotext places its words on `geometry`'s rows and
// on columns `cell` points wide.
Pages read_back(const std::filesystem::path& pdf, const Geometry& geometry, double cell);

// An A4 page with the print commands' margins (22 points top and bottom,
// 18 at the sides) and `full_length` lines.
Geometry a4(std::int64_t full_length = 66);

// A folder of the test's own; skips the test when pdftotext or pdfinfo is
// missing (poppler-utils).
class PdfTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
    std::filesystem::path path(const std::string& name) const { return dir_ / name; }
    // The file names in the folder, sorted.
    std::vector<std::string> files() const;

    std::filesystem::path dir_;
};

}  // namespace duopager::pdf::testing
