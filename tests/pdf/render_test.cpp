// Page files rendered and read back: every PDF page holds its page-file
// page's lines, each in its row and column, with the page count and paper
// size that the geometry asks for; the page file is left as it was, and the
// same page file gives the same bytes.
#include <sys/stat.h>

#include "files.h"
#include "pdf/pdf.h"
#include "readback.h"

namespace duopager::pdf::testing {
namespace {

using duopager::testing::read_file;
using duopager::testing::write_file;

std::string lines(std::initializer_list<const char*> texts) {
    std::string s;
    for (const char* t : texts) s += std::string(t) + "\r\n";
    return s;
}

struct Case {
    const char* name;
    std::string bytes;
    Geometry geometry = a4();
    std::uint64_t widest = 0;  // when not 0, the widest line the report must give
    std::int64_t cut_lines = 0;
};
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

const std::string kWide(130, 'w');
const std::string kTooWide = std::string(150, 'x') + std::string(150, 'y');

const Case kCases[] = {
    {"AsciiPagesEndedByFormFeeds",
     lines({"REPORT page 1", "", "  indented line", "last line of page 1"}) + "\f" +
         lines({"page 2 (a short one)"}) + "\f"},
    {"LatinGreekCyrillic", lines({"Ærøskøbing façade naïve £ § ½", "Ελληνικά: Αλφα Βήτα Γάμμα μ",
                                  "Кириллица: Привет, мир! Ёё Щщ"}) +
                               "\f"},
    {"TabsAtEightColumnStops",
     lines({"\tA", "abc\tB", "1234567\tC", "12345678\tD", "a\t\tb", "    \tE", "Ω\tF"}) + "\f",
     a4(), 17},
    {"FormFeedInsideALine", lines({"top"}) + "half\f" + lines({"next page"}) + "\f"},
    {"PaddedWithBlankLines",
     lines({"a", "b", "", ""}) + lines({"", "c", "", ""}) + lines({"d", "", "", ""}), a4(4)},
    {"FullPagesWithoutFormFeeds", lines({"1", "2", "3", "4", "5", "6", "7"}) + "\f", a4(3)},
    {"FormFeedAfterAFullPageIsABlankPage", lines({"1", "2"}) + "\f" + lines({"3"}) + "\f", a4(2)},
    {"LastLineWithoutItsEnd", lines({"a"}) + "b"},
    {"BytesThatAreNoCharacter",
     lines({"bad \xff\xfe byte", "ctl \x01\x1b\x7f end", "c1 \xc2\x85 end"}) + "\f"},
    {"WideLineShrinksTheFont", lines({"short", kWide.c_str()}) + "\f", a4(), 130, 0},
    {"TooWideLineIsCut", lines({"short", kTooWide.c_str(), "short again"}) + "\f", a4(), 300, 1},
    {"ManyLinesAPage",
     lines({"row 0", "row 1", "", "row 3"}) + std::string(190, '\n') + lines({"row 194"}) + "\f",
     a4(200)},
    {"LetterPaper", lines({"on letter paper", "\tsecond"}) + "\f", {612, 792, 36, 36, 18, 18, 66}},
};

class Readback : public PdfTest, public ::testing::WithParamInterface<Case> {};

TEST_P(Readback, EachPageHoldsItsLines) {
    const Case& c = GetParam();
    write_file(path("R.odd"), c.bytes);
    struct stat before;
    ASSERT_EQ(::stat(path("R.odd").c_str(), &before), 0);
    Report report;
    ASSERT_EQ(render(path("R.odd"), path("R.odd.pdf"), c.geometry, report), Result::kWritten)
        << message(Result::kCantWrite, "R.odd", "R.odd.pdf", report);

    const Pages expected = expected_pages(c.bytes, c.geometry.full_length, report.columns);
    EXPECT_EQ(report.pages, static_cast<std::int64_t>(expected.size()));
    const Info info = pdf_info(path("R.odd.pdf"));
    EXPECT_EQ(info.pages, static_cast<int>(expected.size()));
    EXPECT_NEAR(info.width, c.geometry.paper_width, 0.01);
    EXPECT_NEAR(info.height, c.geometry.paper_height, 0.01);
    const Pages got = read_back(path("R.odd.pdf"), c.geometry, report.cell);
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t p = 0; p < expected.size(); ++p)
        EXPECT_EQ(got[p], expected[p]) << "page " << p + 1;

    if (c.widest != 0) {
        EXPECT_EQ(report.widest, c.widest);
    }
    EXPECT_EQ(report.cut_lines, c.cut_lines);
    EXPECT_TRUE(report.missing.empty());
    // The font fills the row pitch unless the widest line needs it smaller.
    const double pitch = (c.geometry.paper_height - c.geometry.top - c.geometry.bottom) /
                         static_cast<double>(c.geometry.full_length);
    EXPECT_LE(report.font_size * 1.2, pitch + 1e-9);
    EXPECT_LE(std::min(report.widest, report.columns) * report.cell,
              c.geometry.paper_width - c.geometry.left - c.geometry.right + 1e-9);

    struct stat after;
    ASSERT_EQ(::stat(path("R.odd").c_str(), &after), 0);
    EXPECT_EQ(read_file(path("R.odd")), c.bytes);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    EXPECT_EQ(files(), (std::vector<std::string>{"R.odd", "R.odd.pdf"}));
}

INSTANTIATE_TEST_SUITE_P(PageFiles, Readback, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

using RenderTest = PdfTest;

// CJK prints as itself where a font has it (fonts-noto-cjk), each ideograph
// in one column like every other character.
TEST_F(RenderTest, CjkPrintsAsItself) {
    const std::string bytes =
        lines({"中文字符 and 日本語テキスト mixed", "\t한국어 텍스트", "ab中cd 日x"}) + "\f";
    write_file(path("C.odd"), bytes);
    Report report;
    ASSERT_EQ(render(path("C.odd"), path("C.odd.pdf"), a4(), report), Result::kWritten);
    if (!report.missing.empty())
        GTEST_SKIP() << "no installed font has CJK glyphs (install fonts-noto-cjk)";
    EXPECT_EQ(report.widest, 22u);
    const Pages got = read_back(path("C.odd.pdf"), a4(), report.cell);
    EXPECT_EQ(got, expected_pages(bytes, 66, report.columns));
}

// A character that no font has is reported and named in the warning; the
// rest of the page prints.
TEST_F(RenderTest, CharacterWithoutGlyphIsReported) {
    const std::string bytes =
        lines({"before", "\xf4\x8f\xbf\xbd \xf3\xb0\x80\x80", "after"}) + "\f";
    write_file(path("M.odd"), bytes);
    Report report;
    ASSERT_EQ(render(path("M.odd"), path("M.odd.pdf"), a4(), report), Result::kWritten);
    EXPECT_EQ(report.missing, (std::vector<char32_t>{0xF0000, 0x10FFFD}));
    EXPECT_EQ(warnings("M.odd.pdf", report),
              "Warning: U+F0000 and U+10FFFD have no glyph in any font: they print as empty boxes "
              "in M.odd.pdf.\n");
    const Pages got = read_back(path("M.odd.pdf"), a4(), report.cell);
    ASSERT_EQ(got.size(), 1u);
    ASSERT_EQ(got[0].size(), 3u);
    EXPECT_EQ(got[0][0], "before");
    EXPECT_EQ(got[0][2], "after");
}

TEST_F(RenderTest, WarningTexts) {
    Report report;
    report.widest = 300;
    report.columns = 154;
    report.font_size = 6;
    report.cut_lines = 2;
    report.missing = {0x4E00};
    EXPECT_EQ(
        warnings("R.odd.pdf", report),
        "Warning: lines of up to 300 columns do not fit on the pages of R.odd.pdf (at most "
        "154 at 6 points): 2 lines are cut at the right margin.\n"
        "Warning: U+4E00 has no glyph in any font: it prints as an empty box in R.odd.pdf.\n");
    report.cut_lines = 0;
    report.missing = {0xE000, 0xE001, 0xE002, 0xE003, 0xE004, 0xE005};
    EXPECT_EQ(warnings("R.odd.pdf", report),
              "Warning: U+E000, U+E001, U+E002, U+E003 and 2 more characters have no glyph in any "
              "font: they print as empty boxes in R.odd.pdf.\n");
    EXPECT_EQ(warnings("R.odd.pdf", Report{}), "");
}

// A page file's name that is no UTF-8 still gives the PDF its title.
TEST_F(RenderTest, PageFileNameThatIsNoUtf8) {
    write_file(path("R\xff.odd"), "a line\r\n\f");
    Report report;
    ASSERT_EQ(render(path("R\xff.odd"), path("R.odd.pdf"), a4(), report), Result::kWritten)
        << report.reason;
    EXPECT_EQ(pdf_info(path("R.odd.pdf")).pages, 1);
    EXPECT_EQ(read_back(path("R.odd.pdf"), a4(), report.cell), (Pages{{"a line"}}));
}

// Rendering again gives the same bytes: the document's date is the page
// file's.
TEST_F(RenderTest, SamePageFileSameBytes) {
    std::string bytes;
    for (int k = 0; k < 300; ++k)
        bytes += "line " + std::to_string(k) + " \xce\xb1\xce\xb2 \t x\r\n";
    write_file(path("S.odd"), bytes);
    Report first, second;
    ASSERT_EQ(render(path("S.odd"), path("1.pdf"), a4(), first), Result::kWritten);
    ASSERT_EQ(render(path("S.odd"), path("2.pdf"), a4(), second), Result::kWritten);
    EXPECT_EQ(first.pages, 5);
    EXPECT_TRUE(read_file(path("1.pdf")) == read_file(path("2.pdf")));
}

// The odd and the even page file rendered together share the font size of
// the wider one, so that both sides of a sheet match; each reads back right.
TEST_F(RenderTest, PairSharesOneSize) {
    const std::string odd = lines({std::string(150, 'o').c_str()}) + "\f" + lines({"third"}) + "\f";
    const std::string even = lines({std::string(60, 'e').c_str()}) + "\f";
    write_file(path("R.odd"), odd);
    write_file(path("R.evn"), even);
    std::vector<Job> jobs(2);
    jobs[0].page_file = path("R.odd");
    jobs[1].page_file = path("R.evn");
    for (Job& job : jobs) job.pdf_file = job.page_file + ".pdf";
    render(jobs, a4());
    ASSERT_EQ(jobs[0].result, Result::kWritten);
    ASSERT_EQ(jobs[1].result, Result::kWritten);
    EXPECT_EQ(jobs[0].report.widest, 150u);
    EXPECT_EQ(jobs[1].report.widest, 60u);
    EXPECT_EQ(jobs[1].report.font_size, jobs[0].report.font_size);
    EXPECT_EQ(jobs[1].report.columns, 150u);
    EXPECT_EQ(read_back(jobs[0].pdf_file, a4(), jobs[0].report.cell), expected_pages(odd, 66, 150));
    EXPECT_EQ(read_back(jobs[1].pdf_file, a4(), jobs[1].report.cell),
              expected_pages(even, 66, 150));
}

// Rendered together (side by side, on threads) or alone, a page file gives
// the same bytes, and a job that fails leaves the other be.
TEST_F(RenderTest, TogetherAsAlone) {
    write_file(path("R.odd"), lines({"odd page one", "\tΑλφα"}) + "\f" + lines({"odd page three"}));
    write_file(path("R.evn"), lines({"even page two", "\tКирилл"}) + "\f");
    const char* names[] = {"R.odd", "R.evn", "R.none"};
    std::vector<Job> jobs(3);
    for (int k = 0; k < 3; ++k) {
        jobs[k].page_file = path(names[k]);
        jobs[k].pdf_file = jobs[k].page_file + ".pdf";
    }
    render(jobs, a4());
    EXPECT_EQ(jobs[0].result, Result::kWritten);
    EXPECT_EQ(jobs[1].result, Result::kWritten);
    EXPECT_EQ(jobs[2].result, Result::kCantRead);
    EXPECT_EQ(jobs[0].report.pages, 2);
    EXPECT_EQ(jobs[1].report.pages, 1);
    for (int k = 0; k < 2; ++k) {
        Report alone;
        ASSERT_EQ(render(jobs[k].page_file, path("alone.pdf"), a4(), alone), Result::kWritten);
        EXPECT_TRUE(read_file(path("alone.pdf")) == read_file(jobs[k].pdf_file))
            << jobs[k].page_file;
    }
}

}  // namespace
}  // namespace duopager::pdf::testing
