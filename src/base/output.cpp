/*
 * Flushes streams and keeps standard output's first errno for output_error.
 */
#include "base/output.h"

#include <cerrno>

namespace base {
namespace {

int first_error = 0;

}  // namespace

bool flush(std::FILE* out) {
    errno = 0;
    const bool flushed = std::fflush(out) == 0 && !std::ferror(out);
    // ferror may report an earlier failure with errno now 0; EIO then stands in.
    if (!flushed && out == stdout && first_error == 0) first_error = errno != 0 ? errno : EIO;
    return flushed;
}

int output_error() {
    flush(stdout);
    return first_error;
}

}  // namespace base
