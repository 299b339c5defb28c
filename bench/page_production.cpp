// Page production as the benchmark times it: the settings of a typical
// duplex job (duplex_job.h), then the real run_job() on the source named on
// the command line, with the in-memory console standing in for the terminal.
#include <cstdio>
#include <cstring>

#include "console/memory.h"
#include "driver.h"
#include "duplex_job.h"

int main(int argc, char** argv) {
    using namespace duopager;
    Settings settings = bench::duplex_job();
    if (argc != 2 || std::strlen(argv[1]) >= sizeof settings.filename) {
        std::fprintf(stderr, "usage: page_production SOURCE\n");
        return 2;
    }
    console::memory::reset();
    std::strcpy(settings.filename, argv[1]);
    RunRecord record{};
    if (run_job(settings, lanes_from_environment(), record) != JobResult::kDone) {
        std::fprintf(stderr, "page_production: %s\n", console::memory::text(2, 25, 78).c_str());
        return 1;
    }
    return 0;
}
