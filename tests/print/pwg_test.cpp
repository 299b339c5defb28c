// Paper names against the PWG names and sizes that CUPS knows them by, the
// media option's value when no printer is asked, and the names the user is
// shown for a printer's media.
#include "print/pwg.h"

#include <gtest/gtest.h>

#include <cmath>

#include "print/paper.h"

namespace duopager::print {
namespace {

TEST(PrintPwg, PaperNames) {
    const struct {
        const char* paper;
        const char* pwg;
        int width, length;  // hundredths of mm
        const char* media;  // the media value with no printer asked
        const char* label;
    } rows[] = {
        {"a4", "iso_a4_210x297mm", 21000, 29700, "A4", "A4"},
        {"letter", "na_letter_8.5x11in", 21590, 27940, "Letter", "Letter"},
        {"legal", "na_legal_8.5x14in", 21590, 35560, "Legal", "Legal"},
        {"a5", "iso_a5_148x210mm", 14800, 21000, "A5", "A5"},
        // CUPS reads "B5" as JIS B5 (182 x 257 mm) and knows no "Halfletter".
        {"b5", "iso_b5_176x250mm", 17600, 25000, "iso_b5_176x250mm", "B5"},
        {"halfletter", "na_invoice_5.5x8.5in", 13970, 21590, "na_invoice_5.5x8.5in", "Halfletter"},
        {"executive", "na_executive_7.25x10.5in", 18415, 26670, "Executive", "Executive"},
        {"tabloid", "na_ledger_11x17in", 27940, 43180, "Tabloid", "Tabloid"},
    };
    for (const auto& r : rows) {
        Paper paper;
        ASSERT_TRUE(find_paper(r.paper, paper)) << r.paper;
        const PwgSize size = pwg_size_of(paper.width, paper.height);
        EXPECT_EQ(size.name, r.pwg) << r.paper;
        EXPECT_EQ(size.width, r.width) << r.paper;
        EXPECT_EQ(size.length, r.length) << r.paper;
        EXPECT_EQ(paper_media(paper), r.media) << r.paper;
        EXPECT_EQ(paper_label(paper.name), r.label) << r.paper;
        // Whichever name the summary gives, CUPS reads it as this size.
        EXPECT_EQ(pwg_size_named(paper_media(paper)).name, r.pwg) << r.paper;
        const Sheet sheet = paper_sheet(paper);
        EXPECT_EQ(sheet.width, paper.width) << r.paper;
        EXPECT_EQ(sheet.unprintable.top, 0) << r.paper;
    }
    EXPECT_EQ(pwg_size_named("B5").name, "jis_b5_182x257mm");
    EXPECT_EQ(pwg_size_named("iso-a4").name, "iso_a4_210x297mm");
    EXPECT_EQ(pwg_size_named("no such size").name, "");
    EXPECT_NEAR(points_of(21000), 595.28, 0.01);
    EXPECT_EQ(hundredths_mm_of(841.89), 29700);
}

// A printer's media named for the user: the paper library's name where one
// lies within a millimetre (cups-pdf's A5 is 148.52 x 209.9 mm), else the
// PWG name (not "B5" for JIS B5, which the paper library's b5 is not).
TEST(PrintPwg, MediaLabels) {
    const std::vector<Paper> papers = known_papers();
    EXPECT_EQ(media_label(pwg_size_named("iso_a4_210x297mm"), papers), "A4");
    EXPECT_EQ(media_label(pwg_size_named("custom_148.52x209.9mm_148.52x209.9mm"), papers), "A5");
    EXPECT_EQ(media_label(pwg_size_named("na_invoice_5.5x8.5in"), papers), "Halfletter");
    EXPECT_EQ(media_label(pwg_size_named("iso_b5_176x250mm"), papers), "B5");
    EXPECT_EQ(media_label(pwg_size_named("jis_b5_182x257mm"), papers), "jis_b5_182x257mm");
    EXPECT_EQ(media_label(pwg_size_named("custom_100x150mm_100x150mm"), papers),
              "custom_100x150mm_100x150mm");
}

}  // namespace
}  // namespace duopager::print
