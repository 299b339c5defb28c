/*
 * Converts between points and hundredths of millimetres, and picks the names under which a paper
 * is sent to a queue or shown to the user. paper_sheet() joins both names with the paper's size,
 * while media_label() goes the other way, from a printer's size back to a known paper.
 */
#include "print/pwg.h"

#include <strings.h>

#include <cctype>
#include <cmath>
#include <cstdlib>

namespace duopager::print {
namespace {

constexpr double kHundredthsMmPerInch = 2540;
constexpr int kLabelTolerance = 100;  // hundredths of mm: sizes this close have one name

}  // namespace

double points_of(int hundredths_mm) {
    return hundredths_mm * kPointsPerInch / kHundredthsMmPerInch;
}

int hundredths_mm_of(double points) {
    // Rounding matters for whole-point sizes: 595 points give 20990, not the 21000 of a 210 mm
    // sheet.
    return static_cast<int>(std::lround(points * kHundredthsMmPerInch / kPointsPerInch));
}

std::string paper_label(const std::string& paper_name) {
    std::string label = paper_name;
    // A letter and then a digit marks an ISO name: "a4" passes, "letter" does not.
    const bool iso = label.size() >= 2 && std::isalpha(static_cast<unsigned char>(label[0])) &&
                     std::isdigit(static_cast<unsigned char>(label[1]));
    for (std::size_t k = 0; k < label.size(); ++k) {
        const unsigned char c = static_cast<unsigned char>(label[k]);
        label[k] = static_cast<char>(iso || k == 0 ? std::toupper(c) : c);
    }
    return label;
}

std::string paper_media(const Paper& paper) {
    const PwgSize size = pwg_size_of(paper.width, paper.height);
    if (!size.ppd.empty() && ::strcasecmp(size.ppd.c_str(), paper.name.c_str()) == 0)
        return size.ppd;
    // Without the print module there is no PWG name: the paper's own.
    return !size.name.empty() ? size.name : paper_label(paper.name);
}

Sheet paper_sheet(const Paper& paper) {
    // `unprintable` stays 0, so least_margins() falls back to its fixed minimums.
    Sheet sheet;
    sheet.media = paper_media(paper);
    sheet.label = paper_label(paper.name);
    sheet.width = paper.width;
    sheet.height = paper.height;
    return sheet;
}

std::string media_label(const PwgSize& size, const std::vector<Paper>& papers) {
    for (const Paper& p : papers) {
        // Both sides must match in the same orientation, and the first match in `papers` wins.
        if (std::abs(hundredths_mm_of(p.width) - size.width) <= kLabelTolerance &&
            std::abs(hundredths_mm_of(p.height) - size.length) <= kLabelTolerance)
            return paper_label(p.name);
    }
    return size.name;
}

}  // namespace duopager::print
