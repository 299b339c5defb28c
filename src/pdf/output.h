// The PDF's file while cairo writes it: a temporary file in the PDF's folder,
// written in buffers of kBufferSize and renamed to the PDF's name once
// complete, so that no reader ever finds half a PDF there.  An output that
// is not committed removes its temporary file when it ends.
#pragma once

#include <cairo.h>

#include <cstddef>
#include <string>
#include <vector>

namespace duopager::pdf {

inline constexpr std::size_t kBufferSize = 1 << 20;

struct Output {
    std::string name;  // the PDF's
    std::string temp;  // where it is written: NAME.PID-N.part
    int fd = -1;
    std::vector<unsigned char> buffer;
    std::size_t used = 0;
    int error = 0;  // errno of the first failure
    bool committed = false;

    Output() = default;
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;
    ~Output();
};

// Creates the temporary file for the PDF `name`; false with out.error set.
bool open_output(Output& out, const std::string& name);

// cairo's write function, with the Output as its closure: a failed write
// sets out.error and makes cairo stop.
cairo_status_t write_output(void* out, const unsigned char* data, unsigned int size);

// Writes what is buffered, closes the file and renames it to its name;
// false with out.error set.
bool commit_output(Output& out);

// Removes the file `name` if there is one; false with `error` set when it is
// there and can't be removed.
bool remove_file(const std::string& name, int& error);

}  // namespace duopager::pdf
