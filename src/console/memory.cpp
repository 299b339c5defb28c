/*
 * Runs the console interface with no terminal: drawing calls write into a grid of cells and key
 * reads take codes from a queue, both held in one State object shared by all functions here. Text
 * goes from cprintf() through cputs() and, character by character, into put(), which owns the
 * wrapping. The functions in the memory namespace are the test's side: they load keys and modes
 * beforehand and read cells, cursor and counters afterwards. State carries over between tests, so
 * each one should begin with reset().
 */
#include "console/memory.h"

#include <array>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <deque>

#include "console/console.h"
#include "base/utf8.h"

namespace console {
namespace {

struct State {
    std::array<memory::Cell, kColumns * kRows> cells;
    int x = 1;
    int y = 1;
    int attr = kAttrNormal;
    int shape = kNoCursor;
    int bells = 0;
    int mode = kColourText;
    int switches = 0;
    int flushes = 0;
    bool quit = false;
    bool ran_out = false;
    bool ctrl_enter = true;
    void (*hook)() = nullptr;  // on_ctrl_enter_shown()
    std::deque<int> keys;
};

State& state() {
    static State s;
    return s;
}

void blank(State& s) {
    for (auto& c : s.cells) c = {' ', s.attr};
}

// Writes one character at the cursor and advances it, wrapping at the right
// edge as a text screen does; nothing is written below the last row.
void put(State& s, char32_t ch) {
    if (s.x >= 1 && s.x <= kColumns && s.y >= 1 && s.y <= kRows)
        s.cells[(s.y - 1) * kColumns + (s.x - 1)] = {ch, s.attr};
    // After column 80 the cursor moves to column 1 of the next row. On row 25 x runs on past 80
    // instead, so later characters fail the range test above and are dropped; nothing scrolls.
    if (++s.x > kColumns && s.y < kRows) {
        s.x = 1;
        ++s.y;
    }
}

}  // namespace

int start() { return 0; }
void finish() {}

void textmode(int mode) {
    State& s = state();
    s.mode = mode;
    ++s.switches;
    // Set before blank(), which fills the cells with the current attribute.
    s.attr = kAttrNormal;
    blank(s);
    s.x = s.y = 1;
}

void clrscr() {
    State& s = state();
    blank(s);
    s.x = s.y = 1;
}

void textattr(int attr) { state().attr = attr & 0xFF; }

void gotoxy(int x, int y) {
    if (x < 1 || x > kColumns || y < 1 || y > kRows) return;
    state().x = x;
    state().y = y;
}

constexpr char32_t kStandIn = 0xFFFD;

void cputs(const char* text) {
    std::size_t n = std::strlen(text);
    while (n > 0) {
        const int len = base::utf8::cell_length(text, n);
        char32_t c = 0;
        if (len > 1 && base::utf8::decode(text, n, c) == len)
            put(state(), c);
        else
            putch(static_cast<unsigned char>(*text));
        text += len;
        n -= static_cast<std::size_t>(len);
    }
}

// A text of printable characters: the cells hold them one each.
bool shows_text(int x, int y, const char* text) {
    if (y < 1 || y > kRows || x < 1) return false;
    const std::size_t n = std::strlen(text);
    int cells = 0;
    for (std::size_t at = 0; at < n; ++cells) at += base::utf8::cell_length(text + at, n - at);
    // The width test comes first because text() clips at the right edge. At x = 79 two characters
    // fit (79 + 2 - 1 = 80), three do not.
    return x + cells - 1 <= kColumns && memory::text(x, y, cells) == text;
}

void putch(int c) {
    State& s = state();
    if (c == 7) {
        ++s.bells;
        return;
    }
    put(s, c >= 0 && c < 0x80 ? static_cast<char32_t>(c) : kStandIn);
}

void cprintf(const char* fmt, ...) {
    // Longer output is cut to 255 bytes.
    char buf[256];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    cputs(buf);
}

void _setcursortype(int shape) { state().shape = shape; }
int wherex() { return state().x; }
int wherey() { return state().y; }

int bioskey(int) {
    State& s = state();
    if (s.keys.empty()) {
        s.ran_out = true;
        return kKeyEsc;
    }
    int k = s.keys.front();
    s.keys.pop_front();
    return k;
}

int poll_key() {
    State& s = state();
    // Polling an empty queue is normal, so unlike bioskey() this leaves ran_out alone.
    if (s.keys.empty()) return kNoKey;
    const int k = s.keys.front();
    s.keys.pop_front();
    return k;
}

bool reports_ctrl_enter() { return state().ctrl_enter; }
void on_ctrl_enter_shown(void (*hook)()) { state().hook = hook; }

int video_mode() { return state().mode; }
void flush() { ++state().flushes; }
bool quit_requested() { return state().quit; }

void quit_now() {
    // _Exit() flushes no stdio buffers, so that is done first. 143 is 128 + 15, the shell's status
    // for SIGTERM.
    std::fflush(nullptr);
    std::_Exit(143);
}

namespace memory {

void reset() {
    State& s = state();
    // This also drops the hook and zeroes the cells, so blank() must follow.
    s = State{};
    blank(s);
}

void push_keys(std::initializer_list<int> keys) {
    for (int k : keys) state().keys.push_back(k);
}

void push_text(const std::string& text) {
    for (std::size_t at = 0; at < text.size();) {
        char32_t c = 0;
        const int len = base::utf8::decode(text.data() + at, text.size() - at, c);
        if (len == 1) {
            state().keys.push_back(static_cast<unsigned char>(text[at]));
        } else if (len > 1 && base::utf8::printable(c)) {
            state().keys.push_back(kKeyText + static_cast<int>(c));
        } else {
            state().keys.push_back(kKeyOther);
        }
        // Steps at least one byte, so the loop ends even when decode() finds no character.
        at += len > 0 ? len : 1;
    }
}

bool keys_ran_out() { return state().ran_out; }
int keys_left() { return static_cast<int>(state().keys.size()); }
void set_video_mode(int mode) { state().mode = mode; }
void set_quit_requested(bool on) { state().quit = on; }
void set_reports_ctrl_enter(bool on) {
    State& s = state();
    // Compared before the flag is stored: only a change from off to on calls the hook, which then
    // already sees reports_ctrl_enter() as true.
    const bool shown = on && !s.ctrl_enter;
    s.ctrl_enter = on;
    if (shown && s.hook != nullptr) s.hook();
}

// x and y must lie within the grid: (1, 1) is index 0, (80, 25) is index 1999.
Cell cell(int x, int y) { return state().cells[(y - 1) * kColumns + (x - 1)]; }

std::string text(int x, int y, int width) {
    std::string out;
    // Stops at the right edge: x = 78 with width 5 gives three characters.
    for (int i = 0; i < width && x + i <= kColumns; ++i) {
        char bytes[4];
        out.append(bytes, base::utf8::encode(cell(x + i, y).ch, bytes));
    }
    return out;
}

std::string row(int y) { return text(1, y, kColumns); }
int cursor_x() { return state().x; }
int cursor_y() { return state().y; }
int cursor_shape() { return state().shape; }
int bells() { return state().bells; }
int current_attr() { return state().attr; }
int mode_switches() { return state().switches; }
int flushes() { return state().flushes; }

}  // namespace memory
}  // namespace console
