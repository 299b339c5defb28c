// Text from outside (a file name, an option's value, TERM) as the program
// shows it in a message, the summary or a printed command: a control byte
// reaching a terminal raw could retitle it, clear it or worse, wherever the
// text goes (a terminal, a file or a pipe that ends in one).  A valid UTF-8
// character is shown as itself; a control character (C0, DEL, C1) and any
// byte that is not part of a valid character as a backslash and its three
// octal digits, as C and the shell write them (ESC: \033).
#pragma once

#include <string>
#include <string_view>

namespace base {

std::string shown(std::string_view text);

// Whether `shown(text)` differs from `text`.
bool needs_showing(std::string_view text);

// The bytes at `at` that are shown as themselves (a printable character),
// or 0 for a byte that is shown escaped.
std::size_t plain_at(std::string_view text, std::size_t at);

}  // namespace base
