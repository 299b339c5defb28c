// The steps between the two sides, followed on a simulated printer: every
// sheet must end with page n on one side and n + 1 on the other.
#include "print/stacking.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <map>
#include <string>
#include <vector>

namespace duopager::print {
namespace {

// A sheet: the page on each of its faces (0: blank) and the face that is up.
struct Sheet {
    int face[2] = {0, 0};
    int up = 0;
};

// A printer takes the sheet on top of its tray, prints on the face that is
// up there (or the one beneath), and drops the sheet on top of its output
// pile, turned over on the way (or not).  A printer that turns the sheets
// over needs the even side last to first; one that does not, in order.
struct Printer {
    bool prints_up;
    bool turns_over;
};

struct Run {
    std::deque<Sheet> tray;    // front: the top, taken first
    std::vector<Sheet> pile;   // back: the top, printed last
    bool overprinted = false;  // a page printed on a face that had one
    bool ran_out = false;      // the tray was empty when a page came
};

void print_page(Run& run, const Printer& p, int page) {
    if (run.tray.empty()) {
        run.ran_out = true;
        return;
    }
    Sheet s = run.tray.front();
    run.tray.pop_front();
    const int face = p.prints_up ? s.up : 1 - s.up;
    if (s.face[face] != 0) run.overprinted = true;
    s.face[face] = page;
    if (p.turns_over) s.up = 1 - s.up;
    run.pile.push_back(s);
}

// Pages `first` to `last` printed on both sides by `stacking`'s steps, the
// even side last to first when `reverse`; "" when every sheet came out
// right, else what went wrong.
std::string simulate(const Printer& p, int first, int last, bool reverse,
                     const Stacking& stacking) {
    std::vector<int> odd, even;
    for (int n = first; n <= last; ++n) (n % 2 != 0 ? odd : even).push_back(n);
    Run run;
    run.tray.assign(odd.size(), Sheet{});
    for (const int n : odd) print_page(run, p, n);

    // The pile, as the steps say, back in the tray.
    std::vector<Sheet> aside;
    if (stacking.set_aside_top && !run.pile.empty()) {
        aside.push_back(run.pile.back());
        run.pile.pop_back();
    }
    std::vector<Sheet> pile = run.pile;  // back: the top
    if (stacking.turn_over) {
        std::reverse(pile.begin(), pile.end());
        for (Sheet& s : pile) s.up = 1 - s.up;
    }
    run.tray.assign(pile.rbegin(), pile.rend());
    run.pile.clear();
    if (stacking.blank == Stacking::Blank::kFirst) run.tray.push_front(Sheet{});
    if (stacking.blank == Stacking::Blank::kLast) run.tray.push_back(Sheet{});

    if (reverse) std::reverse(even.begin(), even.end());
    for (const int n : even) print_page(run, p, n);
    if (run.overprinted) return "a page printed over another";
    if (run.ran_out) return "the tray ran out";
    if (!run.tray.empty()) return "sheets left in the tray";

    // Each sheet: an odd page n and n + 1 behind it (none after the last
    // page), or an even first page alone.
    std::map<int, int> seen;
    for (const std::vector<Sheet>* group : {&run.pile, &aside}) {
        for (const Sheet& s : *group) {
            const int a = std::min(s.face[0], s.face[1]), b = std::max(s.face[0], s.face[1]);
            ++seen[a];
            ++seen[b];
            const bool pair = a % 2 != 0 && b == a + 1;
            const bool even_first = a == 0 && b == first && first % 2 == 0;
            const bool odd_last = a == 0 && b == last && last % 2 != 0;
            if (!pair && !even_first && !odd_last)
                return "a sheet with pages " + std::to_string(s.face[0]) + " and " +
                       std::to_string(s.face[1]);
        }
    }
    for (int n = first; n <= last; ++n)
        if (seen[n] != 1)
            return "page " + std::to_string(n) + " printed " + std::to_string(seen[n]) + " times";
    return "";
}

TEST(PrintStacking, EveryCaseOnASimulatedPile) {
    for (const bool reverse : {false, true}) {
        for (const bool prints_up : {false, true}) {
            const Printer p{prints_up,
                            reverse};  // reverse order is for printers that turn sheets over
            for (int first = 1; first <= 4; ++first) {
                for (int last = first; last <= first + 9; ++last) {
                    int odd = 0, even = 0;
                    for (int n = first; n <= last; ++n) ++(n % 2 != 0 ? odd : even);
                    if (odd == 0 || even == 0) continue;  // one side: nothing to turn
                    const Stacking s = stacking_for(odd, even, first, reverse);
                    const std::string name = "pages " + std::to_string(first) + "-" +
                                             std::to_string(last) + (reverse ? " reversed" : "") +
                                             (prints_up ? ", up" : ", down");
                    EXPECT_EQ(simulate(p, first, last, reverse, s), "") << name;
                    EXPECT_EQ(s.turn_over, !reverse) << name;
                    EXPECT_EQ(s.set_aside_top, odd > even - (first % 2 == 0 ? 1 : 0)) << name;
                }
            }
        }
    }
}

// Turning the pile over while the even side prints last to first puts the
// backs on the wrong sheets (pages 1 to 5: page 4 behind page 1).
TEST(PrintStacking, TurningAReversedPileIsWrong) {
    Stacking turned = stacking_for(3, 2, 1, true);
    turned.turn_over = true;
    EXPECT_EQ(simulate(Printer{true, true}, 1, 5, true, turned), "a page printed over another");
    EXPECT_EQ(simulate(Printer{true, false}, 1, 5, true, turned), "a sheet with pages 1 and 4");
}

TEST(PrintStacking, Sentences) {
    EXPECT_EQ(stacking_text(stacking_for(2, 2, 1, false), 1),
              "Take the printed pile, turn it over and put it back in the tray.");
    EXPECT_EQ(
        stacking_text(stacking_for(3, 2, 1, false), 1),
        "Take the printed pile; the sheet on top of the pile, printed last: put it aside, it has "
        "no back (the odd file has one page more). Turn the rest over and put it back in the "
        "tray.");
    EXPECT_EQ(
        stacking_text(stacking_for(3, 2, 1, true), 1),
        "Take the printed pile; the sheet on top of the pile, printed last: put it aside, it has "
        "no back (the odd file has one page more). Put the rest back in the tray as it came out, "
        "without turning it over (the even pages print last to first).");
    EXPECT_EQ(
        stacking_text(stacking_for(1, 2, 2, false), 2),
        "Take the printed pile, turn it over and put it back in the tray. The first page (2) is "
        "even, the back of a sheet with no front: put one blank sheet in the tray so that it is "
        "taken before the pile.");
    EXPECT_NE(stacking_text(stacking_for(1, 2, 2, true), 2).find("taken after the pile."),
              std::string::npos);
}

}  // namespace
}  // namespace duopager::print
