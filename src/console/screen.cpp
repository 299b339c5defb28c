// The terminal console's screen: the program writes into an 80 x 25 grid of
// cells, and the grid reaches the terminal through curses at a human rate
// (at most every kRefreshMs while output streams, and always before a key
// is awaited or on flush()), so a run never waits on the terminal.
#include <curses.h>

#include <array>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <cwchar>

#include "console/console.h"
#include "base/clock.h"
#include "console/tty.h"
#include "base/utf8.h"

namespace console {
namespace {

constexpr long kRefreshMs = 40;

struct Cell {
    char32_t ch;  // a code point, one per cell
    unsigned char attr;
};

struct Screen {
    std::array<Cell, kColumns * kRows> cells;
    std::array<bool, kRows> dirty{};
    int x = 1;
    int y = 1;
    int attr = kAttrNormal;
    int shape = kNormalCursor;
    int bells = 0;
    bool live = false;          // curses is running
    bool notice = false;        // the "too small" notice is on the terminal
    int shown_shape = -1;       // cursor visibility last given to curses
    long last_refresh = 0;      // ms, coarse monotonic clock
    attrs::Palette palette = attrs::Palette::kColour8;
    std::array<chtype, 256> looks{};  // curses attributes per attribute byte...
    std::array<bool, 256> made{};     // ...once made
    std::array<short, 16 * 8> pairs{}; // colour pair per (foreground, background), 0 until allocated
    short pairs_used = 0;
};

Screen s = [] {
    Screen fresh;
    fresh.cells.fill({' ', kAttrNormal});
    return fresh;
}();

void touch_all() { s.dirty.fill(true); }

// Colour pairs are made as attributes come into use: some terminals have
// only 64 of them.
short pair_for(int fg, int bg) {
    short& pair = s.pairs[fg * 8 + bg];
    if (pair == 0 && s.pairs_used + 1 < COLOR_PAIRS) {
        pair = ++s.pairs_used;
        init_pair(pair, static_cast<short>(fg), static_cast<short>(bg));
    }
    return pair;
}

chtype look(int attr) {
    if (s.made[attr]) return s.looks[attr];
    const attrs::Look l = attrs::look_of(attr, s.palette);
    chtype a = A_NORMAL;
    if (l.bold) a |= A_BOLD;
    if (l.reverse) a |= A_REVERSE;
    if (l.blink) a |= A_BLINK;
    if (s.palette != attrs::Palette::kMono) a |= COLOR_PAIR(pair_for(l.fg, l.bg));
    s.looks[attr] = a;
    s.made[attr] = true;
    return a;
}

// A character that the terminal shows in one cell, in the user's locale,
// is drawn as itself; any other (a control, a byte that is no character, a
// double-width or combining character) as '?', so that the grid keeps its
// columns.
cchar_t glyph(const Cell& c) {
    wchar_t text[2] = {L'?', L'\0'};
    if (c.ch >= 0x20 && c.ch < 0x7F)
        text[0] = static_cast<wchar_t>(c.ch);
    else if (c.ch >= 0xA0 && base::utf8::printable(c.ch) && wcwidth(static_cast<wchar_t>(c.ch)) == 1)
        text[0] = static_cast<wchar_t>(c.ch);
    const chtype a = look(c.attr);
    cchar_t out;
    setcchar(&out, text, a & (A_ATTRIBUTES & ~A_COLOR), static_cast<short>(PAIR_NUMBER(a)), nullptr);
    return out;
}

void draw_row(int row) {
    cchar_t line[kColumns];
    for (int col = 0; col < kColumns; ++col) line[col] = glyph(s.cells[row * kColumns + col]);
    mvadd_wchnstr(row, 0, line, kColumns);
    s.dirty[row] = false;
}

void show_notice() {
    erase();
    char line[80];
    std::snprintf(line, sizeof line, "The terminal is %d x %d.", COLS, LINES);
    mvaddnstr(0, 0, line, COLS);
    std::snprintf(line, sizeof line, "Please make it at least %d x %d.", kColumns, kRows);
    mvaddnstr(1, 0, line, COLS);
    if (s.shown_shape != 0) curs_set(0);
    s.shown_shape = 0;
    s.notice = true;
}

void blank() {
    s.cells.fill({' ', static_cast<unsigned char>(s.attr)});
    touch_all();
}

// Writes one character at the cursor and advances it, wrapping at the right
// edge as a text screen does; nothing is written below the last row.
void put(char32_t ch) {
    if (s.x >= 1 && s.x <= kColumns && s.y >= 1 && s.y <= kRows) {
        s.cells[(s.y - 1) * kColumns + (s.x - 1)] = {ch, static_cast<unsigned char>(s.attr)};
        s.dirty[s.y - 1] = true;
    }
    if (++s.x > kColumns && s.y < kRows) {
        s.x = 1;
        ++s.y;
    }
}

void refresh_if_due() {
    if (s.live && base::coarse_ms() - s.last_refresh >= kRefreshMs) tty::update();
}

}  // namespace

namespace tty {

void screen_begin(attrs::Palette palette) {
    s.palette = palette;
    s.made.fill(false);
    s.pairs.fill(0);
    s.pairs_used = 0;
    s.shown_shape = -1;
    s.notice = false;
    s.live = true;
    clear();
    touch_all();
    update();
}

void screen_end() { s.live = false; }

bool running() { return s.live; }

bool too_small() { return LINES < kRows || COLS < kColumns; }

void update() {
    if (!s.live) return;
    s.last_refresh = base::coarse_ms();
    if (too_small()) {
        show_notice();
    } else {
        if (s.notice) {
            erase();
            touch_all();
            s.notice = false;
        }
        for (int row = 0; row < kRows; ++row)
            if (s.dirty[row]) draw_row(row);
        const int visible = s.shape == kNoCursor ? 0 : 1;
        if (s.shown_shape != visible) curs_set(visible);
        s.shown_shape = visible;
        move(s.y - 1, (s.x > kColumns ? kColumns : s.x) - 1);
    }
    wnoutrefresh(stdscr);
    doupdate();
    if (s.bells > 0) beep();
    s.bells = 0;
}

void settled() { s.last_refresh = base::coarse_ms(); }

void redraw() {
    clearok(curscr, TRUE);
    touch_all();
    update();
}

void resized() {
    clear();
    touch_all();
    update();
}

}  // namespace tty

void textmode(int) {
    s.attr = kAttrNormal;
    clrscr();
}

void clrscr() {
    blank();
    s.x = s.y = 1;
}

void textattr(int attr) { s.attr = attr & 0xFF; }

void gotoxy(int x, int y) {
    if (x < 1 || x > kColumns || y < 1 || y > kRows) return;
    s.x = x;
    s.y = y;
}

// A byte that is no printable character keeps a cell of its own and is
// drawn as '?'.
constexpr char32_t kStandIn = 0xFFFD;

// The character of the next cell of `text` (n bytes left), which it passes.
char32_t next_cell(const char*& text, std::size_t& n) {
    const int len = base::utf8::cell_length(text, n);
    char32_t c = static_cast<unsigned char>(*text);
    if (len > 1)
        base::utf8::decode(text, n, c);
    else if (c >= 0x80)
        c = kStandIn;
    text += len;
    n -= static_cast<std::size_t>(len);
    return c;
}

void cputs(const char* text) {
    std::size_t n = std::strlen(text);
    while (n > 0) {
        const char32_t c = next_cell(text, n);
        if (c == 7)
            ++s.bells;
        else
            put(c);
    }
    refresh_if_due();
}

bool shows_text(int x, int y, const char* text) {
    if (y < 1 || y > kRows || x < 1) return false;
    std::size_t n = std::strlen(text);
    for (int col = x; n > 0; ++col)
        if (col > kColumns || s.cells[(y - 1) * kColumns + (col - 1)].ch != next_cell(text, n)) return false;
    return true;
}

void putch(int c) {
    if (c == 7)
        ++s.bells;
    else
        put(c >= 0 && c < 0x80 ? static_cast<char32_t>(c) : kStandIn);
    refresh_if_due();
}

void cprintf(const char* fmt, ...) {
    char buf[256];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    cputs(buf);
}

void _setcursortype(int shape) { s.shape = shape; }

int wherex() { return s.x > kColumns ? kColumns : s.x; }
int wherey() { return s.y; }

void flush() { tty::update(); }

}  // namespace console
