/*
 * Dies by the signal's own default action, flushing stdio first because such a death flushes
 * nothing itself.
 */
#include "base/ending.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace base {

void end_as_signal(int sig) {
    std::fflush(nullptr);
    std::signal(sig, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, sig);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    raise(sig);
    std::_Exit(128 + sig);
}

}  // namespace base
