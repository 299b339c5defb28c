// The page files' writer: a thread of its own that writes the full buffers
// the page files hand it, in the order they were handed over, so that
// composing the next megabyte overlaps writing the last one.
//
// Buffers come from a small pool: each open stream holds the one it fills,
// and at most kQueue more wait or are being written; the composer waits only
// when the queue is full.  The thread starts with the first stream opened
// and is joined when the last one is closed.  It takes no asynchronous
// signal, so a quit signal reaches the composing thread, whose waits here
// look at the stop request (stop_when) every worker::kStopLookMs: once it says so, a
// write that waits on a pipe or a terminal is given up, and its stream drops
// all it is given from then on, so no wait lasts; writes that need no wait
// go on, so what was composed before the stop reaches its file.  Where no thread can be
// started, each buffer is written by the caller when it is handed over.
#pragma once

#include <cstddef>
#include <cstdint>

namespace duopager::writer {

inline constexpr std::size_t kBufferSize = 1024 * 1024;
inline constexpr int kStreams = 4;  // streams open at once
inline constexpr int kQueue = 3;    // full buffers waiting or being written
inline constexpr int kProcessors = 2;  // processors needed to write on a thread

// Takes `fd` (which stays the caller's to close) and hands out the stream's
// first empty buffer of kBufferSize bytes.  Returns the stream's number, or
// -1 when kStreams streams are open already.
int open(int fd, char** buffer);

// A stop hook (see worker.h); nullptr: none.
using StopHook = bool (*)();

// Queues the first `size` bytes of `buffer`, the stream's own, for writing
// and returns an empty buffer in its place.
char* hand_over(int stream, char* buffer, std::size_t size, StopHook stop);

// The errno of the stream's first failed write so far, 0 if none.
int error(int stream);

// When the stream's first write failed, in the order of every failure that
// next_failure() numbers (the writer's own included); 0 if none.
std::uint64_t failed_at(int stream);
std::uint64_t next_failure();

// True once a stop request ended the stream's writing early.
bool stopped(int stream);

// Waits until all that was handed over for the stream is written (or
// dropped by a stop), takes back its buffer and frees the stream number.
// Returns error(stream).
int close(int stream, char* buffer, StopHook stop);

}  // namespace duopager::writer
