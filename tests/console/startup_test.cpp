// The terminal console's start against a scripted terminal on a pty: what it
// asks, the key report mode it chooses from the answers, what it tells the
// form, and that no answer byte ever reaches the keyboard.
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "console/console.h"
#include "console/keyreports.h"
#include "pty.h"

namespace console {
namespace {

using pty::Clock;
using pty::Pty;
using pty::read_until;
using pty::type;

// How the program on the pty is started.
struct Options {
    bool ignore_hangup = false;  // SIGHUP ignored: only reading finds a closed terminal
    bool background = false;     // in a process group of its own, not the terminal's
                                 // foreground group: reading the terminal fails (EIO)
    const char* term = "xterm-256color";
};

int hook_calls = 0;  // on_ctrl_enter_shown()'s hook, in the program
void count_hook_call() { ++hook_calls; }

// The program on the pty: starts the console, reads keys up to 'q', gives
// the terminal back and prints what it found: whether Ctrl+Return is
// reported at start and after the keys, and how often the hook was told.
[[noreturn]] void program(const char* term) {
    setenv("TERM", term, 1);
    if (start() != 0) _exit(2);
    on_ctrl_enter_shown(count_hook_call);
    const bool ctrl_enter = reports_ctrl_enter();
    std::string keys;
    for (int key = 0; key != 0x1071;) {
        key = bioskey(0);
        char code[8];
        std::snprintf(code, sizeof code, "%04X ", key);
        keys += code;
    }
    const bool later = reports_ctrl_enter();
    finish();
    std::printf("\r\nctrl-enter=%d later=%d hook=%d keys=%s\r\n", ctrl_enter ? 1 : 0, later ? 1 : 0,
                hook_calls, keys.c_str());
    std::fflush(stdout);
    _exit(0);
}

// The program as `options` ask; its exit status as the shell shows it.
[[noreturn]] void program(const Options& options) {
    if (options.ignore_hangup) signal(SIGHUP, SIG_IGN);
    if (!options.background) program(options.term);
    // A session leader cannot leave its group: the program runs in a child.
    const pid_t child = fork();
    if (child == 0) {
        setpgid(0, 0);
        signal(SIGTTIN, SIG_IGN);  // a read in the background fails instead of stopping
        signal(SIGTTOU, SIG_IGN);  // the modes may still be set
        program(options.term);
    }
    int status = 0;
    waitpid(child, &status, 0);
    _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
}

struct Session {
    std::string output;  // all the program wrote
    double start_seconds = 0;  // from its start to its key report mode
    int status = -1;
};

Pty launch(unsigned short rows, const Options& options = {}) {
    return pty::launch(rows, [&options] { program(options); });
}

// Runs the program; once it has asked, the terminal sends `answer`; once it
// has chosen its mode, the terminal sends `keys`.
Session run(const std::string& answer, const std::string& keys) {
    Session r;
    Pty p = launch(25);
    if (p.pid < 0) return r;
    const auto from = Clock::now();
    if (read_until(p.master, r.output, reports::kQueries, 20)) {
        if (!answer.empty()) type(p, answer);
        const bool chosen = read_until(p.master, r.output, "\033[>1u", 0.01) ||
                            read_until(p.master, r.output, "\033[>4;1m", 20);
        r.start_seconds = std::chrono::duration<double>(Clock::now() - from).count();
        if (chosen) type(p, keys);
        read_until(p.master, r.output, "keys=", 20);
        read_until(p.master, r.output, "1071 ", 5);
    }
    r.status = end(p, r.output);
    return r;
}

bool has(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }

// The codes the program read, other keys left out.
std::string typed_keys(const std::string& output) {
    const std::size_t at = output.find("keys=");
    if (at == std::string::npos) return "";
    std::string keys;
    for (std::size_t k = at + 5; k + 5 <= output.size() && output[k] != '\r'; k += 5)
        if (output.compare(k, 5, "0000 ") != 0) keys += output.substr(k, 5);
    return keys;
}

struct Case {
    const char* what;
    std::string answer;
    bool protocol;    // kitty's keyboard protocol pushed (else modifyOtherKeys)
    const char* off;  // what gives the key report mode back at the end
    bool ctrl_enter;  // the help line can name Ctrl+Return at start
    bool later;       // ... once Ctrl+Return has come as Esc [ 13 ; 5 u
};

constexpr char kOtherKeysReset[] = "\033[>4m";

class Startup : public ::testing::TestWithParam<Case> {};

TEST_P(Startup, ChoosesTheKeyReportsFromTheAnswers) {
    const Case& c = GetParam();
    // Keys typed before the answers, and after the start.
    const Session r = run("x" + c.answer, "\033[27u" "a\x1b[13;5uq");
    ASSERT_TRUE(WIFEXITED(r.status) && WEXITSTATUS(r.status) == 0) << r.status << r.output;
    const std::string on = c.protocol ? "\033[>1u" : "\033[>4;1m";
    const std::size_t on_at = r.output.find(on);
    ASSERT_NE(on_at, std::string::npos) << r.output;
    EXPECT_NE(r.output.find(c.off, on_at + on.size()), std::string::npos) << r.output;
    if (std::string(c.off) != kOtherKeysReset) {
        EXPECT_FALSE(has(r.output, kOtherKeysReset)) << r.output;
    }
    EXPECT_FALSE(has(r.output, c.protocol ? "\033[>4;1m" : "\033[>1u")) << r.output;
    char shown[64];
    std::snprintf(shown, sizeof shown, "ctrl-enter=%d later=%d hook=%d ", c.ctrl_enter, c.later,
                  !c.ctrl_enter && c.later);
    EXPECT_TRUE(has(r.output, shown)) << shown << r.output;
    // The typed x first, then the keys as sent; no byte of an answer.  (A cut
    // answer that a busy machine delivers after the wait is one other key,
    // which no field takes: those are left out.)
    EXPECT_EQ(typed_keys(r.output), "2D78 011B 1E61 1C0A 1071 ") << r.output;
    // A terminal that answers nothing costs the bounded wait, no more.
    EXPECT_LT(r.start_seconds, 15.0);
}

// The answers as the terminals gave them (see keyreports.cpp).
INSTANTIATE_TEST_SUITE_P(
    Terminals, Startup,
    ::testing::Values(
        Case{"Kitty", "\033[?0u\033P>|kitty(0.26.5)\033\\\033[>1;4000;26c\033[?62;c", true, "\033[<u", true,
             true},
        // modifyOtherKeys given back at the value the terminal reported.
        Case{"Xterm",
             "\033P>|XTerm(379)\033\\\033[>41;379;0c\033[>4;0m\033[?64;1;2;6;9;15;16;17;18;21;22;28c",
             false, "\033[>4;0m", true, true},
        Case{"XtermAtTwo", "\033P>|XTerm(379)\033\\\033[>41;379;0c\033[>4;2m\033[?64;1;2;6;9;15;21;22c", false,
             "\033[>4;2m", true, true},
        Case{"Mlterm", "\033[>24;279;0c\033[?63;1;2;3;4;6;7;15;18;22;29c", false, kOtherKeysReset, true, true},
        // zutty cannot report it, and starts with 1.
        Case{"Zutty", "\033[>64;0;0c\033[?64;1;9;15;21;22c", false, "\033[>4;1m", true, true},
        // tmux shows it by the first modified key it passes on.
        Case{"Tmux", "\033P>|tmux 3.3a\033\\\033[>84;0;0c\033[?1;2c", false, kOtherKeysReset, false, true},
        Case{"Urxvt", "\033[>85;95;0c\033[?1;2c", false, kOtherKeysReset, false, false},
        Case{"OnlyDeviceAttributes", "\033[?1;2c", false, kOtherKeysReset, false, false},
        Case{"AnswerCutOff", "\033[>85;9", false, kOtherKeysReset, false, false},
        Case{"Silent", "", false, kOtherKeysReset, false, false}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(Startup, SilentTerminalCostsTheBoundedWait) {
    const Session r = run("", "q");
    ASSERT_TRUE(WIFEXITED(r.status) && WEXITSTATUS(r.status) == 0) << r.output;
    EXPECT_GE(r.start_seconds, reports::kWaitMs / 1000.0 * 0.9);
    EXPECT_TRUE(has(r.output, "ctrl-enter=0 later=0 hook=0 keys=1071 ")) << r.output;
}

// The Linux console takes the modifyOtherKeys query for a setting of its
// own: it is not asked.
TEST(Startup, LinuxConsoleIsNotAskedForModifyOtherKeys) {
    Session r;
    Options linux_console;
    linux_console.term = "linux";
    Pty p = launch(25, linux_console);
    ASSERT_GT(p.pid, 0);
    ASSERT_TRUE(read_until(p.master, r.output, reports::kQueriesLinux, 20)) << r.output;
    type(p, "\033[?6cq");
    read_until(p.master, r.output, "keys=", 20);
    r.status = pty::end(p, r.output);
    ASSERT_TRUE(WIFEXITED(r.status) && WEXITSTATUS(r.status) == 0) << r.status << r.output;
    EXPECT_FALSE(has(r.output, "\033[?4m")) << r.output;
    EXPECT_TRUE(has(r.output, "keys=1071 ")) << r.output;
}

TEST(Startup, LateAnswersNeverBecomeKeys) {
    // Answers that come after the wait are dropped by the keyboard.
    const Session r = run("", "\033[?0u\033P>|kitty(0.26.5)\033\\\033[?62;c\033[>1;2;3c\033[>4;1mq");
    ASSERT_TRUE(WIFEXITED(r.status) && WEXITSTATUS(r.status) == 0) << r.output;
    EXPECT_TRUE(has(r.output, "keys=1071 ")) << r.output;
}

// Keys that the console takes itself (Ctrl+L) or drops (any but Esc while
// the terminal is too small), each in a read of its own: none of them is a
// hang-up, however many come.
struct IgnoredCase {
    const char* what;
    unsigned short rows;
    std::string bytes;
};

class IgnoredKeys : public ::testing::TestWithParam<IgnoredCase> {};

TEST_P(IgnoredKeys, NeverEndTheProgram) {
    const IgnoredCase& c = GetParam();
    Session r;
    Pty p = launch(c.rows);
    ASSERT_GT(p.pid, 0);
    ASSERT_TRUE(read_until(p.master, r.output, "\033[>4;1m", 20)) << r.output;
    pty::type_one_by_one(p, r.output, c.bytes);
    if (c.rows < 25) {
        // Large enough, so that 'q' is taken once the screen is drawn again.
        winsize size{25, 80, 0, 0};
        ioctl(p.master, TIOCSWINSZ, &size);
        std::string redrawn;
        read_until(p.master, redrawn, "\033[2J", 20);
        r.output += redrawn;
    }
    type(p, "q");
    read_until(p.master, r.output, "keys=", 20);
    r.status = pty::end(p, r.output);
    ASSERT_TRUE(WIFEXITED(r.status)) << r.status << r.output;
    EXPECT_EQ(WEXITSTATUS(r.status), 0) << r.output;
    EXPECT_TRUE(has(r.output, "keys=1071 ")) << r.output;
}

INSTANTIATE_TEST_SUITE_P(Keys, IgnoredKeys,
                         ::testing::Values(IgnoredCase{"CtrlL", 25, std::string(12, '\x0c')},
                                           IgnoredCase{"LettersWhileTooSmall", 24, "abcdefghijk"}),
                         [](const auto& info) { return std::string(info.param.what); });

// A real hang-up still ends the program, with status 129 as SIGHUP would: the
// terminal closed (SIGHUP ignored, so only reading finds it), or reading it
// refused (EIO: the program is no longer in the terminal's foreground group).
struct HangupCase {
    const char* what;
    Options options;
};

class Hangup : public ::testing::TestWithParam<HangupCase> {};

TEST_P(Hangup, EndsTheProgram) {
    const HangupCase& c = GetParam();
    Session r;
    Pty p = launch(25, c.options);
    ASSERT_GT(p.pid, 0);
    ASSERT_TRUE(read_until(p.master, r.output, "\033[>4;1m", 20)) << r.output;
    close(p.slave);
    if (c.options.background) {
        type(p, "x");
        r.status = pty::wait_end(p, r.output, 20);
        close(p.master);
    } else {
        close(p.master);
        p.master = -1;  // nothing more is read
        r.status = pty::wait_end(p, r.output, 20);
    }
    ASSERT_TRUE(WIFEXITED(r.status)) << r.status;
    EXPECT_EQ(WEXITSTATUS(r.status), 129);
}

INSTANTIATE_TEST_SUITE_P(Terminal, Hangup,
                         ::testing::Values(HangupCase{"Closed", {true, false}},
                                           HangupCase{"ReadRefused", {true, true}}),
                         [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace console
