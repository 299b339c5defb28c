// The status line: where every message of the program reaches the user.
//
// On the screen it is row 25 (columns 2 to 79, attribute 0x79).  A run with
// no screen (the command line's --batch) sends the same texts to standard
// error as "duopager: TEXT", one a line, and the page counter there only
// when standard error is a terminal; the code that reports stays the same.
#pragma once

#include <cstdint>

namespace duopager {

enum class StatusSink {
    kScreen,         // the console's row 25 (the start)
    kStandardError,  // "duopager: TEXT" lines on standard error
};

void set_status_sink(StatusSink sink);

// Writes `text` in the status line and leaves attribute 0x1F active; text
// beyond column 79 is cut.  On standard error: the whole text on a line.
void show_msg(const char* text);

// Sounds the console's bell (nothing on standard error).
void beep();

// show_msg(text) and a beep: how every complaint reaches the user.
void complain(const char* text);

// The page counter: "Processing page" in the status line, then the number
// of each page ("%04d") at column 19, drawn in the status line's colours.
// The number is written there every few milliseconds, by refresh_counter()
// (before the screen is drawn during a run) and by end_counter(), which
// leaves the last page's number.  On a terminal's standard error it is one
// line, rewritten at a human rate and cleared by end_counter() or by the
// next message.
void begin_counter();
void show_counter(std::int64_t page);
void refresh_counter();
void end_counter();

}  // namespace duopager
