// The number and Y/N fields: typed editors on the field line editor that
// will not let the user leave a field until its text is valid.  A complaint
// goes to the status line with a beep and the same text is edited again;
// Esc always gets through at once, so that the form can end the program.
#pragma once

namespace duopager {

// Range modes of a number field.
enum class RangeMode : int {
    kAnyNumber = 0,
    kNotNegative = 1,  // 0 or more
    kPositive = 2,     // 1 or more
};

// Complaints, as the status line shows them.
inline constexpr const char* kInvalidNumber = "Invalid Number";
inline constexpr const char* kNotPositive = "Number must be greater than zero";
inline constexpr const char* kNegative = "Number cannot be negative";
inline constexpr const char* kNotYesNo = "Must be 'N' or 'Y'";

// Edits the number `val` in a field of `width` cells (2 to 4) at (x, y),
// accepting only values of range mode `mode`.  Returns the code of the key
// that ended the edit; unless it is Esc, `val` holds the accepted number.
int get_int(int x, int y, int& val, int width, RangeMode mode);

// Edits the Y/N text `val` (a 2-byte buffer) at (x, y).  Returns the code
// of the key that ended the edit; unless it is Esc, `val` holds "Y" or "N",
// also shown in upper case.
int get_yn(int x, int y, char* val);

// The checks behind them, without a screen.

// A number field's text for `value`: left-justified, blank-padded and cut to
// `width` (at most 4) characters; `text` holds width + 1 bytes.
void format_number(int value, int width, char* text);

// Parses a number field's text as a whole number with an optional sign and
// nothing after it.  Returns the complaint, or nullptr with `value` set.
const char* check_number(const char* text, RangeMode mode, int& value);

// The complaint of range mode `mode` about `number`, or nullptr.
const char* check_range(long long number, RangeMode mode);

// Upper-cases `val`; true when it now starts with Y or N.
bool check_yes_no(char* val);

}  // namespace duopager
