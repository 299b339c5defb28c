// Writing to standard output with nothing lost unseen: a flush that fails
// (a full disk, a pipe closed by its reader) is remembered with its reason,
// so that the program can end with it even when later flushes find nothing
// left to write.
#pragma once

#include <cstdio>

namespace base {

// Flushes `out`; false when it fails or failed before.  The reason of the
// first failure of standard output is kept.
bool flush(std::FILE* out);

// The errno of the first failure to write standard output, 0 if none.
int output_error();

}  // namespace base
