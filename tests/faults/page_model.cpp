#include "page_model.h"

#include <algorithm>
#include <cstring>
#include <utility>


namespace duopager::model {
namespace {

enum class End { kLineFeed, kFormFeed, kInput };

// The bytes of the character at `at` in `s`: a whole valid UTF-8 sequence
// (the lead byte's range fixing its length and its second byte's range), or
// one byte.
std::size_t char_bytes(const std::string& s, std::size_t at) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char b = byte(at);
    std::size_t n = 1;
    unsigned lo = 0x80, hi = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) n = 2;
    else if (b >= 0xE0 && b <= 0xEF) n = 3;
    else if (b >= 0xF0 && b <= 0xF4) n = 4;
    if (b == 0xE0) lo = 0xA0;
    if (b == 0xED) hi = 0x9F;
    if (b == 0xF0) lo = 0x90;
    if (b == 0xF4) hi = 0x8F;
    if (at + n > s.size()) return 1;
    for (std::size_t k = 1; k < n; ++k) {
        const unsigned c = byte(at + k);
        if (c < (k == 1 ? lo : 0x80) || c > (k == 1 ? hi : 0xBF)) return 1;
    }
    return n;
}

// The columns the paper needs for a written line to print on one line: the
// print system's text filter moves a TAB to the next multiple of 8 (from
// the line's start), a character or a byte takes one, and a TAB that ends
// the line needs the column after its stop as well.
std::size_t printed_width(const std::string& line) {
    std::size_t column = 0;
    for (std::size_t at = 0; at < line.size(); at += char_bytes(line, at))
        column = line[at] == '\t' ? column - column % 8 + 8 : column + 1;
    return !line.empty() && line.back() == '\t' ? column + 1 : column;
}

// Where the character numbered `column` begins (the line's end if it has
// fewer), and how many characters come before that place.
std::pair<std::size_t, std::size_t> column_at(const std::string& line, std::size_t column) {
    std::size_t at = 0, k = 0;
    for (; at < line.size() && k < column; ++k) at += char_bytes(line, at);
    return {at, k};
}

// The text as a DOS text stream reads it: CR bytes gone, nothing from the
// first Ctrl+Z on.
std::string text_of(const std::string& raw) {
    const std::size_t end = std::min(raw.find('\x1a'), raw.size());
    std::string text;
    text.reserve(end);
    for (std::size_t at = 0; at < end;) {
        const std::size_t cr = std::min(raw.find('\r', at), end);
        text.append(raw, at, cr - at);
        at = cr + 1;
    }
    return text;
}

class Source {
public:
    explicit Source(std::string text) : text_(std::move(text)) {}

    // The next line with `indent` applied: removed columns count a TAB as
    // `tab_val` and a character as one, an empty line gets no blanks.  A
    // character's bytes are all within its line, since the terminators are
    // no part of one.
    End read(int indent, int tab_val, std::string& line) {
        line.clear();
        if (at_ == text_.size()) return End::kInput;
        if (text_[at_] == '\n' || text_[at_] == '\f') return end_at(at_);
        std::int64_t count = indent;
        while (count < 0) {
            if (at_ == text_.size()) return End::kInput;
            const char c = text_[at_];
            if (c == '\n' || c == '\f') return end_at(at_);
            if (c == '\t') {
                ++at_;
                count += tab_val;
            } else {
                at_ += char_bytes(text_, at_);
                ++count;
            }
        }
        line.assign(static_cast<std::size_t>(count), ' ');
        const std::size_t stop = text_.find_first_of("\n\f", at_);
        if (stop == std::string::npos) {
            line.append(text_, at_, std::string::npos);
            at_ = text_.size();
            return End::kInput;
        }
        line.append(text_, at_, stop - at_);
        return end_at(stop);
    }

private:
    End end_at(std::size_t where) {
        at_ = where + 1;
        return text_[where] == '\n' ? End::kLineFeed : End::kFormFeed;
    }

    std::string text_;
    std::size_t at_ = 0;
};

class Composer {
public:
    Composer(const Settings& s, std::string source) : s_(s), source_(text_of(source)) {}

    PageFiles run() {
        PageFiles files;
        std::int64_t page = s_.first_page - 1;
        bool more = true;
        while (more) {
            ++page;
            const bool odd = page % 2 != 0;
            more = page_of(page, odd, odd ? files.odd : files.even);
        }
        files.last_page = page;
        files.widest = widest_;
        return files;
    }

private:
    // The number over the characters from its column on.
    void stamp(std::string& line, std::int64_t page, bool odd) const {
        const int col = odd ? s_.odd_col : s_.even_col;
        if (col <= 0) return;
        const std::string digits = std::to_string(page);
        const std::size_t at = static_cast<std::size_t>(col);
        const auto [from, before] = column_at(line, at);
        if (before < at) line.append(at - before, ' ');
        const std::size_t start = before < at ? line.size() : from;
        const std::size_t end = column_at(line, at + digits.size()).first;
        line.replace(start, end - start, digits);
    }

    void written(const std::string& line) { widest_ = std::max(widest_, printed_width(line)); }

    void number_line(std::string& out, std::int64_t page, bool odd) {
        std::string line;
        stamp(line, page, odd);
        written(line);
        out += line + "\r\n";
    }

    // A page whose input ends before any of its source lines is written
    // is not written at all, header included.
    bool page_of(std::int64_t page, bool odd, std::string& file) {
        std::string out;
        const std::size_t widest = widest_;
        std::int64_t i = 1;
        for (; i <= s_.header_lines; ++i) {
            if (i == s_.page_no_line)
                number_line(out, page, odd);
            else
                out += "\r\n";
        }
        const std::int64_t body_start = i;
        std::string line;
        End end = End::kLineFeed;
        for (std::int64_t j = 0; j < s_.page_length;) {
            end = source_.read(odd ? s_.odd_indent : s_.even_indent, s_.tab_val, line);
            if (end == End::kLineFeed || !line.empty()) {
                ++j;
                if (j + s_.header_lines <= 0 || j > s_.page_length + s_.footer_lines) continue;
                if (i == s_.page_no_line) stamp(line, page, odd);
                written(line);
                out += line + "\r\n";
                ++i;
            }
            if (end == End::kInput) break;
            if (end == End::kFormFeed && !s_.ignore_ff) break;
        }
        if (i == body_start && end == End::kInput) {
            widest_ = widest;
            return false;
        }
        const std::int64_t full =
            std::int64_t{s_.page_length} + s_.header_lines + s_.footer_lines;
        for (; i <= full; ++i) {
            if (s_.output_ff && i > s_.page_no_line) {
                out += '\f';
                break;
            }
            if (i == s_.page_no_line)
                number_line(out, page, odd);
            else
                out += "\r\n";
        }
        file += out;
        return end != End::kInput;
    }

    const Settings& s_;
    Source source_;
    std::size_t widest_ = 0;
};

}  // namespace

PageFiles expected_pages(const std::string& source, const Settings& settings) {
    return Composer(settings, source).run();
}

void apply(const Settings& s, duopager::Settings& job) {
    job.page_length = s.page_length;
    job.tab_val = s.tab_val;
    job.odd_indent = s.odd_indent;
    job.even_indent = s.even_indent;
    job.page = s.first_page;
    job.odd_col = s.odd_col;
    job.page_no_line = s.page_no_line;
    job.even_col = s.even_col;
    job.header_lines = s.header_lines;
    job.footer_lines = s.footer_lines;
    std::strcpy(job.ignore_ff, s.ignore_ff ? "Y" : "N");
    std::strcpy(job.output_ff, s.output_ff ? "Y" : "N");
}

std::string check_page_file(const std::string& bytes) {
    const std::size_t n = bytes.size();
    for (std::size_t k = 0; k < n; ++k) {
        const char c = bytes[k];
        const bool after_line = k >= 2 && bytes[k - 2] == '\r' && bytes[k - 1] == '\n';
        if (c == '\r' && (k + 1 == n || bytes[k + 1] != '\n'))
            return "CR without LF at byte " + std::to_string(k);
        if (c == '\n' && (k == 0 || bytes[k - 1] != '\r'))
            return "LF without CR at byte " + std::to_string(k);
        if (c == '\f' && k > 0 && bytes[k - 1] != '\f' && !after_line)
            return "form feed inside a line at byte " + std::to_string(k);
    }
    if (n > 0 && bytes[n - 1] != '\n' && bytes[n - 1] != '\f')
        return "the file ends inside a line";
    return "";
}

}  // namespace duopager::model
