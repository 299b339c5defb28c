// A small program on the terminal console, for the end-to-end tests: it draws
// the program's four attributes and shows the BIOS code of every key read.
//
//   console_probe [QUIT]   reads keys until the key with code QUIT (hex,
//                          default 011B, Esc), then ends normally
//   console_probe --run    writes a page counter as fast as it can until a
//                          quit request, then quits; shows the rate
//   console_probe --abort  aborts (SIGABRT) at the first key
//
// F2 sounds the bell (putch(7)).
// It hides the cursor and leaves it hidden, so that a test sees the console
// give the terminal back by itself.
#include <unistd.h>

#include <cinttypes>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "console/console.h"

namespace {

void label(int attr, int y, const char* text) {
    console::textattr(attr);
    console::gotoxy(1, y);
    console::cputs(text);
}

double seconds() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

int run_counter() {
    console::textattr(console::kAttrStatus);
    const double from = seconds();
    std::int64_t page = 0;
    while (!console::quit_requested()) {
        ++page;
        console::gotoxy(19, console::kRows);
        console::cprintf("%04" PRId64, page);
        if ((page & 0xFFFFF) == 0) {
            console::gotoxy(30, console::kRows);
            console::cprintf("%.0f pages/s", page / (seconds() - from));
        }
    }
    console::quit_now();
}

}  // namespace

int main(int argc, char** argv) {
    const char* arg = argc > 1 ? argv[1] : "011B";
    const bool run = std::strcmp(arg, "--run") == 0;
    const bool abort = std::strcmp(arg, "--abort") == 0;
    const int quit = static_cast<int>(std::strtol(arg, nullptr, 16));
    if (const int status = console::start(); status != 0) return status;
    if (console::video_mode() != console::kMonoText) console::textmode(console::kColourText);
    console::textattr(console::kAttrNormal);
    console::clrscr();
    console::_setcursortype(console::kNoCursor);
    label(console::kAttrTitle, 1, "title 2F");
    label(console::kAttrNormal, 2, "label 07");
    label(console::kAttrStatus, 3, "status 79");
    label(console::kAttrValue, 4, "value 1F");
    console::textattr(console::kAttrNormal);
    console::gotoxy(1, 5);
    console::cprintf("mode %d pid %d", console::video_mode(), static_cast<int>(getpid()));
    if (run) return run_counter();
    console::gotoxy(1, 6);
    console::cputs("ready");
    for (int n = 1;; ++n) {
        const int key = console::bioskey(0);
        console::gotoxy(1, 7 + (n - 1) % 18);
        console::cprintf("key %d: %04X   ", n, key);
        if (abort) std::abort();
        if (key == quit) break;
        if (key == 0x3C00) console::putch(7);
    }
    console::flush();
    console::finish();
    return 0;
}
