// Placeholder terminal console: draws nothing and reads Esc.
#include "console/console.h"

#include <cstdlib>

namespace console {
int start() { return 0; }
void finish() {}
void textmode(int) {}
void clrscr() {}
void textattr(int) {}
void gotoxy(int, int) {}
void cputs(const char*) {}
void putch(int) {}
void cprintf(const char*, ...) {}
void _setcursortype(int) {}
int bioskey(int) { return kKeyEsc; }
int video_mode() { return kColourText; }
void flush() {}
bool quit_requested() { return false; }
void quit_now() { std::_Exit(1); }
}  // namespace console
