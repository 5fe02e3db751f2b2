/*
 * Works out where rows and columns lie and turns cells, blocks and numbers into text. An Axis
 * keeps the sizes that differ from the default and the hidden indices; bring_up_to_date merges
 * both into a sorted index with running offsets, which offset_of and index_at_offset search in
 * opposite directions. That index is built on demand and dropped by set_size. The free functions
 * name cells, grow a box over merged cells, pack loose cells into rectangles and write CSV, TSV
 * and numbers; they share no state.
 */
#include "tavrinel-vizaza/model/grid.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace tavrinel_vizaza::grid {

Range Range::make(std::uint32_t row_a, std::uint32_t col_a, std::uint32_t row_b, std::uint32_t col_b) {
    return {std::min(row_a, row_b), std::min(col_a, col_b), std::max(row_a, row_b), std::max(col_a, col_b)};
}

// Repeats until a pass changes nothing, because a wider box can reach a merge that was passed over
// before. With the merges A2:A3 and B1:C2 in that order, A1:B1 first grows to A1:C2, and the
// second pass makes it A1:C3. The box never shrinks, so the loop ends.
Range grown_over(Range box, const std::vector<Range>& merges) {
    for (bool grew = true; grew;) {
        grew = false;
        for (const auto& m : merges) {
            if (m.first_row > box.last_row || m.last_row < box.first_row || m.first_col > box.last_col ||
                m.last_col < box.first_col)
                continue;
            const Range wider{std::min(box.first_row, m.first_row), std::min(box.first_col, m.first_col),
                              std::max(box.last_row, m.last_row), std::max(box.last_col, m.last_col)};
            if (wider != box) {
                box = wider;
                grew = true;
            }
        }
    }
    return box;
}

std::string Range::a1() const {
    std::string out = cell_name(first_row, first_col);
    if (first_row != last_row || first_col != last_col) {
        out += ':';
        out += cell_name(last_row, last_col);
    }
    return out;
}

// Index 25 gives "Z", 26 "AA" and 702 "AAA". The largest 32-bit value adds nothing. Letters come
// out last one first, hence the reversed copy; seven are enough for a 32-bit index, so the buffer
// holds them.
void append_col_name(std::string& out, std::uint32_t col) {
    if (col == std::numeric_limits<std::uint32_t>::max()) return;
    char letters[8];
    int n = 0;
    // Bijective: one more than the index, so that "Z" is followed by "AA".
    std::uint64_t v = std::uint64_t{col} + 1;
    while (v > 0) {
        v -= 1;
        letters[n++] = static_cast<char>('A' + v % 26);
        v /= 26;
    }
    while (n > 0) out += letters[--n];
}

std::string col_name(std::uint32_t col) {
    std::string out;
    append_col_name(out, col);
    return out;
}

// The sum is 64-bit so that the largest row index does not wrap to 0.
std::string cell_name(std::uint32_t row, std::uint32_t col) {
    std::string out;
    append_col_name(out, col);
    out += std::to_string(std::uint64_t{row} + 1);
    return out;
}

namespace {

// Converting a double outside the target's range is undefined, so both ends are cut off first. The
// negated test also sends NaN to 0.
std::uint32_t saturate(double v) {
    if (!(v > 0)) return 0;
    if (v >= 4294967295.0) return std::numeric_limits<std::uint32_t>::max();
    return static_cast<std::uint32_t>(v);
}

}  // namespace

AxisSignature Axis::signature() const {
    AxisSignature s{sizes.size(), hidden.size(), std::nullopt, std::nullopt};
    if (!sizes.empty()) s.last_sized = sizes.rbegin()->first;
    if (!hidden.empty()) s.last_hidden = *hidden.rbegin();
    return s;
}

// The signature covers counts and last keys, so a new value for an index already in `sizes` goes
// unnoticed; code that changes one must clear special.valid, as set_size does. With default 20,
// index 2 sized 50 and index 4 hidden, the indices are {2, 4} and the offsets {0, 30, 10}:
// offsets[k] sums the differences from the default over the first k entries.
void Axis::bring_up_to_date() const {
    auto now = signature();
    if (special.valid && special.signature == now) return;
    SpecialIndex& x = special;
    x.indices.clear();
    x.sizes.clear();
    x.offsets.clear();
    x.indices.reserve(sizes.size() + hidden.size());
    auto s = sizes.begin();
    auto h = hidden.begin();
    while (s != sizes.end() || h != hidden.end()) {
        std::uint32_t i;
        if (h == hidden.end() || (s != sizes.end() && s->first < *h)) {
            i = s->first;
            x.indices.push_back(i);
            x.sizes.push_back(s->second);
            ++s;
            continue;
        }
        // Hidden wins over a stored size: an index in both lists is entered once, with size 0, and
        // its size stays in `sizes`.
        i = *h;
        if (s != sizes.end() && s->first == i) ++s;
        x.indices.push_back(i);
        x.sizes.push_back(0);
        ++h;
    }
    x.offsets.resize(x.indices.size() + 1);
    x.offsets[0] = 0;
    for (std::size_t k = 0; k < x.sizes.size(); ++k)
        x.offsets[k + 1] = x.offsets[k] + (double{x.sizes[k]} - double{default_size});
    x.signature = now;
    x.valid = true;
}

double Axis::start_of(std::size_t k) const {
    return static_cast<double>(special.indices[k]) * double{default_size} + special.offsets[k];
}

float Axis::pos(std::uint32_t index) const {
    return static_cast<float>(offset_of(index));
}

// Counts the special indices before this one and corrects the default position by their sum. In
// the example at bring_up_to_date, index 5 lies at 5 * 20 + 10 = 110.
double Axis::offset_of(std::uint32_t index) const {
    bring_up_to_date();
    auto m = static_cast<std::size_t>(std::lower_bound(special.indices.begin(), special.indices.end(), index) -
                                      special.indices.begin());
    return static_cast<double>(index) * double{default_size} + special.offsets[m];
}

float Axis::size_of(std::uint32_t index) const {
    if (hidden.contains(index)) return 0;
    auto it = sizes.find(index);
    return it != sizes.end() ? it->second : default_size;
}

std::uint32_t Axis::index_at(float offset) const {
    return index_at_offset(offset);
}

// Finds the last special index starting at or before the offset, then counts default sizes from
// its end. In the same example, 95 is past index 2, which spans 40 to 90, so the answer is 3. At
// 110 the hidden index 4 has no width and is stepped over to 5.
std::uint32_t Axis::index_at_offset(double offset) const {
    if (!(offset > 0)) return 0;
    bring_up_to_date();
    const double x = offset;
    const double d = default_size;
    std::uint32_t result;
    std::size_t lo = 0;
    std::size_t hi = special.indices.size();
    while (lo < hi) {
        std::size_t mid = lo + (hi - lo) / 2;
        if (start_of(mid) <= x) {
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    if (lo == 0) {
        result = saturate(x / d);
    } else {
        std::size_t j = lo - 1;
        double start = start_of(j);
        double size = special.sizes[j];
        if (x < start + size) {
            result = special.indices[j];
        } else {
            double rest = saturate((x - start - size) / d);
            result = saturate(static_cast<double>(special.indices[j]) + 1 + rest);
        }
    }
    // An offset past the end gives the last index; an empty axis gives 0.
    return count == 0 ? 0 : std::min(result, count - 1);
}

void Axis::set_size(std::uint32_t index, float size) {
    special.valid = false;
    // Not a number is no size: the index goes back to the default.
    if (!std::isnan(size)) size = std::max(min_size, std::min(size, max_size));
    // A size within half a unit of the default is dropped rather than stored, which keeps the
    // special index short.
    if (std::isnan(size) || std::fabs(size - default_size) < 0.5f) {
        sizes.erase(index);
    } else {
        sizes[index] = size;
    }
}

namespace {

// A cell holding the separator, a quote or a line break is quoted and its quotes doubled: a"b
// becomes "a""b". With ';' as separator a tab needs no quoting, and the other way round.
void append_cell(std::string& out, std::string_view cell, char separator) {
    if (cell.find_first_of(separator == ';' ? "\n\r\";" : "\n\r\"\t") == std::string_view::npos) {
        out += cell;
        return;
    }
    out += '"';
    for (char c : cell) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

std::size_t block_size(const Block& rows) {
    std::size_t n = 0;
    for (const auto& row : rows)
        for (const auto& cell : row) n += cell.size() + 1;
    return n + rows.size() * 2;
}

void append_row(std::string& out, const std::vector<std::string>& row, char separator) {
    for (std::size_t i = 0; i < row.size(); ++i) {
        if (i > 0) out += separator;
        append_cell(out, row[i], separator);
    }
}

}  // namespace

// The last row is closed with a line break too, so an empty block gives a lone one; to_tsv puts
// breaks between rows only.
std::string to_csv(const Block& rows) {
    std::string out;
    out.reserve(block_size(rows) + 2);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        if (r > 0) out += "\r\n";
        append_row(out, rows[r], ';');
    }
    out += "\r\n";
    return out;
}

void append_tsv_cell(std::string& out, std::string_view cell) {
    append_cell(out, cell, '\t');
}

std::string to_tsv(const Block& rows) {
    std::string out;
    out.reserve(block_size(rows));
    for (std::size_t r = 0; r < rows.size(); ++r) {
        if (r > 0) out += '\n';
        append_row(out, rows[r], '\t');
    }
    return out;
}

// Rounds half away from zero on the exact binary value: 0.125 to two places gives "0,13", while
// 2.675, stored slightly below that, gives "2,67". Trailing zeros are dropped.
std::string format_ru_places(double x, std::uint16_t places) {
    if (!std::isfinite(x)) return std::string(NUM_ERROR);
    // The exact decimal expansion of a double has at most 1,074 fraction
    // digits and 309 integer ones, so rounding it by hand is exact.
    static constexpr int EXACT_DIGITS = 1'100;
    char buf[309 + 2 + EXACT_DIGITS];
    auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(x), std::chars_format::fixed, EXACT_DIGITS);
    std::string_view exact(buf, static_cast<std::size_t>(res.ptr - buf));
    auto point = exact.find('.');
    std::string digits(exact.substr(0, point));
    std::string_view frac = exact.substr(point + 1);
    std::size_t keep = std::min<std::size_t>(places, frac.size());
    digits += frac.substr(0, keep);
    if (keep < frac.size() && frac[keep] >= '5') {
        std::size_t i = digits.size();
        while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
        // A carry that runs through all digits needs a new leading one: 999.75 to no places turns
        // "999" into "1000". The split below counts from the right, so the extra digit falls into
        // the integer part.
        if (i == 0) {
            digits.insert(digits.begin(), '1');
        } else {
            ++digits[i - 1];
        }
    }
    std::string int_part = digits.substr(0, digits.size() - keep);
    std::string frac_part = digits.substr(digits.size() - keep);
    bool nonzero = digits.find_first_not_of('0') != std::string::npos;
    while (!frac_part.empty() && frac_part.back() == '0') frac_part.pop_back();

    std::string out;
    // A negative number that rounds to zero gets no minus sign.
    if (x < 0 && nonzero) out += '-';
    std::size_t lead = int_part.size() % 3 == 0 ? 3 : int_part.size() % 3;
    out.append(int_part, 0, lead);
    for (std::size_t i = lead; i < int_part.size(); i += 3) {
        out += "\u00a0";
        out.append(int_part, i, 3);
    }
    if (!frac_part.empty()) {
        out += ',';
        out += frac_part;
    }
    return out;
}

// Sorting puts duplicates side by side, where they are skipped, and lets neighbours in a row join
// into runs; runs with the same columns in successive rows then merge downwards. A1, B1, A2, B2
// and A3 give A1:B2 and A3.
std::vector<Range> cells_to_areas(std::vector<std::pair<std::uint32_t, std::uint32_t>> cells) {
    std::sort(cells.begin(), cells.end());
    std::vector<Range> runs;
    for (const auto& [row, col] : cells) {
        if (!runs.empty() && runs.back().first_row == row && runs.back().last_col + 1 == col)
            runs.back().last_col = col;
        else if (runs.empty() || !(runs.back().first_row == row && runs.back().last_col == col))
            runs.push_back(Range{row, col, row, col});
    }
    std::vector<Range> areas;
    std::map<std::pair<std::uint32_t, std::uint32_t>, std::size_t> open;  // column span -> area growing down
    for (const Range& r : runs) {
        const auto key = std::pair{r.first_col, r.last_col};
        auto at = open.find(key);
        if (at != open.end() && areas[at->second].last_row + 1 == r.first_row) {
            areas[at->second].last_row = r.first_row;
            continue;
        }
        // Replaces an area with the same columns that ended higher up; rows arrive in ascending
        // order, so that one can no longer grow.
        open[key] = areas.size();
        areas.push_back(r);
    }
    return areas;
}

}  // namespace tavrinel_vizaza::grid
