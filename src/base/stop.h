// A stop hook: asked, while data moves or a wait lasts, whether the run must
// stop (a quit request, Esc, an error elsewhere).  It carries its own
// context, so that whoever owns a run can answer for it without a global.
// Only the thread that composes the pages asks it.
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
