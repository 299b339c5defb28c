#include <csignal>

#include "console/console.h"
#include "driver.h"

int main() {
    // A write past a file size limit or into a pipe without a reader must
    // fail with an error that the run reports, not end the process with the
    // terminal still taken over.
    std::signal(SIGXFSZ, SIG_IGN);
    std::signal(SIGPIPE, SIG_IGN);
    if (const int status = console::start(); status != 0) return status;
    const int status = duopager::duopager_main();
    console::finish();
    return status;
}
