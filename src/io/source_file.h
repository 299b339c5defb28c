// The source file of a run: an open descriptor read ahead (readahead.h) and
// seen as DOS text (text_stream.h).
#pragma once

#include <cstdint>

#include "io/readahead.h"
#include "io/text_stream.h"

namespace duopager::io {

class SourceFile {
  public:
    SourceFile() = default;
    SourceFile(const SourceFile&) = delete;
    SourceFile& operator=(const SourceFile&) = delete;
    ~SourceFile() { close(); }

    // Adopts an open descriptor, which the stream closes; nothing is read
    // yet.  `flags`: the file status flags (F_GETFL) to give the open file
    // back when it is closed, for one shared with another process, or -1.
    // reserve() takes the memory for the reading, start() begins it, with
    // `readers` threads (see readahead.h); each is false when the memory
    // cannot be had.
    void adopt(int fd, int flags = -1) {
        close();
        fd_ = fd;
        flags_ = flags;
    }
    bool reserve() { return ahead_.reserve(); }
    bool start(int readers = ReadAhead::kAsAllowed);
    void close();

    TextStream& text() { return text_; }
    int error() const { return text_.error(); }

    // The bytes of the source from where start() began to read, as the
    // system tells them now: -1 where it cannot tell (a pipe, a device, a
    // file that holds nothing until it is read, as in /proc).
    std::int64_t size() const;

  private:
    int fd_ = -1;
    int flags_ = -1;
    std::int64_t start_ = 0;  // the offset at which the reading began
    ReadAhead ahead_;
    TextStream text_;
};

}  // namespace duopager::io
