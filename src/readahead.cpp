#include "readahead.h"

#include <algorithm>

namespace duopager {

void ReadAhead::attach(int fd) {
    close();
    fd_ = fd;
    taken_ = 0;
    last_ = 1;
    filled_.store(0);
    released_.store(0);
    leaving_.store(false);
    advise_huge_pages(&store_, sizeof store_);
    // Reading ahead needs a third processor: with fewer, the composer and
    // the writer have them all, and reading in turn costs less.
    threaded_ = worker::processors() >= kProcessors && ready_.open() && room_.open() &&
                cancel_.open() && worker::start(thread_, body, this);
    if (threaded_) worker::make_cancellable(fd);
}

void ReadAhead::close() {
    if (threaded_) {
        leaving_.store(true);
        cancel_.ring();
        room_.ring();
        pthread_join(thread_, nullptr);
        threaded_ = false;
    }
    ready_.close();
    room_.close();
    cancel_.close();
    fd_ = -1;
}

void* ReadAhead::body(void* self) {
    static_cast<ReadAhead*>(self)->run();
    return nullptr;
}

ssize_t ReadAhead::read_block(char* into, worker::StopHook stop) {
    const ssize_t n = worker::read_some(fd_, into, kBlock, cancel_, stop);
    return n == worker::kCancelled ? kStopped : n;
}

void ReadAhead::mark_block(std::size_t slot, std::size_t size) {
    // A window at a time, while the worst case still fits.
    constexpr std::size_t kStep = 16 * 1024;
    std::size_t count = 0;
    std::size_t covered = 0;
    while (covered < size) {
        const std::size_t step = std::min(kStep, size - covered);
        if (count + step > kMarkCap) break;
        count += find_marks(store_.blocks[slot] + covered, step, static_cast<std::uint32_t>(covered),
                            store_.marks[slot] + count);
        covered += step;
    }
    mark_counts_[slot] = count;
    marked_[slot] = covered;
}

void ReadAhead::run() {
    for (std::uint64_t n = 0;; ++n) {
        // Waits for a free block: one of kBlocks, less the one handed out.
        const auto room = [this, n] { return n - released_.load() < kBlocks || leaving_.load(); };
        while (!room()) room_.wait_for(room, -1);
        if (leaving_.load()) return;
        const std::size_t slot = n % kBlocks;
        const ssize_t size = read_block(store_.blocks[slot], nullptr);
        sizes_[slot] = size;
        mark_block(slot, size > 0 ? static_cast<std::size_t>(size) : 0);
        filled_.store(n + 1);
        ready_.ring_waiters();
        if (size <= 0) return;  // the end, a failure, or leaving
    }
}

ReadAhead::Block ReadAhead::next(worker::StopHook stop) {
    const std::size_t slot = taken_ % kBlocks;
    if (last_ <= 0) return {store_.blocks[slot], last_, nullptr, 0, 0};  // nothing follows an end
    if (!threaded_) {
        last_ = read_block(store_.blocks[slot], stop);
        return {store_.blocks[slot], last_, nullptr, 0, 0};
    }
    // The block handed out before is free again.
    if (taken_ > 0) {
        released_.store(taken_);
        room_.ring_waiters();
    }
    const auto filled = [this] { return filled_.load() > taken_; };
    while (!filled()) {
        if (stop && stop()) return {store_.blocks[slot], kStopped, nullptr, 0, 0};
        ready_.wait_for(filled, worker::kStopLookMs);
    }
    ++taken_;
    last_ = sizes_[slot];
    return {store_.blocks[slot], last_, store_.marks[slot], mark_counts_[slot], marked_[slot]};
}

}  // namespace duopager
