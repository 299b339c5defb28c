// The source as the page rules read it: DOS text, in which a CR byte is
// never seen wherever it stands and a Ctrl+Z byte ends the input as though
// the file ended there.  The source file (io/) and the in-memory source of
// the tests provide it.
#pragma once

#include <cstddef>

namespace duopager::pages {

inline constexpr char kCr = '\r';
inline constexpr char kLf = '\n';
inline constexpr char kFf = '\f';
inline constexpr char kCtrlZ = '\x1a';
inline constexpr char kTab = '\t';  // text, but with a width (columns.h)
inline constexpr int kEnd = -1;     // get(): the input has ended

class TextSource {
  public:
    struct Run {
        const char* data;
        std::size_t size;
    };

    // The next byte of text, CR dropped, or kEnd at Ctrl+Z, the end of the
    // input or a read error.
    virtual int get() = 0;

    // The bytes at the read position up to (not including) the next CR, LF,
    // FF or Ctrl+Z.  An empty run means the next byte is one of those four,
    // or the input has ended.  Consumes nothing: skip() what was used.
    virtual Run text_run() = 0;
    virtual void skip(std::size_t n) = 0;

    // True once the input ended because the run was asked to stop, before
    // the source's own end: the page being composed then ends where the
    // input did, with no line end or closing block that the source never
    // asked for, so a stopped run's page files hold only the start of
    // their pages.
    virtual bool stopped() const { return false; }

  protected:
    ~TextSource() = default;
};

}  // namespace duopager::pages
