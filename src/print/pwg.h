// Paper sizes by their PWG names (PWG 5101.1, through libcups's pwgMedia
// functions): the self-describing names, such as "iso_a4_210x297mm" or
// "na_invoice_5.5x8.5in", by which every CUPS queue knows a size, and the
// names shown to the user.
#pragma once

#include <string>
#include <vector>

#include "print/options.h"

namespace duopager::print {

// A size by its PWG name; width and length in hundredths of millimetres.
struct PwgSize {
    std::string name;
    int width = 0, length = 0;
    std::string ppd;  // the PPD name of a standard size ("A4", "Letter"), or ""
};

// Hundredths of millimetres to points, and back (rounded).
double points_of(int hundredths_mm);
int hundredths_mm_of(double points);

// The PWG size of a sheet of this size: a standard size where it lies within
// the PWG tolerance of one, else a custom_ size of exactly these dimensions.
// (Through the print module, system.h; an empty name when it cannot load.)
PwgSize pwg_size_of(double width_points, double height_points);

// The PWG size that a media name stands for: a PWG name ("iso_a4_210x297mm"),
// a legacy IPP name ("iso-a4") or a PPD name ("A4"); an empty name when it
// stands for none.  (Through the print module, system.h.)
PwgSize pwg_size_named(const std::string& name);

// The paper's name for the user: ISO names in capitals ("A4", "B5"),
// others with a capital first letter ("Letter", "Halfletter").
std::string paper_label(const std::string& paper_name);

// The media option's value for `paper` when no printer can be asked: the
// PPD name of its size where that is the paper's own name ("A4",
// "Letter"), else the PWG name, which no queue reads as another size (CUPS
// takes "B5" for JIS B5, while libpaper's b5 is ISO B5); the paper's label
// where the print module cannot be loaded.
std::string paper_media(const Paper& paper);

// The sheet of `paper` as the paper library gives it, for no printer in
// particular: paper_media(), the label, its size, no unprintable border.
Sheet paper_sheet(const Paper& paper);

// A name for the user for a printer's media of PWG size `size`: the
// paper library's name for a paper within a millimetre of it (as
// paper_label() writes it), which --paper takes, else its PWG name.
std::string media_label(const PwgSize& size, const std::vector<Paper>& papers);

}  // namespace duopager::print
