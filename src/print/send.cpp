#include "print/send.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/output.h"

extern char** environ;

namespace duopager::print {
namespace {

constexpr char kEsc = 0x1B;
constexpr char kCtrlC = 0x03;
constexpr char kCtrlD = 0x04;
constexpr int kSequenceWaitMs = 30;  // bytes after Esc within this time are one key

volatile std::sig_atomic_t signalled = 0;  // the quit signal that came, 0: none
void on_signal(int sig) { signalled = sig; }

// Ends the process as signal `sig` would have, had it not been caught for
// the terminal's sake: the exit status a shell sees is the signal's.
[[noreturn]] void end_by_signal(int sig) {
    std::fflush(nullptr);
    std::signal(sig, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, sig);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    raise(sig);
    std::_Exit(128 + sig);
}

// The quit signals, caught while the terminal is in its key-by-key mode so
// that the mode is put back; old actions restored when it goes.
class QuitSignals {
public:
    QuitSignals() {
        struct sigaction sa {};
        sa.sa_handler = on_signal;  // no SA_RESTART: a waiting read() returns
        sigemptyset(&sa.sa_mask);
        for (int k = 0; k < kCount; ++k) sigaction(kSignals[k], &sa, &old_[k]);
    }
    ~QuitSignals() {
        for (int k = 0; k < kCount; ++k) sigaction(kSignals[k], &old_[k], nullptr);
    }
    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;

private:
    static constexpr int kCount = 4;
    static constexpr int kSignals[kCount] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
    struct sigaction old_[kCount];
};

// The terminal read key by key, without echo; its modes put back when it goes.
class KeyMode {
public:
    explicit KeyMode(int fd) : fd_(fd) {
        ok_ = tcgetattr(fd_, &saved_) == 0;
        if (!ok_) return;
        struct termios raw = saved_;
        raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | ISIG));
        raw.c_iflag &= static_cast<tcflag_t>(~(ICRNL | IXON));
        raw.c_cc[VMIN] = 1;
        raw.c_cc[VTIME] = 0;
        tcsetattr(fd_, TCSAFLUSH, &raw);
    }
    ~KeyMode() {
        if (ok_) tcsetattr(fd_, TCSAFLUSH, &saved_);
    }
    KeyMode(const KeyMode&) = delete;
    KeyMode& operator=(const KeyMode&) = delete;

private:
    int fd_;
    bool ok_ = false;
    struct termios saved_;
};

void say(int fd, const std::string& text) {
    const char* p = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        p += n;
        left -= static_cast<std::size_t>(n);
    }
}

// True when more bytes follow within a moment: the rest of a key's sequence,
// which is read and dropped.
bool sequence_follows(int fd) {
    bool more = false;
    struct pollfd p = {fd, POLLIN, 0};
    while (::poll(&p, 1, kSequenceWaitMs) == 1) {
        char drop[16];
        if (::read(fd, drop, sizeof drop) <= 0) break;
        more = true;
    }
    return more;
}

std::string describe_status(const std::string& program, int status) {
    if (WIFEXITED(status)) return program + " ended with exit status " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return program + " was ended by signal " + std::to_string(WTERMSIG(status));
    return program + " ended abnormally";
}

}  // namespace

int open_terminal() { return ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC); }

std::string run_command(const std::vector<std::string>& words) {
    std::vector<char*> argv;
    for (const std::string& w : words) argv.push_back(const_cast<char*>(w.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    pid_t pid = 0;
    const int error = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) return "can't run " + words[0] + ": " + std::strerror(error);

    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return "can't wait for " + words[0] + ": " + std::strerror(errno);
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return "";
    // posix_spawnp reports a program it cannot start as exit status 127.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 127)
        return "can't run " + words[0] + " (exit status 127: not found or not executable)";
    return describe_status(words[0], status);
}

bool ask(int tty, const std::string& question) {
    const QuitSignals signals;
    signalled = 0;
    const KeyMode mode(tty);
    say(tty, question);
    for (;;) {
        char c;
        const ssize_t n = ::read(tty, &c, 1);
        if (signalled || n == 0 || (n < 0 && errno != EINTR)) break;
        if (n < 0) continue;
        if (c == '\r' || c == '\n') {
            say(tty, "\r\n");
            return true;
        }
        if (c == kEsc && !sequence_follows(tty)) break;
        if (c == kCtrlC || c == kCtrlD) break;
        if (c != kEsc) say(tty, "\a");
    }
    say(tty, "\r\n");
    return false;
}

int print_job(const Request& request, const Job& job, const Layout& layout, int tty) {
    std::fputs(warnings(layout, job.full_length, job.widest).c_str(), stderr);
    const auto send = [&](const std::string& file, bool even) {
        base::flush(stdout);
        const std::string failure = run_command(lp_command(request, layout, file, even));
        if (failure.empty()) return true;
        std::fprintf(stderr, "duopager: %s could not be printed: %s; the page files are kept\n",
                     file.c_str(), failure.c_str());
        return false;
    };
    if (job.odd_pages > 0 && !send(job.odd_name, false)) return 1;
    if (job.even_pages == 0) return 0;
    if (job.odd_pages > 0) {
        const std::string question = turn_stack_text(job) + "\r\nThen press Enter to print " +
                                     job.even_name + " (Esc stops). ";
        if (!ask(tty, question)) {
            std::fprintf(stderr, "duopager: stopped: %s was not printed\n", job.even_name.c_str());
            if (signalled != 0) end_by_signal(signalled);
            return 1;
        }
    }
    return send(job.even_name, true) ? 0 : 1;
}

}  // namespace duopager::print
