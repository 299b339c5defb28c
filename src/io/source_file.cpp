#include "io/source_file.h"

#include <unistd.h>

namespace duopager::io {

bool SourceFile::start(int readers) {
    if (!ahead_.attach(fd_, readers)) return false;
    text_.attach(ahead_);
    return true;
}

void SourceFile::close() {
    text_.detach();
    ahead_.close();
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

}  // namespace duopager::io
