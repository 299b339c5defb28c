// Work items side by side: each on a thread of its own while processors are
// free, the rest on the calling thread.  The new threads take no
// asynchronous signal, so that a signal reaches the caller's thread as it
// would without them.
#pragma once

#include <cstddef>

namespace duopager::pdf {

using Body = void (*)(void* context, std::size_t item);

// Calls body(context, k) for each k below `count`, item 0 on the calling
// thread; returns when all are done.  Where a thread can't be started, its
// item runs on the calling thread.
void side_by_side(std::size_t count, Body body, void* context);

}  // namespace duopager::pdf
