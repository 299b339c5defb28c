// The reader and the composer per megabyte of source, without disk: the
// source is a 64 MiB memory file of generated text and the page files write
// to /dev/null.  Bytes per second are bytes of source.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "composer.h"
#include "console/memory.h"
#include "dosfile.h"
#include "duplex_job.h"
#include "job.h"
#include "reader.h"
#include "textgen.h"

namespace {

using namespace duopager;

constexpr std::size_t kSourceSize = 64u << 20;

SourceFile source;
PageFile odd_pages;
PageFile even_pages;
Line line;

// The generated source, made once.
int source_fd() {
    static const int fd = [] {
        const int f = ::memfd_create("bench-source", 0);
        std::vector<char> text(kSourceSize);
        bench::TextGen gen;
        bench::fill_text(gen, text.data(), text.size());
        if (f < 0 || ::write(f, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
            std::abort();
        return f;
    }();
    return fd;
}

// The job of the page-production benchmark, on the memory source again.
void start_job() {
    bench::set_duplex_job();
    const int fd = ::dup(source_fd());
    ::lseek(fd, 0, SEEK_SET);
    source.attach(fd);
    odd_pages.attach(::open("/dev/null", O_WRONLY));
    even_pages.attach(::open("/dev/null", O_WRONLY));
    in_ptr = &source;
    odd_ptr = &odd_pages;
    out_ptr = &even_pages;
}

// get_line over the whole source, every line passed on to a page file.
void reader(benchmark::State& state) {
    console::memory::reset();
    for (auto _ : state) {
        start_job();
        std::size_t lines = 0;
        int status;
        do {
            line.spill = [](const char* text, std::size_t size) { odd_pages.put(text, size); };
            status = get_line(line);
            benchmark::DoNotOptimize(line.text);
            ++lines;
        } while (status != kEndOfInput);
        state.counters["lines"] = double(lines);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(kSourceSize));
}
BENCHMARK(reader)->Unit(benchmark::kMillisecond);

// copy_page over the whole source, pages alternating between the files as
// in the page loop: reader, composer and the page buffers together.
void composer(benchmark::State& state) {
    console::memory::reset();
    for (auto _ : state) {
        start_job();
        --page;
        int more = 1;
        while (more) {
            ++page;
            outptr = odd_page() ? odd_ptr : out_ptr;
            more = copy_page();
        }
        odd_pages.close();
        even_pages.close();
        state.counters["pages"] = double(page);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(kSourceSize));
}
BENCHMARK(composer)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
