// The two page files as one page sink: each page goes to the file of its
// parity, the odd pages to NAME.odd and the even ones to NAME.evn, and what
// was written is counted as the counting sink counts it.
#pragma once

#include <cstdint>

#include "io/page_file.h"
#include "pages/sink.h"

namespace duopager::io {

class PageFiles final : public pages::PageSink {
  public:
    PageFile odd;
    PageFile even;

    void begin_page(std::int64_t page) override {
        page_ = page;
        current_ = pages::odd_page(page) ? &odd : &even;
        counts_.begin(page);
    }
    void put(const char* data, std::size_t size) override { current_->put(data, size); }
    void blanks(std::uint64_t count) override { current_->put_blanks(count); }
    void end_line() override { current_->put("\r\n", 2); }
    void end_page(const pages::PageDone& done) override {
        if (done.form_feed) current_->put("\f", 1);
        counts_.end(page_, done);
    }
    pages::ByteOut* bytes() override { return current_; }

    const pages::PageCounts& counts() const { return counts_; }
    void reset_counts() { counts_ = {}; }

  private:
    PageFile* current_ = &odd;
    std::int64_t page_ = 0;
    pages::PageCounts counts_;
};

}  // namespace duopager::io
