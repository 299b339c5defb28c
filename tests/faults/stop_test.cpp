// Runs that must stop at once: Esc typed in mid-page, a quit request, the
// first write error, while the source is one endless line (/dev/zero), a
// FIFO whose writer sends nothing, or a page file is a FIFO that nobody
// reads.  The run ends with the files closed, the status line saying why
// and the settings as they were; after a write error nothing more is read.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <optional>
#include <thread>

#include "console/console.h"
#include "console/memory.h"
#include "driver.h"
#include "fault_fixture.h"
#include "pages/settings.h"

namespace duopager::faults {
namespace {

namespace fs = std::filesystem;

// Ends the test process with a message if a run never stops, so that a
// regression fails in a minute instead of reading or waiting without end.
class Watchdog {
public:
    Watchdog()
        : thread_([this] {
              std::unique_lock<std::mutex> lock(mutex_);
              if (!done_.wait_for(lock, std::chrono::seconds(60), [this] { return over_; })) {
                  std::fputs("FAIL: the run did not stop within a minute\n", stderr);
                  std::_Exit(1);
              }
          }) {}
    ~Watchdog() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            over_ = true;
        }
        done_.notify_one();
        thread_.join();
    }

private:
    std::mutex mutex_;
    std::condition_variable done_;
    bool over_ = false;
    std::thread thread_;
};

// A quit request as a signal makes it, 300 ms from now: the handler sets
// the request and, installed without SA_RESTART, interrupts a waiting call.
class QuitSoon {
public:
    QuitSoon() {
        struct sigaction quit {};
        quit.sa_handler = [](int) { console::memory::set_quit_requested(true); };
        sigemptyset(&quit.sa_mask);
        sigaction(SIGALRM, &quit, &previous_);
        const itimerval soon{{0, 0}, {0, 300000}};
        setitimer(ITIMER_REAL, &soon, nullptr);
    }
    ~QuitSoon() {
        const itimerval off{};
        setitimer(ITIMER_REAL, &off, nullptr);
        sigaction(SIGALRM, &previous_, nullptr);
        console::memory::set_quit_requested(false);
    }

private:
    struct sigaction previous_ {};
};

// Bytes this process has read so far, by any means.
std::uint64_t bytes_read() {
    std::ifstream io("/proc/self/io");
    std::string key;
    std::uint64_t value = 0;
    while (io >> key >> value)
        if (key == "rchar:") return value;
    return 0;
}

enum class Source { kZero, kSilentFifo, kLarge };
enum class Pages { kNull, kFiles, kStalledOddFifo, kFullOdd };
enum class How { kEsc, kQuit, kNone };

struct Stop {
    const char* name;
    Source source;
    Pages pages;
    How how;
    JobResult result;
    const char* message;
    std::uint64_t max_read;  // bytes the run may read in all; 0: no bound
};
void PrintTo(const Stop& c, std::ostream* os) { *os << c.name; }

class StopTest : public FaultTest, public ::testing::WithParamInterface<Stop> {};

TEST_P(StopTest, RunStopsAtOnce) {
    const Stop& c = GetParam();
    int writer = -1;  // keeps a FIFO source open for writing, silent
    int reader = -1;  // keeps a FIFO page file open for reading, never read
    switch (c.source) {
        case Source::kZero:
            fs::create_symlink("/dev/zero", path("SRC.TXT"));
            break;
        case Source::kSilentFifo:
            ASSERT_EQ(::mkfifo(path("SRC.TXT").c_str(), 0600), 0);
            writer = ::open(path("SRC.TXT").c_str(), O_RDWR);
            ASSERT_GE(writer, 0);
            break;
        case Source::kLarge:
            write_file(path("SRC.TXT"), std::string(8 << 20, 'x') + "\n");
            break;
    }
    switch (c.pages) {
        case Pages::kNull:
            fs::create_symlink("/dev/null", path("SRC.odd"));
            fs::create_symlink("/dev/null", path("SRC.evn"));
            break;
        case Pages::kFiles:
            break;
        case Pages::kStalledOddFifo:
            ASSERT_EQ(::mkfifo(path("SRC.odd").c_str(), 0600), 0);
            reader = ::open(path("SRC.odd").c_str(), O_RDONLY | O_NONBLOCK);
            ASSERT_GE(reader, 0);
            break;
        case Pages::kFullOdd:
            fs::create_symlink("/dev/full", path("SRC.odd"));
            fs::create_symlink("/dev/null", path("SRC.evn"));
            break;
    }
    // Esc comes at the third look: inside the first page, which never ends.
    if (c.how == How::kEsc)
        on_poll = [](int look) {
            if (look == 2) console::memory::push_keys({console::kKeyEsc});
        };
    const model::Settings settings{.first_page = 5};
    const Settings before{"SRC.TXT", settings};
    const std::uint64_t read_before = bytes_read();
    JobResult result;
    {
        Watchdog watchdog;
        std::optional<QuitSoon> quit;
        if (c.how == How::kQuit) quit.emplace();
        result = run("SRC.TXT", settings);
    }
    EXPECT_EQ(result, c.result);
    EXPECT_TRUE(current_settings() == before) << "the settings changed";
    if (c.result != JobResult::kQuit) {
        EXPECT_EQ(status_line(), c.message);
        EXPECT_EQ(console::memory::bells(), 1);
    }
    if (c.max_read > 0) {
        EXPECT_LT(bytes_read() - read_before, c.max_read) << "reading went on";
    }
    if (writer >= 0) ::close(writer);
    if (reader >= 0) ::close(reader);
}

INSTANTIATE_TEST_SUITE_P(
    Stop, StopTest,
    ::testing::Values(
        Stop{"EscInOneEndlessLine", Source::kZero, Pages::kNull, How::kEsc, JobResult::kStopped,
             "Stopped at page 5: SRC.odd and SRC.evn are incomplete", 0},
        Stop{"EscWhileTheSourceIsSilent", Source::kSilentFifo, Pages::kFiles, How::kEsc,
             JobResult::kStopped, "Stopped at page 5: SRC.odd and SRC.evn are incomplete", 0},
        Stop{"EscWhileAPageFileIsStalled", Source::kLarge, Pages::kStalledOddFifo, How::kEsc,
             JobResult::kStopped, "Stopped at page 5: SRC.odd and SRC.evn are incomplete", 0},
        Stop{"QuitInOneEndlessLine", Source::kZero, Pages::kNull, How::kQuit, JobResult::kQuit, "", 0},
        Stop{"QuitWhileTheSourceIsSilent", Source::kSilentFifo, Pages::kFiles, How::kQuit,
             JobResult::kQuit, "", 0},
        Stop{"QuitWhileAPageFileIsStalled", Source::kLarge, Pages::kStalledOddFifo, How::kQuit,
             JobResult::kQuit, "", 0},
        Stop{"WriteErrorInOneEndlessLine", Source::kZero, Pages::kFullOdd, How::kNone,
             JobResult::kFailed, "Can't write SRC.odd: No space left on device", 16 << 20}),
    [](const auto& info) { return std::string(info.param.name); });

// Esc between pages: the pages before it are written whole and the files
// closed; the form gets back every setting, the first page number included.
TEST_F(FaultTest, EscBetweenPagesKeepsTheFinishedPages) {
    std::string source;
    for (int n = 1; n <= 1000; ++n) source += "line " + std::to_string(n) + "\n";
    write_file(path("SRC.TXT"), source);
    const model::Settings settings{.page_length = 1, .first_page = 3};
    on_page = [](std::int64_t p) {
        if (p != 12) return;
        // Longer than the run waits between two looks at the keyboard.
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        console::memory::push_keys({'x', console::kKeyEsc, 'y'});
    };
    const Settings before{"SRC.TXT", settings};
    ASSERT_EQ(run("SRC.TXT", settings), JobResult::kStopped);
    EXPECT_EQ(status_line(), "Stopped at page 12: SRC.odd and SRC.evn are incomplete");
    EXPECT_EQ(console::memory::bells(), 1);
    EXPECT_TRUE(current_settings() == before) << "the settings changed";
    // Pages 3 to 11: the first nine lines.
    std::string first;
    for (int n = 1; n <= 9; ++n) first += "line " + std::to_string(n) + "\n";
    const model::PageFiles want = model::expected_pages(first, settings);
    EXPECT_EQ(read_file(path("SRC.odd")), want.odd);
    EXPECT_EQ(read_file(path("SRC.evn")), want.even);
    EXPECT_EQ(console::memory::keys_left(), 1) << "keys after Esc belong to the form";

    // The user runs again from the form: every page is written.
    on_page = nullptr;
    console::memory::reset();
    ASSERT_EQ(run("SRC.TXT", current_settings().values), JobResult::kDone);
    EXPECT_TRUE(read_file(path("SRC.odd")) == model::expected_pages(source, settings).odd);
}

}  // namespace
}  // namespace duopager::faults
