/*
 * Works out a page file's printed lines in two independent ways, for tests to compare:
 * expected_pages from the bytes alone, and read_back from the words and positions that pdftotext
 * reports for a PDF. Both build their lines as UTF-32, so that an index into a line is a column,
 * and both finish through trimmed, since a PDF's words can't show trailing blanks. PdfTest makes a
 * fresh folder before a test and removes it afterwards.
 */
#include "readback.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>

#include "base/utf8.h"

namespace duopager::pdf::testing {

namespace {

namespace utf8 = base::utf8;

// A pipe that can't be opened and a command that prints nothing both give an empty string; the
// exit status is dropped.
std::string output_of(const std::string& command) {
    std::string out;
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return out;
    char block[4096];
    for (std::size_t got; (got = std::fread(block, 1, sizeof block, pipe)) > 0;)
        out.append(block, got);
    ::pclose(pipe);
    return out;
}

// Keeps the shell from splitting or expanding the path, which must hold no single quote itself.
std::string quoted(const std::filesystem::path& p) {
    return "'" + p.string() + "'";
}

std::string encoded(const std::u32string& text) {
    std::string out;
    for (const char32_t c : text) {
        char bytes[4];
        out.append(bytes, static_cast<std::size_t>(utf8::encode(c, bytes)));
    }
    return out;
}

std::u32string decoded(const std::string& text) {
    std::u32string out;
    for (std::size_t at = 0; at < text.size();) {
        char32_t c = 0;
        const int size = utf8::decode(text.data() + at, text.size() - at, c);
        // Size 0 means no character starts here: one U+FFFD stands for one byte, and the step of 1
        // keeps the loop moving.
        out.push_back(size == 0 ? 0xFFFD : c);
        at += size == 0 ? 1 : static_cast<std::size_t>(size);
    }
    return out;
}

// Cuts trailing blanks off each line and blank lines off the end.
Lines trimmed(std::vector<std::u32string> lines) {
    Lines out;
    for (std::u32string& line : lines) {
        while (!line.empty() && line.back() == U' ') line.pop_back();
        out.push_back(encoded(line));
    }
    while (!out.empty() && out.back().empty()) out.pop_back();
    return out;
}

}  // namespace

Pages expected_pages(const std::string& bytes, std::int64_t full_length, std::uint64_t columns) {
    Pages pages;
    std::vector<std::u32string> lines;
    std::u32string line;
    bool started = false;  // the page has a byte
    // Takes in a line still without its line feed, so the text before a form feed stays on its
    // page. The cut comes before the trimming, so blanks that it leaves at the end go too.
    const auto end_page = [&] {
        if (!line.empty()) lines.push_back(line);
        for (std::u32string& l : lines)
            if (l.size() > columns) l.resize(columns);
        pages.push_back(trimmed(lines));
        lines.clear();
        line.clear();
        started = false;
    };
    const std::u32string text = decoded(bytes);
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char32_t c = text[at];
        started = true;
        if (c == U'\f') {
            end_page();
        } else if (c == U'\n') {
            lines.push_back(line);
            line.clear();
            // The page ends at its last line feed, so a form feed right after it ends another,
            // empty page: with full_length 2, "1\n2\n\f" gives two pages.
            if (static_cast<std::int64_t>(lines.size()) == full_length) end_page();
        } else if (c == U'\r') {
            // only ever in front of a line feed in these page files
        } else if (c == U'\t') {
            // After "abc" this adds 5 blanks, up to column 8; at column 8 it adds a full 8, up to
            // 16.
            line.append(8 - line.size() % 8, U' ');
        } else {
            line.push_back(utf8::printable(c) ? c : 0xFFFD);
        }
    }
    // After a closing form feed nothing has started, so no empty page follows; empty input gives
    // no pages.
    if (started) end_page();
    return pages;
}

Info pdf_info(const std::filesystem::path& pdf) {
    Info info;
    std::istringstream out(output_of("pdfinfo " + quoted(pdf) + " 2>/dev/null"));
    for (std::string line; std::getline(out, line);) {
        if (line.rfind("Pages:", 0) == 0) info.pages = std::atoi(line.c_str() + 6);
        if (line.rfind("Page size:", 0) == 0)
            std::sscanf(line.c_str() + 10, "%lf x %lf", &info.width, &info.height);
    }
    return info;
}

Pages read_back(const std::filesystem::path& pdf, const Geometry& g, double cell) {
    // An unreadable PDF has -1 pages, which becomes 0 and gives an empty result.
    const int count = std::max(pdf_info(pdf).pages, 0);
    std::vector<std::map<long, std::u32string>> rows(static_cast<std::size_t>(count));
    const double pitch = (g.paper_height - g.top - g.bottom) / static_cast<double>(g.full_length);
    std::istringstream out(output_of("pdftotext -tsv " + quoted(pdf) + " - 2>/dev/null"));
    for (std::string record; std::getline(out, record);) {
        // level page par block line word left top width height conf text
        std::vector<std::string> field;
        std::istringstream fields(record);
        for (std::string f; std::getline(fields, f, '\t');) field.push_back(f);
        // Level 5 records are the words; the heading and the page, block and line records are
        // passed over.
        if (field.size() < 12 || field[0] != "5") continue;
        const int page = std::atoi(field[1].c_str());
        if (page < 1 || page > count) continue;
        const double left = std::atof(field[6].c_str()), top = std::atof(field[7].c_str());
        const double height = std::atof(field[9].c_str());
        // The middle of the word's box picks the row, so a box a little taller than the pitch
        // still lands right. floor keeps a word above the top margin negative (-0.3 gives -1), to
        // be dropped below, where a plain cast would give row 0.
        const long row = static_cast<long>(std::floor((top + height / 2 - g.top) / pitch));
        const long column = std::lround((left - g.left) / cell);
        std::u32string& line = rows[static_cast<std::size_t>(page - 1)][row];
        const std::u32string word = decoded(field[11]);
        if (column < 0) continue;
        // Blanks fill the gap before the word and make room for it, so the replace never changes
        // the line's length.
        if (line.size() < column + word.size()) line.resize(column + word.size(), U' ');
        line.replace(static_cast<std::size_t>(column), word.size(), word);
    }
    Pages pages;
    for (const auto& page : rows) {
        std::vector<std::u32string> lines;
        for (const auto& [row, text] : page) {
            if (row < 0) continue;
            // Rows without words have no map entry and become empty lines here.
            if (lines.size() <= static_cast<std::size_t>(row)) lines.resize(row + 1);
            lines[row] = text;
        }
        pages.push_back(trimmed(lines));
    }
    return pages;
}

Geometry a4(std::int64_t full_length) {
    return {595.28, 841.89, 22, 22, 18, 18, full_length};
}

void PdfTest::SetUp() {
    if (std::system("command -v pdftotext >/dev/null && command -v pdfinfo >/dev/null") != 0)
        GTEST_SKIP() << "pdftotext and pdfinfo are missing (poppler-utils)";
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/duopager-pdf-XXXXXX";
    // mkdtemp writes the folder's real name into pattern, so dir_ is set only afterwards.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
}

void PdfTest::TearDown() {
    // TearDown also runs after a skipped or failed SetUp, when dir_ is still empty.
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
}

std::vector<std::string> PdfTest::files() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir_))
        names.push_back(entry.path().filename().string());
    // The directory iterator gives no fixed order.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace duopager::pdf::testing
