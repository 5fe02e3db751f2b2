// Window rules to and from the workbook's record, and through the workbook.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "book_support.h"
#include "oracle.h"
#include "tavrinel-vizaza/bridge/cond_record.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace book_test;
namespace cond = tavrinel_vizaza::cond;
using tavrinel_vizaza::grid::Range;

// Turns window rules into the workbook's fixed-size records with to_ffi and back with from_ffi.
// Some tests send the rules of every_kind through a real workbook or a saved file, where nothing
// may change. Others fill a record by hand, or write a rule too large for one, to pin down what is
// cut, clamped or replaced on the way. Rules built without a range cover rows 0 to 9 and columns 0
// to 1, which is A1:B10.
cond::CondRule over(cond::CondKind kind, Range r = Range::make(0, 0, 9, 1)) {
    return {.ranges = {r}, .kind = std::move(kind)};
}

// Each of the eleven kinds with every option it has set away from its default.
std::vector<cond::CondRule> every_kind() {
    // Thirteen rules for eleven kinds, as the colour scale and the data bar each come in two
    // forms. The order counts: the openpyxl test below expects its lines by position in this list.
    std::vector<cond::CondRule> rules;
    auto cell = over({cond::CellIs{.op = 1, .formula1 = "2", .formula2 = "10"}});
    cell.fill = 0xFFC7CE;
    cell.font = 0x9C0006;
    cell.bold = true;
    cell.stop_if_true = true;
    rules.push_back(cell);
    auto text = over({cond::ContainsText{"чай"}}, Range::make(0, 2, 9, 2));
    text.italic = true;
    text.fill = 0x00FF00;
    rules.push_back(text);
    rules.push_back(over({cond::Duplicates{}}));
    rules.push_back(over({cond::Unique{}}));
    // The lowest and highest points carry no number of their own, so their value stays 0; only the
    // percentile in the middle uses its 50.
    rules.push_back(over({cond::ColorScale{{{0, 0xF8696B, cond::POINT_LOWEST},
                                            {50, 0xFFEB84, cond::POINT_PERCENTILE},
                                            {0, 0x63BE7B, cond::POINT_HIGHEST}}}}));
    rules.push_back(
        over({cond::ColorScale{{{1.5, 0xFFFFFF, cond::POINT_NUMBER}, {90, 0x5A8AC6, cond::POINT_PERCENT}}}}));
    rules.push_back(over({cond::DataBar{0x638EC6}}));
    // A file's bar with its extension's look: right to left, the axis mid-cell.
    rules.push_back(over({cond::DataBar{0x63BE7B, cond::BarLook{0xC00000, 0x0000FF, true, cond::BarAxis::Middle}}}));
    rules.push_back(over({cond::Top10{.bottom = true, .percent = true, .rank = 15}}));
    rules.push_back(over({cond::Average{.std_dev = 2, .below = true, .equal = true}}));
    auto expr = over({cond::Expression{"$A1>5"}});
    expr.fill = 0xFFFF00;
    rules.push_back(expr);
    // The factory supplies the five thresholds, which the saved file shows as 0, 20, 40, 60 and 80
    // percent. Only the two flags are changed by hand.
    auto icons = cond::CondKind::icons("5Quarters");
    std::get<cond::IconSet>(icons.v).reverse = true;
    std::get<cond::IconSet>(icons.v).hide_value = true;
    rules.push_back(over(icons));
    rules.push_back(over({cond::TimePeriod{5}}));
    return rules;
}

TEST(CondRecord, EveryKindComesBackFromTheWorkbookAsWritten) {
    Book b = fresh();
    const auto rules = every_kind();
    std::vector<TavrinelCondRule> records;
    for (const auto& r : rules) records.push_back(cond::to_ffi(r));
    const auto set = b.set_cond_rules(0, records);
    ASSERT_TRUE(set) << set.error();
    const auto back = b.cond_rules(0);
    ASSERT_EQ(back.size(), rules.size());
    // The sizes were asserted equal just before, so back[i] stays in range.
    for (std::size_t i = 0; i < rules.size(); ++i) {
        const auto read = cond::from_ffi(back[i]);
        ASSERT_TRUE(read) << i;
        EXPECT_EQ(*read, rules[i]) << "rule " << i << " of kind " << rules[i].kind.tag();
    }
}

TEST(CondRecord, TextsAreCutAtACharacterBoundary) {
    // "ё" is two bytes: 254 ASCII bytes put one across byte 255.
    const std::string crossing = std::string(254, '1') + "ё" + std::string(44, '1');
    const struct {
        std::string formula;
        std::size_t stored;
    } cases[] = {
        {crossing, 254},
        {std::string(300, '1'), 255},
        {std::string(255, '1'), 255},
        {std::string(253, '1') + "ё" + "1", 255},
        {"=" + std::string(300, '1'), 255},
    };
    // After 253 digits the two bytes of "ё" fill bytes 254 and 255 exactly, so the letter stays
    // and the last digit goes. After 254 digits it would need byte 256, which holds the NUL, so it
    // is dropped whole and 254 bytes remain.
    for (const auto& c : cases) {
        const auto r = cond::to_ffi(over({cond::Expression{c.formula}}));
        EXPECT_EQ(std::strlen(r.text1), c.stored) << c.formula.size();
        EXPECT_EQ(r.text1[255], '\0');
    }
    // The shortened formula must still convert back, and as a clean prefix of the original with no
    // half letter at its end.
    const auto cut = cond::from_ffi(cond::to_ffi(over({cond::Expression{crossing}})));
    EXPECT_EQ(std::get<cond::Expression>(cut->kind.v).formula, crossing.substr(0, 254));
}

TEST(CondRecord, WritingDropsWhatTheRecordCannotHold) {
    cond::CondRule nine;
    for (std::uint32_t i = 0; i < 9; ++i) nine.ranges.push_back(Range::make(i, 0, i, 0));
    const auto r = cond::to_ffi(nine);
    // The record has room for eight ranges. The ninth, row 8, is lost without an error, so the
    // rule read back ends at row 7 and covers less than the one written.
    EXPECT_EQ(r.range_count, 8u);
    const auto back = cond::from_ffi(r);
    ASSERT_EQ(back->ranges.size(), 8u);
    EXPECT_EQ(back->ranges.back(), Range::make(7, 0, 7, 0));

    const auto four = cond::to_ffi(over({cond::ColorScale{{{1, 1, 2}, {2, 2, 2}, {3, 3, 2}, {4, 4, 2}}}}));
    // A fourth colour stop is left out in the same way, and the count says 3 so that a reader does
    // not look past the stored points.
    EXPECT_EQ(four.point_count, 3u);

    // A leading "=" is not part of the stored formula, so the rule read back differs.
    const auto eq = over({cond::Expression{"=A1>0"}});
    const auto eq_back = cond::from_ffi(cond::to_ffi(eq));
    EXPECT_EQ(std::string(cond::to_ffi(eq).text1), "A1>0");
    EXPECT_EQ(std::get<cond::Expression>(eq_back->kind.v).formula, "A1>0");
    EXPECT_NE(*eq_back, eq);

    const auto icons = cond::to_ffi(over(cond::CondKind::icons("3Arrows")));
    // An icon set keeps its thresholds in text2 as pairs of type and value parted by semicolons:
    // "3 33" is a point of type 3 at 33.
    EXPECT_EQ(std::string(icons.text2), "3 0;3 33;3 67");
    EXPECT_EQ(icons.point_count, 3u);
}

// A zeroed record with one range, whose zero corners mean the single cell A1. Tests then set just
// the fields they are about.
TavrinelCondRule record(std::uint32_t kind) {
    TavrinelCondRule r{};
    r.kind = kind;
    r.range_count = 1;
    return r;
}

TEST(CondRecord, ReadingMendsWhatTheWindowCannotShow) {
    auto bar = record(5);
    bar.point_count = 3;
    bar.point_types[0] = 2;
    bar.point_types[1] = 4;
    bar.point_values[0] = 7;
    bar.point_colors[0] = 0xAB123456;
    const auto bar_back = cond::from_ffi(bar);
    // Reading a bar keeps its colour, without the top byte, and ignores the points of the record.
    // Writing it again therefore puts lowest and highest in place of types 2 and 4, and 0 in place
    // of the 7.
    EXPECT_EQ(bar_back->kind, (cond::CondKind{cond::DataBar{0x123456}}));
    const auto rewritten = cond::to_ffi(*bar_back);
    EXPECT_EQ(rewritten.point_types[0], cond::POINT_LOWEST);
    EXPECT_EQ(rewritten.point_types[1], cond::POINT_HIGHEST);
    EXPECT_EQ(rewritten.point_values[0], 0.0);

    auto one = record(4);
    one.point_count = 1;
    one.point_types[0] = 0;
    one.point_types[1] = 1;
    one.point_colors[0] = 0xFF0000;
    one.point_colors[1] = 0x0000FF;
    one.point_colors[2] = 0x00FF00;
    // The record claims one point, but the scale comes back with two, the second taken from slot
    // 1. The colour in slot 2 stays unread.
    EXPECT_EQ(cond::from_ffi(one)->kind, (cond::CondKind{cond::ColorScale{{{0, 0xFF0000, 0}, {0, 0x0000FF, 1}}}}));

    auto icons = record(9);
    std::strcpy(icons.text1, "4Arrows");
    // Five pieces give four points, so a malformed piece does not spoil the rest. Extra spaces and
    // the plus sign are accepted, and the third point comes out as value 0 with type 3.
    std::strcpy(icons.text2, "3 0;  3 33  ;x;3;+4 25");
    const auto icons_back = cond::from_ffi(icons);
    const auto& set = std::get<cond::IconSet>(icons_back->kind.v);
    EXPECT_EQ(set.points, (std::vector<cond::ScalePoint>{{0, 0, 3}, {33, 0, 3}, {0, 0, 3}, {25, 0, 4}}));

    const struct {
        std::uint32_t kind, param;
        cond::CondKind want;
    } capped[] = {
        {10, 12, {cond::TimePeriod{9}}},
        {10, 9, {cond::TimePeriod{9}}},
        {0, 9, {cond::CellIs{.op = 7}}},
        {0, 7, {cond::CellIs{.op = 7}}},
        {7, 3, {cond::Average{.below = true, .equal = true}}},
        {6, 0, {cond::Top10{.rank = 0}}},
    };
    // A number past the end of its list is capped at the last entry: 12 becomes 9 for kind 10, and
    // 9 becomes 7 for kind 0. For kind 7 the number is a set of bits, so 3 means both below and
    // equal. A rank of 0 is kept as it is.
    for (const auto& c : capped) {
        auto r = record(c.kind);
        r.param = c.param;
        EXPECT_EQ(cond::from_ffi(r)->kind, c.want) << c.kind << " " << c.param;
    }
    // Kinds run from 0 to 10. A later number gives no rule at all, since guessing a kind would
    // change what the cells show.
    EXPECT_FALSE(cond::from_ffi(record(11)));
    EXPECT_FALSE(cond::from_ffi(record(0xFFFFFFFF)));
}

// The workbook's name for a bar's own settings from the file goes back with
// the rule, beside the look bits, so a replacement keeps those settings.
TEST(CondRecord, ABarKeepsTheNameOfItsFileSettings) {
    for (const std::uint32_t kept : {0u, 1u, 0xABCDEu, 0xFFFFFFu}) {
        auto r = record(5);
        // The look bits sit in the low byte and the kept number in the 24 bits above it: 0xABCDE
        // gives 0xABCDE09. 0xFFFFFF is the largest number that fits, so it checks that no high bit
        // is lost.
        r.param = (1u << 3) | 1u | (kept << 8);
        const auto rule = cond::from_ffi(r);
        ASSERT_TRUE(rule);
        EXPECT_EQ(std::get<cond::DataBar>(rule->kind.v).kept, kept);
        EXPECT_EQ(cond::to_ffi(*rule).param, r.param) << kept;
    }
}

TEST(CondRecord, StandardDeviationsClampedAndTruncated) {
    const std::pair<double, std::uint8_t> cases[] = {
        {2.9, 2}, {-1, 0}, {7, 3}, {std::nan(""), 0}, {1e308, 3}, {-INFINITY, 0}, {0.99, 0},
    };
    // Values are held to 0 to 3 and lose their fraction, so 2.9 gives 2 and 7 gives 3. The bounds
    // must be applied before the conversion, because turning NaN or 1e308 into a small integer is
    // undefined in C++.
    for (const auto& [v, want] : cases) {
        auto r = record(7);
        r.point_values[0] = v;
        EXPECT_EQ(std::get<cond::Average>(cond::from_ffi(r)->kind.v).std_dev, want) << v;
    }
}

TEST(CondRecord, RangesNormalisedAndTextsDecoded) {
    auto r = record(1);
    // The count claims 20 ranges while eight are read back; trusting it would read beyond the
    // array.
    r.range_count = 20;
    r.ranges[0][0] = 9;
    r.ranges[0][1] = 3;
    r.ranges[0][2] = 2;
    r.ranges[0][3] = 1;
    std::memset(r.text1, 'a', sizeof r.text1);  // no NUL at all
    // The byte 0xFF cannot occur in UTF-8 and is read as U+FFFD, while the 255 letters after it
    // are kept. The decoded text is thus 258 bytes long, more than the field it came from.
    r.text1[0] = '\xFF';
    r.flags = cond::FLAG_FILL | cond::FLAG_FONT;
    r.fill_color = 0xFF00FF00;
    r.font_color = 0x01000001;
    const auto back = cond::from_ffi(r);
    ASSERT_EQ(back->ranges.size(), 8u);
    // The corners were stored as (9, 3) and (2, 1); reading sorts rows and columns separately, so
    // the top left comes first.
    EXPECT_EQ(back->ranges[0], Range::make(2, 1, 9, 3));
    EXPECT_EQ(std::get<cond::ContainsText>(back->kind.v).text, "\uFFFD" + std::string(255, 'a'));
    EXPECT_EQ(back->fill, 0x00FF00u);
    EXPECT_EQ(back->font, 0x000001u);

    auto empty = record(2);
    empty.range_count = 0;
    // No ranges is a valid rule with an empty list, not a failed read.
    EXPECT_TRUE(cond::from_ffi(empty)->ranges.empty());
}

TEST(CondRecord, EveryKindSavedReadsTheSameInOpenpyxl) {
    TAVRINEL_REQUIRE_REFERENCE(vizaza_test::have_python_module("openpyxl"), "python3-openpyxl");
    Book b = fresh();
    std::vector<TavrinelCondRule> records;
    for (const auto& r : every_kind()) records.push_back(cond::to_ffi(r));
    ASSERT_TRUE(b.set_cond_rules(0, records));
    TempDir dir;
    const auto path = dir / "cond.xlsx";
    ASSERT_TRUE(b.save_xlsx(path.string()));
    // A second reader checks the file, so a mistake made alike in writing and reading here would
    // still show.
    const auto lines = vizaza_test::run_reference("bridge/saved_cond_rules.py", read_file(path));
    // The number after the sheet name is the place in every_kind. The bar's extension look is not
    // part of these lines, so rules 7 and 8 differ only in colour.
    const std::vector<std::string> expected{
        "Лист1 1 A1:B10 cellIs notBetween stop 2|10 fill=FFC7CE font=9C0006 bold=1 italic=0",
        "Лист1 2 C1:C10 containsText containsText go NOT(ISERROR(SEARCH(\"чай\",C1))) text=чай period=- fill=00FF00 "
        "font=- bold=0 italic=1",
        "Лист1 3 A1:B10 duplicateValues - go - fill=- font=- bold=0 italic=0",
        "Лист1 4 A1:B10 uniqueValues - go - fill=- font=- bold=0 italic=0",
        "Лист1 5 A1:B10 colorScale - go - scale min:-/F8696B percentile:50.0/FFEB84 max:-/63BE7B",
        "Лист1 6 A1:B10 colorScale - go - scale num:1.5/FFFFFF percent:90.0/5A8AC6",
        "Лист1 7 A1:B10 dataBar - go - bar min:- max:- 638EC6",
        "Лист1 8 A1:B10 dataBar - go - bar min:- max:- 63BE7B",
        "Лист1 9 A1:B10 top10 - go - rank=15 bottom=1 percent=1 fill=- font=- bold=0 italic=0",
        "Лист1 10 A1:B10 aboveAverage - go - above=0 equal=1 std=2 fill=- font=- bold=0 italic=0",
        "Лист1 11 A1:B10 expression - go $A1>5 fill=FFFF00 font=- bold=0 italic=0",
        "Лист1 12 A1:B10 iconSet - go - icons 5Quarters reverse=1 show=0 percent:0.0 percent:20.0 percent:40.0 "
        "percent:60.0 percent:80.0",
        "Лист1 13 A1:B10 timePeriod - go "
        "AND(TODAY()-ROUNDDOWN(A1,0)>=(WEEKDAY(TODAY())),TODAY()-ROUNDDOWN(A1,0)<(WEEKDAY(TODAY())+7)) text=- "
        "period=lastWeek fill=- font=- bold=0 italic=0",
    };
    EXPECT_EQ(lines, expected);
}

}  // namespace TAVRINEL_FILE_LOCAL
