/*
 * Finds a shared object by its place relative to the running executable and returns what its entry
 * function gives.
 */
#include "base/module.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>

namespace base {
namespace {

// The folder of the running program, with its "/", or "" when unknown.
std::string program_folder() {
    char path[PATH_MAX];
    // readlink writes no terminator, so the string is built from the count it returns.
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return "";
    const std::string exe(path, static_cast<std::size_t>(n));
    return exe.substr(0, exe.rfind('/') + 1);
}

}  // namespace

const void* load_module(const char* file, const char* entry, std::string& why) {
    const std::string folder = program_folder();
    for (const std::string& path : {folder + file, folder + "../lib/duopager/" + file}) {
        void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (module == nullptr) {
            // A later failure overwrites an earlier one, so `why` tells of the last path tried.
            why = ::dlerror();
            continue;
        }
        using Entry = const void* (*)();
        const auto get = reinterpret_cast<Entry>(::dlsym(module, entry));
        if (get != nullptr) return get();
        why = path + ": no " + entry;
    }
    return nullptr;
}

}  // namespace base
