/*
 * Starts and ends the reading of one descriptor; close() joins the readers before it restores the
 * flags and closes the descriptor they use.
 */
#include "io/source_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace duopager::io {

bool SourceFile::start(int readers) {
    const off_t at = ::lseek(fd_, 0, SEEK_CUR);
    // A pipe cannot seek and gives -1, which counts as offset 0.
    start_ = at > 0 ? at : 0;
    if (!ahead_.attach(fd_, readers)) return false;
    text_.attach(ahead_);
    return true;
}

void SourceFile::close() {
    text_.detach();
    ahead_.close();
    if (fd_ >= 0 && flags_ >= 0) ::fcntl(fd_, F_SETFL, flags_);
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    flags_ = -1;
}

std::int64_t SourceFile::size() const {
    struct stat st {};
    if (fd_ < 0 || ::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= start_)
        return -1;
    return static_cast<std::int64_t>(st.st_size - start_);
}

}  // namespace duopager::io
