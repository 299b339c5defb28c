// The source's read-ahead: blocks come back whole and in order, and the end
// comes once, with one reading thread or two and with none, whatever the
// file's size against the block size.
#include "io/readahead.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>
#include <string>

#include "fixture.h"

namespace duopager::testing {
namespace {

using io::ReadAhead;
ReadAhead ahead;

class ReadAheadTest : public JobTest {
protected:
    // Reads all of the file NAME through the read-ahead with `readers`
    // threads, and tells how many read in `used`.
    std::string read_through(const std::string& name, int readers, int* used = nullptr) {
        const int fd = ::open(path(name).c_str(), O_RDONLY);
        EXPECT_GE(fd, 0);
        EXPECT_TRUE(ahead.attach(fd, readers));
        if (used) *used = ahead.readers();
        std::string got;
        for (;;) {
            const io::Block b = ahead.next({});
            EXPECT_GE(b.size, 0) << "a read failed";
            if (b.size <= 0) break;
            EXPECT_LE(static_cast<std::size_t>(b.size), ReadAhead::kBlock);
            got.append(b.data, static_cast<std::size_t>(b.size));
        }
        // The end stays the end.
        EXPECT_EQ(ahead.next({}).size, 0);
        ahead.close();
        ::close(fd);
        return got;
    }
};

TEST_F(ReadAheadTest, BlocksComeBackInOrderAndTheEndOnce) {
    constexpr std::size_t kBlock = ReadAhead::kBlock;
    const std::size_t sizes[] = {0, 1, kBlock - 1, kBlock, kBlock + 1, 4 * kBlock, 9 * kBlock + 17};
    std::mt19937 noise(11);
    for (const std::size_t size : sizes) {
        std::string text(size, '\0');
        for (char& c : text) c = static_cast<char>(noise());
        write_file(path("in"), text);
        for (const int readers : {0, 1, 2}) {
            // 0: none, next() reads each block itself.
            // An empty file has no places to read at: one thread reads it.
            int used = -1;
            const std::string got = read_through("in", readers, &used);
            EXPECT_EQ(used, size == 0 && readers == 2 ? 1 : readers);
            EXPECT_TRUE(got == text) << size << " bytes, " << readers << " readers";
        }
    }
}

// Two readers read at known places in a file; a pipe is read by one.
TEST_F(ReadAheadTest, APipeIsReadByOneThread) {
    ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
    const std::string text(3 * ReadAhead::kBlock + 5, 'p');
    const pid_t child = ::fork();
    if (child == 0) {
        const int fd = ::open(path("fifo").c_str(), O_WRONLY);
        const bool all = fd >= 0 && ::write(fd, text.data(), text.size()) ==
                                        static_cast<ssize_t>(text.size());
        ::_exit(all ? 0 : 1);
    }
    int used = 0;
    EXPECT_TRUE(read_through("fifo", 2, &used) == text);
    EXPECT_EQ(used, 1);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace duopager::testing
