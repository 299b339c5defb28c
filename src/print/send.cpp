/*
 * Sends each side as a job, waits for it to finish, and asks on the terminal before going on to
 * the next. print_sides() drives the loop and ask() reads one key at a time, under two guards
 * whose destructors undo what they changed. The signal handler just stores the signal's number;
 * ask() sees it when its read is interrupted, and print_sides() acts on it after the guards have
 * gone.
 */
#include "print/send.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "base/ending.h"
#include "base/output.h"
#include "base/shown.h"
#include "print/jobs.h"

namespace duopager::print {
namespace {

constexpr char kEsc = 0x1B;
constexpr char kCtrlC = 0x03;
constexpr char kCtrlD = 0x04;
constexpr int kSequenceWaitMs = 30;  // bytes after Esc within this time are one key

volatile std::sig_atomic_t signalled = 0;  // the quit signal that came, 0: none
void on_signal(int sig) {
    signalled = sig;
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
        // Without ISIG, Ctrl+C arrives as byte 0x03 for ask() to judge instead of raising SIGINT;
        // without ICANON, a key is readable before Enter.
        raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | ISIG));
        // With ICRNL off, Enter arrives as CR, which is why ask() accepts CR as well as LF.
        raw.c_iflag &= static_cast<tcflag_t>(~(ICRNL | IXON));
        raw.c_cc[VMIN] = 1;
        raw.c_cc[VTIME] = 0;
        // TCSAFLUSH discards keys typed before the question, so an Enter pressed while the first
        // side printed does not answer it.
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
        // An interrupted write is repeated and a short one continues where it stopped; other
        // failures drop the rest of the text.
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

}  // namespace

int open_terminal() {
    return ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
}

bool ask(int tty, const std::string& question) {
    // Made before the key mode and so destroyed after it: the terminal is restored while the quit
    // signals are still caught.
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
        // An arrow key may send Esc [ A: the two bytes after Esc are dropped and the question
        // stands. Esc alone, with nothing more in 30 ms, stops.
        if (c == kEsc && !sequence_follows(tty)) break;
        if (c == kCtrlC || c == kCtrlD) break;
        if (c != kEsc) say(tty, "\a");
    }
    say(tty, "\r\n");
    return false;
}

int print_sides(const std::string& queue, const std::vector<Side>& sides,
                const std::string& between, int tty) {
    for (std::size_t k = 0; k < sides.size(); ++k) {
        const Side& side = sides[k];
        if (k > 0) {
            const std::string question = between + "\r\nThen press Enter to print " +
                                         base::shown(side.file) + " (Esc stops). ";
            if (!ask(tty, question)) {
                std::fprintf(stderr, "duopager: stopped: %s was not printed\n",
                             base::shown(side.file).c_str());
                // Read after ask() has restored the terminal and the old signal actions; it is 0
                // after Esc or Ctrl+C, which end with status 1.
                if (signalled != 0) base::end_as_signal(signalled);
                return 1;
            }
        }
        std::string why;
        const int id = submit(queue, side.file, side.options, why);
        if (id == 0) {
            std::fprintf(stderr, "duopager: %s could not be printed: %s; the page files are kept\n",
                         base::shown(side.file).c_str(), base::shown(why).c_str());
            return 1;
        }
        // The part of the queue name from the slash on is left out: office/draft with job 12 gives
        // office-12.
        std::fprintf(stdout, "request id is %s-%d (1 file(s))\n",
                     base::shown(queue.substr(0, queue.find('/'))).c_str(), id);
        base::flush(stdout);
        // Waiting here keeps the question for the second side from coming before the first has
        // been followed to its end.
        if (!follow(queue, id, why, stderr)) {
            std::fprintf(stderr, "duopager: %s could not be printed: %s; the page files are kept\n",
                         base::shown(side.file).c_str(), base::shown(why).c_str());
            return 1;
        }
    }
    return 0;
}

}  // namespace duopager::print
