#include "reader.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "composer.h"
#include "dosfile.h"
#include "job.h"

namespace duopager {
namespace {

// The text buffer is full: pass it on to the page file (or drop it).
void spill(Line& line) {
    if (line.overflow) {
        if (line.stamp)
            put_pageno(*line.overflow, line.text, line.length, line.offset, false);
        else
            line.overflow->put(line.text, line.length);
    }
    line.offset += line.length;
    line.length = 0;
}

int code_of(int c) { return c == kFf ? kFormFeed : c == kLf ? kLineFeed : kEndOfInput; }

// copy_lines() takes indentations up to this many blanks; wider ones, which
// the form does not allow, go through get_line.
constexpr std::size_t kMaxBulkIndent = 4096;

// Bytes that copy_lines() may store past the end of what it commits.
constexpr std::size_t kOverrun = 32;

#if defined(__SSE2__)
constexpr std::size_t kVector = 16;

// Copies from `from` to `to` up to the first CR, LF, FF or Ctrl+Z and
// returns its position, or a position at or past `end` when there is none
// before it.  Copies whole vectors: up to 15 bytes more are stored, and read
// past `end` (the block's slack).
const char* copy_to_control(const char* from, const char* end, char* to) {
    const __m128i cr = _mm_set1_epi8(kCr);
    const __m128i lf = _mm_set1_epi8(kLf);
    const __m128i ff = _mm_set1_epi8(kFf);
    const __m128i sub = _mm_set1_epi8(kCtrlZ);
    for (const char* s = from; s < end; s += kVector, to += kVector) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to), v);
        const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)),
                                         _mm_or_si128(_mm_cmpeq_epi8(v, ff), _mm_cmpeq_epi8(v, sub)));
        if (const int mask = _mm_movemask_epi8(hit)) return s + __builtin_ctz(mask);
    }
    return end;
}

void store_blanks(char* to, std::size_t count) {
    const __m128i blanks = _mm_set1_epi8(' ');
    for (std::size_t k = 0; k < count; k += kVector)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + k), blanks);
}
#else
const char* copy_to_control(const char* from, const char* end, char* to) {
    const char* s = from;
    while (s < end && *s != kCr && *s != kLf && *s != kFf && *s != kCtrlZ) ++s;
    std::memcpy(to, from, static_cast<std::size_t>(s - from));
    return s;
}

void store_blanks(char* to, std::size_t count) { std::memset(to, ' ', count); }
#endif

}  // namespace

std::int64_t copy_lines(PageFile& out, std::int64_t max) {
    const std::int64_t indent = odd_page() ? odd_indent : even_indent;
    if (indent < 0 || indent > std::int64_t{kMaxBulkIndent}) return 0;
    const std::size_t blanks = static_cast<std::size_t>(indent);

    SourceFile& in = *in_ptr;
    const SourceFile::Run block = in.block();
    const char* p = block.data;
    const char* const end = p + block.size;
    PageFile::Space space = out.room(0);
    char* o = space.data;
    char* stop = o + space.size;

    std::int64_t done = 0;
    while (done < max && p < end) {
        // Room for the longest line the block can still hold.
        const std::size_t need = blanks + static_cast<std::size_t>(end - p) + kOverrun;
        if (static_cast<std::size_t>(stop - o) < need) {
            out.commit(o);
            space = out.room(need);
            o = space.data;
            stop = o + space.size;
        }
        // The blanks go first: the text is stored after them, and an empty
        // line's CR LF over them.
        store_blanks(o, blanks);
        const char* const q = copy_to_control(p, end, o + blanks);
        if (q >= end) break;  // the line goes on in the next block
        const char* next;
        if (*q == kLf)
            next = q + 1;
        else if (*q == kCr && q + 1 < end && q[1] == kLf)
            next = q + 2;
        else
            break;
        char* const eol = q > p ? o + blanks + (q - p) : o;  // an empty line gets no blanks
        eol[0] = kCr;
        eol[1] = kLf;
        o = eol + 2;
        p = next;
        ++done;
    }
    out.commit(o);
    in.skip(static_cast<std::size_t>(p - block.data));
    return done;
}

void append(Line& line, const char* data, std::size_t size) {
    while (size > 0) {
        if (line.length == Line::kCapacity) spill(line);
        const std::size_t n = std::min(size, Line::kCapacity - line.length);
        std::memcpy(line.text + line.length, data, n);
        line.length += n;
        data += n;
        size -= n;
    }
}

void append_blanks(Line& line, std::size_t count) {
    while (count > 0) {
        if (line.length == Line::kCapacity) spill(line);
        const std::size_t n = std::min(count, Line::kCapacity - line.length);
        std::memset(line.text + line.length, ' ', n);
        line.length += n;
        count -= n;
    }
}

int get_line(Line& line) {
    line.length = 0;
    line.offset = 0;
    SourceFile& in = *in_ptr;

    int c = in.get();
    if (c == kEnd || c == kLf || c == kFf) return code_of(c);

    // Removing columns: a TAB counts as tab_val columns, anything else as one.
    std::int64_t count = odd_page() ? odd_indent : even_indent;
    bool pending = true;  // c is the line's first character, not yet used
    while (count < 0) {
        if (!pending) c = in.get();
        pending = false;
        if (c == kEnd || c == kLf || c == kFf) return code_of(c);
        count += c == '\t' ? tab_val : 1;
    }
    // Adding columns: a positive indentation, or the part of a TAB that
    // reaches past the removed region.
    if (count > 0) append_blanks(line, static_cast<std::size_t>(count));
    if (pending) {
        const char first = static_cast<char>(c);
        append(line, &first, 1);
    }

    for (;;) {
        const SourceFile::Run run = in.text_run();
        if (run.size > 0) {
            append(line, run.data, run.size);
            in.skip(run.size);
            continue;
        }
        // An empty run stands before LF, FF or the end of the input.
        c = in.get();
        if (c == kLf || c == kFf || c == kEnd) return code_of(c);
        const char other = static_cast<char>(c);
        append(line, &other, 1);
    }
}

}  // namespace duopager
