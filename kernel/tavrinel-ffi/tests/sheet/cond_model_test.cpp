// Looks of generated sheets and rules against a python3 model of the rules
// written on its own, with numpy's percentiles, means and deviations.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "book_support.h"
#include "support.h"
#include "tavrinel-ffi/sheet/handle.h"
#include "tavrinel-ffi/sheet/sheet_cond.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace book_test;
namespace sc = tavrinel_ffi::sheet_cond;

// Replays the dumped file. A "case" line opens a case, and the "cell", "rule" and "look" lines
// after it belong to that case, so their order in the dump matters. Rule lines are evaluated as
// Python dictionaries. looks_of visits only stored cells inside the area but takes its statistics
// from the whole ranges of a rule. A look present on one side only is a fault, and bar lengths may
// differ by less than 1e-9. The summary comes first, then at most 20 faults.
constexpr char MODEL[] = R"PY(
import math
import sys

import numpy as np


def rank(v):
    return {"n": 0, "t": 1, "b": 2}[v[0]]


def compare(a, b):
    if a[0] == "n" and b[0] == "n":
        return (a[1] > b[1]) - (a[1] < b[1])
    if a[0] == "t" and b[0] == "t":
        x, y = a[1].lower(), b[1].lower()
        return (x > y) - (x < y)
    if a[0] == "b" and b[0] == "b":
        return (a[1] > b[1]) - (a[1] < b[1])
    return (rank(a) > rank(b)) - (rank(a) < rank(b))


def key(v):
    if v[0] == "n":
        return ("n", repr(v[1]))
    if v[0] == "t":
        return ("t", v[1].lower())
    return ("b", v[1])


def threshold(kind, value, s):
    lo = float(s[0]) if len(s) else 0.0
    hi = float(s[-1]) if len(s) else 0.0
    if kind == 0:
        return lo
    if kind == 1:
        return hi
    if kind == 2:
        return value
    if kind == 3:
        return lo + value * (hi - lo) / 100
    if not len(s):
        return 0.0
    return float(np.percentile(s, min(max(value, 0.0), 100.0)))


def away(x):
    return math.floor(x + 0.5) if x >= 0 else -math.floor(-x + 0.5)


def looks_of(case):
    cells, rules, area = case["cells"], case["rules"], case["area"]
    out, stopped = {}, set()

    def numbers(rule):
        got = []
        for (r1, c1, r2, c2) in rule["ranges"]:
            for (r, c) in sorted(cells):
                if r1 <= r <= r2 and c1 <= c <= c2 and cells[(r, c)][0] == "n":
                    got.append(cells[(r, c)][1])
        return np.array(got, dtype=float)

    def merge(cell, fill, font, bold, bar):
        e = out.setdefault(cell, {"fill": None, "font": None, "bold": False, "bar": None})
        if e["fill"] is None:
            e["fill"] = fill
        if e["font"] is None:
            e["font"] = font
        e["bold"] = e["bold"] or bold
        if e["bar"] is None:
            e["bar"] = bar

    for rule in rules:
        listed = set()
        for (r1, c1, r2, c2) in rule["ranges"]:
            for (r, c) in cells:
                if max(r1, area[0]) <= r <= min(r2, area[2]) and max(c1, area[1]) <= c <= min(c2, area[3]):
                    listed.add((r, c))
        k = rule["kind"]
        xs = numbers(rule)
        s = np.sort(xs)
        for cell in sorted(listed):
            if cell in stopped:
                continue
            v = cells[cell]
            fill, bar, hit = rule["fill"], None, False
            if k == 0:
                op, a, b = rule["op"], ("n", rule["f1"]), ("n", rule["f2"])
                if v[0] == "n" or v[0] == "t" or v[0] == "b":
                    if op in (0, 1):
                        lo, hi = (b, a) if compare(a, b) > 0 else (a, b)
                        inside = compare(v, lo) >= 0 and compare(v, hi) <= 0
                        hit = inside if op == 0 else not inside
                    else:
                        o = compare(v, a)
                        hit = [o == 0, o != 0, o > 0, o < 0, o >= 0, o <= 0][op - 2]
            elif k in (2, 3):
                counts = {}
                for (r1, c1, r2, c2) in rule["ranges"]:
                    for (r, c), w in cells.items():
                        if r1 <= r <= r2 and c1 <= c <= c2:
                            counts[key(w)] = counts.get(key(w), 0) + 1
                n = counts.get(key(v), 0)
                hit = n >= 2 if k == 2 else n <= 1
            elif v[0] != "n":
                hit = False
            elif k == 4:
                if len(rule["points"]) < 2:
                    continue
                th = [threshold(t, x, s) for (t, x, _) in rule["points"]]
                cols = [col for (_, _, col) in rule["points"]]
                x = v[1]
                if x <= th[0]:
                    fill = cols[0]
                elif x >= th[-1]:
                    fill = cols[-1]
                else:
                    seg = 0
                    for i in range(len(th) - 1):
                        if x <= th[i + 1]:
                            seg = i
                            break
                    f = (x - th[seg]) / (th[seg + 1] - th[seg]) if th[seg + 1] > th[seg] else 0.0
                    f = min(max(f, 0.0), 1.0)
                    fill = 0
                    for shift in (16, 8, 0):
                        a, b = (cols[seg] >> shift) & 255, (cols[seg + 1] >> shift) & 255
                        fill |= int(min(max(away(a + (b - a) * f), 0), 255)) << shift
                hit = True
            elif k == 5:
                lo = threshold(rule["min"][0], rule["min"][1], s)
                hi = threshold(rule["max"][0], rule["max"][1], s)
                length = min(max((v[1] - lo) / (hi - lo), 0.0), 1.0) * 0.8 + 0.1 if hi > lo else 0.9
                bar, fill, hit = (length, rule["bar"]), rule["fill"], True
            elif k == 6:
                if not len(s):
                    continue
                order = s if rule["bottom"] else s[::-1]
                n = rule["rank"] if not rule["percent"] else max(1, rule["rank"] * len(s) // 100)
                t = order[max(min(len(s), n) - 1, 0)]
                hit = v[1] <= t if rule["bottom"] else v[1] >= t
            elif k == 7:
                if not len(xs):
                    continue
                mean, d = float(np.mean(xs)), rule["sd"] * float(np.std(xs))
                x = v[1]
                if rule["below"]:
                    hit = x <= mean - d if rule["equal"] else x < mean - d
                else:
                    hit = x >= mean + d if rule["equal"] else x > mean + d
            if hit:
                merge(cell, fill, rule["font"], rule["bold"], bar)
                if rule["stop"] and k not in (4, 5):
                    stopped.add(cell)
    return out


def main():
    faults, cases, case, compared = [], [], None, 0
    for line in open(sys.argv[1], encoding="utf-8"):
        w = line.rstrip("\n").split("\t")
        if w[0] == "case":
            case = {"name": w[1], "area": tuple(map(int, w[2:6])), "cells": {}, "rules": [], "looks": {}}
            cases.append(case)
        elif w[0] == "cell":
            r, c = int(w[1]), int(w[2])
            case["cells"][(r, c)] = (w[3], float(w[4]) if w[3] == "n" else w[4] if w[3] == "t" else w[4] == "1")
        elif w[0] == "rule":
            rule = eval(w[1])
            case["rules"].append(rule)
        elif w[0] == "look":
            r, c = int(w[1]), int(w[2])
            fill = None if w[3] == "-" else int(w[3])
            font = None if w[4] == "-" else int(w[4])
            bar = None if w[6] == "-" else (float(w[6]), int(w[7]))
            case["looks"][(r, c)] = {"fill": fill, "font": font, "bold": w[5] == "1", "bar": bar}
    for case in cases:
        want = looks_of(case)
        got = case["looks"]
        for cell in sorted(set(want) | set(got)):
            compared += 1
            a, b = got.get(cell), want.get(cell)
            same = a is not None and b is not None and a["fill"] == b["fill"] and a["font"] == b["font"] and \
                a["bold"] == b["bold"] and (a["bar"] is None) == (b["bar"] is None) and \
                (a["bar"] is None or (abs(a["bar"][0] - b["bar"][0]) < 1e-9 and a["bar"][1] == b["bar"][1]))
            if not same:
                faults.append(f"{case['name']} {cell}: kernel {a}, model {b}")
    print(f"{len(cases)} cases, {len(faults)} faults, {compared} looks")
    for f in faults[:20]:
        print(f)


main()
)PY";

// One generator per case: the seed alone fixes the sheet, the area and the rules, so a reported
// fault can be reproduced from its case name.
struct Generator {
    std::mt19937 rng;
    explicit Generator(unsigned seed) : rng(seed) {}
    // Gives 0 to n - 1, so n must be at least 1.
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }
    // Multiples of one half with both ends included: half(-3, 12) draws 0 to 30, halves it and
    // adds -3, giving -3 to 12. Halves are exact in binary, so equal values really compare equal.
    double half(int lo, int hi) { return below((hi - lo) * 2 + 1) / 2.0 + lo; }
};

std::string number_text(double x) {
    std::ostringstream s;
    // 17 significant digits bring a double back unchanged when it is parsed. std::to_string would
    // stop at six decimals, too coarse for the 1e-9 comparison of bar lengths.
    s.precision(17);
    s << x;
    return s.str();
}

TEST(CondLooks, GeneratedSheetsAgreeWithAnIndependentModel) {
    TAVRINEL_REQUIRE_REFERENCE(ffi_test::have_python(), "python3");
    ffi_test::TempDir dir;
    // The cases of all seeds collect in one text, so Python starts once and not a thousand times.
    std::string dump;
    constexpr uint32_t ROWS = 12, COLS = 4;
    for (unsigned seed = 0; seed < 1000; ++seed) {
        Generator g(seed);
        Book b;
        // The area asked for is drawn apart from the ranges of the rules. Rules therefore reach
        // outside it, and the kernel must still count the numbers there.
        const uint32_t r1 = g.below(ROWS), c1 = g.below(COLS);
        // The remainder ROWS - r1 is at least 1, which below() needs, and the second corner never
        // precedes the first.
        const uint32_t r2 = r1 + g.below(ROWS - r1), c2 = c1 + g.below(COLS - c1);
        // The fields are split at tabs, and the four after the name become the area.
        dump += "case\t" + std::to_string(seed) + "\t" + std::to_string(r1) + "\t" + std::to_string(c1) + "\t" +
                std::to_string(r2) + "\t" + std::to_string(c2) + "\n";
        // Two pairs differ only in case and must count as equal. The text "1" must stay apart from
        // the number 1.
        const char* texts[] = {"a", "A", "bB", "Bb", "1", "zz"};
        for (uint32_t r = 0; r < ROWS; ++r)
            for (uint32_t c = 0; c < COLS; ++c) {
                // Of ten outcomes, two leave no cell, six give a number, one a text and one a
                // truth value.
                const int what = g.below(10);
                std::string input, line;
                if (what < 2) continue;  // no cell
                if (what < 8) {
                    // There are only 31 possible values for up to 48 cells, so duplicates and ties
                    // are common.
                    const double x = g.half(-3, 12);
                    input = number_text(x);
                    line = "n\t" + input;
                } else if (what < 9) {
                    const char* t = texts[g.below(6)];
                    // The apostrophe enters the rest as text, which keeps "1" from becoming a
                    // number. The dump carries the text without it.
                    input = std::string("'") + t;
                    line = std::string("t\t") + t;
                } else {
                    const bool v = g.below(2) == 1;
                    input = v ? "TRUE" : "FALSE";
                    line = std::string("b\t") + (v ? "1" : "0");
                }
                ASSERT_EQ(tavrinel_book_set_input(b, 0, r, c, input.c_str()), 0) << input;
                dump += "cell\t" + std::to_string(r) + "\t" + std::to_string(c) + "\t" + line + "\n";
            }
        const int rule_count = 1 + g.below(4);
        for (int i = 0; i < rule_count; ++i) {
            TavrinelCondRule r;
            // Fields that a kind does not set below stay zero, and both texts start out empty.
            std::memset(&r, 0, sizeof r);
            // Only kinds that looks_of has a branch for. Kinds 1, 8, 9 and 10 are not generated.
            const uint32_t kinds[] = {0, 2, 3, 4, 5, 6, 7};
            r.kind = kinds[g.below(7)];
            // Two ranges may overlap. The model then takes a shared cell once per range, so a
            // value in the overlap can be a duplicate of itself, and the kernel has to agree.
            r.range_count = 1 + g.below(2);
            std::string ranges = "[";
            for (uint32_t k = 0; k < r.range_count; ++k) {
                const uint32_t a = g.below(ROWS), bb = g.below(COLS), c = g.below(ROWS), d = g.below(COLS);
                // The kernel receives the corners as drawn, in either order, while the model gets
                // them sorted. Agreement therefore also needs the kernel to normalise ranges.
                r.ranges[k][0] = a;
                r.ranges[k][1] = bb;
                r.ranges[k][2] = c;
                r.ranges[k][3] = d;
                ranges += "(" + std::to_string(std::min(a, c)) + "," + std::to_string(std::min(bb, d)) + "," +
                          std::to_string(std::max(a, c)) + "," + std::to_string(std::max(bb, d)) + "),";
            }
            ranges += "]";
            // A rule may end up with no fill, font colour or bold at all. A cell it hits still
            // gets an entry in the model, and a missing one on the kernel's side is a fault.
            const bool stop = g.below(3) == 0, bold = g.below(2) == 0, has_fill = g.below(4) != 0,
                       has_font = g.below(2) == 0;
            const uint32_t fill = g.below(1 << 24), font = g.below(1 << 24);
            // Bit 0 is bold, 5 the font colour, 6 the fill and 7 stop.
            r.flags = (bold ? 1u : 0u) | (stop ? 1u << 7 : 0u) | (has_fill ? 1u << 6 : 0u) | (has_font ? 1u << 5 : 0u);
            // Both colours are stored even when their flag is off. The model then sees None, so
            // the kernel must go by the flag and not by the field.
            r.fill_color = fill;
            r.font_color = font;
            // The dictionary stays open here. The switch appends the keys of the kind, and the
            // closing brace follows after it.
            std::string py = "{'kind':" + std::to_string(r.kind) + ",'ranges':" + ranges +
                             ",'stop':" + (stop ? "True" : "False") + ",'bold':" + (bold ? "True" : "False") +
                             ",'fill':" + (has_fill ? std::to_string(fill) : "None") +
                             ",'font':" + (has_font ? std::to_string(font) : "None");
            // "(type,value" of a point; the caller closes it.
            auto point = [&](uint8_t& type, double& value) {
                // Types are 0 lowest, 1 highest, 2 a number, 3 a percentage of the span and 4 a
                // percentile, as threshold() in the model reads them.
                type = static_cast<uint8_t>(g.below(5));
                // A plain number is drawn from the same span as the cells. The other types draw 0
                // to 100.
                value = type == 2 ? g.half(-3, 12) : g.half(0, 100);
                // Lowest and highest take no value. The model is handed 0, while the rule keeps
                // the random one, which must have no effect.
                py += "(" + std::to_string(type) + "," + number_text(type <= 1 ? 0 : value);
            };
            switch (r.kind) {
                case 0: {
                    r.param = g.below(8);
                    // The first operand may be the larger one. For operators 0 and 1 the model
                    // swaps them, so 10 and 1 mean the same as 1 and 10.
                    const double f1 = g.half(-3, 12), f2 = g.half(-3, 12);
                    std::strcpy(r.text1, number_text(f1).c_str());
                    // The second operand is filled in for every operator, though the model uses it
                    // only for 0 and 1.
                    std::strcpy(r.text2, number_text(f2).c_str());
                    py += ",'op':" + std::to_string(r.param) + ",'f1':" + number_text(f1) + ",'f2':" + number_text(f2);
                    break;
                }
                case 4: {
                    // Points are drawn independently, so thresholds can be out of order. With 6, 2
                    // and 10 and a cell of 8, the first segment whose upper end reaches 8 is the
                    // second, and the fraction is (8 - 2) / (10 - 2) = 0.75.
                    r.point_count = 2 + g.below(2);
                    py += ",'points':[";
                    for (uint32_t k = 0; k < r.point_count; ++k) {
                        r.point_colors[k] = g.below(1 << 24);
                        point(r.point_types[k], r.point_values[k]);
                        // Completes the tuple that point() left open. Python accepts the trailing
                        // comma inside the list.
                        py += "," + std::to_string(r.point_colors[k]) + "),";
                    }
                    py += "]";
                    break;
                }
                case 5:
                    py += ",'min':";
                    // The minimum may come out at or above the maximum. The model then gives every
                    // number a length of 0.9.
                    point(r.point_types[0], r.point_values[0]);
                    py += "),'max':";
                    point(r.point_types[1], r.point_values[1]);
                    py += ")";
                    // The bar has a colour of its own in the first point. The fill colour of the
                    // rule still applies beside it.
                    r.point_colors[0] = g.below(1 << 24);
                    py += ",'bar':" + std::to_string(r.point_colors[0]);
                    break;
                case 6: {
                    const bool bottom = g.below(2) == 0, percent = g.below(2) == 0;
                    // A percentage is rounded down but gives at least one place: 30% of 5 numbers
                    // is 1. A plain rank above the count of numbers is cut to that count, so all
                    // of them hit.
                    r.param = percent ? 1 + g.below(100) : 1 + g.below(6);
                    // Bit 8 asks for the lowest values and bit 9 reads the rank as a percentage.
                    r.flags |= (bottom ? 1u << 8 : 0u) | (percent ? 1u << 9 : 0u);
                    py += ",'rank':" + std::to_string(r.param) + ",'bottom':" + (bottom ? "True" : "False") +
                          ",'percent':" + (percent ? "True" : "False");
                    break;
                }
                case 7: {
                    // Bit 0 means below the average, bit 1 lets a value equal to the limit count.
                    r.param = g.below(4);
                    // The number of standard deviations from the mean, 0 to 2. numpy's std is the
                    // population deviation by default.
                    r.point_values[0] = g.below(3);
                    py += ",'below':" + std::string(r.param & 1 ? "True" : "False") +
                          ",'equal':" + (r.param & 2 ? "True" : "False") + ",'sd':" + number_text(r.point_values[0]);
                    break;
                }
                // Kinds 2 and 3, duplicate and unique values, need nothing beyond the ranges and
                // the look.
                default:
                    break;
            }
            py += "}";
            // Rules are added in the order they are dumped. The order decides the result, since
            // the first fill and font colour win and a stop shuts out later rules.
            ASSERT_EQ(tavrinel_book_cond_add(b, 0, &r), 0) << last();
            dump += "rule\t" + py + "\n";
        }
        // Runs once all rules are in. An absent part is written as "-", and the model reads the
        // bar colour only when the length is not "-".
        for (const auto& [cell, look] : sc::cond_looks(*b.b, 0, {r1, c1, r2, c2})) {
            dump += "look\t" + std::to_string(cell.row) + "\t" + std::to_string(cell.col) + "\t" +
                    (look.fill ? std::to_string(*look.fill) : "-") + "\t" +
                    (look.font_color ? std::to_string(*look.font_color) : "-") + "\t" + (look.bold ? "1" : "0") + "\t" +
                    (look.bar ? number_text(look.bar->length) : "-") + "\t" +
                    (look.bar ? std::to_string(look.bar->color) : "-") + "\n";
        }
    }
    const auto path = dir / "cases.tsv";
    ffi_test::write_file(path, dump);
    const std::string out = ffi_test::python(MODEL, {path.string()}, dir);
    // With position 0, rfind tests whether the output starts with this text. On a mismatch the
    // message shows the listed faults.
    EXPECT_EQ(out.rfind("1000 cases, 0 faults, ", 0), 0u) << out;
    // Most cases style some cells: the comparison is not empty.
    EXPECT_GT(std::stoul(out.substr(out.rfind(", ") + 2)), 1000u) << out;
}

}  // namespace TAVRINEL_FILE_LOCAL
