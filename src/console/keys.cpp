#include "console/keys.h"

#include <curses.h>  // the KEY_* code values only; nothing here calls curses

#include <array>
#include <cstring>

#include "console/console.h"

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
    {KEY_ENTER, kKeyEnter}, {kCursesCtrlEnter, kKeyCtrlEnter},
    {KEY_A1, kKeyHome},     {KEY_A3, kKeyPgUp},          {KEY_C1, kKeyEnd},
    {KEY_C3, kKeyPgDn},     {KEY_F(1), 0x3B00},          {KEY_F(2), 0x3C00},
    {KEY_F(3), 0x3D00},     {KEY_F(4), 0x3E00},          {KEY_F(5), 0x3F00},
    {KEY_F(6), 0x4000},     {KEY_F(7), 0x4100},          {KEY_F(8), 0x4200},
    {KEY_F(9), 0x4300},     {KEY_F(10), 0x4400},         {KEY_F(11), 0x8500},
    {KEY_F(12), 0x8600},    {KEY_RESIZE, kResize},
};

// Escape sequences by the bytes after Esc: the xterm and VT220 forms, the
// Linux console's function keys, and the two Ctrl+Enter reports.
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
    {"[11~", 0x3B00},        {"[12~", 0x3C00},        {"[13~", 0x3D00},        {"[14~", 0x3E00},
    {"[15~", 0x3F00},        {"[17~", 0x4000},        {"[18~", 0x4100},        {"[19~", 0x4200},
    {"[20~", 0x4300},        {"[21~", 0x4400},        {"[23~", 0x8500},        {"[24~", 0x8600},
    {"[[A", 0x3B00},         {"[[B", 0x3C00},         {"[[C", 0x3D00},         {"[[D", 0x3E00},
    {"[[E", 0x3F00},
    {"[27;5;13~", kKeyCtrlEnter},  // xterm modifyOtherKeys
    {"[13;5u", kKeyCtrlEnter},     // CSI u (kitty, tmux, WezTerm, foot, Alacritty)
};

// Longest sequence kept; anything longer is an unknown key.
constexpr int kMaxSequence = 16;

int next_unit(Decoder& d) {
    if (d.held != kNothing) {
        const int unit = d.held;
        d.held = kNothing;
        return unit;
    }
    const int unit = d.source.next(d.source.self);
    return unit < 0 ? kNothing : unit;
}

bool is_text_byte(int unit) { return unit >= 0x20 && unit <= 0x7E; }

// After an Esc byte: Esc alone when nothing follows at once (or another key
// does), else one escape sequence or an Alt+character.
int read_escape(Decoder& d) {
    const int first = next_unit(d);
    if (first == kNothing) return kKeyEsc;
    // Alt with a key that is a sequence itself, as terminals that send Alt
    // as an Esc prefix do (Alt+Up: Esc Esc [ A, or Esc then curses' KEY_UP):
    // one key, never an Esc that would end the program.
    if (first == 0x1B) {
        const int second = next_unit(d);
        if (second == kNothing) {
            d.held = first;  // two Esc keys
            return kKeyEsc;
        }
        d.held = second;
        read_escape(d);
        return kKeyOther;
    }
    if (first > 0xFF && first != KEY_RESIZE) return kKeyOther;
    if (!is_text_byte(first)) {
        d.held = first;
        return kKeyEsc;
    }
    if (first != '[' && first != 'O') return kKeyOther;  // Alt with a character
    char seq[kMaxSequence + 1];
    int n = 0;
    seq[n++] = static_cast<char>(first);
    bool fits = true;
    for (;;) {
        const int unit = next_unit(d);
        if (unit == kNothing) return kKeyOther;  // cut short
        if (!is_text_byte(unit)) {
            d.held = unit;  // a control byte ends the sequence and starts the next key
            return kKeyOther;
        }
        if (n < kMaxSequence)
            seq[n++] = static_cast<char>(unit);
        else
            fits = false;
        if (first == 'O') break;                              // SS3 takes one byte
        if (unit == '[' && n == 2) continue;                  // Linux console: Esc [ [ letter
        if (unit >= 0x40 && unit <= 0x7E) break;              // a CSI final byte
    }
    seq[n] = '\0';
    return fits ? from_sequence(seq) : kKeyOther;
}

// A UTF-8 lead byte and the continuation bytes that follow it: one key.
int read_multibyte(Decoder& d, int lead) {
    int more = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
    while (more-- > 0) {
        const int unit = next_unit(d);
        if (unit == kNothing) break;
        if (unit > 0xFF || (unit & 0xC0) != 0x80) {
            d.held = unit;
            break;
        }
    }
    return kKeyOther;
}

struct Bytes {
    const unsigned char* at;
    const unsigned char* end;
};

int next_byte(void* self) {
    Bytes* b = static_cast<Bytes*>(self);
    return b->at == b->end ? kNothing : *b->at++;
}

}  // namespace

int from_ascii(int byte) { return byte >= 0 && byte < 0x80 ? kAscii[byte] : kKeyOther; }

int from_curses(int code) {
    for (const Mapping& m : kCursesKeys)
        if (m.from == code) return m.to;
    return kKeyOther;
}

int from_sequence(const char* s) {
    for (const Sequence& q : kSequences)
        if (std::strcmp(q.bytes, s) == 0) return q.code;
    return kKeyOther;
}

int read_key(Decoder& d) {
    const int unit = next_unit(d);
    if (unit == kNothing) return kNothing;
    if (unit > 0xFF) return from_curses(unit);
    if (unit == 0x1B) return read_escape(d);
    if (unit >= 0x80) return read_multibyte(d, unit);
    return from_ascii(unit);
}

int decode(const unsigned char** at, const unsigned char* end) {
    Bytes bytes{*at, end};
    Decoder d{{next_byte, &bytes}};
    const int key = read_key(d);
    if (d.held != kNothing) --bytes.at;  // the held unit is the last byte read
    *at = bytes.at;
    return key;
}

}  // namespace console::keys
