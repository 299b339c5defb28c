// The field line editor: its keys while editing, and what leaving does.
#include "form/editor.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "console/console.h"
#include "form_fixture.h"

namespace duopager::testing {
namespace {

namespace mem = console::memory;
using namespace console;

constexpr int kX = 10;
constexpr int kY = 3;

class EditorTest : public FormTest {};

// Key by key, the text held while editing and the cell under the cursor;
// after every key the field on screen matches the text and the cursor sits
// on the edit position.
TEST_F(EditorTest, KeysInsideTheField) {
    const struct {
        const char* start;
        int width;
        std::vector<Key> keys;
        const char* text;
        int pos;
        // clang-format off
    } cases[] = {
        {"66", 3, {"1234"}, "124", 2},  // the fourth key replaces the last cell
        {"abc", 3, {kKeyBackspace}, "abc", 0},
        {"abcd", 4, {kKeyRight, kKeyRight, kKeyBackspace}, "acd ", 1},
        {"abc", 3, {kKeyLeft}, "abc", 0},
        {"abc", 3, {kKeyRight, kKeyRight, kKeyRight, kKeyLeft}, "abc", 1},
        {"abc", 3, {kKeyInsert}, " ab", 0},
        // no insert mode: x replaces the blank that Insert opened
        {"abcd", 4, {kKeyRight, kKeyInsert, "x"}, "axbc", 2},
        {"abc", 3, {kKeyDelete}, "bc ", 0},
        {"abc", 3, {kKeyRight, kKeyRight, kKeyDelete}, "ab ", 2},
        {"ab", 4, {kKeyRight, kKeyRight, kKeyRight, kKeyDelete, kKeyInsert}, "ab  ", 3},
        {"N", 1, {"y", "n"}, "n", 0},
        {"", 3, {0x1E61, 0x3920}, "a  ", 2},  // printable whatever the scan code
    };
    // clang-format on
    for (const auto& c : cases) {
        mem::reset();
        char buf[8];
        std::snprintf(buf, sizeof buf, "%-*s", c.width, c.start);
        console::gotoxy(kX, kY);
        console::cputs(buf);  // the field shows its value before the edit
        std::strcpy(buf, c.start);
        LineEdit edit{kX, kY, buf, c.width, -1};
        begin_edit(edit);
        EXPECT_EQ(mem::cursor_shape(), kNormalCursor);
        EXPECT_EQ(edit.pos, 0);
        for (const int key : codes(c.keys)) {
            ASSERT_TRUE(edit_key(edit, key)) << c.start << " key " << key;
            EXPECT_EQ(shown(kX, kY, c.width), buf) << c.start << " key " << key;
            EXPECT_EQ(mem::cursor_x(), kX + edit.pos);
            EXPECT_EQ(mem::cursor_y(), kY);
        }
        EXPECT_EQ(std::string(buf), c.text) << c.start;
        EXPECT_EQ(edit.pos, c.pos) << c.start;
    }
}

// Leaving: the text comes back left-justified without trailing blanks, the
// field shows it left-justified, and the cursor is hidden.
TEST_F(EditorTest, LeavingJustifiesAndTrims) {
    const struct {
        const char* start;
        int width;
        std::vector<Key> keys;
        const char* text;
        const char* display;
        // clang-format off
    } cases[] = {
        {"  ab", 4, {kKeyTab}, "ab", "ab  "},
        {"abc", 3, {kKeyInsert, kKeyEnter}, "ab", "ab "},
        {"a b", 5, {kKeyInsert, kKeyTab}, "a b", "a b  "},
        {"", 3, {kKeyTab}, "", "   "},
        {"abc", 3, {kKeyDelete, kKeyDelete, kKeyDelete, kKeyTab}, "", "   "},
        {"66", 3, {"1234", kKeyEnter}, "124", "124"},
    };
    // clang-format on
    for (const auto& c : cases) {
        mem::reset();
        press(c.keys);
        char buf[8];
        std::strcpy(buf, c.start);
        get_string(kX, kY, buf, c.width);
        EXPECT_STREQ(buf, c.text) << c.start;
        EXPECT_EQ(shown(kX, kY, c.width), c.display) << c.start;
        EXPECT_EQ(mem::cursor_shape(), kNoCursor);
    }
}

// Every key the editor does not handle ends the edit and is handed back,
// the text as it was.
TEST_F(EditorTest, OtherKeysEndTheEditAndAreReturned) {
    const int keys[] = {kKeyTab,  kKeyEnter,     kKeyShiftTab, kKeyEsc,  kKeyUp,
                        kKeyDown, kKeyCtrlEnter, kKeyF1,       kKeyHome, kKeyEnd,
                        kKeyPgUp, kKeyPgDn,      kKeyOther,    0x1F7F,   0x011D};
    for (const int key : keys) {
        mem::reset();
        mem::push_keys({key, 'z'});
        char buf[8] = "ab";
        EXPECT_EQ(get_string(kX, kY, buf, 3), key) << std::hex << key;
        EXPECT_STREQ(buf, "ab");
        EXPECT_EQ(mem::keys_left(), 1);
    }
}

}  // namespace
}  // namespace duopager::testing

namespace duopager::testing {
namespace {

namespace mem = console::memory;
using namespace console;

// A long field, as the source file name is: 12 cells over a text of up to
// `size` - 1 bytes of UTF-8.  Key by key the field shows the characters from
// `first` on and the cursor sits on the edit position; at the end the text
// (blank-padded while editing), the edit position, the first character
// shown, the cells and the beeps are as listed.
TEST_F(EditorTest, LongFieldScrollsOverTheWholeText) {
    const std::string long17 = "abcdefghijklmnopq";
    const struct {
        const char* name;
        std::string start;
        int size;
        std::vector<Key> keys;
        std::string text;
        int pos;
        int first;
        std::string cells;
        int bells;
        // clang-format off
    } cases[] = {
        {"typing goes on past the last cell", "", 64, {"abcdefghijklmno"},
         "abcdefghijklmno", 15, 4, "efghijklmno ", 0},
        {"a short name as before", "abc", 64, {"xy", kKeyRight, kKeyRight},
         "xyc         ", 4, 0, "xyc         ", 0},
        {"Right stops in the last cell of a short name", "abc", 64,
         {kKeyRight, kKeyRight, kKeyRight, kKeyRight, kKeyRight, kKeyRight, kKeyRight,
          kKeyRight, kKeyRight, kKeyRight, kKeyRight, kKeyRight, kKeyRight},
         "abc         ", 11, 0, "abc         ", 0},
        {"Right goes to just past a long name", long17, 64,
         {kKeyRight, kKeyRight, kKeyRight, kKeyRight, kKeyRight, kKeyRight, kKeyRight,
          kKeyRight, kKeyRight, kKeyRight, kKeyRight, kKeyRight, kKeyRight, kKeyRight,
          kKeyRight, kKeyRight, kKeyRight, kKeyRight, kKeyRight},
         long17, 17, 6, "ghijklmnopq ", 0},
        {"Left scrolls back", long17, 64, {"abcdefghijklmnop", kKeyLeft, kKeyLeft, kKeyLeft,
          kKeyLeft, kKeyLeft, kKeyLeft, kKeyLeft, kKeyLeft, kKeyLeft, kKeyLeft, kKeyLeft,
          kKeyLeft, kKeyLeft, kKeyLeft, kKeyLeft},
         long17, 1, 1, "bcdefghijklm", 0},
        {"Insert loses nothing", "abcdefghijkl", 64, {kKeyInsert},
         " abcdefghijkl", 0, 0, " abcdefghijk", 0},
        {"Delete pulls in the hidden end", long17, 64, {kKeyDelete, kKeyDelete},
         "cdefghijklmnopq", 0, 0, "cdefghijklmn", 0},
        {"Backspace far into the name", long17, 64, {"abcdefghijklmnop", kKeyBackspace,
          kKeyBackspace}, "abcdefghijklmnq", 14, 5, "fghijklmnq  ", 0},
        {"Backspace to a short name", "abcdefghijklm", 64, {"abcdefghijklm", kKeyBackspace,
          kKeyBackspace, kKeyBackspace}, "abcdefghij  ", 10, 2, "cdefghij    ", 0},
        {"UTF-8: one cell per character", "", 64, {"café.txt"},
         "café.txt    ", 8, 0, "café.txt    ", 0},
        {"UTF-8 over a long name", "", 64, {"ééééééééééééé", kKeyLeft, kKeyBackspace, "ü"},
         "éééééééééééü", 12, 2, "éééééééééü  ", 0},
        {"the limit beeps and keeps the text", "", 16, {"abcdefghijklmnopq"},
         "abcdefghijklmno", 15, 4, "efghijklmno ", 2},
        {"the limit in bytes, not characters", "abcdefghijklm", 16, {"abcdefghijklm", "é",
          "é", kKeyInsert}, "abcdefghijklmé", 14, 3, "defghijklmé ", 2},
        {"a byte that is no character is one cell", "a\xff" "b", 64, {kKeyRight, kKeyDelete},
         "ab          ", 1, 0, "ab          ", 0},
        // clang-format on
    };
    for (const auto& c : cases) {
        mem::reset();
        std::vector<char> buf(c.size, '\0');
        std::strcpy(buf.data(), c.start.c_str());
        show_text(kX, kY, buf.data(), 12);
        LineEdit edit{kX, kY, buf.data(), 12, -1, c.size};
        begin_edit(edit);
        std::vector<int> keys;
        for (const Key& k : c.keys) {
            if (k.code >= 0) keys.push_back(k.code);
            mem::push_text(k.text);
            while (mem::keys_left() > 0) keys.push_back(bioskey(0));
        }
        for (const int key : keys) {
            ASSERT_TRUE(edit_key(edit, key)) << c.name << " key " << key;
            EXPECT_EQ(mem::cursor_x(), kX + edit.pos - edit.first) << c.name;
            ASSERT_GE(edit.pos - edit.first, 0) << c.name;
            ASSERT_LT(edit.pos - edit.first, 12) << c.name;
        }
        EXPECT_EQ(std::string(buf.data()), c.text) << c.name;
        EXPECT_EQ(edit.pos, c.pos) << c.name;
        EXPECT_EQ(edit.first, c.first) << c.name;
        EXPECT_EQ(shown(kX, kY, 12), c.cells) << c.name;
        EXPECT_EQ(mem::bells(), c.bells) << c.name;
    }
}

// Leaving a long field: the whole text, left-justified and trimmed; the
// field shows its start.  A fixed field takes no character beyond ASCII.
TEST_F(EditorTest, LeavingALongFieldKeepsTheWholeText) {
    char buf[64] = "  ../notes/";
    press({kKeyRight, kKeyRight, kKeyRight, kKeyRight, kKeyRight, kKeyRight, kKeyRight,
           kKeyRight, kKeyRight, kKeyRight, kKeyRight, "report.txt  ", kKeyTab});
    EXPECT_EQ(get_string(kX, kY, buf, 12, sizeof buf), kKeyTab);
    EXPECT_STREQ(buf, "../notes/report.txt");
    EXPECT_EQ(shown(kX, kY, 12), "../notes/rep");
    EXPECT_EQ(mem::cursor_shape(), kNoCursor);

    mem::reset();
    char number[4] = "12";
    mem::push_text("é");
    mem::push_keys({'3', kKeyTab});
    EXPECT_EQ(get_string(kX, kY, number, 3), kKeyTab);
    EXPECT_STREQ(number, "32");  // the cursor stayed on the first cell
    EXPECT_EQ(mem::bells(), 1);
}

}  // namespace
}  // namespace duopager::testing
