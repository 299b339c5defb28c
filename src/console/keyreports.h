// Which key report mode the terminal gets, from its answers at start.
//
// At start the console asks the terminal, all at once: whether it speaks
// kitty's keyboard protocol (Esc [ ? u), its name and version (XTVERSION,
// Esc [ > 0 q), its secondary device attributes (Esc [ > c), the value of
// its modifyOtherKeys (XTQMODKEYS, Esc [ ? 4 m, answered Esc [ > 4 ; value
// m), and last its primary device attributes (Esc [ c), which every
// terminal answers.  So the answer to that last one ends the wait, and a
// terminal that answers nothing costs at most kWaitMs.
//
// - A terminal that answers the keyboard protocol query gets that protocol's
//   "disambiguate" flag pushed (Esc [ > 1 u), popped at every way out
//   (Esc [ < u); it reports Ctrl+Return as Esc [ 13 ; 5 u.
// - Any other gets xterm's modifyOtherKeys mode 1 (Esc [ > 4 ; 1 m), given
//   back at every way out as it was found: the value the terminal reported,
//   else the value a known terminal starts with where it cannot report it
//   (zutty), else the reset Esc [ > 4 m.  Of those terminals, xterm (known by
//   its version, "XTerm(...)"), mlterm and zutty (known by their secondary
//   attributes) are known to report Ctrl+Return under it.  tmux (known by
//   its version, "tmux ...", or its secondary attributes) passes it on
//   where the terminal it runs in reports modified keys to it: the first
//   modified key it passes on in a reported form shows that.
//
// Bytes that came in the wait and are no answer (keys typed ahead) are kept
// for the keyboard, in order; the answers themselves never reach it.
#pragma once

#include <cstddef>

namespace console::reports {

// The queries, in the order they are sent.  Esc [ m after the modifyOtherKeys
// query: a terminal that takes it for a change of attributes (st: underline)
// is set back to plain text.  The Linux console (TERM linux...) is not asked
// for modifyOtherKeys at all: it takes Esc [ ? 4 m for a setting of its mouse
// pointer, and it has no modifyOtherKeys.
inline constexpr char kQueries[] = "\033[?u\033[>0q\033[>c\033[?4m\033[m\033[c";
inline constexpr char kQueriesLinux[] = "\033[?u\033[>0q\033[>c\033[c";
inline constexpr int kWaitMs = 1000;

// The queries for a terminal of type `term` (TERM).
const char* queries(const char* term);

struct Answers {
    bool keyboard_protocol = false;  // kitty's protocol: answered Esc [ ? u
    bool other_keys_known = false;   // known to report Ctrl+Return under modifyOtherKeys
    bool shown_by_keys = false;      // tmux: a modified key in a reported form shows it
    bool key_shown = false;          // ...and one has come (learn_from_key)
    int other_keys_found = -1;       // modifyOtherKeys as the terminal reported it, or -1
    int other_keys_start = -1;       // as a known terminal that cannot report it starts, or -1
    bool complete = false;           // the primary device attributes have come
};

// The mode strings for what the answers say.
const char* mode_on(const Answers& a);
const char* mode_off(const Answers& a);
// Whether the terminal reports Ctrl+Return apart from Return in that mode,
// as far as it has shown so far.
bool reports_ctrl_enter(const Answers& a);

// A key has come in a reported form (Esc [ code ; modifiers u, Esc [ 27 ;
// modifiers ; code ~) with a modifier.  True when that has just shown that
// the terminal reports Ctrl+Return (reports_ctrl_enter() was false and is
// true now).
bool learn_from_key(Answers& a);

// Scans the bytes [bytes, bytes + n) that the terminal sent since the
// queries.  Fills `answers`; copies the bytes that are no answer to `typed`
// (room for n bytes) and sets *typed_n.  An answer cut off at the end of the
// bytes sets *cut; it is left out of both.
void scan(const unsigned char* bytes, std::size_t n, Answers& answers, unsigned char* typed,
          std::size_t* typed_n, bool* cut);

// Sends `queries` to `out` and reads the answers from `in` until the
// primary device attributes have come or wait_ms has passed (a quit signal
// ends the wait early).  Keys typed meanwhile go to typed (up to `room`
// bytes).  `in` must be in raw mode.
Answers ask(int in, int out, const char* queries, int wait_ms, unsigned char* typed, std::size_t room,
            std::size_t* typed_n);

}  // namespace console::reports
