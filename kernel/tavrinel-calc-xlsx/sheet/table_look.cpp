/*
 * Works out what one table cell is painted with, by either of two routes. A built-in style's name
 * becomes three colours: a family and number are read from it, the number picks an accent, and the
 * band is a tint. A custom style is instead layered part by part over the cell, later layers
 * replacing earlier ones. Both routes take the table's corners as inclusive and return an empty
 * look for a cell outside them.
 */
#include "tavrinel-calc-xlsx/sheet/table_look.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>

namespace tavrinel_calc_xlsx::table_look {

namespace {

constexpr std::uint32_t ACCENTS[] = {0x000000, 0x4472C4, 0xED7D31, 0xA5A5A5, 0xFFC000, 0x5B9BD5, 0x70AD47};

enum class Family { Light, Dark, Medium };

// The whole text must be a decimal number after at most one plus sign, which from_chars would not
// take itself. Empty, trailing or overflowing input gives nothing.
std::optional<std::uint64_t> style_number(std::string_view digits) {
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    if (digits.empty()) return std::nullopt;
    std::uint64_t n = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return n;
}

// Moves each channel the share t of its way to white: 0x44 (68) at 0.8 gives 217.6, rounded to 218
// (0xDA).
std::uint32_t tinted(std::uint32_t base, double t) {
    std::uint32_t out = 0;
    for (int shift : {16, 8, 0}) {
        const double c = static_cast<double>((base >> shift) & 0xFF);
        const double v = (255.0 - c) * t + c;
        const auto channel = std::min<std::uint32_t>(255, static_cast<std::uint32_t>(std::round(v)));
        out |= channel << shift;
    }
    return out;
}

}  // namespace

Look table_look(std::string_view name) {
    Family family = Family::Medium;
    std::uint64_t n = 2;
    const auto match = [&](std::string_view prefix, std::size_t least, Family f) {
        if (name.size() < least || !name.starts_with(prefix)) return false;
        // A matching prefix ends the search even when the number is unreadable, so
        // TableStyleLightX keeps the defaults, Medium 2.
        if (const auto number = style_number(name.substr(prefix.size()))) {
            family = f;
            n = *number;
        }
        return true;
    };
    match("TableStyleLight", 16, Family::Light) || match("TableStyleDark", 15, Family::Dark) ||
        match("TableStyleMedium", 17, Family::Medium);
    // Numbers cycle through the seven accents, so 2, 9 and 16 share index 1; the test for 0 keeps
    // n - 1 from wrapping.
    const std::size_t i = n == 0 ? 0 : static_cast<std::size_t>((n - 1) % 7);
    const std::uint32_t accent = ACCENTS[i];
    switch (family) {
        case Family::Light: {
            // Accent 0 is black, so its band is tinted from a grey instead.
            const std::uint32_t base = i == 0 ? 0x808080 : accent;
            if (n >= 8 && n <= 14) return {accent, 0xFFFFFF, tinted(base, 0.85)};
            return {0xFFFFFF, 0x000000, tinted(base, 0.85)};
        }
        case Family::Dark:
            return {0x000000, 0xFFFFFF, tinted(i == 0 ? 0x404040 : accent, 0.45)};
        case Family::Medium:
            break;
    }
    return {accent, 0xFFFFFF, tinted(i == 0 ? 0x808080 : accent, 0.8)};
}

namespace {

// The rows (or columns) of one stretch of a part.
struct Stretch {
    std::uint32_t first_row = 0, first_col = 0, last_row = 0, last_col = 0;
};

// Which of two alternating stripes `index` (from 0) falls in, and where
// that stripe starts.
std::pair<bool, std::uint32_t> stripe(std::uint32_t index, std::uint32_t first_size, std::uint32_t second_size,
                                      std::uint32_t& size) {
    // Summed in 64 bits so that two large sizes cannot wrap. With sizes 2 and 1, index 4 has pos
    // 1, in a first stripe starting at 3; index 5 has pos 2, in a second stripe starting at 5.
    const std::uint64_t period = std::uint64_t(first_size) + second_size;
    const std::uint32_t pos = static_cast<std::uint32_t>(index % period);
    const bool first = pos < first_size;
    size = first ? first_size : second_size;
    return {first, index - (first ? pos : pos - first_size)};
}

// At least 1 even for an absent part, which keeps the period above zero and leaves a gap where
// only one stripe is defined.
std::uint32_t size_of(const CustomStyle& s, Part p) {
    const auto& e = s.parts[static_cast<std::size_t>(p)];
    return e ? std::max<std::uint32_t>(e->size, 1) : 1;
}

}  // namespace

CellLook cell_look(const CustomStyle& style, const Shape& t, std::uint32_t row, std::uint32_t col) {
    CellLook out;
    if (row < t.first_row || row > t.last_row || col < t.first_col || col > t.last_col) return out;
    const std::uint32_t first_data = t.first_row + (t.header ? 1 : 0);
    const std::uint32_t last_data = t.last_row - (t.totals && t.last_row > t.first_row ? 1 : 0);
    const bool header = t.header && row == t.first_row;
    // In a one-row table with both switches on, the row is the header.
    const bool totals = t.totals && row == t.last_row && !header;
    const bool data = !header && !totals && row >= first_data && row <= last_data;
    const Stretch whole{t.first_row, t.first_col, t.last_row, t.last_col};
    // Fill and rules layer separately: a part without a fill, or with style 0 on a side, leaves
    // what a lower part set there.
    auto paint = [&](Part part, const Stretch& s) {
        const auto& e = style.parts[static_cast<std::size_t>(part)];
        if (!e) return;
        if (e->fill) out.fill = e->fill;
        const bool edges[4] = {col == s.first_col, col == s.last_col, row == s.first_row, row == s.last_row};
        for (std::size_t k = 0; k < 4; ++k)
            if (edges[k] && e->rules[k].style != 0) out.rules[k] = e->rules[k];
    };
    // The order of these calls is what ranks the parts, so it must follow Part.
    paint(Part::Whole, whole);
    if (data && t.column_stripes) {
        std::uint32_t size = 1;
        const auto [first, start] = stripe(col - t.first_col, size_of(style, Part::FirstColumnStripe),
                                           size_of(style, Part::SecondColumnStripe), size);
        const std::uint32_t from = t.first_col + start;
        // The stripe stops at the table's edge: with columns 0 to 4 and sizes of 3, the second
        // runs from 3 to 4 and its right rule lands on 4.
        paint(first ? Part::FirstColumnStripe : Part::SecondColumnStripe,
              {first_data, from, last_data, std::min(t.last_col, from + size - 1)});
    }
    if (data && t.row_stripes) {
        std::uint32_t size = 1;
        const auto [first, start] =
            stripe(row - first_data, size_of(style, Part::FirstRowStripe), size_of(style, Part::SecondRowStripe), size);
        const std::uint32_t from = first_data + start;
        paint(first ? Part::FirstRowStripe : Part::SecondRowStripe,
              {from, t.first_col, std::min(last_data, from + size - 1), t.last_col});
    }
    if (t.last_column && col == t.last_col) paint(Part::LastColumn, {t.first_row, col, t.last_row, col});
    if (t.first_column && col == t.first_col) paint(Part::FirstColumn, {t.first_row, col, t.last_row, col});
    if (header) paint(Part::Header, {row, t.first_col, row, t.last_col});
    if (totals) paint(Part::Totals, {row, t.first_col, row, t.last_col});
    return out;
}

CellLook cell_look(const Look& look, const Shape& t, std::uint32_t row, std::uint32_t col) {
    CellLook out;
    if (row < t.first_row || row > t.last_row || col < t.first_col || col > t.last_col) return out;
    const std::uint32_t first_data = t.first_row + (t.header ? 1 : 0);
    // With the header row handled first, row - first_data below cannot wrap. A header on row 0
    // puts the band on rows 1, 3 and 5.
    if (t.header && row == t.first_row)
        out.fill = look.header_fill;
    else if (t.totals && row == t.last_row)
        ;
    else if (t.row_stripes && (row - first_data) % 2 == 0)
        out.fill = look.band_fill;
    return out;
}

}  // namespace tavrinel_calc_xlsx::table_look
