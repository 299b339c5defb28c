// How attribute bytes look on colour and monochrome terminals.
#include <gtest/gtest.h>

#include "console/attrs.h"
#include "console/console.h"

namespace console::attrs {
namespace {

TEST(Attrs, CgaColoursBecomeAnsiColours) {
    // CGA: black blue green cyan red magenta brown grey; ANSI: black red green
    // yellow blue magenta cyan white.
    const int ansi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    for (int cga = 0; cga < 8; ++cga) EXPECT_EQ(ansi_colour(cga), ansi[cga]) << cga;
}

TEST(Attrs, TheProgramsAttributesInColour) {
    const struct {
        int attr;
        Look eight;
        Look sixteen;
    } cases[] = {
        {kAttrNormal, {7, 0, false, false, false}, {7, 0, false, false, false}},
        {kAttrTitle, {7, 2, true, false, false}, {15, 2, false, false, false}},
        {kAttrStatus, {4, 7, true, false, false}, {12, 7, false, false, false}},
        {kAttrValue, {7, 4, true, false, false}, {15, 4, false, false, false}},
        {0x8E, {3, 0, true, false, true}, {11, 0, false, false, true}},  // blinking yellow on black
    };
    for (const auto& c : cases) {
        EXPECT_EQ(look_of(c.attr, Palette::kColour8), c.eight) << c.attr;
        EXPECT_EQ(look_of(c.attr, Palette::kColour16), c.sixteen) << c.attr;
    }
}

TEST(Attrs, TheProgramsAttributesStayApartInMonochrome) {
    const int used[] = {kAttrNormal, kAttrTitle, kAttrStatus, kAttrValue};
    for (int a : used)
        for (int b : used) {
            if (a == b) continue;
            EXPECT_NE(look_of(a, Palette::kMono), look_of(b, Palette::kMono)) << a << " " << b;
        }
    EXPECT_EQ(look_of(kAttrNormal, Palette::kMono), (Look{0, 0, false, false, false}));
    EXPECT_TRUE(look_of(kAttrStatus, Palette::kMono).reverse);
    EXPECT_EQ(look_of(0x70, Palette::kMono), (Look{0, 0, false, true, false}));  // black on grey
}

}  // namespace
}  // namespace console::attrs
