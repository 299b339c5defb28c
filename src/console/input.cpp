// The terminal console's keyboard: curses delivers the terminal's bytes (or
// its own code for a sequence it knows), the decoder turns them into BIOS
// codes, and bioskey() waits without spinning until there is a key, a quit
// request or a hang-up.
#include <curses.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <csignal>
#include <initializer_list>

#include "console/console.h"
#include "console/keys.h"
#include "console/tty.h"

namespace console {
namespace {

// Rounds in a row in which the terminal said it had input but none came:
// the input has failed, and is treated as a hang-up.
constexpr int kEmptyRoundsLimit = 8;

// Curses is in no-delay mode: ERR means nothing is pending.
int curses_unit(void*) {
    const int unit = getch();
    return unit == ERR ? keys::kNothing : unit;
}

keys::Decoder decoder{{curses_unit, nullptr}};

void block_quit_signals(sigset_t* previous) {
    sigset_t quit;
    sigemptyset(&quit);
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&quit, sig);
    sigprocmask(SIG_BLOCK, &quit, previous);
}

// Sleeps until the terminal has input or a signal arrives.  The quit signals
// are blocked from the check until ppoll() so that none slips in between;
// the timeout only bounds a missed window-size change.  Returns true when
// the terminal said it had input.
bool wait_for_input() {
    sigset_t previous;
    block_quit_signals(&previous);
    bool ready = false;
    if (!quit_requested()) {
        pollfd in{STDIN_FILENO, POLLIN, 0};
        const timespec tick{1, 0};
        if (ppoll(&in, 1, &tick, &previous) > 0) {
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

}  // namespace

int bioskey(int) {
    if (!tty::running()) return kKeyEsc;  // no terminal: nothing to wait for
    tty::update();
    int empty_rounds = 0;
    for (;;) {
        if (quit_requested()) quit_now();
        const int key = keys::read_key(decoder);
        if (key == keys::kRedraw) {
            tty::redraw();
        } else if (key == keys::kResize) {
            tty::resized();
        } else if (key != keys::kNothing) {
            // While the terminal is too small the form cannot be seen: only
            // Esc, which ends the program, is passed on.
            if (tty::too_small() && key != kKeyEsc) continue;
            tty::settled();
            return key;
        } else if (!wait_for_input()) {
            empty_rounds = 0;
        } else if (++empty_rounds > kEmptyRoundsLimit) {
            tty::note_hangup();
        }
    }
}

int poll_key() {
    if (!tty::running()) return kNoKey;
    for (;;) {
        const int key = keys::read_key(decoder);
        if (key == keys::kNothing) return kNoKey;
        if (key == keys::kRedraw)
            tty::redraw();
        else if (key == keys::kResize)
            tty::resized();
        else
            return key;
    }
}

// Every terminal is taken to report Ctrl+Return until it is asked.
bool reports_ctrl_enter() { return true; }

}  // namespace console
