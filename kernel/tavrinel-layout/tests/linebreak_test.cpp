/*
 * Checks the line breaker in three ways: cases worked out by hand, exact scores for single lines,
 * and seeded random paragraphs. A fixture turns a text and a width into a measurer where a
 * character is 100 wide, so expected widths can be counted in letters. A break list and a measurer
 * go into greedy or optimal, and the returned ranges are compared by their ends or scored again
 * with line_cost. The exhaustive test scores with line_cost too, so it proves only the search; the
 * table of single lines pins the scores.
 */
#include "tavrinel-layout/linebreak.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "flat_segment.h"
#include "tavrinel-layout/breaks.h"
#include "tavrinel-layout/measure.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace tavrinel_layout;
using breaks::BreakKind;
using breaks::Breakpoint;
using linebreak::LineCost;
using linebreak::LineFit;
using linebreak::LineRange;
using tavrinel_core::units::Length;

constexpr auto N = BreakKind::Normal;
constexpr auto M = BreakKind::Mandatory;
constexpr auto H = BreakKind::Hyphen;
constexpr auto E = BreakKind::Emergency;

// Every character 100 EMU wide, hyphen glyph 50.
struct Fixture {
    std::string text;
    paragraph::Segment seg;
    paragraph::ParagraphStyle style;

    // Members are initialized in declaration order, so text is already filled when the segment is
    // built from it; declaring seg above text would read an unconstructed string.
    Fixture(std::string t, std::int64_t width) : text(std::move(t)), seg(layout_test::flat_segment(text, 100, 50)) {
        style.width = Length{width};
    }
    paragraph::Measurer measurer() const { return {text, {&seg, 1}, {}, style}; }
};

std::vector<std::size_t> ends(const std::vector<LineRange>& lines) {
    std::vector<std::size_t> out;
    for (const LineRange& l : lines) out.push_back(l.end);
    return out;
}

// In the first case "aa bb" is 500 wide without its trailing space and fits, but "aa bb cc" is 800
// and does not, so the line ends at 6. The word of 800 in the third case fits nowhere and still
// gets its own line.
TEST(Greedy, Lines) {
    struct Case {
        const char* name;
        std::string text;
        std::int64_t width;
        std::vector<std::size_t> ends;
    } cases[] = {
        {"every line at its last fitting space", "aa bb cc dd ee", 500, {6, 12, 14}},
        {"trailing spaces do not count", "aaaaa bbbbb", 500, {6, 11}},
        {"an over-long word stands alone", "aa bbbbbbbb cc", 500, {3, 12, 14}},
        {"a mandatory break inside a fitting line", "aa\nbb cc", 5000, {3, 8}},
        {"one line", "aa bb", 5000, {5}},
        {"a hyphen counts at the break", "aa bb-cc", 600, {6, 8}},
    };
    for (const Case& c : cases) {
        const Fixture fx(c.text, c.width);
        const auto m = fx.measurer();
        const auto lines = linebreak::greedy(breaks::breakpoints(c.text, nullptr), m);
        EXPECT_EQ(ends(lines), c.ends) << c.name;
        // Ranges must join without a gap, so trailing spaces belong to the line they close
        // although they are not measured.
        std::size_t start = 0;
        for (const LineRange& l : lines) {
            EXPECT_EQ(l.start, start) << c.name;
            start = l.end;
        }
    }
}

TEST(Greedy, EmergencyPointsAreCandidatesLikeAnyOther) {
    const Fixture fx("aaaaaaaaaa", 300);
    const auto m = fx.measurer();
    auto list = breaks::breakpoints(fx.text, nullptr);
    breaks::add_emergency_points(list, m);
    EXPECT_EQ(ends(linebreak::greedy(list, m)), (std::vector<std::size_t>{3, 6, 9, 10}));
}

// Lines come only from breakpoints, so even text that is not empty yields none without a point at
// its end.
TEST(Greedy, NoBreakpointsNoLines) {
    const Fixture fx("a", 300);
    EXPECT_TRUE(linebreak::greedy({}, fx.measurer()).empty());
    EXPECT_TRUE(linebreak::optimal({}, fx.measurer(), false).empty());
}

LineFit fit_of(std::int64_t width, std::int64_t stretch, std::int64_t shrink, std::uint32_t spaces,
               bool hyphenated = false) {
    return {Length{width}, Length{stretch}, Length{shrink}, spaces, hyphenated};
}

// An ordinary line scores (10 + badness) squared, where r is the gap in thousandths of the stretch
// or shrink and badness is 100 times the cube of r/1000, rounded down. A gap of 50 over a stretch
// of 100 gives r 500, badness 12 and 22 * 22 = 484. With nothing to stretch the badness is 10000.
// A mandatory line that is not shrunk has badness 0 and costs 100.
TEST(LineCost, Demerits) {
    struct Case {
        const char* name;
        LineFit fit;
        std::int64_t available;
        // For a hyphen point the last two numbers are the letters before and after it. Its penalty
        // is 100 plus 20 for each letter short of three on either side, squared: 2 and 7 give 120
        // * 120 = 14400, 1 and 1 give 180 * 180 = 32400.
        Breakpoint brk;
        // End, fitness and hyphenation of the line before. Fitness runs from 0 for tight to 3 for
        // very loose; a jump from 0 to 3 adds 2000, a step from 2 to 3 nothing. Position 0 makes
        // the scored line the first, which lifts the 5000 for a short last line.
        linebreak::PrevLine prev;
        bool last, justify;
        LineCost want;
    } cases[] = {
        // The previous line is decent unless given: very loose lines after it pay the 2000 of a jump.
        {"exact fit", fit_of(1000, 100, 66, 2), 1000, {5, N}, {}, false, false, {100, 1, true}},
        {"a mandatory break costs 100", fit_of(500, 100, 66, 2), 1000, {5, M}, {3, 3}, true, false, {100, 3, true}},
        {"very loose: r 1000, badness 100",
         fit_of(900, 100, 66, 2),
         1000,
         {5, N},
         {3, 3},
         false,
         false,
         {12100, 3, true}},
        {"decent: r 500, badness 12", fit_of(950, 100, 66, 2), 1000, {5, N}, {}, false, false, {484, 1, true}},
        {"loose: r 510, badness 13", fit_of(949, 100, 66, 2), 1000, {5, N}, {}, false, false, {529, 2, true}},
        {"cannot stretch", fit_of(900, 0, 0, 0), 1000, {5, N}, {3, 3}, false, false, {10010 * 10010, 3, true}},
        {"overfull without shrink", fit_of(1001, 100, 0, 1), 1000, {5, N}, {}, false, true, {0, 0, false}},
        {"no squeezing without justification", fit_of(1001, 100, 66, 2), 1000, {5, N}, {}, false, false, {0, 0, false}},
        {"justified lines may shrink", fit_of(1033, 100, 66, 2), 1000, {5, N}, {}, false, true, {484, 1, true}},
        {"tight: r -515, badness 13", fit_of(1034, 100, 66, 2), 1000, {5, N}, {}, false, true, {529, 0, true}},
        {"shrinking past the spaces", fit_of(1067, 100, 66, 2), 1000, {5, N}, {}, false, true, {0, 0, false}},
        {"a shrunk mandatory line pays its badness",
         fit_of(1033, 100, 66, 2),
         1000,
         {5, M},
         {},
         true,
         true,
         {484, 1, true}},
        {"hyphen with three letters each side",
         fit_of(1000, 100, 66, 2, true),
         1000,
         {5, H, 3, 3},
         {},
         false,
         false,
         {100 + 10000, 1, true}},
        {"hyphen leaving two letters",
         fit_of(1000, 100, 66, 2, true),
         1000,
         {5, H, 2, 7},
         {},
         false,
         false,
         {100 + 14400, 1, true}},
        {"hyphen leaving one letter each side",
         fit_of(1000, 100, 66, 2, true),
         1000,
         {5, H, 1, 1},
         {},
         false,
         false,
         {100 + 32400, 1, true}},
        {"hyphen with nothing either side",
         fit_of(1000, 100, 66, 2, true),
         1000,
         {5, H, 0, 0},
         {},
         false,
         false,
         {100 + 48400, 1, true}},
        {"two hyphenated lines",
         fit_of(1000, 100, 66, 2, true),
         1000,
         {5, H, 3, 3},
         {3, 1, true},
         false,
         false,
         {100 + 10000 + 3000, 1, true}},
        {"a dash after a hyphen",
         fit_of(1000, 100, 66, 2, true),
         1000,
         {5, N},
         {3, 1, true},
         false,
         false,
         {100 + 3000, 1, true}},
        {"very loose after tight",
         fit_of(900, 100, 66, 2),
         1000,
         {5, N},
         {3, 0},
         false,
         false,
         {12100 + 2000, 3, true}},
        {"very loose after loose", fit_of(900, 100, 66, 2), 1000, {5, N}, {3, 2}, false, false, {12100, 3, true}},
        {"emergency", fit_of(1000, 100, 66, 2), 1000, {5, E}, {}, false, false, {100 + 25000000, 1, true}},
        {"short last line", fit_of(100, 0, 0, 0), 1000, {5, M}, {3, 3}, true, false, {100 + 5000, 3, true}},
        {"a short last line that is also the first is free",
         fit_of(100, 0, 0, 0),
         1000,
         {5, M},
         {0, 3},
         true,
         false,
         {100, 3, true}},
        {"a last line with a space is free", fit_of(100, 10, 6, 1), 1000, {5, M}, {3, 3}, true, false, {100, 3, true}},
        {"a sixth of the line is not short", fit_of(1000, 0, 0, 0), 6000, {5, M}, {3, 3}, true, false, {100, 3, true}},
    };
    for (const Case& c : cases) {
        const LineCost got = linebreak::line_cost(c.fit, Length{c.available}, c.brk, c.prev, c.last, c.justify);
        EXPECT_EQ(got.feasible, c.want.feasible) << c.name;
        if (!c.want.feasible) continue;
        EXPECT_EQ(static_cast<std::uint64_t>(got.demerits), static_cast<std::uint64_t>(c.want.demerits)) << c.name;
        EXPECT_EQ(got.fitness, c.want.fitness) << c.name;
    }
}

// Greedy sets an over-long word alone, but optimal keeps "aa" on the line with the word of 1000:
// that line measures 1300 in a width of 500 and ends at 14. In the second case both lines come to
// exactly 600.
TEST(Optimal, Lines) {
    struct Case {
        const char* name;
        std::string text;
        std::int64_t width;
        bool justify;
        std::vector<std::size_t> ends;
    } cases[] = {
        {"one line", "aa bb cc", 5000, false, {8}},
        {"never wider than the line when avoidable", "aaa bb cc ddd", 600, false, {7, 13}},
        {"the least-bad overfull line", "aa bbbbbbbbbb cc", 500, false, {14, 16}},
        {"a mandatory break is always taken", "aa\nbb", 5000, false, {3, 5}},
    };
    for (const Case& c : cases) {
        const Fixture fx(c.text, c.width);
        const auto m = fx.measurer();
        const auto lines = linebreak::optimal(breaks::breakpoints(c.text, nullptr), m, c.justify);
        EXPECT_EQ(ends(lines), c.ends) << c.name;
    }
}

// "aaaa b" would fill 600 exactly, yet the break stays at the space, as both words fit a line
// whole. The word of 900 cannot fit 400, so it is cut at 4 and 8 and its last letter shares a line
// with b.
TEST(Optimal, EmergencyBreaksOnlyWhenNeeded) {
    struct Case {
        std::string text;
        std::int64_t width;
        std::vector<std::size_t> ends;
    } cases[] = {
        {"aaaa bbbbbb", 600, {5, 11}},
        {"aaaaaaaaa b", 400, {4, 8, 11}},
    };
    for (const Case& c : cases) {
        const Fixture fx(c.text, c.width);
        const auto m = fx.measurer();
        auto list = breaks::breakpoints(c.text, nullptr);
        breaks::add_emergency_points(list, m);
        EXPECT_EQ(ends(linebreak::optimal(list, m, false)), c.ends) << c.text;
    }
}

// Random paragraphs: words of 1 to 6 letters between single spaces, some
// hyphenation points and dashes, a random width and first indent.
struct Random {
    Fixture fx{"", 0};
    std::vector<Breakpoint> list;
};

// Text and breakpoints grow together, so the list is ascending, has no duplicates and ends with a
// mandatory point at the end of the text. The tests rely on that last point to close the final
// line.
Random random_paragraph(std::mt19937& rng) {
    Random out;
    std::string text;
    std::vector<Breakpoint> list;
    const int words = std::uniform_int_distribution<int>(1, 8)(rng);
    for (int w = 0; w < words; ++w) {
        const int len = std::uniform_int_distribution<int>(1, 6)(rng);
        const std::size_t start = text.size();
        for (int i = 0; i < len; ++i) text += static_cast<char>('a' + i);
        if (len >= 2 && rng() % 3 == 0) {
            // Neither side is left empty: a word of 4 splits as 1+3, 2+2 or 3+1. The remainder by
            // len - 1 needs the check for two letters above.
            const std::uint8_t left = static_cast<std::uint8_t>(1 + rng() % (len - 1));
            list.push_back({start + left, H, left, static_cast<std::uint8_t>(len - left)});
        }
        if (w + 1 < words) {
            text += rng() % 5 == 0 ? "-" : " ";
            list.push_back({text.size(), N});
        }
    }
    list.push_back({text.size(), M});
    out.fx = Fixture(text, std::uniform_int_distribution<std::int64_t>(200, 2000)(rng));
    out.fx.style.first_indent = Length{rng() % 2 ? 0 : 100};
    out.list = std::move(list);
    return out;
}

// The total of a break sequence, or nothing when a line of it is infeasible.
std::optional<unsigned __int128> total(const std::vector<Breakpoint>& seq, const linebreak::Measure& m, bool justify) {
    unsigned __int128 sum = 0;
    linebreak::PrevLine prev;
    for (std::size_t i = 0; i < seq.size(); ++i) {
        const LineFit f = m.fit(prev.pos, seq[i].pos, seq[i]);
        const LineCost c = linebreak::line_cost(f, m.available(static_cast<std::uint32_t>(i)), seq[i], prev,
                                                i + 1 == seq.size(), justify);
        if (!c.feasible) return std::nullopt;
        sum += c.demerits;
        // Carries this line into the score of the next, where a jump in fitness or a second
        // hyphenated line costs extra; a sequence can therefore only be scored from front to back.
        prev = {seq[i].pos, c.fitness, f.hyphenated};
    }
    return sum;
}

// Finds the true minimum by trying each subset of the optional breaks, then expects optimal to
// reach the same total. Break positions are not compared, so a tie between two sequences is no
// failure.
TEST(Optimal, LeastDemeritsOfEverySequence) {
    std::mt19937 rng(20261219);
    int checked = 0;
    for (int round = 0; round < 400; ++round) {
        const Random r = random_paragraph(rng);
        // Fourteen points leave 13 optional ones, or 8192 sequences per setting, and each further
        // point would double that.
        if (r.list.size() > 14) continue;
        const auto m = r.fx.measurer();
        for (const bool justify : {false, true}) {
            std::optional<unsigned __int128> best;
            const std::size_t free = r.list.size() - 1;
            for (std::uint32_t mask = 0; mask < (1u << free); ++mask) {
                std::vector<Breakpoint> seq;
                for (std::size_t i = 0; i < free; ++i)
                    if (mask & (1u << i)) seq.push_back(r.list[i]);
                seq.push_back(r.list.back());
                if (const auto t = total(seq, m, justify); t && (!best || *t < *best)) best = t;
            }
            // Without a feasible sequence there is no minimum to compare with; optimal may still
            // return lines, but total would reject them.
            if (!best) continue;
            std::vector<Breakpoint> got;
            std::size_t start = 0;
            for (const LineRange& l : linebreak::optimal(r.list, m, justify)) {
                EXPECT_EQ(l.start, start) << r.fx.text;
                start = l.end;
                got.push_back(l.brk);
            }
            EXPECT_EQ(start, r.fx.text.size()) << r.fx.text;
            const auto t = total(got, m, justify);
            ASSERT_TRUE(t.has_value()) << r.fx.text << " width " << r.fx.style.width.emu;
            EXPECT_EQ(static_cast<std::uint64_t>(*t), static_cast<std::uint64_t>(*best))
                << r.fx.text << " width " << r.fx.style.width.emu << " justify " << justify;
            ++checked;
        }
    }
    EXPECT_GT(checked, 100);
}

TEST(Greedy, EveryLineEndsAtTheLastOpportunityThatFits) {
    std::mt19937 rng(7);
    for (int round = 0; round < 400; ++round) {
        const Random r = random_paragraph(rng);
        const auto m = r.fx.measurer();
        const auto lines = linebreak::greedy(r.list, m);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back().end, r.fx.text.size());
        for (std::size_t n = 0; n < lines.size(); ++n) {
            const LineRange& l = lines[n];
            const std::int64_t room = m.available(static_cast<std::uint32_t>(n)).emu;
            // No later opportunity on this line fits; the chosen one fits unless none does.
            bool any_fits = false;
            for (const Breakpoint& b : r.list) {
                if (b.pos <= l.start) continue;
                const bool fits = m.fit(l.start, b.pos, b).width.emu <= room;
                // The chosen point is left out: if a shorter line fits, the chosen one must fit as
                // well, and if none does, it may be overfull.
                if (b.pos < l.end) any_fits |= fits;
                if (b.pos > l.end && l.brk.kind != M) {
                    EXPECT_FALSE(fits) << r.fx.text << " line " << n;
                }
                // The first point past the end settles it, since widths only grow from there: a
                // hyphen adds 50, but the next point is at least one letter of 100 further on.
                if (b.pos > l.end) break;
            }
            if (any_fits) {
                EXPECT_LE(m.fit(l.start, l.end, l.brk).width.emu, room) << r.fx.text << " line " << n;
            }
        }
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
