#include "form/form.h"

#include <cstdio>

#include "console/console.h"
#include "status.h"
#include "form/editor.h"
#include "form/fields.h"
#include "form/layout.h"

namespace duopager {

const char* const kHelpCtrlReturn = "Press Esc to QUIT.   Press Ctrl+Return to CONTINUE";
const char* const kHelpCtrlJ = "Press Esc to QUIT.   Press Ctrl+J to CONTINUE";
const char* msg = kHelpCtrlReturn;

int field = 0;

namespace {

constexpr int kStatusX = 2;  // where show_msg() writes in the status line

// The field's value as its editor leaves it: left-justified and padded to the
// field's width.  A Y/N field shows its one character.
void draw_value(const Field& f, const Settings& s) {
    if (f.editor != Editor::kNumber) {
        show_text(f.x, f.y, f.text(s), f.width);
        return;
    }
    char text[16];
    format_number(static_cast<int>(f.value(s)), f.width, text);
    console::gotoxy(f.x, f.y);
    console::cputs(text);
}

// Edits the field with its editor; returns the key that ended the edit.
int edit(const Field& f, Settings& s) {
    switch (f.editor) {
        case Editor::kText:
            return get_string(f.x, f.y, f.text(s), f.width, static_cast<int>(kNameSize));
        case Editor::kYesNo:
            return get_yn(f.x, f.y, f.text(s));
        case Editor::kNumber:
            break;
    }
    int value = static_cast<int>(f.value(s));
    const int key = get_int(f.x, f.y, value, f.width, f.mode);
    f.set(s, value);
    return key;
}

// The help text for what the terminal has shown so far.
const char* help_text() { return console::reports_ctrl_enter() ? kHelpCtrlReturn : kHelpCtrlJ; }

// The terminal has just shown, by a key, that it reports Ctrl+Return (tmux,
// once it passes on a modified key): the help text names it from now on,
// and at once where the status line shows the help text.  The cursor stays
// where it was; show_msg() leaves the field's attribute, as the editors
// expect.
void ctrl_enter_shown() {
    const char* const shown = msg;
    msg = help_text();
    if (msg == shown || !console::shows_text(kStatusX, console::kRows, shown)) return;
    const int x = console::wherex();
    const int y = console::wherey();
    show_msg(msg);
    console::gotoxy(x, y);
}

// The field `step` places on in the same column, wrapping from one end of
// the column to the other.
int in_column(int from, int step) {
    const int to = from + step;
    if (to >= kFieldCount) return from % 2;
    if (to < 0) return (kFieldCount - 1) - (kFieldCount - 1 - from) % 2;
    return to;
}

}  // namespace

Action action_of(int key) {
    for (const KeyAction& k : kKeyActions)
        if (k.key == key) return k.action;
    return Action::kRefuse;
}

int move_field(int from, Action action) {
    switch (action) {
        case Action::kNext:
            return (from + 1) % kFieldCount;
        case Action::kPrevious:
            return (from + kFieldCount - 1) % kFieldCount;
        case Action::kDown:
            return in_column(from, 2);
        case Action::kUp:
            return in_column(from, -2);
        default:
            return from;
    }
}

void init(const Settings& settings) {
    msg = help_text();
    console::on_ctrl_enter_shown(ctrl_enter_shown);
    if (console::video_mode() != console::kMonoText) console::textmode(console::kColourText);
    console::textattr(console::kAttrNormal);
    console::clrscr();
    console::textattr(console::kAttrTitle);
    console::gotoxy(kTitleX, kTitleY);
    console::cputs(kTitle);
    console::textattr(console::kAttrNormal);
    for (const Field& f : kFields) {
        console::gotoxy(f.label_x, f.label_y);
        console::cputs(f.label);
    }
    show_msg(msg);
    console::textattr(console::kAttrValue);
    for (const Field& f : kFields) draw_value(f, settings);
}

FormResult get_info(Settings& settings) {
    for (;;) {
        const int key = edit(kFields[field], settings);
        show_msg(msg);
        const Action action = action_of(key);
        if (action == Action::kAccept) return FormResult::kAccepted;
        if (action == Action::kQuit) return FormResult::kQuit;
        if (action == Action::kRefuse) beep();
        field = move_field(field, action);
    }
}

}  // namespace duopager
