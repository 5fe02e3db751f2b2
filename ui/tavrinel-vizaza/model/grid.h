#pragma once
// The sheet's rectangles and the names of its columns and cells.

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace tavrinel_vizaza::grid {

// A sheet's size, fixed by the file format.
inline constexpr std::uint32_t ROWS = 1'048'576;
inline constexpr std::uint32_t COLS = 16'384;

struct Range {
    std::uint32_t first_row = 0;
    std::uint32_t first_col = 0;
    std::uint32_t last_row = 0;
    std::uint32_t last_col = 0;

    // Any two corners, in any order.
    static Range make(std::uint32_t row_a, std::uint32_t col_a, std::uint32_t row_b, std::uint32_t col_b);
    // "B2" for one cell, else "B2:D9"; whole columns keep their row numbers.
    std::string a1() const;

    bool operator==(const Range&) const = default;
};

// The box grown by every range of `merges` it touches, until none crosses
// its edge.
Range grown_over(Range box, const std::vector<Range>& merges);

// Bijective base 26: 0 is "A", 26 "AA"; the all-ones value gives "".
std::string col_name(std::uint32_t col);
void append_col_name(std::string& out, std::uint32_t col);
std::string cell_name(std::uint32_t row, std::uint32_t col);

// Detects edits made straight to an axis's tables: counts and largest keys.
struct AxisSignature {
    std::uint64_t size_count = 0;
    std::uint64_t hidden_count = 0;
    std::optional<std::uint32_t> last_sized;
    std::optional<std::uint32_t> last_hidden;
    bool operator==(const AxisSignature&) const = default;
};

// The exceptional indices with their running differences from the default.
// The sums are 64-bit, so a million odd sizes add up without drift.
struct SpecialIndex {
    std::vector<std::uint32_t> indices;
    std::vector<float> sizes;
    std::vector<double> offsets;  // one longer than indices
    AxisSignature signature;
    bool valid = false;
};

// The sizes of all rows, or all columns, of a sheet in unscaled grid pixels.
// Only sizes that differ from the default are stored; queries search them.
// Belongs to one thread: the queries rebuild `special` in place.
struct Axis {
    std::map<std::uint32_t, float> sizes;
    std::set<std::uint32_t> hidden;  // size 0 whatever `sizes` holds
    mutable SpecialIndex special;
    float default_size = 0;
    float min_size = 0;
    float max_size = 0;
    std::uint32_t count = 0;

    // Start of an index; index `count` gives the whole extent.
    float pos(std::uint32_t index) const;
    // The index whose span holds the offset; a boundary belongs to the index
    // starting there, so a hidden index is never the answer.
    std::uint32_t index_at(float offset) const;
    // Clamped to [min_size, max_size]; within 0.5 of the default it clears
    // the entry. Hiding is separate.
    void set_size(std::uint32_t index, float size);
    AxisSignature signature() const;
    // `pos` and `index_at` in 64 bits, exact for every start of a sheet.
    double offset_of(std::uint32_t index) const;
    std::uint32_t index_at_offset(double offset) const;
    // 0 when hidden, else the explicit size or the default.
    float size_of(std::uint32_t index) const;

  private:
    void bring_up_to_date() const;
    double start_of(std::size_t k) const;
};

// Cell texts by row; rows may differ in length.
using Block = std::vector<std::vector<std::string>>;

// ";" between cells, CR LF after every row (the CSV export's form).
std::string to_csv(const Block& rows);
// Tabs between cells, LF between rows and none after the last (the
// clipboard's form).
std::string to_tsv(const Block& rows);
// One cell as to_tsv writes it, for blocks held in another form.
void append_tsv_cell(std::string& out, std::string_view cell);

// What a number that is not finite shows in the Russian interface.
inline constexpr std::string_view NUM_ERROR = "#ЧИСЛО!";
// Decimal comma, U+00A0 between thousands, at most `places` decimals and no
// trailing zeros. Halfway values round away from zero, as the cells' own
// number formats round them.
std::string format_ru_places(double x, std::uint16_t places);

// Cells (row, column) as rectangles: each row's runs of adjoining columns,
// joined downwards while the next row has the very same run.
std::vector<Range> cells_to_areas(std::vector<std::pair<std::uint32_t, std::uint32_t>> cells);

}  // namespace tavrinel_vizaza::grid
