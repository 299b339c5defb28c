#include "form/fields.h"

#include <cstdio>
#include <cstring>

#include "console/console.h"
#include "status.h"
#include "form/editor.h"

namespace duopager {
namespace {

// What the parse leaves in the number when it found none.  No field is wide
// enough to hold it as typed.
constexpr int kNothingParsed = -9999;

constexpr int kTextSize = 6;  // the widest field, 4 cells, with room to spare

struct RangeRule {
    RangeMode mode;
    int lowest;
    const char* complaint;
};

constexpr RangeRule kRangeRules[] = {
    {RangeMode::kNotNegative, 0, kNegative},
    {RangeMode::kPositive, 1, kNotPositive},
};

}  // namespace

void format_number(int value, int width, char* text) {
    char wide[16];
    std::snprintf(wide, sizeof wide, "%-*d", width, value);
    wide[width] = '\0';  // a value wider than the field is cut, as the field shows it
    std::memcpy(text, wide, static_cast<std::size_t>(width) + 1);
}

const char* check_number(const char* text, RangeMode mode, int& value) {
    int number = kNothingParsed;
    char rest[kTextSize] = "";
    std::sscanf(text, "%d%5s", &number, rest);
    if (number == kNothingParsed || rest[0] != '\0') return kInvalidNumber;
    if (const char* complaint = check_range(number, mode)) return complaint;
    value = number;
    return nullptr;
}

const char* check_range(long long number, RangeMode mode) {
    for (const RangeRule& rule : kRangeRules)
        if (rule.mode == mode && number < rule.lowest) return rule.complaint;
    return nullptr;
}

bool check_yes_no(char* val) {
    for (char* c = val; *c; ++c)
        if (*c >= 'a' && *c <= 'z') *c = static_cast<char>(*c - 'a' + 'A');
    return val[0] == 'Y' || val[0] == 'N';
}

int get_int(int x, int y, int& val, int width, RangeMode mode) {
    char text[kTextSize];
    format_number(val, width, text);
    for (;;) {
        const int key = get_string(x, y, text, width);
        if (key == console::kKeyEsc) return key;
        int number;
        if (const char* complaint = check_number(text, mode, number)) {
            complain(complaint);
            continue;
        }
        val = number;
        return key;
    }
}

int get_yn(int x, int y, char* val) {
    for (;;) {
        const int key = get_string(x, y, val, 1);
        if (key == console::kKeyEsc) return key;
        if (check_yes_no(val)) {
            console::gotoxy(x, y);
            console::putch(val[0]);
            return key;
        }
        complain(kNotYesNo);
    }
}

}  // namespace duopager
