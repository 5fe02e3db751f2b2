#pragma once
// What a sheet's conditional-format rules make of the cells in view: each
// matching cell's combined look, the rules taken in priority order. The
// sheet is read through `Source`, so the evaluation needs no workbook.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <variant>
#include <vector>

#include "tavrinel-vizaza/model/cond_rule.h"
#include "tavrinel-vizaza/model/grid.h"

namespace tavrinel_vizaza::cond {

// Statistics of one rule read at most this many cells (empty ones count), so
// a rule over the whole sheet gathers in bounded time.
inline constexpr std::uint64_t MAX_STAT_CELLS = 200'000;
// Numbers closer than this are equal: typed 0.1 matches a computed 0.1.
inline constexpr double EQUAL_EPSILON = 1e-9;
// A block read of the sheet takes at most this many cells at once.
inline constexpr std::uint64_t READ_CHUNK_CELLS = 4096;

struct CondPaint {
    std::optional<std::uint32_t> fill;  // 0xRRGGBB
    std::optional<std::uint32_t> font;  // 0xRRGGBB
    std::optional<std::pair<std::string, std::uint8_t>> icon;
    std::optional<std::pair<float, std::uint32_t>> bar;  // fraction, 0xRRGGBB
    // A bar drawn with its extension's look: it spans `from` to `to` of the
    // cell's width (0 the left edge, 1 the right), in `bar`'s colour, beside
    // the axis where one stands.
    struct Span {
        float from = 0, to = 0;
        std::optional<float> axis;
        std::uint32_t axis_color = 0;
        bool operator==(const Span&) const = default;
    };
    std::optional<Span> bar_span;
    bool bold = false;
    bool italic = false;
    bool hide_value = false;
    bool operator==(const CondPaint&) const = default;
};

inline std::uint64_t cell_key(std::uint32_t row, std::uint32_t col) {
    return (std::uint64_t{row} << 32) | col;
}
using Paints = std::unordered_map<std::uint64_t, CondPaint>;

// Kernel value kinds: 0 empty, 1 number, 2 text, 3 logical, 4 error.
enum class Kind : std::uint8_t { Empty, Number, Text, Logical, Error };

struct Cell {
    Kind kind = Kind::Empty;
    double number = 0;
    std::string text;  // the displayed text
};

// The active sheet as the evaluation reads it.
class Source {
  public:
    virtual ~Source() = default;
    // One past the last used row and column.
    virtual std::pair<std::uint32_t, std::uint32_t> used() const = 0;
    // The rectangle's cells row by row; a failed read gives empty cells.
    virtual std::vector<Cell> block(const grid::Range& r) const = 0;
    // The same cells' kinds and numbers alone, their texts left empty: what
    // statistics over numbers read. A sheet without a cheaper read gives block's.
    virtual std::vector<Cell> values(const grid::Range& r) const { return block(r); }
    // Whether the formula of the sheet's rule `index` holds at the cell.
    virtual bool formula_hit(std::uint32_t index, std::uint32_t row, std::uint32_t col) const = 0;
};

// A rule's statistics over its ranges (clipped to the used area, capped).
struct Prep {
    std::vector<double> numbers;                            // ascending
    std::unordered_map<std::string, std::uint32_t> counts;  // lower-cased shown text
};

// Statistics kept from one frame to the next while the workbook's contents
// and each rule's ranges stay as they were: a frame gathers only what changed.
struct PrepCache {
    struct Entry {
        std::vector<grid::Range> ranges;
        std::uint32_t kind = 0;
        // Shared by the rules over the same ranges that read the same cells.
        std::shared_ptr<const Prep> prep;
    };
    std::uint64_t book = 0;
    std::uint64_t generation = 0;
    std::uint32_t sheet = 0;
    std::vector<std::optional<Entry>> entries;  // by rule position
    // The last frame's looks, given again while the view, the rules and the
    // clock's minute stay: formula rules need not ask the workbook again.
    struct Painted {
        grid::Range visible;
        std::uint64_t minute = 0;
        std::vector<CondRule> rules;
        Paints paints;
    };
    std::optional<Painted> painted;
    std::uint64_t painted_anew = 0;  // evaluations not answered by `painted`
    std::uint64_t gathered = 0;      // statistics read from the sheet
};

std::string lower(std::string_view text);
// The 17 icon-set names the workbook stores; any other paints as
// "3TrafficLights1".
std::string_view known_icon_set(std::string_view name);

// An operand of a cell-value rule: a number, else a lower-cased text.
using Operand = std::variant<double, std::string>;
// Trimmed, leading "=" dropped; a number, a cell of the sheet, a quoted
// text or the text itself.
Operand operand(std::string_view text, const Source& sheet);

// A rule's statistics, read as the Part's budget allows.
Prep gather(const CondRule& rule, const Source& sheet);

// The value a colour-scale point or icon threshold stands for.
double resolve(const ScalePoint& point, const std::vector<double>& numbers);
std::uint32_t scale_color(const std::vector<ScalePoint>& points, const std::vector<double>& numbers, double x);
std::uint8_t icon_index(const IconSet& set, const std::vector<double>& numbers, double x);

// The looks of the visible rectangle. `cache` may be null (nothing kept);
// `book` and `generation` name the contents it stays valid for, `minute`
// the clock the date rules read.
Paints evaluate(const std::vector<CondRule>& rules, const Source& sheet, const grid::Range& visible,
                PrepCache* cache = nullptr, std::uint64_t book = 0, std::uint64_t generation = 0,
                std::uint32_t sheet_index = 0, std::uint64_t minute = 0);

}  // namespace tavrinel_vizaza::cond
