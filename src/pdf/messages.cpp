// The texts of a render's outcome and warnings, for the caller to show.
#include <algorithm>
#include <cstdio>

#include "base/decimal.h"
#include "pdf/pdf.h"

namespace duopager::pdf {

namespace {

// Pads to four hex digits and lets longer values grow: U+00E9, U+1F600. Even eight digits fit in
// the 16 bytes.
std::string code_point(char32_t c) {
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(c));
    return text;
}

// Needs a non-empty `missing`. Six entries give the first four, then "and 2 more characters".
std::string missing_warning(const std::string& pdf_file, const std::vector<char32_t>& missing) {
    const std::size_t count = missing.size();
    const std::size_t listed = std::min(count, kListedMissing);
    std::string names;
    for (std::size_t k = 0; k < listed; ++k) {
        // The " and " comes only before the last of the whole list, so a list longer than
        // kListedMissing has commas here and gets its "and" from the count below.
        if (k > 0) names += k + 1 == count ? " and " : ", ";
        names += code_point(missing[k]);
    }
    if (count > listed) names += " and " + std::to_string(count - listed) + " more characters";
    if (count == 1)
        return "Warning: " + names + " has no glyph in any font: it prints as an empty box in " +
               pdf_file + ".\n";
    return "Warning: " + names + " have no glyph in any font: they print as empty boxes in " +
           pdf_file + ".\n";
}

}  // namespace

// These texts carry no final newline, unlike those of warnings().
std::string message(Result result, const std::string& page_file, const std::string& pdf_file,
                    const Report& report) {
    switch (result) {
        case Result::kWritten:
            return "";
        case Result::kEmpty:
            return page_file + " has no pages: " + pdf_file + " is not written";
        case Result::kCantRead:
            return "Can't read " + page_file + ": " + report.reason;
        case Result::kCantWrite:
            return "Can't write " + pdf_file + ": " + report.reason;
        case Result::kStopped:
            // report.pages counts the pages finished before the stop: after 3 of them, the text
            // says page 4.
            return "Stopped at page " + std::to_string(report.pages + 1) + ": " + pdf_file +
                   " is not written";
    }
    // Reached only by a value outside the enumerators.
    return "";
}

// `widest` is this file's own, while `columns` follows from the font size, which the jobs of one
// render share.
std::string warnings(const std::string& pdf_file, const Report& report) {
    std::string text;
    if (report.cut_lines > 0)
        text += "Warning: lines of up to " + std::to_string(report.widest) +
                " columns do not fit on the pages of " + pdf_file + " (at most " +
                std::to_string(report.columns) + " at " + base::decimal(report.font_size) +
                " points): " + std::to_string(report.cut_lines) +
                (report.cut_lines == 1 ? " line is" : " lines are") + " cut at the right margin.\n";
    if (!report.missing.empty()) text += missing_warning(pdf_file, report.missing);
    return text;
}

}  // namespace duopager::pdf
