#include "io/writer.h"

#include <atomic>
#include <cstdint>
#include <mutex>

#include "io/hugepage.h"
#include "io/worker.h"

namespace duopager::io::writer {
namespace {

// A stream holds at most kQueue buffers: the one it fills and those queued.
constexpr int kPool = kStreams * kQueue;

struct Job {
    char* data;
    std::size_t size;
    std::uint64_t order;  // when it was handed over, among all streams' jobs
};

// A thread that writes the queues of the streams given to it.
struct Worker {
    int streams = 0;       // open streams it serves
    bool running = false;  // the thread is up
    bool leaving = false;  // the thread is to end once its queues are empty
    pthread_t thread{};
    worker::Bell work;  // rung for the thread: a job, or time to leave
};

// One page file's queue.  All but the atomics is guarded by `lock`, but for
// the job at the head of the queue, which the stream's thread reads while it
// writes.
struct Stream {
    bool open = false;
    int fd = -1;
    Job queue[kQueue];
    int head = 0;
    int count = 0;              // buffers handed over and not yet written
    Worker* worker = nullptr;   // its thread; nullptr: the caller writes
    std::atomic<int> error{0};  // the first failed write's errno
    std::atomic<std::uint64_t> failed_at{0};
    std::atomic<bool> stopped{false};
};

// The buffers, on huge-page boundaries (see hugepage.h), while a stream is open.
HugeBuffer pool;

std::mutex lock;
Stream streams[kStreams];
Worker workers[kStreams];
char* spare[kPool];
int spare_count = 0;
int open_count = 0;
worker::Bell progress;                 // rung for the composer: a job is done
worker::Bell cancel;                   // rung once a stop request gives up waiting writes
std::atomic<std::uint64_t> handed{0};  // numbers jobs and failures in order

void fail(Stream& s, int error, std::uint64_t order) {
    s.failed_at.store(order);
    s.error.store(error);
}

// Writes one job, unless its stream has failed or a stop dropped it.
void write_job(Stream& s, const Job& job) {
    if (s.error.load() != 0 || s.stopped.load()) return;
    const int result = worker::write_all(s.fd, job.data, job.size, cancel, StopHook{});
    if (result > 0)
        fail(s, result, job.order);
    else if (result < 0)
        s.stopped.store(true);
}

// The next job of the streams that `w` serves: the one handed over first.
Stream* next_job(const Worker* w) {
    Stream* next = nullptr;
    for (Stream& s : streams)
        if (s.open && s.worker == w && s.count > 0 &&
            (!next || s.queue[s.head].order < next->queue[next->head].order))
            next = &s;
    return next;
}

void* writer_body(void* arg) {
    Worker& w = *static_cast<Worker*>(arg);
    std::unique_lock<std::mutex> hold(lock);
    for (;;) {
        Stream* const s = next_job(&w);
        if (!s) {
            if (w.leaving) break;
            w.work.enter();
            hold.unlock();
            w.work.wait(-1);
            hold.lock();
            w.work.leave();
            continue;
        }
        const Job job = s->queue[s->head];
        hold.unlock();
        write_job(*s, job);
        hold.lock();
        s->head = (s->head + 1) % kQueue;
        --s->count;
        spare[spare_count++] = job.data;
        progress.ring_waiters();
    }
    return nullptr;
}

// The bells that every stream shares, with the first stream; false leaves
// the writing to the callers.
bool open_bells() {
    return progress.open() && cancel.open();
}

void close_bells() {
    progress.close();
    cancel.close();
}

// Gives stream `n` a thread: one of its own where the processors allow a
// thread for each page file beside the composer, else one that all streams
// share; none where there is no processor to spare or no thread can start.
void start_thread(int n, bool threads) {
    const int processors = worker::processors();
    Stream& s = streams[n];
    s.worker = nullptr;
    if (!threads || progress.fd() < 0 || processors < kProcessors) return;
    Worker& w = workers[processors >= kProcessorsEach ? n : 0];
    if (!w.running) {
        w.leaving = false;
        w.running = w.work.open() && worker::start(w.thread, writer_body, &w);
        if (!w.running) {
            w.work.close();
            return;
        }
    }
    ++w.streams;
    s.worker = &w;
}

// Ends the stream's use of its thread, and the thread with its last stream.
void stop_thread(Stream& s, std::unique_lock<std::mutex>& hold) {
    Worker* const w = s.worker;
    s.worker = nullptr;
    if (!w || --w->streams > 0) return;
    w->leaving = true;
    w->work.ring();
    hold.unlock();
    pthread_join(w->thread, nullptr);
    hold.lock();
    w->running = false;
    w->work.close();
}

// Once a stop is requested, a write that has to wait (on a pipe or a
// terminal) is given up and its stream drops the rest; writes that need no
// wait go on, so what was composed before the stop still reaches a file.
void check_stop(StopHook stop) {
    if (stop()) cancel.ring();
}

// Waits, with `hold` held on entry and on return, until `done()`.
template <class Done>
void wait_until(std::unique_lock<std::mutex>& hold, StopHook stop, Done done) {
    while (!done()) {
        progress.enter();
        hold.unlock();
        check_stop(stop);
        progress.wait(worker::kStopLookMs);
        hold.lock();
        progress.leave();
    }
}

}  // namespace

int open(int fd, char** buffer, bool threads) {
    std::unique_lock<std::mutex> hold(lock);
    if (open_count == kStreams) return kNoStream;
    if (open_count == 0) {
        if (!pool.allocate(kPool * kBufferSize)) return kNoMemory;
        spare_count = 0;
        for (int b = 0; b < kPool; ++b) spare[spare_count++] = pool.data() + b * kBufferSize;
        if (!open_bells()) close_bells();
    }
    int n = 0;
    while (streams[n].open) ++n;
    Stream& s = streams[n];
    s.open = true;
    s.fd = fd;
    s.head = s.count = 0;
    s.error.store(0);
    s.failed_at.store(0);
    s.stopped.store(false);
    ++open_count;
    start_thread(n, threads);
    if (s.worker) worker::make_cancellable(fd);
    *buffer = spare[--spare_count];
    return n;
}

char* hand_over(int stream, char* buffer, std::size_t size, StopHook stop) {
    Stream& s = streams[stream];
    if (size == 0 || s.error.load() != 0 || s.stopped.load()) return buffer;
    std::unique_lock<std::mutex> hold(lock);
    const std::uint64_t order = next_failure();
    if (!s.worker) {
        const int result = worker::write_all(s.fd, buffer, size, cancel, stop);
        if (result > 0)
            fail(s, result, order);
        else if (result < 0)
            s.stopped.store(true);
        return buffer;
    }
    s.queue[(s.head + s.count) % kQueue] = {buffer, size, order};
    ++s.count;
    s.worker->work.ring_waiters();
    // A buffer is free whenever the stream's queue has room.
    wait_until(hold, stop, [&s] { return s.count < kQueue; });
    return spare[--spare_count];
}

int error(int stream) {
    return streams[stream].error.load();
}

std::uint64_t failed_at(int stream) {
    return streams[stream].failed_at.load();
}

std::uint64_t next_failure() {
    return ++handed;
}

bool stopped(int stream) {
    return streams[stream].stopped.load();
}

int close(int stream, char* buffer, StopHook stop) {
    std::unique_lock<std::mutex> hold(lock);
    Stream& s = streams[stream];
    wait_until(hold, stop, [&s] { return s.count == 0; });
    stop_thread(s, hold);
    spare[spare_count++] = buffer;
    s.open = false;
    s.fd = -1;
    if (--open_count == 0) {
        close_bells();
        pool.release();
    }
    return s.error.load();
}

}  // namespace duopager::io::writer
