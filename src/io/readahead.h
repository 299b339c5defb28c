// Read-ahead for the source: a thread of its own reads the next blocks
// while the current one is composed, into a ring of kBlocks buffers that
// the stream owns, so resident memory stays a few blocks whatever the
// source's size.  Any kind of file works as with plain reads: a regular
// file, a pipe, a FIFO (waited on until a writer has come, as cat does), a
// terminal or another device; a read that waits on a pipe or a terminal is
// given up when the stream is closed.  The thread takes no asynchronous
// signal (see worker.h), starts with attach() and is joined by close().
// Where the process has fewer than kProcessors processors, or no thread or
// descriptor for it can be had, next() reads each block itself.  A regular
// file with a size on a file system that keeps its data (not /proc or
// /sys, whose files are made anew at every read), where the process has
// kProcessorsTwo processors or more, is read by two threads, each reading
// every second block at its place in the file; a block shorter than kBlock
// is the file's last.
#pragma once

#include <pthread.h>
#include <sys/types.h>

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "io/blocks.h"
#include "io/hugepage.h"
#include "io/marks.h"
#include "io/worker.h"

namespace duopager::io {

class ReadAhead final : public BlockReader {
  public:
    static constexpr std::size_t kBlock = 256 * 1024;
    static constexpr std::size_t kBlocks = 4;
    static constexpr int kProcessors = 3;     // processors needed to read on a thread
    static constexpr int kProcessorsTwo = 6;  // ... on two threads
    static constexpr int kMaxReaders = 2;
    // Marks found ahead per block: a little under 64 Ki, so that the blocks
    // and their marks fill one huge page (Store) and no more.
    static constexpr std::size_t kMarkCap = 64 * 1024 - 64;

    ReadAhead() = default;
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;
    ~ReadAhead() { close(); }

    // Takes the blocks' memory, unless it is held already; false when the
    // system gives none.
    bool reserve();
    // Starts reading `fd` (which stays the caller's to close), with
    // `readers` threads: 0, 1 or 2 (two taken only for a file that allows
    // them), or as many as the processors and the file allow.  False when
    // the blocks' memory cannot be had (nothing is read then).
    static constexpr int kAsAllowed = -1;
    bool attach(int fd, int readers = kAsAllowed);
    // Ends the reading, joins the threads and gives the memory back.
    void close();
    int readers() const { return readers_; }

    // The next block of the file (blocks.h).  The thread finds the block's
    // marks while the block is fresh in its cache (none where next() reads
    // the block itself).
    Block next(base::StopHook stop) override;

  private:
    struct Start {
        ReadAhead* self;
        int reader;   // 0 or 1
        int readers;  // how many read
    };
    static void* body(void* start);
    void leave();  // ends the threads and closes the bells
    void run(int reader, int readers);
    ssize_t read_block(char* into, base::StopHook stop);
    ssize_t read_block_at(char* into, std::uint64_t block);
    void mark_block(std::size_t slot, std::size_t size);

    // The blocks and their marks, in one stretch of memory that the system
    // may back with a single huge page (see hugepage.h), which saves the
    // processor a page-table walk for every few kilobytes of source.
    struct Store {
        char blocks[kBlocks][kBlock + kSlack];
        std::uint32_t marks[kBlocks][kMarkCap + kMarkOverrun];
    };
    static_assert(sizeof(Store) <= kHugePage);

    int fd_ = -1;
    bool fifo_ = false;  // the file is a FIFO: waited on until a writer came
    int readers_ = 0;    // threads reading, 0: next() reads
    off_t start_ = 0;    // where block 0 starts in the file, for two readers
    Start starts_[kMaxReaders] = {};
    pthread_t threads_[kMaxReaders] = {};
    std::uint64_t taken_ = 0;      // blocks handed out by next()
    ssize_t last_ = 1;             // the size of the last block handed out
    bool last_was_short_ = false;  // ... read by two readers, and short: the end
    std::atomic<std::uint64_t> filled_[kBlocks] = {};  // per slot: 1 + the block it holds
    std::atomic<std::uint64_t> released_{0};           // blocks given back
    std::atomic<bool> leaving_{false};
    worker::Bell ready_;              // rung by a reader: a block is filled
    worker::Bell room_[kMaxReaders];  // rung for each reader: a block is free, or leave
    worker::Bell cancel_;             // rung for the readers: give up a read that waits
    ssize_t sizes_[kBlocks] = {};
    std::size_t mark_counts_[kBlocks] = {};
    std::size_t marked_[kBlocks] = {};
    HugeBuffer memory_;
    Store* store_ = nullptr;
};

}  // namespace duopager::io
