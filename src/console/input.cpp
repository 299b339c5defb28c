// The terminal console's keyboard: curses delivers the terminal's bytes (or
// its own code for a sequence it knows), the decoder turns them into BIOS
// codes, and bioskey() waits without spinning until there is a key, a quit
// request or a hang-up.  A hang-up is only ever a real one: the terminal
// closed (poll() says so, or a read finds the end) or refusing to be read
// (EIO), or SIGHUP; no number of keys taken or dropped is one.  A key whose
// bytes come in two reads is waited for a short while (kRestMs), so that its
// second half never becomes keys of its own; poll_key() never waits, and
// ends such a key only once that time has passed.
//
// Two keys never reach the program: Ctrl+C is a quit request as SIGINT
// makes it, and Ctrl+Z suspends the program (as SIGTSTP does).
#include <curses.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <ctime>
#include <initializer_list>

#include "console/console.h"
#include "console/keys.h"
#include "base/clock.h"
#include "console/tty.h"

namespace console {
namespace {

constexpr int kKeyCtrlZ = 0x2C1A;

// How long the rest of a begun key may take to come.
constexpr long kRestMs = 100;

// Keys typed while the terminal was asked about itself at start: they come
// before anything curses reads.
unsigned char typed[256];
std::size_t typed_n = 0;
std::size_t typed_at = 0;

// Units handed to the decoder so far: whether a read took anything.
unsigned long units_taken = 0;

// Curses is in no-delay mode: ERR means nothing is pending.
int curses_unit(void*) {
    if (typed_at < typed_n) {
        ++units_taken;
        return typed[typed_at++];
    }
    const int unit = getch();
    if (unit == ERR) return keys::kNothing;
    ++units_taken;
    return unit;
}

keys::Decoder decoder{{curses_unit, nullptr}};
long begun_at = -1;  // ms: when poll_key() first found a key begun, or -1

void block_quit_signals(sigset_t* previous) {
    sigset_t quit;
    sigemptyset(&quit);
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP}) sigaddset(&quit, sig);
    sigprocmask(SIG_BLOCK, &quit, previous);
}

// Sleeps until the terminal has input, a signal arrives or `wait` has
// passed.  The quit and suspend signals are blocked from the check until
// ppoll() so that none slips in between.  Returns true when the terminal said it had input.
bool wait_for_input(const timespec& wait) {
    sigset_t previous;
    block_quit_signals(&previous);
    bool ready = false;
    if (!quit_requested() && !tty::suspend_requested()) {
        pollfd in{STDIN_FILENO, POLLIN, 0};
        if (ppoll(&in, 1, &wait, &previous) > 0) {
            int pending = 0;
            if ((in.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0 ||
                ioctl(STDIN_FILENO, FIONREAD, &pending) != 0 || pending == 0)
                tty::note_hangup();  // readable with nothing to read: the end of the input
            ready = true;
        }
    }
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    return ready;
}

// The terminal said it had input, and curses read none of it: read it here.
// The end of the input or a read refused (EIO: a process no longer in the
// terminal's foreground group) is a hang-up; bytes read are keys, read
// before anything else (so that the wait does not find the same input again
// and spin).
void read_input_here() {
    pollfd in{STDIN_FILENO, POLLIN, 0};
    if (poll(&in, 1, 0) <= 0) return;  // nothing to read after all
    unsigned char bytes[sizeof typed];
    const ssize_t n = read(STDIN_FILENO, bytes, sizeof bytes);
    if (n > 0)
        tty::type_ahead(bytes, static_cast<std::size_t>(n));
    else if (n == 0 || errno == EIO)
        tty::note_hangup();
}

// The keys the console acts on itself; true when the key was one of them.
bool handled(int key) {
    if (key == keys::kRedraw)
        tty::redraw();
    else if (key == keys::kResize)
        tty::resized();
    else if (key == kKeyCtrlC)
        tty::request_quit(SIGINT);
    else if (key == kKeyCtrlZ)
        tty::request_suspend();
    else if (key != keys::kReply)  // an answer to a query that came late
        return false;
    return true;
}

}  // namespace

namespace tty {

void type_ahead(const unsigned char* bytes, std::size_t n) {
    typed_n = n < sizeof typed ? n : sizeof typed;
    typed_at = 0;
    for (std::size_t k = 0; k < typed_n; ++k) typed[k] = bytes[k];
}

}  // namespace tty

int bioskey(int) {
    if (!tty::running()) return kKeyEsc;  // no terminal: nothing to wait for
    tty::update();
    bool input = false;  // the last wait found input
    for (;;) {
        if (quit_requested()) quit_now();
        if (tty::suspend_requested()) tty::suspend();
        const unsigned long before = units_taken;
        int key = keys::read_key(decoder);
        if (decoder.modified) tty::note_modified_key();
        if (input && units_taken == before) read_input_here();
        input = false;
        if (key == keys::kNothing && keys::pending(decoder)) {
            // The rest of a begun key: wait for it a short while.
            input = wait_for_input(timespec{0, kRestMs * 1000000});
            if (!input) key = keys::expire(decoder);
            if (key == keys::kNothing) continue;
        }
        if (handled(key)) continue;
        if (key != keys::kNothing) {
            begun_at = -1;
            // While the terminal is too small the form cannot be seen: only
            // Esc, which ends the program, is passed on.
            if (tty::too_small() && key != kKeyEsc) continue;
            tty::settled();
            return key;
        }
        // The timeout only bounds a missed window-size change.
        input = wait_for_input(timespec{1, 0});
    }
}

int poll_key() {
    if (!tty::running()) return kNoKey;
    for (;;) {
        if (quit_requested()) return kNoKey;  // the caller ends on it
        if (tty::suspend_requested()) tty::suspend();
        int key = keys::read_key(decoder);
        if (decoder.modified) tty::note_modified_key();
        if (key == keys::kNothing && keys::pending(decoder)) {
            const long now = base::monotonic_ms();
            if (begun_at < 0) begun_at = now;
            if (now - begun_at < kRestMs) return kNoKey;
            key = keys::expire(decoder);
        }
        begun_at = -1;
        if (key == keys::kNothing) return kNoKey;
        if (!handled(key)) return key;
    }
}

}  // namespace console
