#include "reader.h"

#include <algorithm>
#include <cstring>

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

}  // namespace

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
