// Every signal that ends the program gives the terminal back first (the
// full-screen screen left, the cursor shown, the key report mode off, the
// tty modes as they were) and still ends it as that signal: the same wait
// status as the signal's default action, with a core file where that makes
// one.  Sent from outside, or raised by the system: a CPU time limit
// reached by a thread that blocks the asynchronous signals (as the page
// engine's threads do), an illegal instruction, a breakpoint.
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "console/console.h"
#include "console/keyreports.h"
#include "pty.h"

namespace console {
namespace {

enum class Cause {
    kSent,                // kill() from outside
    kCpuLimit,            // the soft CPU time limit: SIGXCPU
    kIllegalInstruction,  // an instruction that does not exist: SIGILL
    kBreakpoint,          // a breakpoint instruction: SIGTRAP
};

void* spin(void*) {
    for (;;) asm volatile("");
    return nullptr;
}

// A thread that blocks every asynchronous signal, as the page engine's
// threads do: a signal for the process lands on the main thread.
void start_busy_thread() {
    sigset_t all, previous;
    sigfillset(&all);
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS, SIGPIPE, SIGXFSZ})
        sigdelset(&all, sig);
    pthread_sigmask(SIG_BLOCK, &all, &previous);
    pthread_t thread;
    pthread_create(&thread, nullptr, spin, nullptr);
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

// The program on the pty: in folder `dir` (for a core file), with core files
// allowed, it takes the terminal over with the cursor hidden and reads keys;
// 'x' runs the instruction of `cause`, 'q' ends it normally.
[[noreturn]] void program(Cause cause, const std::string& dir, int ignored) {
    setenv("TERM", "xterm-256color", 1);
    if (chdir(dir.c_str()) != 0) _exit(3);
    rlimit core{};
    getrlimit(RLIMIT_CORE, &core);
    core.rlim_cur = core.rlim_max;
    setrlimit(RLIMIT_CORE, &core);
    if (cause == Cause::kCpuLimit) {
        rlimit cpu{};
        getrlimit(RLIMIT_CPU, &cpu);
        cpu.rlim_cur = 1;  // seconds; the hard limit as it is
        setrlimit(RLIMIT_CPU, &cpu);
    }
    if (ignored != 0) signal(ignored, SIG_IGN);  // as whoever started us left it
    if (start() != 0) _exit(2);
    _setcursortype(kNoCursor);
    gotoxy(1, 1);
    cputs("ready");
    flush();
    if (cause == Cause::kCpuLimit) start_busy_thread();
    for (;;) {
        const int key = bioskey(0) & 0xFF;
        if (key == 'x' && cause == Cause::kIllegalInstruction) __builtin_trap();
#if defined(__x86_64__) || defined(__i386__)
        if (key == 'x' && cause == Cause::kBreakpoint) asm volatile("int3");
#endif
        if (key == 'q') break;
    }
    finish();
    std::printf("ended\r\n");
    std::fflush(stdout);
    _exit(0);
}

// Whether a core file shows in the wait status here: core files go to a
// file (not a program) and may be made.
bool cores_visible() {
    rlimit core{};
    if (getrlimit(RLIMIT_CORE, &core) != 0 || core.rlim_max == 0) return false;
    std::ifstream pattern("/proc/sys/kernel/core_pattern");
    std::string line;
    return std::getline(pattern, line) && !line.empty() && line[0] != '|';
}

struct Ending {
    std::string output;
    int status = -1;
    termios modes{};  // the terminal's modes once the program has ended
};

// Starts the program, answers its queries, and once it is ready does what
// `cause` needs (kill it with `sig`, or type 'x'); then waits for its end.
Ending run(Cause cause, int sig, int ignored = 0) {
    Ending r;
    char dir_template[] = "/tmp/duopager-signals-XXXXXX";
    const std::string dir = mkdtemp(dir_template);
    pty::Pty p = pty::launch(25, [&] { program(cause, dir, ignored); });
    if (p.pid < 0) return r;
    if (pty::read_until(p.master, r.output, reports::kQueries, 20)) pty::type(p, "\033[?1;2c");
    if (pty::read_until(p.master, r.output, "ready", 20)) {
        if (cause == Cause::kSent)
            kill(p.pid, sig);
        else if (cause != Cause::kCpuLimit)
            pty::type(p, "x");
        if (ignored != 0) pty::type(p, "q");
    }
    r.status = pty::wait_end(p, r.output, 60);
    tcgetattr(p.slave, &r.modes);
    pty::end(p, r.output);
    std::filesystem::remove_all(dir);
    return r;
}

// What the end gave back: the screen, the cursor and the key report mode
// (written after the program was ready), and the tty's cooked modes.
void expect_given_back(const Ending& r) {
    const std::size_t ready = r.output.find("ready");
    ASSERT_NE(ready, std::string::npos) << r.output;
    const std::string after = r.output.substr(ready);
    EXPECT_NE(after.find("\033[>4m"), std::string::npos) << "key report mode left on";
    EXPECT_NE(after.find("\033[?25h"), std::string::npos) << "cursor left hidden";
    EXPECT_NE(after.find("\033[?1049l"), std::string::npos) << "full-screen screen left on";
    for (const tcflag_t flag : {ECHO, ICANON, ISIG})
        EXPECT_NE(r.modes.c_lflag & flag, 0u) << "local mode " << flag << " left off";
    for (const tcflag_t flag : {ICRNL, IXON}) EXPECT_NE(r.modes.c_iflag & flag, 0u) << "input mode " << flag;
}

struct SignalCase {
    const char* what;
    int sig;
    Cause cause;
    bool core;  // the signal's default action makes a core file
};

class Fatal : public ::testing::TestWithParam<SignalCase> {};

// Whether the signal has its default action in this process, and so in
// the program forked from it; a sanitizer's handler (as in the sanitizer
// build) ends the program in its own way, after the terminal is given back.
bool has_default_action(int sig) {
    struct sigaction here {};
    sigaction(sig, nullptr, &here);
    return (here.sa_flags & SA_SIGINFO) == 0 && here.sa_handler == SIG_DFL;
}

TEST_P(Fatal, GivesTheTerminalBackAndEndsAsTheSignal) {
    const SignalCase& c = GetParam();
    const Ending r = run(c.cause, c.sig);
    ASSERT_TRUE(WIFSIGNALED(r.status) || !has_default_action(c.sig)) << r.status << r.output;
    if (has_default_action(c.sig)) {
        EXPECT_EQ(WTERMSIG(r.status), c.sig);
        if (cores_visible()) {
            EXPECT_EQ(WCOREDUMP(r.status) != 0, c.core);
        }
    }
    expect_given_back(r);
}

INSTANTIATE_TEST_SUITE_P(
    Signals, Fatal,
    ::testing::Values(SignalCase{"CpuLimit", SIGXCPU, Cause::kCpuLimit, true},
                      SignalCase{"IllegalInstruction", SIGILL, Cause::kIllegalInstruction, true},
#if defined(__x86_64__) || defined(__i386__)
                      SignalCase{"Breakpoint", SIGTRAP, Cause::kBreakpoint, true},
#endif
                      SignalCase{"XCPU", SIGXCPU, Cause::kSent, true},
                      SignalCase{"XFSZ", SIGXFSZ, Cause::kSent, true},
                      SignalCase{"ILL", SIGILL, Cause::kSent, true},
                      SignalCase{"TRAP", SIGTRAP, Cause::kSent, true},
                      SignalCase{"SYS", SIGSYS, Cause::kSent, true},
                      SignalCase{"SEGV", SIGSEGV, Cause::kSent, true},
                      SignalCase{"ABRT", SIGABRT, Cause::kSent, true},
                      SignalCase{"PIPE", SIGPIPE, Cause::kSent, false},
                      SignalCase{"USR1", SIGUSR1, Cause::kSent, false},
                      SignalCase{"USR2", SIGUSR2, Cause::kSent, false},
                      SignalCase{"ALRM", SIGALRM, Cause::kSent, false},
                      SignalCase{"VTALRM", SIGVTALRM, Cause::kSent, false},
                      SignalCase{"PROF", SIGPROF, Cause::kSent, false},
                      SignalCase{"IO", SIGIO, Cause::kSent, false},
                      SignalCase{"STKFLT", SIGSTKFLT, Cause::kSent, false},
                      SignalCase{"PWR", SIGPWR, Cause::kSent, false},
                      SignalCase{"RTMIN", SIGRTMIN, Cause::kSent, false},
                      SignalCase{"RTMAX", SIGRTMAX, Cause::kSent, false}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(Signals, OneIgnoredByWhoeverStartedUsStaysIgnored) {
    const Ending r = run(Cause::kSent, SIGUSR1, SIGUSR1);
    ASSERT_TRUE(WIFEXITED(r.status)) << r.status << r.output;
    EXPECT_EQ(WEXITSTATUS(r.status), 0);
    EXPECT_NE(r.output.find("ended"), std::string::npos) << r.output;
}

}  // namespace
}  // namespace console
