/*
 * Runs a program on a forked pty and drives it from the master side. Every wait goes through
 * read_until, which appends to the caller's string, so output read while typing or waiting for the
 * end is kept for later searches. Start with launch and finish with end, which closes both
 * descriptors; a wait_end before it has already reaped the child.
 */
#include "pty.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>

namespace console::pty {

Pty launch(unsigned short rows, const std::function<void()>& program) {
    Pty p;
    char name[128];
    winsize size{rows, 80, 0, 0};
    p.pid = forkpty(&p.master, name, nullptr, &size);
    if (p.pid == 0) {
        program();
        _exit(100);
    }
    // O_NOCTTY keeps the pty from becoming the test's own controlling terminal.
    if (p.pid > 0) p.slave = open(name, O_RDWR | O_NOCTTY);
    return p;
}

bool read_until(int fd, std::string& out, const std::string& until, double seconds) {
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (out.find(until) == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        if (left <= 0) return false;
        pollfd p{fd, POLLIN, 0};
        // A timeout or an interrupted poll loops back to recompute the time left. With fd -1, poll
        // just sleeps.
        if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
        char buf[4096];
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0) return false;
        out.append(buf, static_cast<std::size_t>(n));
    }
    return true;
}

void type(const Pty& p, const std::string& bytes) { (void)!write(p.master, bytes.data(), bytes.size()); }

void type_one_by_one(const Pty& p, std::string& output, const std::string& bytes) {
    for (const char b : bytes) {
        (void)!write(p.master, &b, 1);
        const auto end = Clock::now() + std::chrono::seconds(20);
        int unread = 1;
        // The NUL searched for is not expected in the output, so read_until drains for the whole 5
        // ms; an empty string would match at once.
        while (ioctl(p.slave, FIONREAD, &unread) == 0 && unread > 0 && Clock::now() < end)
            read_until(p.master, output, std::string(1, 0), 0.005);  // keeps the output flowing
        read_until(p.master, output, std::string(1, 0), 0.03);
    }
}

int wait_end(const Pty& p, std::string& output, double seconds) {
    int status = -1;
    const auto until = Clock::now() + std::chrono::duration<double>(seconds);
    while (waitpid(p.pid, &status, WNOHANG) == 0) {
        if (Clock::now() >= until) {
            kill(p.pid, SIGKILL);
            waitpid(p.pid, &status, 0);
            break;
        }
        // Draining also paces the loop and keeps a full pty from blocking the program.
        read_until(p.master, output, std::string(1, 0), 0.01);
    }
    read_until(p.master, output, std::string(1, 0), 0.01);  // what it wrote last
    return status;
}

int end(Pty& p, std::string& output) {
    close(p.slave);
    p.slave = -1;
    // Closing the master first would hang the terminal up while the program
    // still writes its last line.
    read_until(p.master, output, std::string(1, 0), 20);
    close(p.master);
    p.master = -1;
    // Stays -1 if wait_end has already collected the status.
    int status = -1;
    waitpid(p.pid, &status, 0);
    return status;
}

}  // namespace console::pty
