#include "console/keyreports.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "console/console.h"
#include "base/clock.h"

namespace console::reports {
namespace {

constexpr unsigned char kEsc = 0x1B;

constexpr char kProtocolOn[] = "\033[>1u";
constexpr char kProtocolOff[] = "\033[<u";
constexpr char kOtherKeysOn[] = "\033[>4;1m";
constexpr char kOtherKeysOff[] = "\033[>4m";  // xterm: back to its start value; others: 0
// modifyOtherKeys set back to a value, by the value.
constexpr const char* kOtherKeysAt[] = {"\033[>4;0m", "\033[>4;1m", "\033[>4;2m", "\033[>4;3m"};
constexpr int kOtherKeysValues = 4;

// Terminals known by their answers, and what they are known to do.  Each is
// known by the start of its version text (XTVERSION) or by its secondary
// device attributes (type; firmware version).  Their answers, as measured:
// - xterm 379: version "XTerm(379)", attributes 41;379;0, XTQMODKEYS
//   answered (Esc [ > 4 ; 0 m);
// - mlterm 3.9.0: no version, attributes 24;279;0, no XTQMODKEYS;
// - zutty 0.14: no version, attributes 64;0;0 (primary 64;1;9;15;21;22), no
//   XTQMODKEYS; it starts with modifyOtherKeys 1 (Ctrl+Return sends
//   Esc [ 27 ; 5 ; 13 ~ before any program asks), and Esc [ > 4 m sets 0;
// - tmux 3.3a: version "tmux 3.3a", attributes 84;0;0, no XTQMODKEYS; it
//   passes Ctrl+Return on as Esc [ 13 ; 5 u where the terminal it runs in
//   reports it (extended-keys on);
// - kitty 0.26.5 (version "kitty(0.26.5)", attributes 1;4000;26) speaks the
//   keyboard protocol; rxvt-unicode 9.30 (attributes 85;95;0) reports no
//   modified Return at all.
struct Known {
    const char* version;       // the start of its version text, or null
    long type;                 // its secondary device attributes, or -1
    long firmware;
    bool ctrl_enter;           // reports Ctrl+Return under modifyOtherKeys mode 1
    bool shown_by_keys;        // a modified key in a reported form shows that it does
    int other_keys_start;      // modifyOtherKeys as it starts, where it cannot report it; or -1
};

constexpr Known kKnown[] = {
    {"XTerm(", -1, -1, true, false, -1},
    {nullptr, 24, 279, true, false, -1},  // mlterm
    {nullptr, 64, 0, true, false, 1},     // zutty
    {"tmux ", 84, 0, false, true, -1},
};

void apply(const Known& k, Answers& a) {
    if (k.ctrl_enter) a.other_keys_known = true;
    if (k.shown_by_keys) a.shown_by_keys = true;
    if (k.other_keys_start >= 0) a.other_keys_start = k.other_keys_start;
}

void known_by_attributes(long type, long firmware, Answers& a) {
    for (const Known& k : kKnown)
        if (k.type >= 0 && type == k.type && firmware == k.firmware) apply(k, a);
}

void known_by_version(const unsigned char* text, std::size_t n, Answers& a) {
    for (const Known& k : kKnown) {
        if (k.version == nullptr) continue;
        const std::size_t length = std::strlen(k.version);
        if (n >= length && std::memcmp(text, k.version, length) == 0) apply(k, a);
    }
}

// One answer at the front of the bytes: its length, 0 if the bytes do not
// begin with an answer, or -1 if they begin with one that is cut off.
long answer_at(const unsigned char* b, std::size_t n, Answers& a) {
    if (n < 2 || b[0] != kEsc) return 0;
    if (b[1] == '[') {
        if (n < 3) return -1;
        const unsigned char marker = b[2];
        if (marker != '?' && marker != '>') return 0;
        long params[2] = {-1, -1};
        int count = 0;
        for (std::size_t k = 3; k < n; ++k) {
            const unsigned char c = b[k];
            if (c >= '0' && c <= '9') {
                if (count < 2) params[count] = (params[count] < 0 ? 0 : params[count] * 10) + (c - '0');
                if (params[0] > 100000000 || params[1] > 100000000) return 0;
            } else if (c == ';') {
                ++count;
            } else if (c >= 0x40 && c <= 0x7E) {
                if (marker == '?' && c == 'u') a.keyboard_protocol = true;
                if (marker == '?' && c == 'c') a.complete = true;
                if (marker == '>' && c == 'c') known_by_attributes(params[0], params[1], a);
                // XTQMODKEYS: Esc [ > 4 ; value m.
                if (marker == '>' && c == 'm' && params[0] == 4 && params[1] >= 0)
                    a.other_keys_found = static_cast<int>(params[1]);
                return static_cast<long>(k + 1);
            } else {
                return 0;  // no answer of ours
            }
        }
        return -1;
    }
    if (b[1] == 'P') {
        // Esc P > | text Esc \ : the terminal's name and version.
        for (std::size_t k = 2; k < n; ++k) {
            if (b[k] == kEsc && k + 1 < n && b[k + 1] == '\\') {
                if (k >= 4 && b[2] == '>' && b[3] == '|') known_by_version(b + 4, k - 4, a);
                return static_cast<long>(k + 2);
            }
            if (b[k] == kEsc && k + 1 < n) return 0;
        }
        return -1;
    }
    return 0;
}

}  // namespace

const char* mode_on(const Answers& a) { return a.keyboard_protocol ? kProtocolOn : kOtherKeysOn; }

const char* mode_off(const Answers& a) {
    if (a.keyboard_protocol) return kProtocolOff;
    const int found = a.other_keys_found >= 0 ? a.other_keys_found : a.other_keys_start;
    return found >= 0 && found < kOtherKeysValues ? kOtherKeysAt[found] : kOtherKeysOff;
}

bool reports_ctrl_enter(const Answers& a) {
    return a.keyboard_protocol || a.other_keys_known || (a.shown_by_keys && a.key_shown);
}

bool learn_from_key(Answers& a) {
    const bool before = reports_ctrl_enter(a);
    a.key_shown = true;
    return !before && reports_ctrl_enter(a);
}

void scan(const unsigned char* bytes, std::size_t n, Answers& answers, unsigned char* typed,
          std::size_t* typed_n, bool* cut) {
    *typed_n = 0;
    *cut = false;
    std::size_t at = 0;
    while (at < n) {
        const long length = answer_at(bytes + at, n - at, answers);
        if (length < 0) {
            *cut = true;
            return;
        }
        if (length > 0) {
            at += static_cast<std::size_t>(length);
        } else {
            typed[(*typed_n)++] = bytes[at++];
        }
    }
}

const char* queries(const char* term) {
    return term != nullptr && std::strncmp(term, "linux", 5) == 0 ? kQueriesLinux : kQueries;
}

Answers ask(int in, int out, const char* queries, int wait_ms, unsigned char* typed, std::size_t room,
            std::size_t* typed_n) {
    Answers answers;
    *typed_n = 0;
    const char* q = queries;
    std::size_t left = std::strlen(queries);
    while (left > 0) {
        const ssize_t n = ::write(out, q, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return answers;
        q += n;
        left -= static_cast<std::size_t>(n);
    }
    unsigned char got[1024];
    unsigned char keys[sizeof got];
    std::size_t have = 0;
    bool cut = false;
    const long until = base::monotonic_ms() + wait_ms;
    while (!answers.complete && have < sizeof got && !quit_requested()) {
        const long remaining = until - base::monotonic_ms();
        if (remaining <= 0) break;
        pollfd p{in, POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(remaining));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0 || (p.revents & POLLIN) == 0) break;
        const ssize_t n = ::read(in, got + have, sizeof got - have);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        have += static_cast<std::size_t>(n);
        answers = Answers{};
        scan(got, have, answers, keys, typed_n, &cut);
    }
    // Typed keys beyond the room are dropped with the rest of a flood.
    answers = Answers{};
    scan(got, have, answers, keys, typed_n, &cut);
    if (*typed_n > room) *typed_n = room;
    std::memcpy(typed, keys, *typed_n);
    return answers;
}

}  // namespace console::reports
