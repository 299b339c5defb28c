// The page files are written by a thread of their own while the run goes on
// composing, up to a few buffers ahead (where the process has a processor
// for it).  A page file that is a FIFO whose
// reader stops reading fills that queue; then the reader goes away (the
// writes fail) or a quit is requested.  Either way the run ends at once,
// with the first error told as it happened, and leaves no thread running
// and no descriptor open.
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "console/memory.h"
#include "driver.h"
#include "io/worker.h"
#include "io/writer.h"
#include "fault_fixture.h"
#include "pages/settings.h"

namespace duopager::faults {
namespace {

using Clock = std::chrono::steady_clock;

// The threads of the writer and the read-ahead that are running.
int io_threads() {
    int n = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::string name;
        std::getline(std::ifstream(task.path() / "comm"), name);
        if (name == io::worker::kThreadName) ++n;
    }
    return n;
}

// The descriptors this process has open.
int descriptors() {
    int n = 0;
    for ([[maybe_unused]] const auto& fd : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
    return n;
}

// A quit request as the program gets one: a signal to the run's thread,
// whose handler sets the request.
void quit_handler(int) { console::memory::set_quit_requested(true); }

// Numbered lines, distinct on every page.
std::string numbered_lines(std::size_t bytes) {
    std::string text;
    for (std::size_t n = 1; text.size() < bytes; ++n)
        text += "line " + std::to_string(n) + " of a source that is written ahead\n";
    return text;
}

// The bytes of the odd pages before page `page`, 66 lines to a page.
std::size_t odd_bytes_before(const std::string& source, std::int64_t page) {
    std::size_t at = 0;
    for (std::int64_t n = 0; n < (page - 1) * 66 && at < source.size(); ++n)
        at = source.find('\n', at) + 1;
    return model::expected_pages(source.substr(0, at), {}).odd.size();
}

// The page counter as the run shows it, and when it last moved.
std::atomic<std::int64_t> shown{0};
std::atomic<Clock::rep> moved{0};

enum class Then { kReaderGoes, kQuit };

struct Case {
    const char* name;
    Then then;
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class AheadTest : public FaultTest, public ::testing::WithParamInterface<Case> {};

TEST_P(AheadTest, RunEndsAtOnceAndLeavesNothingBehind) {
    const Case& c = GetParam();
    const std::string source = numbered_lines(24 << 20);
    write_file(path("SRC.TXT"), source);
    const int fds_before = descriptors();
    ASSERT_EQ(::mkfifo(path("SRC.odd").c_str(), 0600), 0);
    int reader = ::open(path("SRC.odd").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);

    shown = 0;
    moved = Clock::now().time_since_epoch().count();
    on_page = [](std::int64_t p) {
        shown = p;
        moved = Clock::now().time_since_epoch().count();
    };
    // Once the counter has stood still for half a second, the queue is full
    // and the run waits for the writer: the reader goes, or a quit comes.
    std::int64_t stalled_at = 0;
    Clock::time_point acted;
    std::atomic<bool> over{false};
    const pthread_t run_thread = pthread_self();
    struct sigaction quit {}, previous_quit {};
    quit.sa_handler = quit_handler;
    sigemptyset(&quit.sa_mask);
    sigaction(SIGUSR1, &quit, &previous_quit);
    std::thread actor([&] {
        const auto deadline = Clock::now() + std::chrono::seconds(60);
        while (Clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            const Clock::time_point last{Clock::duration{moved.load()}};
            if (shown > 0 && Clock::now() - last > std::chrono::milliseconds(500)) break;
        }
        stalled_at = shown;
        acted = Clock::now();
        if (c.then == Then::kReaderGoes) {
            ::close(reader);
            reader = -1;
        } else {
            pthread_kill(run_thread, SIGUSR1);
        }
        // A run that never ends fails the test in a minute, not never.
        const auto limit = Clock::now() + std::chrono::seconds(60);
        while (!over && Clock::now() < limit) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (!over) {
            std::fputs("FAIL: the run did not end within a minute\n", stderr);
            std::_Exit(1);
        }
    });
    // As in the program: a write to a pipe without a reader fails with an
    // error, instead of ending the process.
    const auto old_handler = std::signal(SIGPIPE, SIG_IGN);
    const Settings before{"SRC.TXT", {}};
    const JobResult result = run("SRC.TXT", {});
    const auto ended = Clock::now();
    std::signal(SIGPIPE, old_handler);
    over = true;
    actor.join();
    sigaction(SIGUSR1, &previous_quit, nullptr);
    on_page = nullptr;
    console::memory::set_quit_requested(false);
    if (reader >= 0) ::close(reader);

    EXPECT_LT(ended - acted, std::chrono::seconds(10)) << "the run went on";
    EXPECT_EQ(io_threads(), 0) << "a thread is left running";
    EXPECT_EQ(descriptors(), fds_before) << "a descriptor is left open";

    // With a processor for the writer, the run was more than the pipe's and
    // a buffer's worth ahead of what reached the FIFO; it composed at most a
    // page after the stall.
    if (io::worker::processors() >= io::writer::kProcessors) {
        EXPECT_GT(odd_bytes_before(source, stalled_at), std::size_t{(1 << 20) + (64 << 10)});
    }
    EXPECT_LE(shown.load(), stalled_at + 1);

    if (c.then == Then::kReaderGoes) {
        expect_told_and_kept(result, "Can't write SRC.odd: Broken pipe", before, "SRC.TXT",
                             source);
        // The even pages that were written are the start of the even file.
        const std::string even = read_file(path("SRC.evn"));
        const std::string want = model::expected_pages(source, {}).even;
        EXPECT_TRUE(want.compare(0, even.size(), even) == 0);
    } else {
        EXPECT_EQ(result, JobResult::kQuit);
        EXPECT_TRUE(current_settings() == before) << "the settings changed";
    }
}

INSTANTIATE_TEST_SUITE_P(Ahead, AheadTest,
                         ::testing::Values(Case{"ReaderGoesWhileFull", Then::kReaderGoes},
                                           Case{"QuitWhileFull", Then::kQuit}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace duopager::faults
