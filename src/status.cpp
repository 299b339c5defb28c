#include "status.h"

#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "console/console.h"
#include "base/clock.h"
#include "base/shown.h"
#include "base/utf8.h"

namespace duopager {
namespace {

constexpr char kProgram[] = "duopager";
constexpr char kCounterText[] = "Processing page";
constexpr int kCounterColumn = 19;
constexpr long kCounterRefreshMs = 100;
// On the screen the number is written into the status line at most this
// often (a page takes a microsecond or two, and the screen is drawn at most
// every 40 ms), and whenever the screen is brought up to date.
constexpr long kScreenCounterMs = 10;

StatusSink sink = StatusSink::kScreen;

// The counter on standard error: whether it may be shown (a terminal) and
// how long its line is while shown; and when the counter was last written,
// there or on the screen.
bool counter_allowed = false;
int counter_shown = 0;
long counter_written = -kCounterRefreshMs;

// The counter on the screen: the last page given to show_counter(), and
// whether the status line does not show it yet.
std::int64_t counter_page = 0;
bool counter_behind = false;

// Blanks the counter's line so that the next text starts on a clean one.
void clear_counter() {
    if (counter_shown == 0) return;
    std::fprintf(stderr, "\r%*s\r", counter_shown, "");
    std::fflush(stderr);
    counter_shown = 0;
}

void write_screen_counter() {
    console::gotoxy(kCounterColumn, console::kRows);
    console::cprintf("%04" PRId64, counter_page);
    counter_behind = false;
}

}  // namespace

void set_status_sink(StatusSink to) {
    sink = to;
    counter_allowed = to == StatusSink::kStandardError && ::isatty(STDERR_FILENO);
    counter_shown = 0;
}

void show_msg(const char* text) {
    if (sink == StatusSink::kStandardError) {
        clear_counter();
        // A name in the text may hold control bytes: shown escaped.
        std::fprintf(stderr, "%s: %s\n", kProgram, base::shown(text).c_str());
        return;
    }
    console::textattr(console::kAttrStatus);
    console::gotoxy(2, console::kRows);
    char line[console::kColumns - 1];
    std::memset(line, ' ', sizeof line - 1);
    line[sizeof line - 1] = '\0';
    console::cputs(line);
    console::gotoxy(2, console::kRows);
    // Cut to the line's cells, never inside a character.
    char cut[4 * sizeof line];
    const std::size_t n = std::strlen(text);
    std::size_t at = 0;
    for (std::size_t cells = 0; cells < sizeof line - 1 && at < n; ++cells)
        at += base::utf8::cell_length(text + at, n - at);
    std::memcpy(cut, text, at);
    cut[at] = '\0';
    console::cputs(cut);
    console::textattr(console::kAttrValue);
}

void beep() {
    if (sink == StatusSink::kScreen) console::putch(7);
}

void complain(const char* text) {
    show_msg(text);
    beep();
}

void begin_counter() {
    if (sink == StatusSink::kScreen) {
        show_msg(kCounterText);
        console::textattr(console::kAttrStatus);
    }
    counter_written = -kCounterRefreshMs;
    counter_behind = false;
}

void show_counter(std::int64_t page) {
    if (sink == StatusSink::kScreen) {
        counter_page = page;
        counter_behind = true;
        const long now = base::coarse_ms();
        if (now - counter_written < kScreenCounterMs) return;
        counter_written = now;
        write_screen_counter();
        return;
    }
    if (!counter_allowed) return;
    const long now = base::coarse_ms();
    if (now - counter_written < kCounterRefreshMs) return;
    counter_written = now;
    counter_shown = std::fprintf(stderr, "\r%s: %s  %04" PRId64, kProgram, kCounterText, page) - 1;
    std::fflush(stderr);
}

void refresh_counter() {
    if (sink == StatusSink::kScreen && counter_behind) write_screen_counter();
}

void end_counter() {
    if (sink == StatusSink::kStandardError)
        clear_counter();
    else
        refresh_counter();
}

}  // namespace duopager
