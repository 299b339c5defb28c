// Text from outside as the program shows it in messages: control bytes and
// bytes that are no character escaped, everything else as it is.
#include <gtest/gtest.h>

#include <string>

#include "base/shown.h"

namespace {

TEST(Shown, ControlBytesAreEscaped) {
    const struct {
        std::string text, shown;
    } cases[] = {
        {"REPORT.TXT", "REPORT.TXT"},
        {"t\x1b]2;PWNED\a.txt", "t\\033]2;PWNED\\007.txt"},
        {"x\x1b[2J.txt", "x\\033[2J.txt"},
        {"a\nb\tc\x7f", "a\\012b\\011c\\177"},
        {"caf\xc3\xa9 \xce\xb1 \xe6\xbc\xa2", "caf\xc3\xa9 \xce\xb1 \xe6\xbc\xa2"},  // characters as themselves
        {"\xc2\x9b" "2J", "\\302\\2332J"},       // a C1 control as a character
        {"\x9b" "2J \xff", "\\2332J \\377"},    // bytes that are no character
        {"..\\X.TXT", "..\\X.TXT"},            // a backslash stays itself
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(base::shown(c.text), c.shown) << c.shown;
        EXPECT_EQ(base::needs_showing(c.text), c.text != c.shown) << c.shown;
    }
}

}  // namespace
