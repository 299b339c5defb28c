// Page production as the benchmark times it: the job state of a typical
// duplex job (duplex_job.h), then the real run_job() on the source named on
// the command line, with the in-memory console standing in for the terminal.
#include <cstdio>
#include <cstring>

#include "console/memory.h"
#include "driver.h"
#include "duplex_job.h"
#include "job.h"

int main(int argc, char** argv) {
    using namespace duopager;
    if (argc != 2 || std::strlen(argv[1]) >= sizeof filename) {
        std::fprintf(stderr, "usage: page_production SOURCE\n");
        return 2;
    }
    console::memory::reset();
    bench::set_duplex_job();
    std::strcpy(filename, argv[1]);
    const int result = run_job();
    if (result != kJobDone) {
        std::fprintf(stderr, "page_production: %s\n", console::memory::text(2, 25, 78).c_str());
        return 1;
    }
    return 0;
}
