#include "page_model.h"

#include <cstring>

#include "job.h"

namespace duopager::model {
namespace {

enum class End { kLineFeed, kFormFeed, kInput };

// The text as a DOS text stream reads it: CR bytes gone, nothing from the
// first Ctrl+Z on.
std::string text_of(const std::string& raw) {
    std::string text;
    text.reserve(raw.size());
    for (const char c : raw) {
        if (c == '\x1a') break;
        if (c != '\r') text += c;
    }
    return text;
}

class Source {
public:
    explicit Source(std::string text) : text_(std::move(text)) {}

    // The next line with `indent` applied: removed columns count a TAB as
    // `tab_val`, an empty line gets no blanks.
    End read(int indent, int tab_val, std::string& line) {
        line.clear();
        if (at_ == text_.size()) return End::kInput;
        if (text_[at_] == '\n' || text_[at_] == '\f') return end_at(at_);
        std::int64_t count = indent;
        while (count < 0) {
            if (at_ == text_.size()) return End::kInput;
            const char c = text_[at_];
            if (c == '\n' || c == '\f') return end_at(at_);
            ++at_;
            count += c == '\t' ? tab_val : 1;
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
        return files;
    }

private:
    void stamp(std::string& line, std::int64_t page, bool odd) const {
        const int col = odd ? s_.odd_col : s_.even_col;
        if (col <= 0) return;
        const std::string digits = std::to_string(page);
        const std::size_t at = static_cast<std::size_t>(col);
        if (line.size() < at + digits.size()) line.resize(at + digits.size(), ' ');
        line.replace(at, digits.size(), digits);
    }

    void number_line(std::string& out, std::int64_t page, bool odd) const {
        std::string line;
        stamp(line, page, odd);
        out += line + "\r\n";
    }

    bool page_of(std::int64_t page, bool odd, std::string& out) {
        std::int64_t i = 1;
        for (; i <= s_.header_lines; ++i) {
            if (i == s_.page_no_line)
                number_line(out, page, odd);
            else
                out += "\r\n";
        }
        std::string line;
        End end = End::kLineFeed;
        for (std::int64_t j = 0; j < s_.page_length;) {
            end = source_.read(odd ? s_.odd_indent : s_.even_indent, s_.tab_val, line);
            if (end == End::kLineFeed || !line.empty()) {
                ++j;
                if (j + s_.header_lines <= 0 || j > s_.page_length + s_.footer_lines) continue;
                if (i == s_.page_no_line) stamp(line, page, odd);
                out += line + "\r\n";
                ++i;
            }
            if (end == End::kInput) break;
            if (end == End::kFormFeed && !s_.ignore_ff) break;
        }
        if (i == 1 && end == End::kInput) return false;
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
        return end != End::kInput;
    }

    const Settings& s_;
    Source source_;
};

}  // namespace

PageFiles expected_pages(const std::string& source, const Settings& settings) {
    return Composer(settings, source).run();
}

void apply(const Settings& s) {
    page_length = s.page_length;
    tab_val = s.tab_val;
    odd_indent = s.odd_indent;
    even_indent = s.even_indent;
    page = s.first_page;
    odd_col = s.odd_col;
    page_no_line = s.page_no_line;
    even_col = s.even_col;
    header_lines = s.header_lines;
    footer_lines = s.footer_lines;
    std::strcpy(ignore_ff, s.ignore_ff ? "Y" : "N");
    std::strcpy(output_ff, s.output_ff ? "Y" : "N");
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
