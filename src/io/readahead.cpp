#include "io/readahead.h"

#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace duopager::io {

namespace {

// File systems whose files are made anew at every read from their start,
// so that reading them at two places costs the whole file each time, and
// whose sizes say nothing of what a read gives.
bool made_at_every_read(int fd) {
    constexpr long kMadeAnew[] = {
        0x9fa0,      // proc
        0x62656572,  // sysfs
        0x64626720,  // debugfs
        0x74726163,  // tracefs
        0x27e0eb,    // cgroup
        0x63677270,  // cgroup2
        0x73636673,  // securityfs
        0x62656570,  // configfs
    };
    struct statfs fs {};
    if (::fstatfs(fd, &fs) != 0) return true;
    for (const long magic : kMadeAnew)
        if (static_cast<long>(fs.f_type) == magic) return true;
    return false;
}

// Two readers need a regular file with a size, read at known places, on a
// file system that keeps its data.
bool readable_in_two(int fd, off_t start) {
    struct stat st {};
    return start >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 &&
           !made_at_every_read(fd);
}

}  // namespace

bool ReadAhead::reserve() {
    if (store_ == nullptr && memory_.allocate(sizeof(Store)))
        store_ = reinterpret_cast<Store*>(memory_.data());
    return store_ != nullptr;
}

bool ReadAhead::attach(int fd, int readers) {
    leave();
    if (!reserve()) return false;
    fd_ = fd;
    taken_ = 0;
    last_ = 1;
    last_was_short_ = false;
    for (auto& f : filled_) f.store(0);
    released_.store(0);
    leaving_.store(false);
    struct stat st {};
    fifo_ = ::fstat(fd, &st) == 0 && S_ISFIFO(st.st_mode);
    // Reading ahead needs a third processor: with fewer, the composer and
    // the writer have them all, and reading in turn costs less.
    const int processors = worker::processors();
    if (readers == kAsAllowed)
        readers = processors >= kProcessorsTwo ? 2 : processors >= kProcessors ? 1 : 0;
    start_ = ::lseek(fd, 0, SEEK_CUR);
    if (readers > 1 && !readable_in_two(fd, start_)) readers = 1;
    readers_ = 0;
    // Without a descriptor for a bell, next() reads, as without a thread.
    if (readers == 0 || !ready_.open() || !cancel_.open()) return true;
    for (int r = 0; r < readers; ++r) {
        starts_[r] = {this, r, readers};
        if (!room_[r].open() || !worker::start(threads_[r], body, &starts_[r])) break;
        ++readers_;
    }
    if (readers_ < readers) {
        // Not all could start: the ones that did end, and next() reads.
        leave();
        return true;
    }
    worker::make_cancellable(fd);
    return true;
}

void ReadAhead::leave() {
    if (readers_ > 0) {
        leaving_.store(true);
        cancel_.ring();
        for (int r = 0; r < readers_; ++r) room_[r].ring();
        for (int r = 0; r < readers_; ++r) pthread_join(threads_[r], nullptr);
        readers_ = 0;
    }
    ready_.close();
    for (auto& bell : room_) bell.close();
    cancel_.close();
}

void ReadAhead::close() {
    leave();
    fd_ = -1;
    store_ = nullptr;
    memory_.release();
}

void* ReadAhead::body(void* start) {
    const Start& s = *static_cast<const Start*>(start);
    s.self->run(s.reader, s.readers);
    return nullptr;
}

ssize_t ReadAhead::read_block(char* into, base::StopHook stop) {
    // A FIFO that no writer has opened yet reads as its end: wait for one.
    if (fifo_) {
        if (!worker::wait_for_writer(fd_, cancel_, stop)) return kStopped;
        fifo_ = false;
    }
    const ssize_t n = worker::read_some(fd_, into, kBlock, cancel_, stop);
    return n == worker::kCancelled ? kStopped : n;
}

// Block number `block` of a regular file, whole unless the file ends in it.
ssize_t ReadAhead::read_block_at(char* into, std::uint64_t block) {
    const off_t at = start_ + static_cast<off_t>(block * kBlock);
    std::size_t got = 0;
    while (got < kBlock) {
        const ssize_t n = ::pread(fd_, into + got, kBlock - got, at + static_cast<off_t>(got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -errno;
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    return static_cast<ssize_t>(got);
}

void ReadAhead::mark_block(std::size_t slot, std::size_t size) {
    // A window at a time, while the worst case still fits.
    constexpr std::size_t kStep = 16 * 1024;
    std::size_t count = 0;
    std::size_t covered = 0;
    while (covered < size) {
        const std::size_t step = std::min(kStep, size - covered);
        if (count + step > kMarkCap) break;
        count += find_marks(store_->blocks[slot] + covered, step,
                            static_cast<std::uint32_t>(covered), store_->marks[slot] + count);
        covered += step;
    }
    mark_counts_[slot] = count;
    marked_[slot] = covered;
}

void ReadAhead::run(int reader, int readers) {
    const auto step = static_cast<std::uint64_t>(readers);
    for (std::uint64_t n = static_cast<std::uint64_t>(reader);; n += step) {
        // Waits for a free block: one of kBlocks, less the one handed out.
        const auto room = [this, n] { return n - released_.load() < kBlocks || leaving_.load(); };
        while (!room()) room_[reader].wait_for(room, -1);
        if (leaving_.load()) return;
        const std::size_t slot = n % kBlocks;
        const ssize_t size = step == 1 ? read_block(store_->blocks[slot], base::StopHook{})
                                       : read_block_at(store_->blocks[slot], n);
        sizes_[slot] = size;
        mark_block(slot, size > 0 ? static_cast<std::size_t>(size) : 0);
        filled_[slot].store(n + 1);
        ready_.ring_waiters();
        // The end, a failure, or leaving; with two readers, a short block.
        if (size <= 0 || (step > 1 && static_cast<std::size_t>(size) < kBlock)) return;
    }
}

Block ReadAhead::next(base::StopHook stop) {
    const std::size_t slot = taken_ % kBlocks;
    if (last_was_short_) last_ = 0;  // two readers: a short block was the last
    if (last_ <= 0) return {store_->blocks[slot], last_, nullptr, 0, 0};  // nothing follows an end
    if (readers_ == 0) {
        last_ = read_block(store_->blocks[slot], stop);
        return {store_->blocks[slot], last_, nullptr, 0, 0};
    }
    // The block handed out before is free again: block taken_ + kBlocks - 1
    // may be read now, by its reader.
    if (taken_ > 0) {
        released_.store(taken_);
        const std::uint64_t fillable = taken_ + kBlocks - 1;
        room_[fillable % static_cast<std::uint64_t>(readers_)].ring_waiters();
    }
    const std::uint64_t n = taken_;
    const auto filled = [this, slot, n] { return filled_[slot].load() == n + 1; };
    while (!filled()) {
        if (stop()) return {store_->blocks[slot], kStopped, nullptr, 0, 0};
        ready_.wait_for(filled, worker::kStopLookMs);
    }
    ++taken_;
    last_ = sizes_[slot];
    last_was_short_ = readers_ > 1 && last_ > 0 && static_cast<std::size_t>(last_) < kBlock;
    return {store_->blocks[slot], last_, store_->marks[slot], mark_counts_[slot], marked_[slot]};
}

}  // namespace duopager::io
