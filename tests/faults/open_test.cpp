// Opening a run's files, all or nothing: a FIFO source waits for its
// writer and is not read before both page files are open; page files held
// by another run are refused; a page file that cannot be emptied changes
// neither.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <thread>

#include "console/memory.h"
#include "driver.h"
#include "fault_fixture.h"
#include "io/readahead.h"

// ftruncate is wrapped at link time (CMakeLists.txt), so that a test can make
// its Nth call fail.
namespace {
int truncations = 0;      // calls since the test set fail_truncation
int fail_truncation = 0;  // the call that fails with EIO, 0: none
}  // namespace
extern "C" int __real_ftruncate(int fd, off_t length);
extern "C" int __wrap_ftruncate(int fd, off_t length) {
    if (fail_truncation != 0 && ++truncations == fail_truncation) {
        errno = EIO;
        return -1;
    }
    return __real_ftruncate(fd, length);
}

namespace duopager::faults {
namespace {

namespace fs = std::filesystem;

std::string lines(int n) {
    std::string s;
    for (int k = 1; k <= n; ++k) s += std::to_string(k) + "\n";
    return s;
}

// A FIFO that nobody writes to yet is not an empty source: the run waits
// for its writer, as cat does, and reads all it sends.
TEST_F(FaultTest, FifoSourceWaitsForItsWriter) {
    ASSERT_EQ(::mkfifo(path("SRC.TXT").c_str(), 0600), 0);
    const std::string text = lines(1000);
    std::thread writer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        const int fd = ::open(path("SRC.TXT").c_str(), O_WRONLY);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
        ::close(fd);
    });
    const JobResult result = run();
    writer.join();
    ASSERT_EQ(result, JobResult::kDone) << status_line();
    const model::PageFiles want = model::expected_pages(text, {});
    EXPECT_TRUE(read_file(path("SRC.odd")) == want.odd);
    EXPECT_TRUE(read_file(path("SRC.evn")) == want.even);
    EXPECT_EQ(record_.odd.pages + record_.even.pages, 16);
}

// A run refused because of a page file takes nothing from a FIFO source.
TEST_F(FaultTest, RefusedRunReadsNothingFromAFifo) {
    ASSERT_EQ(::mkfifo(path("SRC.TXT").c_str(), 0600), 0);
    // Both ends held here, with data waiting in the FIFO.
    const int held = ::open(path("SRC.TXT").c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(held, 0);
    const std::string text = lines(100);
    ASSERT_EQ(::write(held, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    fs::create_directory(path("SRC.odd"));
    EXPECT_EQ(run(), JobResult::kFailed);
    EXPECT_EQ(status_line(), "Can't open SRC.odd: Is a directory");
    std::string left(text.size() + 1, '\0');
    EXPECT_EQ(::read(held, left.data(), left.size()), static_cast<ssize_t>(text.size()));
    ::close(held);
}

// Another run writing the same page files: refused at once, with nothing
// of its files touched.
TEST_F(FaultTest, PageFilesHeldByAnotherRunAreRefused) {
    write_file(path("SRC.TXT"), lines(10));
    for (const char* held : {"SRC.odd", "SRC.evn"}) {
        console::memory::reset();
        write_file(path("SRC.odd"), "the other run's odd pages");
        write_file(path("SRC.evn"), "the other run's even pages");
        const int fd = ::open(path(held).c_str(), O_WRONLY);
        ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
        const Settings before{"SRC.TXT", {}};
        expect_told_and_kept(
            run(), std::string("Can't open ") + held + ": in use by another run of duopager",
            before, "SRC.TXT", lines(10));
        EXPECT_EQ(read_file(path("SRC.odd")), "the other run's odd pages") << held;
        EXPECT_EQ(read_file(path("SRC.evn")), "the other run's even pages") << held;
        ::close(fd);
    }
    // Once the other run is over, the files are ours.
    EXPECT_EQ(run(), JobResult::kDone);
}

// Emptying the page files is all or nothing: whichever check or emptying
// fails first, neither file loses what it held.
TEST_F(FaultTest, EmptyingIsAllOrNothing) {
    write_file(path("SRC.TXT"), lines(10));
    const struct {
        int failing;  // which ftruncate call fails
        const char* message;
    } cases[] = {
        {1, "Can't open SRC.evn: Input/output error"},  // is the even file emptiable?
        {2, "Can't open SRC.odd: Input/output error"},  // the odd one?
        {3, "Can't open SRC.evn: Input/output error"},  // emptying the even one
    };
    for (const auto& c : cases) {
        console::memory::reset();
        write_file(path("SRC.odd"), "old odd pages");
        write_file(path("SRC.evn"), "old even pages");
        truncations = 0;
        fail_truncation = c.failing;
        const Settings before{"SRC.TXT", {}};
        expect_told_and_kept(run(), c.message, before, "SRC.TXT", lines(10));
        fail_truncation = 0;
        EXPECT_EQ(read_file(path("SRC.odd")), "old odd pages") << c.failing;
        EXPECT_EQ(read_file(path("SRC.evn")), "old even pages") << c.failing;
    }
}

// Files that the system makes anew at every read are read by one thread
// with read(), never at two places at once: each read at a place of its
// own would make the system build the file again from its start.
TEST_F(FaultTest, GeneratedFilesAreReadByOneThread) {
    for (const char* name :
         {"/proc/self/maps", "/proc/self/status", "/sys/kernel/mm/transparent_hugepage/enabled"}) {
        const int fd = ::open(name, O_RDONLY);
        if (fd < 0) continue;
        io::ReadAhead ahead;
        ASSERT_TRUE(ahead.attach(fd, 2));
        EXPECT_EQ(ahead.readers(), 1) << name;
        ahead.close();
        ::close(fd);
    }
}

}  // namespace
}  // namespace duopager::faults
