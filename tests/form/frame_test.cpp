// The form screen as init() paints it: title, labels, values, status line.
#include <cstring>

#include "console/console.h"
#include "status.h"
#include "form_fixture.h"

namespace duopager::testing {
namespace {

namespace mem = console::memory;

// Compares the painted form with a table of text runs, cell by cell, then repaints it under other
// key support, video modes and settings. A run starts at column x of row y, both counted from 1,
// and one attribute holds for all its characters. Trailing blanks in a run count: they are cells
// that must carry its colour. Each test sets up the console and the settings first and calls
// init() last, since init() paints from what it finds at that moment.
struct Painted {
    int x, y;
    const char* text;
    int attr;
};

// Every run of text on a fresh form.  The values at column 74 cover the
// closing colons of their labels, so those labels are listed without it.
// clang-format off
constexpr Painted kFreshForm[] = {
    {15, 1, "DUOPAGER  Ver 2.0", 0x2F},
    {2, 5, "Source File        :", 0x07},
    {39, 5, "Ignore FORM FEEDS in Source (Y/N)? ", 0x07},
    {2, 7, "Source Page Length :", 0x07},
    {39, 7, "Indentation for Odd Pages          ", 0x07},
    {2, 9, "Source Tab Value   :", 0x07},
    {39, 9, "Indentation for Even Pages         ", 0x07},
    {2, 12, "First Page Number    :", 0x07},
    {33, 12, "Column for Odd Page Numbers    :", 0x07},
    {2, 14, "Place Number on Line :", 0x07},
    {33, 14, "Column for Even Page Numbers   :", 0x07},
    {2, 16, "Header Lines         :", 0x07},
    {33, 16, "Use FORM FEED in Output (Y/N)? :", 0x07},
    {2, 18, "Footer Lines         :", 0x07},
    {22, 5, "            ", 0x1F},
    {74, 5, "N", 0x1F},
    {22, 7, "66 ", 0x1F},
    {74, 7, "0  ", 0x1F},
    {22, 9, "4 ", 0x1F},
    {74, 9, "0  ", 0x1F},
    {24, 12, "1   ", 0x1F},
    {65, 12, "0  ", 0x1F},
    {24, 14, "0  ", 0x1F},
    {65, 14, "0  ", 0x1F},
    {24, 16, "0  ", 0x1F},
    {65, 16, "Y", 0x1F},
    {24, 18, "0  ", 0x1F},
    {2, 25, "Press Esc to QUIT.   Press Ctrl+Return to CONTINUE                            ", 0x79},
};
// clang-format on

class FrameTest : public FormTest {};

TEST_F(FrameTest, FreshFormHasEveryTextAtItsCellAndNothingElse) {
    init(settings);
    // One larger each way because cells are numbered from 1; row 0 and column 0 stay unused.
    bool painted[console::kRows + 1][console::kColumns + 1] = {};
    for (const Painted& r : kFreshForm) {
        // The width comes from the text itself, so "66 " at column 22 claims columns 22 to 24, and
        // the 35 characters of a label at column 39 end at 73, just before the value at 74.
        const int width = static_cast<int>(std::strlen(r.text));
        EXPECT_EQ(shown(r.x, r.y, width), r.text) << "at (" << r.x << ", " << r.y << ")";
        for (int i = 0; i < width; ++i) {
            EXPECT_EQ(mem::cell(r.x + i, r.y).attr, r.attr)
                << "at (" << r.x + i << ", " << r.y << ")";
            // Marks the cell as accounted for, whether or not it matched, so that the sweep below
            // doesn't report it a second time.
            painted[r.y][r.x + i] = true;
        }
    }
    // Covers the cells that no run claimed: a stray character, or a blank in the wrong colour,
    // fails here. New text on the form therefore needs its own row in the table.
    for (int y = 1; y <= console::kRows; ++y)
        for (int x = 1; x <= console::kColumns; ++x)
            if (!painted[y][x]) {
                EXPECT_EQ(mem::cell(x, y).ch, ' ') << "at (" << x << ", " << y << ")";
                EXPECT_EQ(mem::cell(x, y).attr, 0x07) << "at (" << x << ", " << y << ")";
            }
    // The attribute left set for later output is that of the value fields, not that of the status
    // line.
    EXPECT_EQ(mem::current_attr(), 0x1F);
}

TEST_F(FrameTest, HelpLineNamesTheKeyThatStartsTheRunHere) {
    const struct {
        bool ctrl_enter;
        // Both texts are padded to the 78 columns that are read back, so the shorter one also
        // proves that the rest of the line is blank.
        const char* line;
    } cases[] = {
        {true, "Press Esc to QUIT.   Press Ctrl+Return to CONTINUE                            "},
        {false, "Press Esc to QUIT.   Press Ctrl+J to CONTINUE                                 "},
    };
    for (const auto& c : cases) {
        mem::reset();
        // Has to come before init(), which picks the wording when it paints the line.
        mem::set_reports_ctrl_enter(c.ctrl_enter);
        init(settings);
        EXPECT_EQ(shown(2, 25, 78), c.line);
        EXPECT_EQ(mem::cell(2, 25).attr, 0x79);
    }
}

TEST_F(FrameTest, ColourDisplayIsSwitchedToColourTextMonochromeIsLeft) {
    const struct {
        int mode;
        // One switch is expected although the display is already in colour text mode, so init()
        // makes it regardless. The 0 for monochrome also shows that set_video_mode() is not
        // counted itself.
        int switches;
    } cases[] = {{console::kColourText, 1}, {console::kMonoText, 0}};
    for (const auto& c : cases) {
        mem::reset();
        mem::set_video_mode(c.mode);
        init(settings);
        EXPECT_EQ(mem::mode_switches(), c.switches) << "mode " << c.mode;
        EXPECT_EQ(console::video_mode(), c.mode);
        EXPECT_EQ(shown(15, 1, 8), "DUOPAGER");
    }
}

// A form painted after a failed run, or with settings that are not the
// defaults, shows what the settings hold.
TEST_F(FrameTest, ValuesShowTheCurrentSettings) {
    // The numbers set here all differ, and so do the two Y/N answers, so a value painted in
    // another field's place is noticed. Several fill their field to the last column, such as -99
    // in three cells and 9999 in four.
    std::strcpy(settings.filename, "REPORT.TXT");
    std::strcpy(settings.ignore_ff, "Y");
    settings.page_length = 999;
    settings.odd_indent = -99;
    settings.tab_val = 8;
    settings.even_indent = 12;
    settings.page = 9999;
    settings.odd_col = 70;
    settings.page_no_line = 1;
    settings.even_col = 5;
    settings.header_lines = -3;
    std::strcpy(settings.output_ff, "N");
    settings.footer_lines = 4;
    // Painting comes after the assignments; a setting changed later would not be on the screen.
    init(settings);
    const struct {
        int x, y;
        const char* text;
        // clang-format off
    } values[] = {
        {22, 5, "REPORT.TXT  "}, {74, 5, "Y"},     {22, 7, "999"},   {74, 7, "-99"},
        {22, 9, "8 "},           {74, 9, "12 "},   {24, 12, "9999"}, {65, 12, "70 "},
        {24, 14, "1  "},         {65, 14, "5  "},  {24, 16, "-3 "},  {65, 16, "N"},
        {24, 18, "4  "},
    };
    // clang-format on
    for (const auto& r : values)
        EXPECT_EQ(shown(r.x, r.y, static_cast<int>(std::strlen(r.text))), r.text)
            << "at (" << r.x << ", " << r.y << ")";
}

}  // namespace
}  // namespace duopager::testing
