#include "pages/line.h"

#include <algorithm>
#include <cstring>

#include "pages/columns.h"
#include "pages/page.h"

namespace duopager::pages {
namespace {

// The text buffer is full: hand it on (or drop it), all but the start of a
// character that the next bytes may complete.
void spill(Line& line) {
    const std::size_t keep = partial_tail(line.text, line.length);
    const std::size_t n = line.length - keep;
    if (line.spill.write) line.spill.write(line.spill.context, line.text, n);
    line.offset += n;
    std::memmove(line.text, line.text + n, keep);
    line.length = keep;
}

// Adds characters to the line, streaming what does not fit (see Line).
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

void append_blanks(Line& line, std::uint64_t count) {
    while (count > 0) {
        if (line.length == Line::kCapacity) spill(line);
        const std::size_t n =
            static_cast<std::size_t>(std::min<std::uint64_t>(count, Line::kCapacity - line.length));
        std::memset(line.text + line.length, ' ', n);
        line.length += n;
        count -= n;
    }
}

LineEnd end_of(int c) {
    return c == kFf ? LineEnd::kFormFeed : c == kLf ? LineEnd::kLineFeed : LineEnd::kEndOfInput;
}

bool ends_line(int c) {
    return c == kEnd || c == kLf || c == kFf;
}

// Bytes read past a character while finding out whether it is one: the
// start of what looked like a UTF-8 sequence and turned out not to be, in
// the order read; they are taken again before the source.
class Ahead {
  public:
    int take(TextSource& in) {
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

}  // namespace

LineEnd get_line(TextSource& in, int indent, int tab_val, Line& line) {
    line.length = 0;
    line.offset = 0;

    int c = in.get();
    if (ends_line(c)) return end_of(c);  // an empty line gets no indentation

    // Removing columns: a TAB counts as tab_val columns, a UTF-8 character
    // as one, any other byte as one.
    std::int64_t count = indent;
    Ahead ahead;
    ahead.put_back(&c, 1);  // the line's first character, not yet used
    while (count < 0) {
        const int b = ahead.take(in);
        if (ends_line(b)) return end_of(b);
        if (b == kTab) {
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
    // reaches past the removed region, before a line that is not empty.
    append_blanks(line, blanks_before(count, 1));
    while (!ahead.empty()) {
        const int b = ahead.take(in);
        if (ends_line(b)) return end_of(b);
        const char text = static_cast<char>(b);
        append(line, &text, 1);
    }

    for (;;) {
        const TextSource::Run run = in.text_run();
        if (run.size > 0) {
            append(line, run.data, run.size);
            in.skip(run.size);
            continue;
        }
        // An empty run stands before LF, FF or the end of the input.
        c = in.get();
        if (ends_line(c)) return end_of(c);
        const char other = static_cast<char>(c);
        append(line, &other, 1);
    }
}

}  // namespace duopager::pages
