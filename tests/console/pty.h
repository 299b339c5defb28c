// A scripted terminal for the terminal console's tests: a program forked
// onto a pty of its own, and the terminal's side of it (the master), from
// which the test reads what the program writes and into which it types.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>

namespace console::pty {

using Clock = std::chrono::steady_clock;

// The program and its terminal.  The test holds the slave (the program's
// side) open too, to see how much input the program has not read yet: while
// it does, the master never reads the end of the output.
struct Pty {
    pid_t pid = -1;
    int master = -1;
    int slave = -1;
};

// Forks `program` (which must not return) onto a new pty of `rows` x 80.
// pid is -1 when that failed.
Pty launch(unsigned short rows, const std::function<void()>& program);

// Reads from the master into `out` until `until` is in it, the time is up
// or the terminal reads no more (false in the last two cases).
bool read_until(int master, std::string& out, const std::string& until, double seconds);

// Writes `bytes` to the master.
void type(const Pty& p, const std::string& bytes);

// Types `bytes` one at a time, each once the program has read the one
// before and gone back to waiting, so that each comes in a read of its own.
void type_one_by_one(const Pty& p, std::string& output, const std::string& bytes);

// Reads the output into `output` until the program has ended, `seconds` at
// most, and returns its wait status; one that does not end is killed
// (SIGKILL) first.  The terminal stays open (a master of -1: nothing is read).
int wait_end(const Pty& p, std::string& output, double seconds);

// Closes the test's slave, reads until the program has closed the terminal
// too, closes the master and returns the program's wait status.
int end(Pty& p, std::string& output);

}  // namespace console::pty
