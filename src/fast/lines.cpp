#include "fast/lines.h"

#include <algorithm>
#include <array>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include "io/controls.h"
#include "io/readahead.h"
#include "io/wide.h"
#include "pages/page.h"
#include "pages/stamp.h"

namespace duopager::fast {
namespace {

using io::kCr;
using io::kLf;
using io::kTab;
using pages::blanks_before;

static_assert(io::kSlack >= FastLane::kShortLine && io::kSlack >= io::kMarkScan);

// How far ahead of its stores copy_lines() asks for the page buffer.
constexpr std::size_t kPrefetch = 1024;

// Bytes that copy_lines() may store past the end of what it commits.
constexpr std::size_t kOverrun = FastLane::kShortLine + 2;

// The vector steps of copy_lines(), in two widths: Narrow, 16 bytes at a
// time (SSE2, which every x86-64 has, or plain code elsewhere), and Wide, 32
// bytes at a time on processors with AVX2, chosen once at the first call.
// Each has copy() (whole vectors, `size` rounded up) and blanks() (the same).

struct Narrow {
#if defined(__SSE2__)
    static constexpr std::size_t kVector = 16;
    static void copy(const char* from, std::size_t size, char* to) {
        for (std::size_t k = 0; k < size; k += kVector)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to + k),
                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + k)));
    }
    static void blanks(char* to, std::size_t count) {
        const __m128i blanks = _mm_set1_epi8(' ');
        for (std::size_t k = 0; k < count; k += kVector)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to + k), blanks);
    }
#else
    static void copy(const char* from, std::size_t size, char* to) {
        std::memcpy(to, from, size);
    }
    static void blanks(char* to, std::size_t count) {
        std::memset(to, ' ', count);
    }
#endif
};

#if DUOPAGER_WIDE
// With prfchw, asking for the page buffer ahead (kPrefetch) takes its lines
// for writing at once, rather than to read and then again to write.
#define DUOPAGER_LINE_TARGET DUOPAGER_WIDE_TARGET ",prfchw"

struct Wide {
    static constexpr std::size_t kVector = 32;
    [[gnu::target(DUOPAGER_LINE_TARGET)]] static void copy(const char* from, std::size_t size,
                                                           char* to) {
        for (std::size_t k = 0; k < size; k += kVector)
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + k),
                                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + k)));
    }
    [[gnu::target(DUOPAGER_LINE_TARGET)]] static void blanks(char* to, std::size_t count) {
        const __m256i blanks = _mm256_set1_epi8(' ');
        for (std::size_t k = 0; k < count; k += kVector)
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + k), blanks);
    }
};
#endif

// Copies a line's text; a short one in a fixed number of whole vectors, so
// that its length costs no branch.  Stores up to kShortLine bytes.
template <class V>
void copy_text(const char* from, std::size_t size, char* to) {
    if (size <= FastLane::kShortLine)
        V::copy(from, FastLane::kShortLine, to);
    else
        V::copy(from, size, to);
}

// The walk over one block.  `own` is the lane's window of marks of its own.
template <class V>
std::int64_t copy_lines_with(io::TextStream& in, FastLane::Window& window, std::uint32_t* own,
                             pages::ByteOut& out, int indent, std::int64_t max,
                             pages::Widest& widest_seen) {
    if (indent < 0 || indent > FastLane::kMaxIndent) return 0;
    const std::size_t blanks = static_cast<std::size_t>(indent);

    const io::TextStream::Run block = in.block();
    const char* p = block.data;
    const char* const end = p + block.size;
    // Space is taken once a line is to be written.
    char* o = nullptr;
    char* stop = nullptr;

    // A copy of its own, so that the stores into the page buffer, which
    // may alias any memory, do not make the compiler load it again.
    FastLane::Window w = window;
    if (w.block != in.block_number()) {
        // A new block: the marks the read-ahead found for it, if any.
        const io::TextStream::Marks found = in.block_marks();
        w = {in.block_number(), found.start, found.start + found.covered, found.at, found.count, 0};
    }
    if (p < w.start || p >= w.end) {
        w.start = w.end = p;
        w.marks = own;
        w.count = w.next = 0;
    } else {
        while (w.next < w.count && w.start + w.marks[w.next] < p) ++w.next;
    }
    const std::uint32_t* marks = w.marks;
    std::size_t& k = w.next;
    std::int64_t done = 0;
    pages::Widest widest = widest_seen;
    while (done < max && p < end) {
        if (k == w.count) {
            const std::size_t size = std::min(FastLane::kWindow, static_cast<std::size_t>(end - p));
            w.start = p;
            w.end = p + size;
            w.marks = marks = own;
            w.count = io::find_marks(p, size, 0, own);
            k = 0;
            if (w.count == 0) break;  // the line goes on past the window
        }
        // The line ends at its first control byte: LF, or CR right before LF.
        const char* q = w.start + marks[k];
        if (*q == kTab) {
            // A line with TABs, laid out at its tab stops up to the first
            // mark after them.  Should the line not be ordinary after all,
            // the line reader reads it, and it is written with what was
            // laid out here at its start, so it is no narrower.
            std::size_t at = k;
            while (*q == kTab && ++at < w.count) q = w.start + marks[at];
            if (*q == kTab) {
                // The line goes on past the marks: a window of its own from
                // its start, unless it has one already.
                if (w.start == p) break;
                k = w.count;
                continue;
            }
            widest.note_tabbed(blanks, p, static_cast<std::size_t>(q - p), at - k);
            k = at;
        }
        const char* next;
        if (*q == kLf) {
            next = q + 1;
            k += 1;
        } else if (*q == kCr && k + 1 < w.count && marks[k + 1] == marks[k] + 1 && q[1] == kLf) {
            next = q + 2;
            k += 2;
        } else {
            break;
        }
        const std::size_t length = static_cast<std::size_t>(q - p);
        const std::size_t line_blanks = blanks_before(indent, length);
        widest.note_plain(line_blanks, p, length);
        const std::size_t need = blanks + length + kOverrun;
        if (static_cast<std::size_t>(stop - o) < need) {
            if (o != nullptr) out.commit(o);
            const pages::ByteOut::Space space = out.room(need);
            o = space.data;
            stop = o + space.size;
        }
        // The blanks go first, the text over what they stored past the
        // line's own blanks, CR LF after it.  The page buffer's lines were
        // last read by the writer's thread: asking for them well ahead
        // keeps the stores from waiting.
        __builtin_prefetch(o + kPrefetch, 1);
        V::blanks(o, blanks);
        copy_text<V>(p, length, o + line_blanks);
        char* const eol = o + line_blanks + length;
        eol[0] = kCr;
        eol[1] = kLf;
        o = eol + 2;
        p = next;
        ++done;
    }
    window = w;
    if (o != nullptr) out.commit(o);
    in.skip(static_cast<std::size_t>(p - block.data));
    widest_seen = widest;
    return done;
}

std::int64_t copy_lines_narrow(io::TextStream& in, FastLane::Window& window, std::uint32_t* own,
                               pages::ByteOut& out, int indent, std::int64_t max,
                               pages::Widest& widest) {
    return copy_lines_with<Narrow>(in, window, own, out, indent, max, widest);
}

#if DUOPAGER_WIDE
// Everything it calls is compiled into it, for the wider instructions.
[[gnu::target(DUOPAGER_LINE_TARGET), gnu::flatten]] std::int64_t copy_lines_wide(
    io::TextStream& in, FastLane::Window& window, std::uint32_t* own, pages::ByteOut& out,
    int indent, std::int64_t max, pages::Widest& widest) {
    return copy_lines_with<Wide>(in, window, own, out, indent, max, widest);
}
#endif

// A number line composed in place: what the stamp writes goes into the page
// buffer.
struct InPlace {
    char* o;

    void put(const char* data, std::size_t size) {
        std::memcpy(o, data, size);
        o += size;
    }
    void blanks(std::uint64_t count) {
        std::memset(o, ' ', count);
        o += count;
    }
};

// The indentation's blanks, as a piece of text that the number may cover.
constexpr auto kBlanks = [] {
    std::array<char, FastLane::kMaxIndent> blanks{};
    blanks.fill(' ');
    return blanks;
}();

}  // namespace

std::int64_t FastLane::copy_lines(pages::ByteOut& out, int indent, std::int64_t max,
                                  pages::Widest& widest) {
#if DUOPAGER_WIDE
    static const bool wide = io::wide_supported() && io::has_prefetchw();
    if (wide) return copy_lines_wide(in_, window_, own_marks_, out, indent, max, widest);
#endif
    return copy_lines_narrow(in_, window_, own_marks_, out, indent, max, widest);
}

bool FastLane::copy_number_line(pages::ByteOut& out, int indent, const pages::Number& number,
                                pages::Widest& widest) {
    if (indent < 0 || indent > kMaxIndent || number.column > static_cast<std::uint64_t>(kMaxIndent))
        return false;
    const io::TextStream::Run block = in_.block();
    const char* const p = block.data;
    const char* const end = p + block.size;

    // The line ends at its first control byte, LF or CR LF, in the block.
    const char* q = p;
    for (;; q += io::kControlStep) {
        if (q >= end) return false;
        if (const std::uint32_t mask = io::control_mask(q)) {
            q += __builtin_ctz(mask);
            break;
        }
    }
    const char* next;
    if (q < end && *q == kLf)
        next = q + 1;
    else if (q + 1 < end && *q == kCr && q[1] == kLf)
        next = q + 2;
    else
        return false;

    const std::size_t length = static_cast<std::size_t>(q - p);
    const std::size_t blanks = blanks_before(indent, length);
    static_assert(io::ReadAhead::kBlock + 2 * kMaxIndent + 64 <= pages::ByteOut::kMaxRoom);
    InPlace line{out.room(blanks + length + number.end() + 2).data};
    const char* const start = line.o;
    pages::put_pageno(line, kBlanks.data(), blanks, 0, false, number);
    pages::put_pageno(line, p, length, blanks, true, number);
    // The line as written, digits included; laid out at its tab stops only
    // when it has a TAB.
    const std::size_t written = static_cast<std::size_t>(line.o - start);
    if (std::memchr(p, kTab, length) != nullptr)
        widest.note(pages::printed_width(0, start, written));
    else
        widest.note_plain(0, start, written);
    line.o[0] = kCr;
    line.o[1] = kLf;
    out.commit(line.o + 2);
    in_.skip(static_cast<std::size_t>(next - p));
    return true;
}

}  // namespace duopager::fast
