// The form's layout and navigation, as tables: the thirteen fields with their
// labels, positions, editors and settings, and the keys that move between
// them.  Even fields form the left column, odd fields the right one.  The
// command line (cli/) walks the same field table for its options, so a
// setting has one name, one range and one set of complaints.
#pragma once

#include <cstdint>

#include "console/console.h"
#include "form/fields.h"
#include "pages/settings.h"

namespace duopager {

inline constexpr const char* kTitle = "DUOPAGER  Ver 2.0";
inline constexpr int kTitleX = 15;
inline constexpr int kTitleY = 1;

enum class Editor { kText, kYesNo, kNumber };

// One setting: its field on the form and its option on the command line.
// The setting itself is the member of a Settings value that the field
// names, for its kind.
struct Field {
    int label_x, label_y;
    const char* label;
    int x, y;  // where the value is shown and edited
    int width;
    Editor editor;
    RangeMode mode;                          // range mode of a number field
    char (Settings::*name)[kNameSize];       // the setting of the text field...
    char (Settings::*yes_no)[2];             // ...of a Y/N field...
    int Settings::*number;                   // ...of a number field...
    std::int64_t Settings::*wide;            // ...or of the first page number, kept wide for the run
    const char* option;  // the long option that sets it (none for the source: FILE)
    char short_option;   // its one-letter form, or 0
    const char* help;    // what it sets, for the option's help line

    // The text of a text or Y/N field.
    char* text(Settings& s) const { return name ? s.*name : s.*yes_no; }
    const char* text(const Settings& s) const { return name ? s.*name : s.*yes_no; }
    // The value of a number field.
    long long value(const Settings& s) const { return number ? s.*number : s.*wide; }
    void set(Settings& s, long long v) const {
        if (number)
            s.*number = static_cast<int>(v);
        else
            s.*wide = v;
    }
};

struct Option {
    const char* name;
    char short_name;
    const char* help;
};

constexpr Field text_field(int lx, int ly, const char* label, int x, int y, int width,
                           char (Settings::*setting)[kNameSize], Option o) {
    return {lx, ly, label, x, y, width, Editor::kText, RangeMode::kAnyNumber, setting, nullptr,
            nullptr, nullptr, o.name, o.short_name, o.help};
}
constexpr Field yes_no_field(int lx, int ly, const char* label, int x, int y,
                             char (Settings::*setting)[2], Option o) {
    return {lx, ly, label, x, y, 1, Editor::kYesNo, RangeMode::kAnyNumber, nullptr, setting,
            nullptr, nullptr, o.name, o.short_name, o.help};
}
constexpr Field number_field(int lx, int ly, const char* label, int x, int y, int width,
                             RangeMode mode, int Settings::*setting, Option o) {
    return {lx, ly, label, x, y, width, Editor::kNumber, mode, nullptr, nullptr, setting,
            nullptr, o.name, o.short_name, o.help};
}
constexpr Field number_field(int lx, int ly, const char* label, int x, int y, int width,
                             RangeMode mode, std::int64_t Settings::*setting, Option o) {
    return {lx, ly, label, x, y, width, Editor::kNumber, mode, nullptr, nullptr, nullptr,
            setting, o.name, o.short_name, o.help};
}

// The values of fields 1, 3 and 5 start on their labels' closing colons.
// clang-format off
inline constexpr Field kFields[] = {
    text_field(2, 5, "Source File        :", 22, 5, 12, &Settings::filename,
               {nullptr, 0, "the file to split"}),
    yes_no_field(39, 5, "Ignore FORM FEEDS in Source (Y/N)? :", 74, 5, &Settings::ignore_ff,
                 {"ignore-form-feeds", 'i', "Y: a form feed in the source does not end the page"}),
    number_field(2, 7, "Source Page Length :", 22, 7, 3, RangeMode::kPositive, &Settings::page_length,
                 {"page-length", 'l', "source lines per page"}),
    number_field(39, 7, "Indentation for Odd Pages          :", 74, 7, 3, RangeMode::kAnyNumber, &Settings::odd_indent,
                 {"odd-indent", 'o', "columns added on odd pages; below 0: columns cut off"}),
    number_field(2, 9, "Source Tab Value   :", 22, 9, 2, RangeMode::kPositive, &Settings::tab_val,
                 {"tab-value", 't', "columns a TAB counts for while columns are cut off"}),
    number_field(39, 9, "Indentation for Even Pages         :", 74, 9, 3, RangeMode::kAnyNumber, &Settings::even_indent,
                 {"even-indent", 'e', "columns added on even pages; below 0: columns cut off"}),
    number_field(2, 12, "First Page Number    :", 24, 12, 4, RangeMode::kPositive, &Settings::page,
                 {"first-page", 'p', "number of the first page; 2 makes it an even page"}),
    number_field(33, 12, "Column for Odd Page Numbers    :", 65, 12, 3, RangeMode::kNotNegative, &Settings::odd_col,
                 {"odd-number-column", 0, "characters before the number on odd pages, or 0 for none"}),
    number_field(2, 14, "Place Number on Line :", 24, 14, 3, RangeMode::kNotNegative, &Settings::page_no_line,
                 {"number-line", 'n', "output line that carries the page number, or 0 for none"}),
    number_field(33, 14, "Column for Even Page Numbers   :", 65, 14, 3, RangeMode::kNotNegative, &Settings::even_col,
                 {"even-number-column", 0, "characters before the number on even pages, or 0 for none"}),
    number_field(2, 16, "Header Lines         :", 24, 16, 3, RangeMode::kAnyNumber, &Settings::header_lines,
                 {"header-lines", 'H', "blank lines added at the top; below 0: source lines dropped"}),
    yes_no_field(33, 16, "Use FORM FEED in Output (Y/N)? :", 65, 16, &Settings::output_ff,
                 {"form-feed-output", 'f', "Y: end each page with a form feed; N: with blank lines"}),
    number_field(2, 18, "Footer Lines         :", 24, 18, 3, RangeMode::kAnyNumber, &Settings::footer_lines,
                 {"footer-lines", 'F', "lines added at the bottom; below 0: source lines dropped"}),
};
// clang-format on
inline constexpr int kFieldCount = sizeof kFields / sizeof kFields[0];

// What a key that ended a field's edit does.
enum class Action {
    kNext,      // Tab, Enter: the next field in reading order, 12 wraps to 0
    kPrevious,  // Shift+Tab: the previous one, 0 wraps to 12
    kDown,      // the next row of the same column, the bottom wraps to the top
    kUp,        // the previous row of the same column, the top wraps to the bottom
    kAccept,    // Ctrl+Enter: the form is done
    kQuit,      // Esc: the user leaves
    kRefuse,    // any other key: beep and edit the same field again
};

struct KeyAction {
    int key;
    Action action;
};

inline constexpr KeyAction kKeyActions[] = {
    {console::kKeyTab, Action::kNext},
    {console::kKeyEnter, Action::kNext},
    {console::kKeyShiftTab, Action::kPrevious},
    {console::kKeyDown, Action::kDown},
    {console::kKeyUp, Action::kUp},
    {console::kKeyCtrlEnter, Action::kAccept},
    {console::kKeyEsc, Action::kQuit},
};

// The action of `key`: kRefuse for keys the form does not act on.
Action action_of(int key);

// The field that `action` moves to from field `from`; `from` itself for the
// actions that do not move.
int move_field(int from, Action action);

}  // namespace duopager
