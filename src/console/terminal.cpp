// The terminal console's hold on the terminal: taking it over at start(),
// giving it back at finish() and on every way out (quit request, crash), and
// the signals that ask the program to end.
//
// Modes set at start, and how each is undone:
// - curses' full-screen (alternate) screen and keypad transmit mode: endwin()
//   (rmcup, rmkx);
// - raw input with no echo, no CR-to-LF translation and no flow control
//   (raw, noecho, nonl): endwin() restores the tty modes, and the modes saved
//   before curses started are set again with tcsetattr();
// - the hidden cursor while the program hides it: curs_set(1) before endwin();
// - the key report mode that the terminal's answers at start call for (see
//   keyreports.h: kitty's keyboard protocol, or xterm's modifyOtherKeys, so
//   that Ctrl+Enter is reported): its own undo string, written while the
//   full-screen screen is still on (kitty keeps one mode stack per screen).
// A signal that ends the program at once (a crash, or any other whose
// default action ends the process) does the same with async-signal-safe
// calls only: one write() of the reset strings fetched at start, tcflush()
// and tcsetattr(); then the signal ends the process as it would have
// without us (the same exit status, a core file where it makes one).
//
// Whatever was typed and not yet read when the program ends is discarded, so
// that nothing typed into the program reaches the shell after it.
//
// Ctrl+Z, or SIGTSTP from outside, suspends the program as other full-screen
// programs do: the terminal is given back whole (as at finish()), the process
// stops, and when it is continued the terminal is taken over again and the
// screen drawn anew.  The handler only notes the request; bioskey() and
// poll_key() carry it out, outside the handler.
#include <curses.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "base/ending.h"
#include "base/shown.h"
#include "console/console.h"
#include "console/keyreports.h"
#include "console/keys.h"
#include "console/tty.h"

namespace console {
namespace {

constexpr char kProgram[] = "duopager";
constexpr int kQuitSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr int kSuspendSignal = SIGTSTP;
// Signals that the system sends for an instruction that failed (and abort()
// for itself): they end the process whatever its disposition, so they are
// always caught.
constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS, SIGABRT};
// Every other signal whose default action ends the process (the real-time
// signals too, SIGRTMIN to SIGRTMAX, added at start); caught only where it
// has that default action when the program starts: one that whoever
// started us ignores stays ignored, and one that has a handler keeps it.
constexpr int kEndingSignals[] = {
    SIGXCPU, SIGXFSZ, SIGPIPE, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGIO,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
};

// What the signal handlers read: plain data, written before they are installed.
volatile std::sig_atomic_t quit_signal = 0;
volatile std::sig_atomic_t hung_up = 0;
volatile std::sig_atomic_t active = 0;  // the terminal is ours: a crash must restore it
volatile std::sig_atomic_t suspend_signal = 0;
termios saved_modes;
char reset_bytes[512];
std::size_t reset_length = 0;
// The terminal's answers at start, and the key report mode they chose.
reports::Answers answers;
void (*ctrl_enter_hook)() = nullptr;

struct Terminal {
    SCREEN* screen = nullptr;
    bool mono = false;
    bool exit_hook = false;
    // Every signal's action as it was before curses started, by number.
    struct sigaction previous[NSIG];
    // The signals that end the program at once and are caught.
    int fatal[NSIG];
    int fatal_count = 0;
    attrs::Palette palette = attrs::Palette::kMono;
};

Terminal t;

alignas(16) char crash_stack[64 * 1024];

int fail(const char* what, const char* term = "") {
    std::fprintf(stderr, what, kProgram, base::shown(term).c_str());
    std::fputc('\n', stderr);
    return 1;
}

void on_quit_signal(int sig) { quit_signal = sig; }
void on_suspend_signal(int) { suspend_signal = 1; }

// Whether a signal comes back by itself when its handler returns: a fault
// that the system raised for an instruction, which runs again.
bool comes_back(int sig, const siginfo_t* info) {
    if (info == nullptr || info->si_code <= 0) return false;  // sent: kill(), raise(), abort()
    return sig == SIGSEGV || sig == SIGBUS || sig == SIGFPE || sig == SIGILL;
}

// Gives the terminal back, then lets the signal do what it did before we
// came: a fault comes back when the handler returns (so a sanitizer's
// handler still sees it where it happened); any other signal is raised
// again, and its default action ends the process as that signal.
void on_fatal_signal(int sig, siginfo_t* info, void*) {
    if (active) {
        [[maybe_unused]] const ssize_t n = write(STDOUT_FILENO, reset_bytes, reset_length);
        tcflush(STDIN_FILENO, TCIFLUSH);
        tcsetattr(STDIN_FILENO, TCSANOW, &saved_modes);
    }
    sigaction(sig, &t.previous[sig], nullptr);
    if (!comes_back(sig, info)) raise(sig);
}

// A string capability of the terminal set up by setupterm(), or null.
const char* capability(const char* name) {
    const char* value = tigetstr(const_cast<char*>(name));
    return value == reinterpret_cast<const char*>(-1) ? nullptr : value;
}

void add_reset(const char* bytes) {
    if (bytes == nullptr) return;
    const std::size_t n = std::strlen(bytes);
    if (reset_length + n > sizeof reset_bytes) return;
    std::memcpy(reset_bytes + reset_length, bytes, n);
    reset_length += n;
}

// The strings that give the terminal back, from its terminfo entry, for the
// crash handler (which must not call curses).
void prepare_reset() {
    reset_length = 0;
    add_reset(reports::mode_off(answers));
    for (const char* name : {"sgr0", "cnorm", "rmkx", "rmcup"}) add_reset(capability(name));
}

void write_out(const char* bytes) {
    std::fflush(stdout);
    [[maybe_unused]] const ssize_t n = write(STDOUT_FILENO, bytes, std::strlen(bytes));
}

void install_signals() {
    struct sigaction quit {};
    quit.sa_handler = on_quit_signal;
    // No SA_RESTART: a read, write or open that waits (a FIFO, a device, a
    // stalled reader) returns with EINTR, so the program sees the request
    // at once rather than when the wait ends, which may be never.
    quit.sa_flags = 0;
    sigemptyset(&quit.sa_mask);
    for (int sig : kQuitSignals) sigaddset(&quit.sa_mask, sig);
    for (int sig : kQuitSignals) {
        // A signal ignored by whoever started us (nohup, a background job) stays ignored.
        if (t.previous[sig].sa_handler != SIG_IGN) sigaction(sig, &quit, nullptr);
    }
    struct sigaction suspend {};
    suspend.sa_handler = on_suspend_signal;
    sigemptyset(&suspend.sa_mask);
    // Not ignored by whoever started us: a shell without job control ignores it.
    if (t.previous[kSuspendSignal].sa_handler != SIG_IGN) sigaction(kSuspendSignal, &suspend, nullptr);

    stack_t stack{};
    stack.ss_sp = crash_stack;
    stack.ss_size = sizeof crash_stack;
    sigaltstack(&stack, nullptr);  // so that a stack overflow can still restore the tty
    struct sigaction fatal {};
    fatal.sa_sigaction = on_fatal_signal;
    // Not deferred, so that the raise() in the handler acts at once.
    fatal.sa_flags = SA_SIGINFO | SA_RESETHAND | SA_NODEFER | SA_ONSTACK;
    sigemptyset(&fatal.sa_mask);
    for (int i = 0; i < t.fatal_count; ++i) sigaction(t.fatal[i], &fatal, nullptr);
}

bool is_default(int sig) {
    return (t.previous[sig].sa_flags & SA_SIGINFO) == 0 && t.previous[sig].sa_handler == SIG_DFL;
}

// The handlers as they were before curses, which puts its own on some, and
// the signals that end the program at once to be caught.
void save_signals() {
    for (int sig = 1; sig < NSIG; ++sig) sigaction(sig, nullptr, &t.previous[sig]);
    t.fatal_count = 0;
    for (int sig : kFaultSignals) t.fatal[t.fatal_count++] = sig;
    for (int sig : kEndingSignals)
        if (is_default(sig)) t.fatal[t.fatal_count++] = sig;
    for (int sig = SIGRTMIN; sig <= SIGRTMAX && t.fatal_count < NSIG; ++sig)
        if (is_default(sig)) t.fatal[t.fatal_count++] = sig;
}

void restore_signals() {
    for (int sig : kQuitSignals) sigaction(sig, &t.previous[sig], nullptr);
    sigaction(kSuspendSignal, &t.previous[kSuspendSignal], nullptr);
    for (int i = 0; i < t.fatal_count; ++i) sigaction(t.fatal[i], &t.previous[t.fatal[i]], nullptr);
}

bool no_color_asked() {
    const char* v = std::getenv("NO_COLOR");
    return v != nullptr && v[0] != '\0';
}

// Checks TERM against the terminfo database before curses starts, so that a
// bad TERM gets a sentence of ours rather than curses' own exit.
int check_terminal(const char* term) {
    int error = 0;
    if (setupterm(term, STDOUT_FILENO, &error) != OK) {
        if (error == -1) return fail("%s: the terminal database (terminfo) cannot be found");
        return fail("%s: the terminal type \"%s\" is unknown: set TERM to your terminal's type", term);
    }
    if (capability("cup") == nullptr) {
        del_curterm(cur_term);
        return fail("%s: the terminal type \"%s\" cannot place the cursor: a full-screen terminal is needed",
                    term);
    }
    prepare_reset();
    del_curterm(cur_term);
    return 0;
}

}  // namespace

int start() {
    if (t.screen != nullptr) return 0;
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO))
        return fail("%s: standard input and output must be a terminal");
    const char* term = std::getenv("TERM");
    if (term == nullptr || term[0] == '\0') return fail("%s: TERM is not set: set it to your terminal's type");
    if (const int status = check_terminal(term); status != 0) return status;
    if (tcgetattr(STDIN_FILENO, &saved_modes) != 0) return fail("%s: the terminal's modes cannot be read");

    // The user's locale, so that curses writes the characters of the grid in
    // the terminal's encoding (UTF-8 in a UTF-8 terminal).
    std::setlocale(LC_ALL, "");
    save_signals();
    t.screen = newterm(term, stdout, stdin);
    if (t.screen == nullptr) return fail("%s: the terminal type \"%s\" cannot be used", term);
    set_term(t.screen);
    if (std::getenv("ESCDELAY") == nullptr) set_escdelay(25);
    raw();
    noecho();
    nonl();
    meta(stdscr, TRUE);
    intrflush(stdscr, FALSE);
    keypad(stdscr, TRUE);
    nodelay(stdscr, TRUE);

    t.mono = !has_colors() || no_color_asked();
    t.palette = attrs::Palette::kMono;
    if (!t.mono && start_color() == OK)
        t.palette = COLORS >= 16 ? attrs::Palette::kColour16 : attrs::Palette::kColour8;
    else
        t.mono = true;

    quit_signal = 0;
    hung_up = 0;
    suspend_signal = 0;
    install_signals();
    active = 1;
    if (!t.exit_hook) std::atexit(finish);
    t.exit_hook = true;

    // Ask the terminal which key reports it can give (the tty is raw now, so
    // nothing of its answers is echoed); keys typed meanwhile are kept.
    unsigned char typed[256];
    std::size_t typed_n = 0;
    std::fflush(stdout);
    answers = reports::ask(STDIN_FILENO, STDOUT_FILENO, reports::queries(term), reports::kWaitMs, typed,
                           sizeof typed, &typed_n);
    tty::type_ahead(typed, typed_n);
    prepare_reset();  // with the mode's own undo string

    tty::screen_begin(t.palette);  // enters the full-screen screen
    write_out(reports::mode_on(answers));
    return 0;
}

namespace {

// Every mode of ours undone, the type-ahead discarded, and the tty modes as
// they were before the program took the terminal over.
void give_back() {
    tty::screen_end();
    curs_set(1);
    write_out(reports::mode_off(answers));
    endwin();
    tcflush(STDIN_FILENO, TCIFLUSH);
    tcsetattr(STDIN_FILENO, TCSANOW, &saved_modes);
}

}  // namespace

void finish() {
    if (t.screen == nullptr) return;
    give_back();
    active = 0;
    restore_signals();
    delscreen(t.screen);
    t.screen = nullptr;
}

int video_mode() { return t.mono ? kMonoText : kColourText; }

bool reports_ctrl_enter() { return reports::reports_ctrl_enter(answers); }

void on_ctrl_enter_shown(void (*hook)()) { ctrl_enter_hook = hook; }

bool quit_requested() { return quit_signal != 0 || hung_up != 0; }

void quit_now() {
    const int sig = quit_signal;
    finish();
    if (sig != 0) base::end_as_signal(sig);
    std::fflush(nullptr);
    std::_Exit(128 + SIGHUP);  // hung up
}

namespace tty {

void note_hangup() { hung_up = 1; }

void note_modified_key() {
    if (reports::learn_from_key(answers) && ctrl_enter_hook != nullptr) ctrl_enter_hook();
}

void request_quit(int sig) {
    if (quit_signal == 0) quit_signal = sig;
}

bool suspend_requested() { return suspend_signal != 0; }

void request_suspend() { suspend_signal = 1; }

void suspend() {
    suspend_signal = 0;
    // Whoever started us ignores SIGTSTP for us (a shell without job
    // control): nothing could continue us, so Ctrl+Z does nothing.
    if (t.screen == nullptr || t.previous[kSuspendSignal].sa_handler == SIG_IGN) return;
    give_back();
    active = 0;
    // Stop as SIGTSTP does by default; this returns once we are continued.
    // (Where nothing can continue us, in a group without job control, the
    // system drops the signal and the program simply goes on.)
    signal(kSuspendSignal, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, kSuspendSignal);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    kill(0, kSuspendSignal);
    install_signals();
    suspend_signal = 0;
    // The shell may have changed the modes while we were stopped: those are
    // the ones to give back at the end.
    tcgetattr(STDIN_FILENO, &saved_modes);
    active = 1;
    tty::screen_begin(t.palette);  // curses takes the terminal again at its first update
    write_out(reports::mode_on(answers));
}

}  // namespace tty

}  // namespace console
