/*
 * Filters a sequence of blocks in place: get() and text_run() walk cur_ towards end_, and refill()
 * fetches the next block only once the two meet. Whatever ends the input sets ended_ and leaves
 * cur_ equal to end_, so that later calls keep reporting the end.
 */
#include "io/text_stream.h"

#include "io/controls.h"

namespace duopager::io {
namespace {

// The last block number handed out.
std::uint64_t last_block = 0;

}  // namespace

void TextStream::attach(BlockReader& blocks) {
    blocks_ = &blocks;
    block_ = ++last_block;
    ended_ = false;
    error_ = 0;
    stopped_ = false;
    cur_ = end_ = start_ = nullptr;
    before_ = 0;
    ctrl_z_at_ = -1;
    read_past_ctrl_z_ = false;
    marks_ = {nullptr, 0, nullptr, 0};
}

void TextStream::detach() {
    blocks_ = nullptr;
    ended_ = true;
    cur_ = end_ = nullptr;
    marks_ = {nullptr, 0, nullptr, 0};
}

bool TextStream::refill() {
    if (ended_ || blocks_ == nullptr) return false;
    if (stop_()) {
        ended_ = stopped_ = true;
        return false;
    }
    const Block b = blocks_->next(stop_);
    if (b.size > 0) {
        block_ = ++last_block;
        // start_ and end_ still bound the old block here: after blocks of 100 and 50 bytes,
        // before_ becomes 150 as the third comes in.
        before_ += static_cast<std::uint64_t>(end_ - start_);
        start_ = cur_ = b.data;
        end_ = b.data + b.size;
        marks_ = {b.data, b.marked, b.marks, b.mark_count};
        return true;
    }
    marks_ = {nullptr, 0, nullptr, 0};
    if (b.size == kStopped)
        stopped_ = true;
    else if (b.size < 0)
        error_ = static_cast<int>(-b.size);
    ended_ = true;
    return false;
}

// Needs cur_ on the Ctrl+Z itself, hence the step back in get(): 150 bytes before the block and
// index 7 give 157.
void TextStream::end_at_ctrl_z() {
    ctrl_z_at_ = static_cast<std::int64_t>(before_) + (cur_ - start_);
    // More than 1, since the Ctrl+Z byte is itself still counted as unread.
    read_past_ctrl_z_ = end_ - cur_ > 1;
    ended_ = true;
    cur_ = end_;
}

int TextStream::get() {
    for (;;) {
        if (cur_ == end_ && !refill()) return kEnd;
        const char c = *cur_++;
        if (c == kCr) continue;
        if (c == kCtrlZ) {
            --cur_;
            end_at_ctrl_z();
            return kEnd;
        }
        return static_cast<unsigned char>(c);
    }
}

TextStream::Run TextStream::text_run() {
    for (;;) {
        if (cur_ == end_ && !refill()) return {cur_, 0};
        if (*cur_ == kCr) {
            ++cur_;
            continue;
        }
        if (*cur_ == kCtrlZ) {
            end_at_ctrl_z();
            return {cur_, 0};
        }
        return {cur_, static_cast<std::size_t>(find_control(cur_, end_) - cur_)};
    }
}

}  // namespace duopager::io
