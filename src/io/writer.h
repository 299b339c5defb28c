// The page files' writer: each page file has a thread of its own that
// writes the full buffers handed to it, in the order they were handed over,
// so that composing the next megabyte overlaps writing the last one, and the
// two files are written side by side; where the process has fewer than
// kProcessorsEach processors, one thread writes both, buffer by buffer in
// the order they were handed over.
//
// Buffers come from a small pool: a stream holds the one it fills, and at
// most kQueue - 1 more wait or are being written while it fills it; the
// composer waits only when the queue is full.  A thread starts when its
// first stream is opened and is joined when its last one is closed.  It
// takes no asynchronous signal, so a quit signal reaches the composing
// thread, whose waits here ask the caller's stop hook every
// worker::kStopLookMs: once it says so, a write that waits on a pipe or a
// terminal is given up, and its stream drops all it is given from then on,
// so no wait lasts; writes that need no wait go on, so what was composed
// before the stop reaches its file.  Where the process has fewer than kProcessors processors, or no
// thread can be started, each buffer is written by the caller when it is
// handed over, asking the hook while a write waits.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/stop.h"

namespace duopager::io::writer {

inline constexpr std::size_t kBufferSize = 1024 * 1024;
inline constexpr int kStreams = 4;         // streams open at once
inline constexpr int kQueue = 3;           // full buffers of a stream waiting or being written
inline constexpr int kProcessors = 2;      // processors needed to write on a thread
inline constexpr int kProcessorsEach = 4;  // ... for a thread per page file

// Takes `fd` (which stays the caller's to close) and hands out the stream's
// first empty buffer of kBufferSize bytes.  Returns the stream's number, or
// kNoStream when kStreams streams are open already, or kNoMemory when the
// buffers cannot be had (they are taken with the first stream and given
// back with the last).  `threads`: the stream may be written on a thread
// of the writer's, where processors allow; else always by the caller.
inline constexpr int kNoStream = -1;
inline constexpr int kNoMemory = -2;
int open(int fd, char** buffer, bool threads = true);

// A stop hook (base/stop.h); an empty one never stops.
using base::StopHook;

// Queues the first `size` bytes of `buffer`, the stream's own, for writing
// and returns an empty buffer in its place.
char* hand_over(int stream, char* buffer, std::size_t size, StopHook stop);

// The errno of the stream's first failed write so far, 0 if none.
int error(int stream);

// Where the stream's first failed write stands in the order in which all
// streams' buffers were handed over, whatever thread found it first, so that
// of two streams that failed, the one that failed first in the sequential
// order of the output is known; 0 if none.  next_failure() gives a number
// that follows everything handed over so far, for a failure found outside
// the writer.
std::uint64_t failed_at(int stream);
std::uint64_t next_failure();

// True once a stop request ended the stream's writing early.
bool stopped(int stream);

// Waits until all that was handed over for the stream is written (or
// dropped by a stop), takes back its buffer and frees the stream number.
// Returns error(stream).
int close(int stream, char* buffer, StopHook stop);

}  // namespace duopager::io::writer
