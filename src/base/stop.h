// A stop hook: asked, while data moves or a wait lasts, whether the run must
// stop (a quit request, Esc, an error elsewhere).  It carries its own
// context, so that whoever owns a run can answer for it without a global.
// The page engine asks it on the thread that composes the pages only; a
// hook given to threads of their own (the PDF renderer's) must only read
// what any thread may, such as an atomic flag.
#pragma once

namespace base {

struct StopHook {
    bool (*ask)(void* context) = nullptr;
    void* context = nullptr;

    // True once the run must stop; an empty hook never stops.
    bool operator()() const { return ask != nullptr && ask(context); }
    explicit operator bool() const { return ask != nullptr; }
};

}  // namespace base
