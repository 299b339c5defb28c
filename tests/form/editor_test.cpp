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
