// The page composer: one output page per call, with its header block, its
// body from the line reader and its closing block, handed to a page sink.
//
// The rules, in the order a page meets them:
// - the header: header_lines blank lines on top (the number line among them
//   carries the number alone); a negative count drops that many counted
//   source lines at the top of each source page instead;
// - the body: page_length counted source lines, each with the page's
//   indentation (line.h); a line ended by a form feed ends the body unless
//   ignore_ff is "Y"; lines counted above page_length + footer_lines are
//   dropped; the number line is stamped (stamp.h);
// - the closing block: blank lines up to the full length (page_length +
//   header_lines + footer_lines), or, with output_ff "Y", up to the number
//   line and then a form feed; a page whose body reaches the full length
//   gets none;
// - a last page that would hold no source line because the input has ended
//   is not written at all, header included: it would print as a blank sheet.
//
// Ordinary lines may be copied by a bulk lane beneath these rules (fast/),
// which takes the same rules from here; without one, every line goes
// through the line reader.
#pragma once

#include <cstdint>

#include "pages/columns.h"
#include "pages/settings.h"
#include "pages/sink.h"
#include "pages/source.h"
#include "pages/stamp.h"

namespace duopager::pages {

// A lane that copies ordinary lines in bulk, straight from the source it
// was made for (the composer's source) to the page's bytes.  An ordinary
// line ends with LF or CR LF within the source's data at hand, holds no
// other CR and no FF or Ctrl+Z, and the page's indentation adds columns (or
// none); anything else is left to the line reader, the source left at the
// start of the first line not copied.  Space is taken from `out` only once
// a line is to be written.
class BulkLane {
  public:
    // Copies up to `max` ordinary lines, each as the line reader and the
    // composer would write it (blanks_before(), the line, CR LF); returns
    // the number copied and notes each in `widest`.
    virtual std::int64_t copy_lines(ByteOut& out, int indent, std::int64_t max, Widest& widest) = 0;
    // Copies the next line stamped with `number` (stamp.h) if it is
    // ordinary; false when it is not (nothing is written).
    virtual bool copy_number_line(ByteOut& out, int indent, const Number& number,
                                  Widest& widest) = 0;

  protected:
    ~BulkLane() = default;
};

// What the composer works with for a whole run.
struct Composing {
    const Settings& settings;
    TextSource& source;
    PageSink& sink;
    BulkLane* lane = nullptr;  // null: the line reader alone (the plain lane)
    Widest widest;             // the widest line written so far
};

// Writes page number `page` and returns 0 when the input has ended (no page
// follows) or 1 when another page may follow.
int copy_page(Composing& c, std::int64_t page);

}  // namespace duopager::pages
