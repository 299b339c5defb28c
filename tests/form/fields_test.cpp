// The number and Y/N fields: what they accept, their complaints, and that
// the user stays in the field until the value is valid.
#include "form/fields.h"

#include <cstdio>
#include <string>
#include <vector>

#include "console/console.h"
#include "status.h"
#include "form_fixture.h"

namespace duopager::testing {
namespace {

namespace mem = console::memory;
using namespace console;

// Runs the number and Y/N checks as plain calls over tables of text, then drives the on-screen
// edits get_int and get_yn with queued keys. The table-driven screen cases depend on one order:
// reset the in-memory console, show the help text, queue the keys, then call the edit, which reads
// keys until one ends it. The outcome is read back as the returned key, the stored value, the bell
// count, the status line and the cells of the field.
constexpr int kX = 22;
constexpr int kY = 7;

TEST(CheckNumber, ParsesAWholeNumberWithinTheRange) {
    const struct {
        const char* text;
        RangeMode mode;
        const char* complaint;  // nullptr: accepted
        // Compared only for accepted text; the 0 in a refused row is a filler.
        int value;
        // clang-format off
    } cases[] = {
        {"66", RangeMode::kPositive, nullptr, 66},
        {"+5", RangeMode::kPositive, nullptr, 5},
        {"-3", RangeMode::kAnyNumber, nullptr, -3},
        {"-99", RangeMode::kAnyNumber, nullptr, -99},
        {"0", RangeMode::kNotNegative, nullptr, 0},
        {"9999", RangeMode::kPositive, nullptr, 9999},
        {"", RangeMode::kAnyNumber, kInvalidNumber, 0},
        {"-", RangeMode::kAnyNumber, kInvalidNumber, 0},
        {"a", RangeMode::kAnyNumber, kInvalidNumber, 0},
        {"12a", RangeMode::kAnyNumber, kInvalidNumber, 0},
        {"1 2", RangeMode::kAnyNumber, kInvalidNumber, 0},
        {"5-", RangeMode::kAnyNumber, kInvalidNumber, 0},
        {"1.5", RangeMode::kAnyNumber, kInvalidNumber, 0},
        {"0", RangeMode::kPositive, kNotPositive, 0},
        {"-0", RangeMode::kPositive, kNotPositive, 0},
        {"-3", RangeMode::kPositive, kNotPositive, 0},
        {"-1", RangeMode::kNotNegative, kNegative, 0},
    };
    // clang-format on
    for (const auto& c : cases) {
        // A number that no row expects, so that a refused text which still wrote to value would
        // show up below.
        int value = 12345;
        const char* complaint = check_number(c.text, c.mode, value);
        if (c.complaint == nullptr) {
            // The streamed message is evaluated only when the expectation fails, and complaint is
            // then not null.
            EXPECT_EQ(complaint, nullptr)
                << '"' << c.text << "\" mode " << static_cast<int>(c.mode) << ": " << complaint;
            EXPECT_EQ(value, c.value) << c.text;
        } else {
            EXPECT_STREQ(complaint, c.complaint) << '"' << c.text << "\" mode " << static_cast<int>(c.mode);
            EXPECT_EQ(value, 12345) << c.text;
        }
    }
}

TEST(CheckYesNo, AcceptsYAndNInEitherCase) {
    const struct {
        const char* text;
        bool valid;
        const char* upper;
        // clang-format off
    } cases[] = {
        {"y", true, "Y"}, {"n", true, "N"}, {"Y", true, "Y"}, {"N", true, "N"},
        {"", false, ""},  {"x", false, "X"}, {"1", false, "1"},
    };
    // clang-format on
    for (const auto& c : cases) {
        // One character and its terminator. The check works in place, so the text has to be copied
        // out of the table first.
        char val[2] = {};
        std::snprintf(val, sizeof val, "%s", c.text);
        EXPECT_EQ(check_yes_no(val), c.valid) << '"' << c.text << '"';
        // Refused text is upper-cased too: "x" fails the check but comes back as "X".
        EXPECT_STREQ(val, c.upper);
    }
}

class FieldTest : public FormTest {};

// A number field on screen: it starts from the value, complains in the
// status line with a beep until the text is valid, and stores the value
// only then.  Esc always gets through and leaves the value alone.
TEST_F(FieldTest, NumberFieldKeepsTheUserUntilTheValueIsValid) {
    const struct {
        int start;
        int width;
        RangeMode mode;
        std::vector<Key> keys;
        // The key that ended the edit, which get_int returns so that its caller can act on it.
        int key;
        int value;
        int bells;
        const char* status;  // the last complaint, still shown; nullptr: none
        // The text as typed, padded with blanks to the width and not rewritten from the number:
        // "+5" stores 5 but still shows "+5  ".
        const char* display;
        // clang-format off
    } cases[] = {
        {66, 3, RangeMode::kPositive, {"12", kKeyTab}, kKeyTab, 12, 0, nullptr, "12 "},
        {66, 3, RangeMode::kPositive, {kKeyRight, kKeyRight, "5", kKeyTab}, kKeyTab, 665, 0, nullptr, "665"},
        {66, 3, RangeMode::kPositive, {kKeyDelete, kKeyDelete, kKeyEnter, "9", kKeyEnter}, kKeyEnter, 9, 1,
         kInvalidNumber, "9  "},
        {-5, 3, RangeMode::kAnyNumber, {kKeyDown}, kKeyDown, -5, 0, nullptr, "-5 "},
        {0, 3, RangeMode::kAnyNumber, {"-3", kKeyTab}, kKeyTab, -3, 0, nullptr, "-3 "},
        {4, 2, RangeMode::kPositive, {"0", kKeyTab, "3", kKeyTab}, kKeyTab, 3, 1, kNotPositive, "3 "},
        {0, 3, RangeMode::kNotNegative, {"-1", kKeyCtrlEnter, kKeyDelete, kKeyUp}, kKeyUp, 1, 1, kNegative,
         "1  "},
        {0, 3, RangeMode::kAnyNumber, {"1 2", kKeyTab, kKeyRight, kKeyDelete, kKeyTab}, kKeyTab, 12, 1,
         kInvalidNumber,
         "12 "},
        {0, 3, RangeMode::kAnyNumber, {"12a", kKeyEnter, "7  ", kKeyF1}, kKeyF1, 7, 1, kInvalidNumber, "7  "},
        {1, 4, RangeMode::kPositive, {"+5", kKeyTab}, kKeyTab, 5, 0, nullptr, "+5  "},
        {66, 3, RangeMode::kPositive, {"x", kKeyEsc}, kKeyEsc, 66, 0, nullptr, "x6 "},
        {66, 3, RangeMode::kPositive, {kKeyDelete, kKeyDelete, "0", kKeyTab, kKeyEsc}, kKeyEsc, 66, 1,
         kNotPositive,
         "0  "},
    };
    // clang-format on
    for (const auto& c : cases) {
        // SetUp() resets the console once per test, not per case; without this, bells and screen
        // text of one row would carry over into the next.
        mem::reset();
        show_msg(msg);
        // Typing overwrites from the first column, so "12" over "66" gives 12, and two Rights
        // before "5" give 665. After a refusal the cursor is back at the start: "0", Tab, "3"
        // leaves "3 ", and Delete after a refused "-1" takes the minus away and leaves 1.
        press(c.keys);
        int value = c.start;
        EXPECT_EQ(get_int(kX, kY, value, c.width, c.mode), c.key);
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(mem::bells(), c.bells);
        // A complaint stays up after the text is corrected, as the edit doesn't bring the help
        // text back itself.
        EXPECT_EQ(status_line(), status_of(c.status ? c.status : msg));
        EXPECT_EQ(shown(kX, kY, c.width), c.display);
        // Fails if the edit asked for more keys than were queued, for example by refusing the one
        // meant to end it.
        EXPECT_FALSE(mem::keys_ran_out());
    }
}

TEST_F(FieldTest, YesNoFieldTakesEitherCaseAndShowsUpperCase) {
    const struct {
        const char* start;
        std::vector<Key> keys;
        int key;
        const char* value;
        int bells;
        // clang-format off
    } cases[] = {
        {"N", {"y", kKeyTab}, kKeyTab, "Y", 0},
        {"Y", {kKeyEnter}, kKeyEnter, "Y", 0},
        {"Y", {"n", kKeyCtrlEnter}, kKeyCtrlEnter, "N", 0},
        {"N", {kKeyDelete, kKeyTab, "x", kKeyTab, "Y", kKeyUp}, kKeyUp, "Y", 2},
    };
    // clang-format on
    for (const auto& c : cases) {
        mem::reset();
        show_msg(msg);
        // In the last row the emptied field and then "x" are each refused on Tab, which makes two
        // bells before "Y" and Up end the edit.
        press(c.keys);
        char val[2];
        std::snprintf(val, sizeof val, "%s", c.start);
        EXPECT_EQ(get_yn(74, 5, val), c.key) << c.start;
        EXPECT_STREQ(val, c.value);
        EXPECT_EQ(shown(74, 5, 1), c.value);
        EXPECT_EQ(mem::bells(), c.bells);
        // An empty field and a wrong letter get the same complaint, so one text serves any row
        // with bells.
        EXPECT_EQ(status_line(), status_of(c.bells ? kNotYesNo : msg));
    }
}

TEST_F(FieldTest, EscLeavesAYesNoFieldWhateverItHolds) {
    // Delete leaves the field empty, which Tab would refuse with a bell; Esc has to pass without
    // one.
    press({kKeyDelete, kKeyEsc});
    char val[2] = "N";
    EXPECT_EQ(get_yn(74, 5, val), kKeyEsc);
    EXPECT_EQ(mem::bells(), 0);
    EXPECT_FALSE(mem::keys_ran_out());
}

}  // namespace
}  // namespace duopager::testing
