#include "pages/composer.h"

#include <algorithm>
#include <cstring>

#include "pages/line.h"
#include "pages/page.h"

namespace duopager::pages {
namespace {

// The page being written: it begins in its sink with its first byte, so a
// page that writes nothing is never begun.
struct Writing {
    Writing(Composing& composing, std::int64_t p)
        : c(composing),
          page(p),
          number(number_of(c.settings, p)),
          header_due(c.settings.header_lines > 0) {}

    Composing& c;
    std::int64_t page;
    Number number;
    bool begun = false;
    bool header_due;         // the header block waits for the first body line
    std::int64_t lines = 0;  // output lines written
    std::int64_t source_lines = 0;

    // The line being written: it carries the number, and what of it is
    // written already (a long line comes in pieces), laid out as printed.
    bool stamp = false;
    std::uint64_t column = 0;
    PrintedLine printed;

    void begin() {
        if (begun) return;
        begun = true;
        c.sink.begin_page(page);
    }
    void end_line() {
        begin();
        c.sink.end_line();
        ++lines;
    }
};

// Where a number line's pieces go: the sink, laid out as printed.
struct NumberLineOut {
    Writing& w;
    PrintedLine& printed;
    void put(const char* data, std::size_t size) {
        w.begin();
        w.c.sink.put(data, size);
        printed.lay_out(data, size);
    }
    void blanks(std::uint64_t count) {
        w.begin();
        w.c.sink.blanks(count);
        printed.blanks(count);
    }
};

// The page's bytes for the bulk lane: taking space begins the page.
class PageBytes final : public ByteOut {
  public:
    explicit PageBytes(Writing& w) : w_(w) {}
    Space room(std::size_t size) override {
        w_.begin();
        return w_.c.sink.bytes()->room(size);
    }
    void commit(const char* end) override { w_.c.sink.bytes()->commit(end); }

  private:
    Writing& w_;
};

// A line that carries nothing but the page number; the line being read,
// which it may come before (a header), keeps its own layout.
void put_number_line(Writing& w) {
    PrintedLine alone;
    NumberLineOut out{w, alone};
    put_pageno(out, "", 0, 0, true, w.number);
    w.end_line();
    w.c.widest.note(w.number.end());
}

void write_header(Writing& w) {
    if (!w.header_due) return;
    w.header_due = false;
    for (std::int64_t i = 1; i <= w.c.settings.header_lines; ++i) {
        if (i == w.c.settings.page_no_line)
            put_number_line(w);
        else
            w.end_line();
    }
}

// The line reader's spill: a piece of a line that is written.
void write_piece(void* context, const char* text, std::size_t length) {
    Writing& w = *static_cast<Writing*>(context);
    write_header(w);
    w.begin();
    if (w.stamp) {
        NumberLineOut out{w, w.printed};
        put_pageno(out, text, length, w.column, false, w.number);
    } else {
        w.c.sink.put(text, length);
        w.printed.lay_out(text, length);
    }
    w.column += count_columns(text, length);
}

// The end of a line that is written, with its line end.
void write_line(Writing& w, const Line& line) {
    write_header(w);
    w.begin();
    if (w.stamp) {
        // The number line is laid out as written, digits included.
        NumberLineOut out{w, w.printed};
        put_pageno(out, line.text, line.length, w.column, true, w.number);
        w.c.widest.note(w.printed.width());
    } else {
        w.c.sink.put(line.text, line.length);
        if (line.spilled() || std::memchr(line.text, kTab, line.length) != nullptr) {
            w.printed.lay_out(line.text, line.length);
            w.c.widest.note(w.printed.width());
        } else {
            w.c.widest.note_plain(0, line.text, line.length);
        }
    }
    w.end_line();
    ++w.source_lines;
}

}  // namespace

int copy_page(Composing& c, std::int64_t page) {
    const Settings& s = c.settings;
    Writing w(c, page);
    const int indent = indent_of(s, page);
    PageBytes bytes(w);
    BulkLane* const lane = c.sink.bytes() != nullptr ? c.lane : nullptr;

    const std::int64_t body_start = std::max<std::int64_t>(1, std::int64_t{s.header_lines} + 1);
    std::int64_t i = body_start;  // the next output line
    Line line;
    line.spill.context = &w;
    LineEnd status = LineEnd::kLineFeed;
    const std::int64_t last_written = std::min(s.page_length, s.page_length + s.footer_lines);
    for (std::int64_t j = 0; j < s.page_length;) {
        // A line's fate is known before it is read: dropped when it falls
        // into a negative header or footer region, written otherwise.
        std::int64_t n = j + 1;
        const bool dropped = n + s.header_lines <= 0 || n > s.page_length + s.footer_lines;
        if (lane && !dropped && !w.header_due) {
            if (i != s.page_no_line) {
                // A stretch of lines that are written as they are, up to
                // the last written line or the number line.
                std::int64_t max = last_written - j;
                if (s.page_no_line > i) max = std::min(max, s.page_no_line - i);
                const std::int64_t copied = lane->copy_lines(bytes, indent, max, c.widest);
                if (copied > 0) status = LineEnd::kLineFeed;
                j += copied;
                i += copied;
                w.lines += copied;
                w.source_lines += copied;
                if (copied == max) continue;
                // The next line is not an ordinary one: read it as usual.
                // It lies within the same stretch, so it is written, unstamped.
                n = j + 1;
            } else if (lane->copy_number_line(bytes, indent, w.number, c.widest)) {
                status = LineEnd::kLineFeed;
                j = n;
                ++i;
                ++w.lines;
                ++w.source_lines;
                continue;
            }
        }
        line.spill.write = dropped ? nullptr : write_piece;
        w.stamp = i == s.page_no_line;
        w.column = 0;
        w.printed = {};

        status = get_line(c.source, indent, s.tab_val, line);
        // A stop ends the page where the input ended: nothing the source
        // did not have is added to it.
        if (status == LineEnd::kEndOfInput && c.source.stopped()) return 0;
        if (status == LineEnd::kLineFeed || line.length > 0 || line.spilled()) {
            j = n;
            if (dropped) continue;
            write_line(w, line);
            ++i;
        }
        if (status == LineEnd::kEndOfInput) break;
        if (status == LineEnd::kFormFeed && s.ignore_ff[0] == 'N') break;
    }

    if (i == body_start && status == LineEnd::kEndOfInput) return 0;
    write_header(w);

    // Closing block; a page that wrote nothing at all is not begun.
    PageDone done;
    const std::int64_t full = full_length(s);
    for (; i <= full; ++i) {
        if (s.output_ff[0] == 'Y' && i > s.page_no_line) {
            done.form_feed = true;
            break;
        }
        if (i == s.page_no_line)
            put_number_line(w);
        else
            w.end_line();
    }
    if (done.form_feed) w.begin();
    done.lines = w.lines;
    done.source_lines = w.source_lines;
    if (w.begun) c.sink.end_page(done);
    return status != LineEnd::kEndOfInput ? 1 : 0;
}

}  // namespace duopager::pages
