// The source file of a run: an open descriptor read ahead (readahead.h) and
// seen as DOS text (text_stream.h).
#pragma once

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
    // yet.  reserve() takes the memory for the reading, start() begins it,
    // with `readers` threads (see readahead.h); each is false when the
    // memory cannot be had.
    void adopt(int fd) {
        close();
        fd_ = fd;
    }
    bool reserve() { return ahead_.reserve(); }
    bool start(int readers = ReadAhead::kAsAllowed);
    void close();

    TextStream& text() { return text_; }
    int error() const { return text_.error(); }

private:
    int fd_ = -1;
    ReadAhead ahead_;
    TextStream text_;
};

}  // namespace duopager::io
