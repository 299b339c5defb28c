#include "writer.h"

#include <atomic>
#include <cstdint>
#include <mutex>

#include "worker.h"

namespace duopager::writer {
namespace {

constexpr int kPool = kStreams + kQueue;

struct Stream {
    bool open = false;
    int fd = -1;
    int queued = 0;              // buffers handed over and not yet written
    std::atomic<int> error{0};   // the first failed write's errno
    std::atomic<std::uint64_t> failed_at{0};
    std::atomic<bool> stopped{false};
};

struct Job {
    int stream;
    char* data;
    std::size_t size;
};

alignas(64) char pool[kPool][kBufferSize];

// Everything below is guarded by `lock`, but for what the writer's thread
// alone touches while it writes (the job at the head of the queue) and the
// atomics.
std::mutex lock;
Stream streams[kStreams];
char* spare[kPool];
int spare_count = 0;
Job queue[kQueue];
int head = 0;
int count = 0;
int open_count = 0;
bool running = false;  // the thread is up
bool leaving = false;  // the thread is to end once the queue is empty
pthread_t thread;
worker::Bell work;      // rung for the thread: a job, or time to leave
worker::Bell progress;  // rung for the composer: a job is done
worker::Bell cancel;    // rung once a stop request drops everything
std::atomic<std::uint64_t> failures{0};

void fail(Stream& s, int error) {
    s.failed_at.store(next_failure());
    s.error.store(error);
}

// Writes one job, unless its stream has failed or a stop dropped it.
void write_job(const Job& job) {
    Stream& s = streams[job.stream];
    if (s.error.load() != 0 || s.stopped.load()) return;
    const int result = worker::write_all(s.fd, job.data, job.size, cancel, nullptr);
    if (result > 0)
        fail(s, result);
    else if (result < 0)
        s.stopped.store(true);
}

void* writer_body(void*) {
    std::unique_lock<std::mutex> hold(lock);
    for (;;) {
        if (count == 0) {
            if (leaving) break;
            hold.unlock();
            work.wait(-1);
            hold.lock();
            continue;
        }
        const Job job = queue[head];
        hold.unlock();
        write_job(job);
        hold.lock();
        head = (head + 1) % kQueue;
        --count;
        --streams[job.stream].queued;
        spare[spare_count++] = job.data;
        progress.ring();
    }
    return nullptr;
}

// Starts the thread and its bells with the first stream; false leaves the
// writing to the callers.
void start_thread() {
    leaving = false;
    if (worker::processors() < kProcessors || !work.open() || !progress.open() || !cancel.open() ||
        !worker::start(thread, writer_body, nullptr)) {
        work.close();
        progress.close();
        cancel.close();
        return;
    }
    running = true;
}

void stop_thread(std::unique_lock<std::mutex>& hold) {
    if (!running) return;
    leaving = true;
    work.ring();
    hold.unlock();
    pthread_join(thread, nullptr);
    hold.lock();
    running = false;
    work.close();
    progress.close();
    cancel.close();
}

// Once a stop is requested, a write that has to wait (on a pipe or a
// terminal) is given up and its stream drops the rest; writes that need no
// wait go on, so what was composed before the stop still reaches a file.
void check_stop(StopHook stop) {
    if (stop && stop()) cancel.ring();
}

// Waits, with `hold` held on entry and on return, until `done()`.
template <class Done>
void wait_until(std::unique_lock<std::mutex>& hold, StopHook stop, Done done) {
    while (!done()) {
        hold.unlock();
        check_stop(stop);
        progress.wait(worker::kStopLookMs);
        hold.lock();
    }
}

}  // namespace

int open(int fd, char** buffer) {
    std::unique_lock<std::mutex> hold(lock);
    if (open_count == kStreams) return -1;
    if (open_count == 0) {
        spare_count = 0;
        for (char* b : pool) spare[spare_count++] = b;
        head = count = 0;
        start_thread();
    }
    int n = 0;
    while (streams[n].open) ++n;
    Stream& s = streams[n];
    s.open = true;
    s.fd = fd;
    s.queued = 0;
    s.error.store(0);
    s.failed_at.store(0);
    s.stopped.store(false);
    ++open_count;
    if (running) worker::make_cancellable(fd);
    *buffer = spare[--spare_count];
    return n;
}

char* hand_over(int stream, char* buffer, std::size_t size, StopHook stop) {
    Stream& s = streams[stream];
    if (size == 0 || s.error.load() != 0 || s.stopped.load()) return buffer;
    std::unique_lock<std::mutex> hold(lock);
    if (!running) {
        const int result = worker::write_all(s.fd, buffer, size, cancel, stop);
        if (result > 0)
            fail(s, result);
        else if (result < 0)
            s.stopped.store(true);
        return buffer;
    }
    queue[(head + count) % kQueue] = {stream, buffer, size};
    ++count;
    ++s.queued;
    work.ring();
    // A buffer is free whenever the queue has room.
    wait_until(hold, stop, [] { return count < kQueue; });
    return spare[--spare_count];
}

int error(int stream) { return streams[stream].error.load(); }

std::uint64_t failed_at(int stream) { return streams[stream].failed_at.load(); }

std::uint64_t next_failure() { return ++failures; }

bool stopped(int stream) { return streams[stream].stopped.load(); }

int close(int stream, char* buffer, StopHook stop) {
    std::unique_lock<std::mutex> hold(lock);
    Stream& s = streams[stream];
    wait_until(hold, stop, [&s] { return s.queued == 0; });
    spare[spare_count++] = buffer;
    s.open = false;
    s.fd = -1;
    if (--open_count == 0) stop_thread(hold);
    return s.error.load();
}


}  // namespace duopager::writer
