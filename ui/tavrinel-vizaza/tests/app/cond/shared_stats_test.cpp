// The looks over a real workbook, whose statistics read numbers alone and
// share one gathering between rules over the same ranges, against the same
// rules each gathered on its own from the full cell read, on seeded random
// sheets.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "app/app_support.h"
#include "tavrinel-vizaza/model/cond_menu.h"
#include "tavrinel-vizaza/model/cond_paint.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace app_test;
namespace cond = tavrinel_vizaza::cond;
namespace grid = tavrinel_vizaza::grid;
using cond::CondRule;

constexpr std::uint32_t ROWS = 60;
constexpr std::uint32_t COLS = 4;
constexpr std::uint32_t LAST_ROW = 1'048'575;

// The sheet through the cell read that makes every shown text, as before the
// numbers-only read: `values` is the default, the full block.
class FullRead final : public cond::Source {
  public:
    explicit FullRead(const App& a) : a_(a) {}
    std::pair<std::uint32_t, std::uint32_t> used() const override { return a_.book.used_range(0); }
    std::vector<cond::Cell> block(const grid::Range& r) const override {
        std::vector<cond::Cell> out;
        for (const auto& read : a_.book.range_cells(0, r.first_row, r.first_col, r.last_row, r.last_col)) {
            cond::Cell c;
            if (const double* n = std::get_if<double>(&read.value)) {
                c.kind = cond::Kind::Number;
                c.number = *n;
            } else if (std::holds_alternative<tavrinel_vizaza::book::TextValue>(read.value)) {
                c.kind = cond::Kind::Text;
            } else if (const bool* b = std::get_if<bool>(&read.value)) {
                c.kind = cond::Kind::Logical;
                c.number = *b ? 1 : 0;
            } else if (std::holds_alternative<tavrinel_vizaza::book::ErrorValue>(read.value)) {
                c.kind = cond::Kind::Error;
            }
            if (c.kind != cond::Kind::Empty) c.text = read.text;
            out.push_back(std::move(c));
        }
        return out;
    }
    bool formula_hit(std::uint32_t, std::uint32_t, std::uint32_t) const override { return false; }

  private:
    const App& a_;
};

// Blanks, texts in two cases, numbers, errors, logicals and dates under formats.
void fill(App& a, std::mt19937& rng) {
    const char* texts[] = {"мир", "Мир", "a", "A", "", "7"};
    for (std::uint32_t row = 0; row < ROWS; ++row)
        for (std::uint32_t col = 0; col < COLS; ++col) {
            std::string in;
            switch (rng() % 7) {
                case 0:
                    continue;
                case 1:
                    in = texts[rng() % std::size(texts)];
                    break;
                case 2:
                    in = std::to_string(int(rng() % 40) - 10);
                    break;
                case 3:
                    in = std::to_string(rng() % 100) + ".5";
                    break;
                case 4:
                    in = rng() % 2 ? "=1/0" : "TRUE";
                    break;
                case 5:
                    in = std::to_string(44'000 + rng() % 60);
                    ASSERT_TRUE(a.book.set_format(0, row, col, rng() % 2 ? "dd.mm.yyyy" : "0.00%"));
                    break;
                default:
                    in = "=A1*2";
                    break;
            }
            ASSERT_TRUE(a.book.set_input(0, row, col, in));
        }
}

cond::CondKind kind_of(std::uint32_t k, std::mt19937& rng) {
    switch (k % 7) {
        case 0:
            return {cond::Duplicates{}};
        case 1:
            return {cond::Unique{}};
        case 2:
            return {cond::default_scale()};
        case 3:
            return {cond::DataBar{0x638EC6}};
        case 4:
            return {cond::Top10{rng() % 2 == 0, rng() % 2 == 0, 1 + static_cast<std::uint32_t>(rng() % 12)}};
        case 5:
            return {cond::Average{static_cast<std::uint8_t>(rng() % 3), rng() % 2 == 0, rng() % 2 == 0}};
        default:
            return cond::CondKind::icons("3Arrows");
    }
}

// Ranges of a few kinds, several rules landing on each: a block, whole
// columns, a block past the used area, and two areas at once.
std::vector<grid::Range> ranges_of(std::uint32_t k) {
    switch (k % 4) {
        case 0:
            return {{2, 0, 40, 2}};
        case 1:
            return {{0, 1, LAST_ROW, 3}};
        case 2:
            return {{500, 0, 900, 3}};
        default:
            return {{0, 0, 9, 0}, {0, 3, LAST_ROW, 3}};
    }
}

TEST(CondSharedStats, LooksEqualEachRuleGatheredAloneFromTheFullRead) {
    for (std::uint32_t seed = 0; seed < 12; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        App a = blank_app();
        std::mt19937 rng(seed);
        fill(a, rng);
        std::vector<CondRule> rules;
        for (std::uint32_t k = 0; k < 14; ++k) {
            CondRule r;
            r.ranges = ranges_of(static_cast<std::uint32_t>(rng() % 4));
            r.kind = kind_of(static_cast<std::uint32_t>(rng()), rng);
            r.fill = 0xFFC7CE;
            r.stop_if_true = rng() % 5 == 0;
            rules.push_back(std::move(r));
        }
        ASSERT_FALSE(a.store_conds(0, rules));
        const grid::Range visible{0, 0, ROWS + 5, COLS + 1};
        const cond::Paints now = a.cond_paints(visible);
        const FullRead full(a);
        const cond::Paints before = cond::evaluate(a.cond_rules[0], full, visible);
        EXPECT_EQ(now, before);
        // Each kept gathering is the rule's own, read cell by cell with texts.
        ASSERT_EQ(a.cond_prep.entries.size(), a.cond_rules[0].size());
        for (std::size_t i = 0; i < a.cond_rules[0].size(); ++i) {
            const auto& entry = a.cond_prep.entries[i];
            if (!entry) continue;
            const cond::Prep alone = cond::gather(a.cond_rules[0][i], full);
            EXPECT_EQ(entry->prep->numbers, alone.numbers) << "rule " << i;
            EXPECT_EQ(entry->prep->counts, alone.counts) << "rule " << i;
        }
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
