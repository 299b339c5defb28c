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
constexpr char kOtherKeysOff[] = "\033[>4m";

// The version texts (XTVERSION) of terminals known to report Ctrl+Return
// under modifyOtherKeys, and their secondary device attributes (type;
// firmware version) where they give no version text.
constexpr const char* kVersions[] = {"XTerm("};
constexpr long kAttributes[][2] = {{24, 279}};  // mlterm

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
                if (marker == '>' && c == 'c')
                    for (const auto& known : kAttributes)
                        if (params[0] == known[0] && params[1] == known[1]) a.other_keys_known = true;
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
                if (k >= 4 && b[2] == '>' && b[3] == '|')
                    for (const char* v : kVersions)
                        if (k - 4 >= std::strlen(v) && std::memcmp(b + 4, v, std::strlen(v)) == 0)
                            a.other_keys_known = true;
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
const char* mode_off(const Answers& a) { return a.keyboard_protocol ? kProtocolOff : kOtherKeysOff; }
bool reports_ctrl_enter(const Answers& a) { return a.keyboard_protocol || a.other_keys_known; }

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

Answers ask(int in, int out, int wait_ms, unsigned char* typed, std::size_t room, std::size_t* typed_n) {
    Answers answers;
    *typed_n = 0;
    const char* q = kQueries;
    std::size_t left = sizeof kQueries - 1;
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
