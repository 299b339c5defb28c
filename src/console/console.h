// The text console and PC keyboard that the program draws on and reads from.
//
// An 80 x 25 grid of character cells, each with an attribute byte (high
// nibble background, low nibble foreground, CGA colour numbers), a cursor
// and a keyboard that yields BIOS key codes (scan code in the high byte,
// character in the low byte).  Positions are (column, row), both from 1.
//
// Two implementations provide this interface: the terminal console (ncurses,
// linked into the program) and the in-memory console (linked into the unit
// tests, see memory.h).
#pragma once

#include <cstdint>

namespace console {

// Screen geometry.
inline constexpr int kColumns = 80;
inline constexpr int kRows = 25;

// Video modes, as the BIOS reports them.
inline constexpr int kColourText = 3;  // 80 x 25 colour text
inline constexpr int kMonoText = 7;    // monochrome text

// Cursor shapes for _setcursortype.
inline constexpr int kNoCursor = 0;
inline constexpr int kNormalCursor = 2;

// The attributes the program draws with.
inline constexpr int kAttrNormal = 0x07;  // light grey on black: labels, screen at start and exit
inline constexpr int kAttrTitle = 0x2F;   // white on green: title line
inline constexpr int kAttrStatus = 0x79;  // light blue on light grey: status line, page counter
inline constexpr int kAttrValue = 0x1F;   // white on blue: field values

// BIOS key codes.
inline constexpr int kKeyEsc = 0x011B;
inline constexpr int kKeyTab = 0x0F09;
inline constexpr int kKeyShiftTab = 0x0F00;
inline constexpr int kKeyEnter = 0x1C0D;
inline constexpr int kKeyCtrlEnter = 0x1C0A;
inline constexpr int kKeyBackspace = 0x0E08;
inline constexpr int kKeyUp = 0x4800;
inline constexpr int kKeyDown = 0x5000;
inline constexpr int kKeyLeft = 0x4B00;
inline constexpr int kKeyRight = 0x4D00;
inline constexpr int kKeyInsert = 0x5200;
inline constexpr int kKeyDelete = 0x5300;
inline constexpr int kKeyHome = 0x4700;
inline constexpr int kKeyEnd = 0x4F00;
inline constexpr int kKeyPgUp = 0x4900;
inline constexpr int kKeyPgDn = 0x5100;
inline constexpr int kKeyF1 = 0x3B00;  // F1..F10 are 0x3B00..0x4400, F11 0x8500, F12 0x8600
// A key that has no BIOS code of its own (an unknown escape sequence, a
// character outside ASCII).  It is not printable, so an editor ends on it.
inline constexpr int kKeyOther = 0x0000;
// Ctrl+C: ends the program as SIGINT does.
inline constexpr int kKeyCtrlC = 0x2E03;
// A printable character beyond ASCII, typed or pasted in a UTF-8 terminal:
// kKeyText plus its Unicode code point.
inline constexpr int kKeyText = 0x01000000;
constexpr bool is_text_key(int key) { return key >= kKeyText && key <= kKeyText + 0x10FFFF; }
constexpr char32_t text_char(int key) { return static_cast<char32_t>(key - kKeyText); }
// poll_key(): no key is waiting.
inline constexpr int kNoKey = -1;

// Start and end of the console's life.  start() takes over the terminal and
// returns 0, or writes a clear sentence on standard error and returns a
// non-zero exit status (not a terminal, unknown TERM, ...).  finish() gives
// the terminal back exactly as it was; calling it twice is harmless.
int start();
void finish();

// The DOS console services.
void textmode(int mode);  // kColourText: 80 x 25 colour text mode
void clrscr();            // blank the screen in the current attribute, cursor to (1, 1)
void textattr(int attr);  // attribute for later output
void gotoxy(int x, int y);
// Written at the cursor, which advances one cell per character: a valid
// UTF-8 sequence of a printable character takes one cell, any other byte one.
void cputs(const char* s);
void putch(int c);          // putch(7) sounds the bell and writes nothing
void cprintf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void _setcursortype(int shape);  // kNoCursor or kNormalCursor
int wherex();                    // the cursor's column
int wherey();                    // the cursor's row
// Whether the cells from (x, y) on hold the characters of the UTF-8 `text`.
bool shows_text(int x, int y, const char* text);
int bioskey(int cmd);            // bioskey(0): wait for a key and return its code
// The next key if one is waiting (it is taken), else kNoKey; never waits.
// A long run calls it to see the keys that stop or end it.
int poll_key();
// Whether the terminal has shown that it reports Ctrl+Return apart from
// Return, so that the help line can name the key that really works.
bool reports_ctrl_enter();
// Calls `hook` (null: none) when reports_ctrl_enter() turns true while the
// program runs, as in tmux once it has passed on a modified key in a
// reported form: from inside bioskey() or poll_key(), before that key is
// returned.
void on_ctrl_enter_shown(void (*hook)());
int video_mode();                // kColourText or kMonoText

// Make everything written so far visible now (the terminal console otherwise
// updates the screen at a human rate while output is streaming).
void flush();

// A termination signal (SIGINT, SIGTERM, SIGHUP, SIGQUIT) has arrived, or the
// terminal has hung up.  Long-running loops poll this and unwind.
bool quit_requested();

// Give the terminal back and end the process for the quit request: by the
// signal that asked for it, or with a non-zero status after a hang-up.
// bioskey() calls it itself when a quit request arrives while it waits.
[[noreturn]] void quit_now();

}  // namespace console
