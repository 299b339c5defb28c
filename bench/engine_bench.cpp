// The reader and the composer per megabyte of source, without disk: the
// source is a 64 MiB memory file of generated text and the page files write
// to /dev/null.  Bytes per second are bytes of source.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "console/memory.h"
#include "duplex_job.h"
#include "fast/lines.h"
#include "io/page_files.h"
#include "io/source_file.h"
#include "pages/composer.h"
#include "pages/line.h"
#include "textgen.h"

namespace {

using namespace duopager;

constexpr std::size_t kSourceSize = 64u << 20;

pages::Line line;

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

// The memory source again, and page files that go nowhere.
void start_job(io::SourceFile& source, io::PageFiles& files) {
    const int fd = ::dup(source_fd());
    ::lseek(fd, 0, SEEK_SET);
    source.adopt(fd);
    source.start();
    files.odd.attach(::open("/dev/null", O_WRONLY));
    files.even.attach(::open("/dev/null", O_WRONLY));
}

// get_line over the whole source, every line passed on to a page file.
void reader(benchmark::State& state) {
    console::memory::reset();
    const Settings settings = bench::duplex_job();
    for (auto _ : state) {
        io::SourceFile source;
        io::PageFiles files;
        start_job(source, files);
        std::size_t lines = 0;
        pages::LineEnd end;
        line.spill = {[](void* f, const char* text, std::size_t size) {
                          static_cast<io::PageFile*>(f)->put(text, size);
                      },
                      &files.odd};
        do {
            end = pages::get_line(source.text(), settings.odd_indent, settings.tab_val, line);
            benchmark::DoNotOptimize(line.text);
            ++lines;
        } while (end != pages::LineEnd::kEndOfInput);
        state.counters["lines"] = double(lines);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(kSourceSize));
}
BENCHMARK(reader)->Unit(benchmark::kMillisecond);

// copy_page over the whole source, pages alternating between the files as
// in the page loop: reader, composer and the page buffers together, through
// the fast lane (0) or the plain one (1).
void composer(benchmark::State& state) {
    console::memory::reset();
    const Settings settings = bench::duplex_job();
    const bool plain = state.range(0) != 0;
    for (auto _ : state) {
        io::SourceFile source;
        io::PageFiles files;
        start_job(source, files);
        fast::FastLane lane(source.text());
        pages::Composing c{settings, source.text(), files, plain ? nullptr : &lane, {}};
        std::int64_t page = settings.page;
        while (pages::copy_page(c, page)) ++page;
        files.odd.close();
        files.even.close();
        state.counters["pages"] = double(page);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(kSourceSize));
}
BENCHMARK(composer)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
