#include "console/keys.h"

#include <curses.h>  // the KEY_* code values only; nothing here calls curses

#include <array>
#include <cstring>

#include "console/console.h"
#include "base/utf8.h"

namespace console::keys {
namespace {

// The keys of a US PC keyboard that type a character: what they type
// unshifted and shifted, and their scan code.
struct TypingKey {
    char plain;
    char shifted;
    int scan;
};

constexpr TypingKey kTypingKeys[] = {
    {'1', '!', 0x02}, {'2', '@', 0x03}, {'3', '#', 0x04}, {'4', '$', 0x05}, {'5', '%', 0x06},
    {'6', '^', 0x07}, {'7', '&', 0x08}, {'8', '*', 0x09}, {'9', '(', 0x0A}, {'0', ')', 0x0B},
    {'-', '_', 0x0C}, {'=', '+', 0x0D}, {'q', 'Q', 0x10}, {'w', 'W', 0x11}, {'e', 'E', 0x12},
    {'r', 'R', 0x13}, {'t', 'T', 0x14}, {'y', 'Y', 0x15}, {'u', 'U', 0x16}, {'i', 'I', 0x17},
    {'o', 'O', 0x18}, {'p', 'P', 0x19}, {'[', '{', 0x1A}, {']', '}', 0x1B}, {'a', 'A', 0x1E},
    {'s', 'S', 0x1F}, {'d', 'D', 0x20}, {'f', 'F', 0x21}, {'g', 'G', 0x22}, {'h', 'H', 0x23},
    {'j', 'J', 0x24}, {'k', 'K', 0x25}, {'l', 'L', 0x26}, {';', ':', 0x27}, {'\'', '"', 0x28},
    {'`', '~', 0x29}, {'\\', '|', 0x2B}, {'z', 'Z', 0x2C}, {'x', 'X', 0x2D}, {'c', 'C', 0x2E},
    {'v', 'V', 0x2F}, {'b', 'B', 0x30}, {'n', 'N', 0x31}, {'m', 'M', 0x32}, {',', '<', 0x33},
    {'.', '>', 0x34}, {'/', '?', 0x35}, {' ', ' ', 0x39},
};

// Control bytes whose key is not simply Ctrl with a letter.
struct Mapping {
    int from;
    int to;
};

constexpr Mapping kControlBytes[] = {
    {0x00, 0x0300},         // Ctrl+@ (Ctrl+Space)
    {0x08, kKeyBackspace},  // BS
    {0x09, kKeyTab},
    {0x0A, kKeyCtrlEnter},  // LF: Ctrl+J, and Ctrl+Enter where the terminal sends it
    {0x0C, kRedraw},        // Ctrl+L
    {0x0D, kKeyEnter},      // CR
    {0x1B, kKeyEsc},
    {0x1C, 0x2B1C},         // Ctrl+Backslash
    {0x1D, 0x1B1D},         // Ctrl+]
    {0x1E, 0x071E},         // Ctrl+^
    {0x1F, 0x0C1F},         // Ctrl+_
    {0x7F, kKeyBackspace},  // DEL
};

constexpr std::array<int, 0x80> make_ascii_table() {
    std::array<int, 0x80> t{};
    for (const TypingKey& k : kTypingKeys) {
        t[static_cast<unsigned char>(k.plain)] = k.scan << 8 | k.plain;
        t[static_cast<unsigned char>(k.shifted)] = k.scan << 8 | k.shifted;
        // Ctrl with a letter: the letter's scan code and its control byte.
        if (k.shifted >= 'A' && k.shifted <= 'Z') t[k.shifted - '@'] = k.scan << 8 | (k.shifted - '@');
    }
    for (const Mapping& m : kControlBytes) t[m.from] = m.to;
    return t;
}

constexpr std::array<int, 0x80> kAscii = make_ascii_table();

constexpr Mapping kCursesKeys[] = {
    {KEY_UP, kKeyUp},       {KEY_DOWN, kKeyDown},        {KEY_LEFT, kKeyLeft},
    {KEY_RIGHT, kKeyRight}, {KEY_IC, kKeyInsert},        {KEY_DC, kKeyDelete},
    {KEY_HOME, kKeyHome},   {KEY_END, kKeyEnd},          {KEY_PPAGE, kKeyPgUp},
    {KEY_NPAGE, kKeyPgDn},  {KEY_BTAB, kKeyShiftTab},    {KEY_BACKSPACE, kKeyBackspace},
    {KEY_ENTER, kKeyEnter},
    {KEY_A1, kKeyHome},     {KEY_A3, kKeyPgUp},          {KEY_C1, kKeyEnd},
    {KEY_C3, kKeyPgDn},     {KEY_F(1), 0x3B00},          {KEY_F(2), 0x3C00},
    {KEY_F(3), 0x3D00},     {KEY_F(4), 0x3E00},          {KEY_F(5), 0x3F00},
    {KEY_F(6), 0x4000},     {KEY_F(7), 0x4100},          {KEY_F(8), 0x4200},
    {KEY_F(9), 0x4300},     {KEY_F(10), 0x4400},         {KEY_F(11), 0x8500},
    {KEY_F(12), 0x8600},    {KEY_RESIZE, kResize},
};

// Escape sequences by the bytes after Esc: the xterm and VT220 forms, the
// Linux console's function keys, the application keypad, and kitty's
// function keys.  The reported forms (Esc [ code ; modifiers u, and
// Esc [ 27 ; modifiers ; code ~) go through from_report instead.
struct Sequence {
    const char* bytes;
    int code;
};

constexpr Sequence kSequences[] = {
    {"[A", kKeyUp},          {"[B", kKeyDown},        {"[C", kKeyRight},       {"[D", kKeyLeft},
    {"OA", kKeyUp},          {"OB", kKeyDown},        {"OC", kKeyRight},       {"OD", kKeyLeft},
    {"[H", kKeyHome},        {"[F", kKeyEnd},         {"OH", kKeyHome},        {"OF", kKeyEnd},
    {"[1~", kKeyHome},       {"[2~", kKeyInsert},     {"[3~", kKeyDelete},     {"[4~", kKeyEnd},
    {"[5~", kKeyPgUp},       {"[6~", kKeyPgDn},       {"[7~", kKeyHome},       {"[8~", kKeyEnd},
    {"[Z", kKeyShiftTab},    {"OM", kKeyEnter},
    {"OP", 0x3B00},          {"OQ", 0x3C00},          {"OR", 0x3D00},          {"OS", 0x3E00},
    {"[P", 0x3B00},          {"[Q", 0x3C00},          {"[S", 0x3E00},
    {"[11~", 0x3B00},        {"[12~", 0x3C00},        {"[13~", 0x3D00},        {"[14~", 0x3E00},
    {"[15~", 0x3F00},        {"[17~", 0x4000},        {"[18~", 0x4100},        {"[19~", 0x4200},
    {"[20~", 0x4300},        {"[21~", 0x4400},        {"[23~", 0x8500},        {"[24~", 0x8600},
    {"[[A", 0x3B00},         {"[[B", 0x3C00},         {"[[C", 0x3D00},         {"[[D", 0x3E00},
    {"[[E", 0x3F00},
    // The application keypad: its characters.
    {"Op", 0x0B30},          {"Oq", 0x0231},          {"Or", 0x0332},          {"Os", 0x0433},
    {"Ot", 0x0534},          {"Ou", 0x0635},          {"Ov", 0x0736},          {"Ow", 0x0837},
    {"Ox", 0x0938},          {"Oy", 0x0A39},          {"On", 0x342E},          {"Oj", 0x092A},
    {"Ok", 0x0D2B},          {"Om", 0x0C2D},          {"Oo", 0x352F},          {"OX", 0x0D3D},
};

// Keys with a code of their own in the reported forms, and what they are
// plain, with Shift and with Ctrl (a character code below 0x80 stands for
// the key that types it).  Any other modifier makes them kKeyOther.
struct Reported {
    long code;
    int plain;
    int shifted;
    int ctrl;
};

constexpr Reported kReported[] = {
    {13, kKeyEnter, kKeyEnter, kKeyCtrlEnter},
    {9, kKeyTab, kKeyShiftTab, kKeyOther},
    {127, kKeyBackspace, kKeyBackspace, kKeyOther},
    {8, kKeyBackspace, kKeyBackspace, kKeyOther},
    {27, kKeyEsc, kKeyOther, kKeyOther},
    // kitty's keypad keys.
    {57399, '0', '0', kKeyOther}, {57400, '1', '1', kKeyOther}, {57401, '2', '2', kKeyOther},
    {57402, '3', '3', kKeyOther}, {57403, '4', '4', kKeyOther}, {57404, '5', '5', kKeyOther},
    {57405, '6', '6', kKeyOther}, {57406, '7', '7', kKeyOther}, {57407, '8', '8', kKeyOther},
    {57408, '9', '9', kKeyOther}, {57409, '.', '.', kKeyOther}, {57410, '/', '/', kKeyOther},
    {57411, '*', '*', kKeyOther}, {57412, '-', '-', kKeyOther}, {57413, '+', '+', kKeyOther},
    {57414, kKeyEnter, kKeyEnter, kKeyCtrlEnter},               {57415, '=', '=', kKeyOther},
    {57416, ',', ',', kKeyOther},
    {57417, kKeyLeft, kKeyLeft, kKeyOther},   {57418, kKeyRight, kKeyRight, kKeyOther},
    {57419, kKeyUp, kKeyUp, kKeyOther},       {57420, kKeyDown, kKeyDown, kKeyOther},
    {57421, kKeyPgUp, kKeyPgUp, kKeyOther},   {57422, kKeyPgDn, kKeyPgDn, kKeyOther},
    {57423, kKeyHome, kKeyHome, kKeyOther},   {57424, kKeyEnd, kKeyEnd, kKeyOther},
    {57425, kKeyInsert, kKeyInsert, kKeyOther}, {57426, kKeyDelete, kKeyDelete, kKeyOther},
};

// The modifier bits of the reported forms (after the 1 is taken off).
constexpr long kShift = 1;
constexpr long kCtrl = 4;
constexpr long kLocks = 64 | 128;  // Caps Lock and Num Lock: no key of their own
// kitty reports its function keys (F13.., media keys, the modifier keys
// themselves) by code points of the private use area.
constexpr long kPrivateUse = 0xE000;
constexpr long kPrivateUseEnd = 0xF8FF;

constexpr int kMore = -100;  // step(): the key goes on

bool is_text_byte(int unit) { return unit >= 0x20 && unit <= 0x7E; }

// A character beyond ASCII that the form can show: not a C1 control, not a
// surrogate, not a noncharacter.
bool printable(char32_t c) {
    if (c < 0xA0 || c > 0x10FFFF) return false;
    if (c >= 0xD800 && c <= 0xDFFF) return false;
    if (c >= 0xFDD0 && c <= 0xFDEF) return false;
    return (c & 0xFFFE) != 0xFFFE;
}

int key_of_char(long c) {
    if (c >= 0 && c < 0x80) return kAscii[c];
    return printable(static_cast<char32_t>(c)) ? kKeyText + static_cast<int>(c) : kKeyOther;
}

int finish(Decoder& d, int key) {
    const bool alt = d.alt;
    d.stage = Stage::kStart;
    d.alt = false;
    d.length = 0;
    if (alt && key != kNothing && key != kResize) return kKeyOther;
    return key;
}

// The unit starts the next key: it is held, and the begun key ends as KEY.
int stop_before(Decoder& d, int unit, int key) {
    d.held = unit;
    return finish(d, key);
}

// A UTF-8 lead byte: the continuation bytes it wants and the range of the
// first of them (which rules out overlong forms, surrogates and code points
// past U+10FFFF).  False for a byte that cannot lead.
bool begin_utf8(Decoder& d, int lead) {
    if (lead > 0xFF) return false;
    const int size = base::utf8::sequence_size(static_cast<unsigned char>(lead));
    if (size == 1) return false;
    d.more = size - 1;
    d.code = lead & (0x7F >> size);
    base::utf8::continuation_range(static_cast<unsigned char>(lead), 1, d.low, d.high);
    d.stage = Stage::kUtf8;
    return true;
}

void keep(Decoder& d, int unit) {
    if (d.length < kMaxSequence) d.bytes[d.length] = static_cast<char>(unit);
    ++d.length;
}

// The sequence kept, once its final byte has come.
int end_sequence(Decoder& d) {
    if (d.length > kMaxSequence) return finish(d, kKeyOther);
    d.bytes[d.length] = '\0';
    d.modified = modified_report(d.bytes);
    return finish(d, from_sequence(d.bytes));
}

int step_start(Decoder& d, int unit) {
    if (unit > 0xFF) return from_curses(unit);
    if (unit == 0x1B) {
        d.stage = Stage::kEsc;
        return kMore;
    }
    if (unit < 0x80) return from_ascii(unit);
    return begin_utf8(d, unit) ? kMore : kKeyOther;
}

int step_esc(Decoder& d, int unit) {
    if (unit == KEY_RESIZE) return stop_before(d, unit, kKeyEsc);
    d.alt = true;  // from here on, whatever follows is one key
    if (unit > 0xFF) return finish(d, kKeyOther);
    if (unit == 0x1B) {
        d.stage = Stage::kEscEsc;
        return kMore;
    }
    if (unit == '[' || unit == 'O' || unit == 'P') {
        d.alt = false;
        d.length = 0;
        keep(d, unit);
        d.stage = unit == '[' ? Stage::kCsi : unit == 'O' ? Stage::kSs3 : Stage::kDcs;
        return kMore;
    }
    if (unit >= 0x80 && begin_utf8(d, unit)) return kMore;  // Alt with a character beyond ASCII
    return finish(d, kKeyOther);
}

// Esc Esc: Alt with a sequence (Alt+Up as Esc Esc [ A) or Alt with Esc.
int step_esc_esc(Decoder& d, int unit) {
    if (unit == '[' || unit == 'O') {
        d.length = 0;
        keep(d, unit);
        d.stage = unit == '[' ? Stage::kCsi : Stage::kSs3;
        return kMore;
    }
    return stop_before(d, unit, kKeyOther);
}

int step_csi(Decoder& d, int unit) {
    if (unit > 0xFF || !is_text_byte(unit)) return stop_before(d, unit, kKeyOther);
    keep(d, unit);
    if (unit == '[' && d.length == 2) return kMore;  // Linux console: Esc [ [ letter
    if (unit >= 0x40 && unit <= 0x7E) return end_sequence(d);
    return kMore;
}

int step_ss3(Decoder& d, int unit) {
    if (unit > 0xFF || !is_text_byte(unit)) return stop_before(d, unit, kKeyOther);
    keep(d, unit);
    return end_sequence(d);
}

// A string the terminal sends (its version, in answer to the start-up
// query), ended by ST (Esc \) or BEL.  Esc P with nothing after it is Alt
// with P.
constexpr int kMaxString = 256;

int step_dcs(Decoder& d, int unit) {
    if (unit > 0xFF) return stop_before(d, unit, kKeyOther);
    if (unit == 0x1B) {
        d.stage = Stage::kDcsEsc;
        return kMore;
    }
    if (unit == 0x07) return finish(d, kReply);
    if (++d.length > kMaxString) return stop_before(d, unit, kKeyOther);
    return kMore;
}

int step_dcs_esc(Decoder& d, int unit) {
    if (unit == '\\') return finish(d, kReply);
    // The string was cut; the Esc begins the next key.
    finish(d, kKeyOther);
    d.held = unit;
    d.stage = Stage::kEsc;
    return kKeyOther;
}

int step_utf8(Decoder& d, int unit) {
    if (unit < d.low || unit > d.high) return stop_before(d, unit, kKeyOther);
    d.code = d.code << 6 | (unit & 0x3F);
    d.low = 0x80;
    d.high = 0xBF;
    if (--d.more > 0) return kMore;
    return finish(d, key_of_char(static_cast<long>(d.code)));
}

// One unit into the key begun: the key once it is complete, else kMore.
int step(Decoder& d, int unit) {
    switch (d.stage) {
        case Stage::kStart: return step_start(d, unit);
        case Stage::kEsc: return step_esc(d, unit);
        case Stage::kEscEsc: return step_esc_esc(d, unit);
        case Stage::kCsi: return step_csi(d, unit);
        case Stage::kSs3: return step_ss3(d, unit);
        case Stage::kDcs: return step_dcs(d, unit);
        case Stage::kDcsEsc: return step_dcs_esc(d, unit);
        case Stage::kUtf8: return step_utf8(d, unit);
    }
    return finish(d, kKeyOther);
}

int next_unit(Decoder& d) {
    if (d.held != kNothing) {
        const int unit = d.held;
        d.held = kNothing;
        return unit;
    }
    const int unit = d.source.next(d.source.self);
    return unit < 0 ? kNothing : unit;
}

// The parameters of a control sequence: Esc [ then an optional private
// marker, numbers separated by ';' (each may carry ':' sub-parameters, which
// are skipped), then the final byte.
struct Params {
    char marker = 0;
    long value[4] = {};
    int count = 0;
    char final = 0;
    bool ok = true;
};

Params parse_params(const char* s) {
    Params p;
    const char* at = s + 1;  // past '['
    if (*at == '<' || *at == '=' || *at == '>' || *at == '?') p.marker = *at++;
    bool begun = false;  // the current parameter has begun
    bool sub = false;    // in its ':' sub-parameters
    for (; *at != '\0' && at[1] != '\0'; ++at) {
        const char c = *at;
        const bool digit = c >= '0' && c <= '9';
        if (!digit && c != ';' && c != ':') {
            p.ok = false;  // intermediate bytes: no key of ours
            return p;
        }
        if (!begun) {
            if (p.count == 4) {
                p.ok = false;
                return p;
            }
            ++p.count;  // an empty parameter keeps its default, 0
            begun = true;
        }
        if (c == ';') {
            begun = false;
            sub = false;
        } else if (c == ':') {
            sub = true;
        } else if (!sub) {
            long& v = p.value[p.count - 1];
            if (v < 10000000) v = v * 10 + (c - '0');
        }
    }
    p.final = *at;
    return p;
}

}  // namespace

int from_ascii(int byte) { return byte >= 0 && byte < 0x80 ? kAscii[byte] : kKeyOther; }

int from_curses(int code) {
    for (const Mapping& m : kCursesKeys)
        if (m.from == code) return m.to;
    return kKeyOther;
}

int from_report(long code, long modifiers) {
    if (modifiers < 1) modifiers = 1;
    const long mods = (modifiers - 1) & ~kLocks;
    if ((mods & ~(kShift | kCtrl)) != 0) return kKeyOther;  // Alt, Super, Hyper, Meta
    const bool shift = (mods & kShift) != 0;
    const bool ctrl = (mods & kCtrl) != 0;
    for (const Reported& r : kReported) {
        if (r.code != code) continue;
        const int key = ctrl ? r.ctrl : shift ? r.shifted : r.plain;
        return key > 0 && key < 0x80 ? kAscii[key] : key;
    }
    if (code < 0x20 || code == 0x7F) return kKeyOther;
    if (code >= kPrivateUse && code <= kPrivateUseEnd) return kKeyOther;  // kitty's other function keys
    const bool letter = (code >= 'a' && code <= 'z') || (code >= 'A' && code <= 'Z');
    if (ctrl) return letter ? kAscii[code & 0x1F] : kKeyOther;
    if (shift && code >= 'a' && code <= 'z') code -= 'a' - 'A';
    return key_of_char(code);
}

int from_sequence(const char* s) {
    for (const Sequence& q : kSequences)
        if (std::strcmp(q.bytes, s) == 0) return q.code;
    if (s[0] != '[' || s[1] == '\0') return kKeyOther;
    const Params p = parse_params(s);
    if (!p.ok) return kKeyOther;
    // Answers to the start-up queries: the keyboard protocol's flags
    // (Esc [ ? flags u), the device attributes (Esc [ ? ... c, Esc [ > ... c)
    // and modifyOtherKeys (Esc [ > 4 ; value m).
    if ((p.marker == '?' && (p.final == 'u' || p.final == 'c')) ||
        (p.marker == '>' && (p.final == 'c' || p.final == 'm')))
        return kReply;
    if (p.marker != 0) return kKeyOther;
    if (p.final == 'u' && p.count >= 1) return from_report(p.value[0], p.count >= 2 ? p.value[1] : 1);
    if (p.final == '~' && p.count == 3 && p.value[0] == 27) return from_report(p.value[2], p.value[1]);
    return kKeyOther;
}

bool modified_report(const char* s) {
    if (s[0] != '[') return false;
    const Params p = parse_params(s);
    if (!p.ok || p.marker != 0) return false;
    long modifiers = 1;
    if (p.final == 'u' && p.count >= 2) modifiers = p.value[1];
    if (p.final == '~' && p.count == 3 && p.value[0] == 27) modifiers = p.value[1];
    return modifiers > 1 && ((modifiers - 1) & ~kLocks) != 0;
}

int read_key(Decoder& d) {
    d.modified = false;
    for (;;) {
        const int unit = next_unit(d);
        if (unit == kNothing) {
            // Nothing pending: Esc alone is Esc (curses has waited its delay),
            // Esc Esc is Alt+Esc, Esc P is Alt+P; other begun keys wait.
            if (d.stage == Stage::kEsc) return finish(d, kKeyEsc);
            if (d.stage == Stage::kEscEsc) return finish(d, kKeyOther);
            if (d.stage == Stage::kDcs && d.length == 1) return finish(d, kKeyOther);
            return kNothing;
        }
        const int key = step(d, unit);
        if (key != kMore) return key;
    }
}

bool pending(const Decoder& d) { return d.stage != Stage::kStart; }

int expire(Decoder& d) {
    if (d.stage == Stage::kStart) return kNothing;
    if (d.stage == Stage::kEsc) return finish(d, kKeyEsc);
    return finish(d, kKeyOther);
}

namespace {

struct Bytes {
    const unsigned char* at;
    const unsigned char* end;
};

int next_byte(void* self) {
    Bytes* b = static_cast<Bytes*>(self);
    return b->at == b->end ? kNothing : *b->at++;
}

}  // namespace

int decode(const unsigned char** at, const unsigned char* end) {
    Bytes bytes{*at, end};
    Decoder d{{next_byte, &bytes}};
    int key = read_key(d);
    if (key == kNothing) key = expire(d);
    if (d.held != kNothing) --bytes.at;  // the held unit is the last byte read
    // A cut string hands back Esc and the unit after it as the next key.
    if (d.stage == Stage::kEsc) --bytes.at;
    *at = bytes.at;
    return key;
}

}  // namespace console::keys
