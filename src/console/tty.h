// Inside the terminal console: what its parts (terminal.cpp: the terminal's
// life and signals; screen.cpp: the cell grid and drawing; input.cpp: the
// keyboard) tell each other.  Not part of the console interface.
#pragma once

#include <cstddef>

#include "console/attrs.h"

namespace console::tty {

// The grid is drawn on curses between these two (terminal.cpp calls them
// once curses runs and just before it stops).
void screen_begin(attrs::Palette palette);
void screen_end();
bool running();  // between the two

// Bring the terminal up to date with the grid now.
void update();
// The terminal is known to show the grid as it is (a key has just been read),
// so the next refresh can wait its turn.
void settled();
// Ctrl+L: draw everything again, from the grid.
void redraw();
// Curses has taken the terminal's new size: draw again, or show the notice
// that the terminal is too small.
void resized();
bool too_small();

// Keys that came before the keyboard was read (while the terminal was asked
// about itself at start): they are read first.
void type_ahead(const unsigned char* bytes, std::size_t n);

// Reading the terminal found it hung up (closed): the program must end.
void note_hangup();

// A key has come in a reported form with a modifier: what that shows of
// the terminal's key reports is taken in (and told to the hook that
// on_ctrl_enter_shown() set).
void note_modified_key();

// A quit request as the signal SIG would make it (Ctrl+C: SIGINT).
void request_quit(int sig);

// Ctrl+Z or SIGTSTP: the program is to be suspended.  suspend() gives the
// terminal back, stops the process, and takes the terminal over again (and
// draws the screen anew) once the process is continued.
bool suspend_requested();
void request_suspend();
void suspend();

}  // namespace console::tty
