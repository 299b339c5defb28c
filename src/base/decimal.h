// A number as the program writes it in print options and messages: at most
// two decimals and no trailing zeros (6.65, 7.5, 12), as lp takes it.
#pragma once

#include <cstdio>
#include <string>

namespace base {

inline std::string decimal(double x) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", x);
    std::string s = text;
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    return s;
}

}  // namespace base
