#include "reader.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include "columns.h"
#include "dosfile.h"
#include "job.h"
#include "marks.h"
#include "wide.h"

namespace duopager {
namespace {

// The text buffer is full: hand it on (or drop it), all but the start of a
// character that the next bytes may complete.
void spill(Line& line) {
    const std::size_t keep = partial_tail(line.text, line.length);
    const std::size_t n = line.length - keep;
    if (line.spill) line.spill(line.text, n);
    line.offset += n;
    std::memmove(line.text, line.text + n, keep);
    line.length = keep;
}

int code_of(int c) { return c == kFf ? kFormFeed : c == kLf ? kLineFeed : kEndOfInput; }

// copy_lines() takes indentations up to this many blanks; wider ones, which
// the form does not allow, go through get_line.
constexpr std::size_t kMaxBulkIndent = 4096;

// copy_lines() first finds every CR, LF, FF, Ctrl+Z and TAB of a window of
// the block in one pass, then walks from line to line over their positions:
// finding the next line's end then waits on nothing but a table read.
// The read-ahead finds them for the whole block (see marks.h), else
// copy_lines() does, a window at a time.
constexpr std::size_t kWindow = 16 * 1024;
constexpr std::size_t kShortLine = 128;  // lines up to this long are copied in one go
static_assert(SourceFile::kSlack >= kShortLine && SourceFile::kSlack >= kMarkScan);

// Offsets in a window of copy_lines()'s own.
std::uint32_t own_marks[kWindow + kMarkOverrun];

// The marks in use, kept from one call to the next: a page takes far less
// than a window.  Offsets count from `start`; they cover up to `end`.
struct Window {
    const SourceFile* source = nullptr;
    std::uint64_t block = 0;
    const char* start = nullptr;
    const char* end = nullptr;
    const std::uint32_t* marks = own_marks;
    std::size_t count = 0;
    std::size_t next = 0;  // the first mark not yet passed
};
Window window;

// How far ahead of its stores copy_lines() asks for the page buffer.
constexpr std::size_t kPrefetch = 1024;

// Bytes that copy_lines() may store past the end of what it commits.
constexpr std::size_t kOverrun = kShortLine + 2;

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
    static void copy(const char* from, std::size_t size, char* to) { std::memcpy(to, from, size); }
    static void blanks(char* to, std::size_t count) { std::memset(to, ' ', count); }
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
    if (size <= kShortLine)
        V::copy(from, kShortLine, to);
    else
        V::copy(from, size, to);
}

template <class V>
std::int64_t copy_lines_with(PageFile& out, std::int64_t max) {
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

    // A copy of its own, so that the stores into the page buffer, which
    // may alias any memory, do not make the compiler load it again.
    Window w = window;
    if (w.source != &in || w.block != in.block_number()) {
        // A new block: the marks the read-ahead found for it, if any.
        const SourceFile::Marks found = in.block_marks();
        w = {&in, in.block_number(), found.start, found.start + found.covered, found.at,
             found.count, 0};
    }
    if (p < w.start || p >= w.end) {
        w.start = w.end = p;
        w.marks = own_marks;
        w.count = w.next = 0;
    } else {
        while (w.next < w.count && w.start + w.marks[w.next] < p) ++w.next;
    }
    const std::uint32_t* marks = w.marks;
    std::size_t& k = w.next;
    std::int64_t done = 0;
    std::uint64_t widest = widest_line;
    while (done < max && p < end) {
        if (k == w.count) {
            const std::size_t size = std::min(kWindow, static_cast<std::size_t>(end - p));
            w.start = p;
            w.end = p + size;
            w.marks = marks = own_marks;
            w.count = find_marks(p, size, 0, own_marks);
            k = 0;
            if (w.count == 0) break;  // the line goes on past the window
        }
        // The line ends at its first control byte: LF, or CR right before LF.
        const char* q = w.start + marks[k];
        if (*q == kTab) {
            // A line with TABs, laid out at its tab stops up to the first
            // mark after them.  Should the line not be ordinary after all,
            // get_line() reads it, and it is written with what was laid
            // out here at its start, so it is no narrower.
            std::size_t at = k;
            while (*q == kTab && ++at < w.count) q = w.start + marks[at];
            if (*q == kTab) {
                // The line goes on past the marks: a window of its own from
                // its start, unless it has one already.
                if (w.start == p) break;
                k = w.count;
                continue;
            }
            // Each TAB takes at most 7 columns more than its byte, and one
            // at the end 1 more: only a line that may be wider is laid out.
            const std::size_t length = static_cast<std::size_t>(q - p);
            if (blanks + length + 7 * (at - k) + 1 > widest)
                widest = std::max(widest, printed_width(blanks, p, length));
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
        // A line has no more columns than bytes: only one with more bytes
        // than the widest line's columns is counted (a line with a TAB has
        // been laid out already, and has no fewer columns than its
        // characters).  An empty line gets no blanks.
        if (blanks + length > widest && length > 0)
            widest = std::max(widest, blanks + count_columns(p, length));
        const std::size_t need = blanks + length + kOverrun;
        if (static_cast<std::size_t>(stop - o) < need) {
            out.commit(o);
            space = out.room(need);
            o = space.data;
            stop = o + space.size;
        }
        // The blanks go first, the text over what they stored past the
        // indentation, CR LF after it; an empty line gets no blanks.
        // The page buffer's lines were last read by the writer's thread:
        // asking for them well ahead keeps the stores from waiting.
        __builtin_prefetch(o + kPrefetch, 1);
        V::blanks(o, blanks);
        copy_text<V>(p, length, o + blanks);
        char* const eol = length > 0 ? o + blanks + length : o;
        eol[0] = kCr;
        eol[1] = kLf;
        o = eol + 2;
        p = next;
        ++done;
    }
    window = w;
    out.commit(o);
    in.skip(static_cast<std::size_t>(p - block.data));
    widest_line = widest;
    return done;
}

std::int64_t copy_lines_narrow(PageFile& out, std::int64_t max) {
    return copy_lines_with<Narrow>(out, max);
}

#if DUOPAGER_WIDE
// Everything it calls is compiled into it, for the wider instructions.
[[gnu::target(DUOPAGER_LINE_TARGET), gnu::flatten]] std::int64_t copy_lines_wide(PageFile& out,
                                                                                std::int64_t max) {
    return copy_lines_with<Wide>(out, max);
}
#endif

}  // namespace

std::int64_t copy_lines(PageFile& out, std::int64_t max) {
#if DUOPAGER_WIDE
    static const bool wide = wide_supported() && has_prefetchw();
    if (wide) return copy_lines_wide(out, max);
#endif
    return copy_lines_narrow(out, max);
}

bool copy_stamped_line(PageFile& out, std::size_t column, const char* digits, std::size_t count) {
    const std::int64_t indent = odd_page() ? odd_indent : even_indent;
    if (indent < 0 || indent > std::int64_t{kMaxBulkIndent} || column > kMaxBulkIndent)
        return false;
    SourceFile& in = *in_ptr;
    const SourceFile::Run block = in.block();
    const char* const p = block.data;
    const char* const end = p + block.size;

    // The line ends at its first control byte, LF or CR LF, in the block.
    const char* q = p;
    for (;; q += kControlStep) {
        if (q >= end) return false;
        if (const std::uint32_t mask = control_mask(q)) {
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
    unsigned char high = 0;
    for (std::size_t k = 0; k < length; ++k) high |= static_cast<unsigned char>(p[k]);
    if (high & 0x80) return false;

    // An empty line gets no blanks.
    const std::size_t blanks = length > 0 ? static_cast<std::size_t>(indent) : 0;
    const std::size_t text_end = blanks + length;
    const std::size_t width = column > 0 ? std::max(text_end, column + count) : text_end;
    static_assert(SourceFile::kBlock + 2 * kMaxBulkIndent + 2 <= PageFile::kBlock);
    char* const o = out.room(width + 2).data;
    std::memset(o, ' ', blanks);
    std::memcpy(o + blanks, p, length);
    if (column > 0) {
        if (text_end < column) std::memset(o + text_end, ' ', column - text_end);
        std::memcpy(o + column, digits, count);
    }
    o[width] = kCr;
    o[width + 1] = kLf;
    out.commit(o + width + 2);
    in.skip(static_cast<std::size_t>(next - p));
    // A line with a TAB is laid out at its tab stops, as written.
    const bool tabbed = std::memchr(p, kTab, length) != nullptr;
    widest_line = std::max<std::uint64_t>(widest_line, tabbed ? printed_width(0, o, width) : width);
    return true;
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

namespace {

// Bytes read past a character while finding out whether it is one: the
// start of what looked like a UTF-8 sequence and turned out not to be, in
// the order read; they are taken again before the source.
class Ahead {
public:
    int take(SourceFile& in) {
        if (head_ == count_) return in.get();
        return bytes_[head_++];
    }
    // Puts `n` bytes back in front of those still waiting.
    void put_back(const int* bytes, int n) {
        int rest[kSize];
        const int left = count_ - head_;
        for (int k = 0; k < left; ++k) rest[k] = bytes_[head_ + k];
        for (int k = 0; k < n; ++k) bytes_[k] = bytes[k];
        for (int k = 0; k < left; ++k) bytes_[n + k] = rest[k];
        head_ = 0;
        count_ = n + left;
    }
    bool empty() const { return head_ == count_; }

private:
    static constexpr int kSize = 8;
    int bytes_[kSize];
    int head_ = 0;
    int count_ = 0;
};

bool ends_line(int c) { return c == kEnd || c == kLf || c == kFf; }

}  // namespace

int get_line(Line& line) {
    line.length = 0;
    line.offset = 0;
    SourceFile& in = *in_ptr;

    int c = in.get();
    if (ends_line(c)) return code_of(c);

    // Removing columns: a TAB counts as tab_val columns, a UTF-8 character
    // as one, any other byte as one.
    std::int64_t count = odd_page() ? odd_indent : even_indent;
    Ahead ahead;
    ahead.put_back(&c, 1);  // the line's first character, not yet used
    while (count < 0) {
        const int b = ahead.take(in);
        if (ends_line(b)) return code_of(b);
        if (b == '\t') {
            count += tab_val;
            continue;
        }
        ++count;
        const unsigned char lead = static_cast<unsigned char>(b);
        const int size = sequence_size(lead);
        int read[3];
        for (int k = 1; k < size; ++k) {
            read[k - 1] = ahead.take(in);
            if (!continues(lead, k, read[k - 1])) {
                ahead.put_back(read, k);  // the lead byte alone was the column
                break;
            }
        }
    }
    // Adding columns: a positive indentation, or the part of a TAB that
    // reaches past the removed region.
    if (count > 0) append_blanks(line, static_cast<std::size_t>(count));
    while (!ahead.empty()) {
        const int b = ahead.take(in);
        if (ends_line(b)) return code_of(b);
        const char text = static_cast<char>(b);
        append(line, &text, 1);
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
        if (ends_line(c)) return code_of(c);
        const char other = static_cast<char>(c);
        append(line, &other, 1);
    }
}

}  // namespace duopager
