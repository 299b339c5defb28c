// The in-memory console: the console interface over an 80 x 25 grid of cells
// in memory, with a scripted queue of key codes.  The unit tests link it in
// place of the terminal console and read back what the program drew.
#pragma once

#include <initializer_list>
#include <string>

namespace console::memory {

// A cell holds one character: its code point (a byte that is no printable
// UTF-8 character shows as U+FFFD, as the terminal shows a stand-in).
struct Cell {
    char32_t ch;
    int attr;
};

// Back to the state of a fresh console: blank cells in attribute 0x07,
// cursor at (1, 1) and hidden, colour mode, no keys, no bells.
void reset();

// Keys that bioskey() will return, in order.  When the queue runs dry,
// bioskey() returns Esc and keys_ran_out() becomes true, so a form under
// test always unwinds.
void push_keys(std::initializer_list<int> keys);
// Each character of the UTF-8 `text` as the keyboard gives it: ASCII as its
// key, beyond ASCII as kKeyText plus its code point, a byte that is no
// character as kKeyOther.
void push_text(const std::string& text);
bool keys_ran_out();
int keys_left();

// Make video_mode() report this mode (kMonoText or kColourText).
void set_video_mode(int mode);

// A termination request, as a signal would make it.
void set_quit_requested(bool on);

// What reports_ctrl_enter() says (true at reset).  Turning it on calls the
// hook given to on_ctrl_enter_shown(), as the terminal console does when a
// key shows it.
void set_reports_ctrl_enter(bool on);

Cell cell(int x, int y);                           // (column, row) from 1
std::string text(int x, int y, int width);         // characters of a run of cells, in UTF-8
std::string row(int y);                            // the whole row, 80 characters
int cursor_x();
int cursor_y();
int cursor_shape();                                // as last set by _setcursortype
int bells();
int current_attr();
int mode_switches();                               // textmode() calls so far
int flushes();                                     // flush() calls so far

}  // namespace console::memory
