/*
 * Converts conditional formatting rules between the application's `CondRule` and the fixed-size
 * `TavrinelCondRule` record. Writing goes through `write_record`, which fills what fits and
 * reports through `whole` whether anything was lost: `to_ffi` accepts a shortened record, while
 * `whole_record` turns the loss into an error. `from_ffi` goes the other way, bounding counts,
 * colors and enumerated values as it reads, so a record can come back normalized rather than
 * identical. Both directions must agree on how each kind uses the shared `param`, `flags`, text
 * and point fields. `formula_hit` stands apart and passes its question to the kernel through the
 * book's handle.
 */
#include "tavrinel-vizaza/bridge/cond_record.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

#include "tavrinel-unicode/utf.h"

namespace tavrinel_vizaza::cond {

namespace {

constexpr std::uint32_t RGB_MASK = 0xFFFFFF;
// A data bar's param: growing right to left, the axis (bits 1-2), the
// file's extension look there at all, and which extension (bits 8 and up).
constexpr std::uint32_t BAR_RIGHT_TO_LEFT = 1u << 0, BAR_AXIS_SHIFT = 1, BAR_LOOK = 1u << 3, BAR_KEPT_SHIFT = 8;

// False when the text was cut to fit.
template <std::size_t N>
bool put_text(char (&field)[N], std::string_view text) {
    // At most N - 1 bytes are copied and no NUL is written, so the field must already be zeroed,
    // as `write_record` does with `r{}`. When the first dropped byte is a UTF-8 continuation byte,
    // the cut moves back to the start of that character: "abé" is 4 bytes, so a 4-byte field
    // starts at n = 3, finds the second byte of "é" there and keeps "ab".
    std::size_t n = text.size();
    if (n > N - 1) {
        n = N - 1;
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    }
    std::memcpy(field, text.data(), n);
    return n == text.size();
}

template <std::size_t N>
std::string get_text(const char (&field)[N]) {
    // The search stops at the field's end, so a field with no NUL is read whole instead of being
    // overrun.
    const std::string_view raw(field, std::find(field, field + N, '\0') - field);
    if (tavrinel_unicode::utf::valid_utf8(raw)) return std::string(raw);
    // Invalid bytes are decoded and encoded again one character at a time, so the returned string
    // can differ from the field's bytes.
    std::string out;
    for (std::size_t pos = 0; pos < raw.size();)
        tavrinel_unicode::utf::append_utf8(out, tavrinel_unicode::utf::next_utf8(raw, pos));
    return out;
}

void put_point(TavrinelCondRule& r, std::size_t i, const ScalePoint& p) {
    r.point_types[i] = p.point_type;
    r.point_values[i] = p.value;
    r.point_colors[i] = p.color;
}

// Colors are masked on the way in, though `put_point` stores them unmasked: 0xFF112233 reads back
// as 0x112233.
ScalePoint get_point(const TavrinelCondRule& r, std::size_t i) {
    return {.value = r.point_values[i], .color = r.point_colors[i] & RGB_MASK, .point_type = r.point_types[i]};
}

std::uint32_t bit(bool on, std::uint32_t flag) {
    return on ? flag : 0;
}

// NaN is handled first because `std::clamp` would pass it through, and converting it to an integer
// is undefined. Other values are limited to 0 through 3 and then truncated, so 2.7 gives 2 and -1
// gives 0.
std::uint8_t std_dev_of(double v) {
    if (std::isnan(v)) return 0;
    return static_cast<std::uint8_t>(std::clamp(v, 0.0, 3.0));
}

// `whole` is false when anything was dropped or cut.
TavrinelCondRule write_record(const CondRule& rule, bool& whole) {
    TavrinelCondRule r{};
    whole = rule.ranges.size() <= RECORD_RANGES;
    // `put_text` stands on the left of `&&` so that it still runs after an earlier loss; the other
    // way round, later fields would stay empty once `whole` was false.
    const auto text = [&](auto& field, std::string_view t) { whole = put_text(field, t) && whole; };
    const std::size_t n = std::min(rule.ranges.size(), RECORD_RANGES);
    r.range_count = static_cast<std::uint32_t>(n);
    for (std::size_t i = 0; i < n; ++i) {
        const auto& g = rule.ranges[i];
        r.ranges[i][0] = g.first_row;
        r.ranges[i][1] = g.first_col;
        r.ranges[i][2] = g.last_row;
        r.ranges[i][3] = g.last_col;
    }
    r.kind = rule.kind.tag();
    std::visit(
        [&](const auto& k) {
            using K = std::decay_t<decltype(k)>;
            if constexpr (std::is_same_v<K, CellIs>) {
                r.param = k.op;
                text(r.text1, k.formula1);
                text(r.text2, k.formula2);
            } else if constexpr (std::is_same_v<K, ContainsText>) {
                text(r.text1, k.text);
            } else if constexpr (std::is_same_v<K, ColorScale>) {
                whole = whole && k.points.size() <= RECORD_POINTS;
                const std::size_t m = std::min(k.points.size(), RECORD_POINTS);
                r.point_count = static_cast<std::uint32_t>(m);
                for (std::size_t i = 0; i < m; ++i) put_point(r, i, k.points[i]);
            } else if constexpr (std::is_same_v<K, DataBar>) {
                // The two points carry only the end types and the bar's color. Color slots 1 and 2
                // are reused for the look's negative and axis colors, which is why they are set
                // without raising the count.
                r.point_count = 2;
                r.point_types[0] = POINT_LOWEST;
                r.point_types[1] = POINT_HIGHEST;
                r.point_colors[0] = k.color;
                if (k.look) {
                    r.param = BAR_LOOK | bit(k.look->right_to_left, BAR_RIGHT_TO_LEFT) |
                              (static_cast<std::uint32_t>(k.look->axis_position) << BAR_AXIS_SHIFT);
                    r.point_colors[1] = k.look->negative;
                    r.point_colors[2] = k.look->axis;
                }
                // This must be `|=`, since the look's bits are already in place. A right-to-left
                // look with axis position 1 gives 8 + 1 + 2 = 11, and a `kept` of 2 adds 512,
                // making 523.
                r.param |= k.kept << BAR_KEPT_SHIFT;
            } else if constexpr (std::is_same_v<K, Top10>) {
                r.param = k.rank;
                r.flags |= bit(k.bottom, FLAG_BOTTOM) | bit(k.percent, FLAG_PERCENT);
            } else if constexpr (std::is_same_v<K, Average>) {
                r.param = (k.below ? 1u : 0u) + (k.equal ? 2u : 0u);
                r.point_values[0] = k.std_dev;
            } else if constexpr (std::is_same_v<K, Expression>) {
                std::string_view f = k.formula;
                // One leading '=' is dropped and `from_ffi` does not restore it, so "=A1>5" comes
                // back as "A1>5".
                if (f.starts_with('=')) f.remove_prefix(1);
                text(r.text1, f);
            } else if constexpr (std::is_same_v<K, IconSet>) {
                text(r.text1, k.name);
                // The thresholds travel as one list in `text2`, and `from_ffi` rebuilds the points
                // from that list, not from `point_count`.
                text(r.text2, threshold_list(k.points));
                r.point_count = static_cast<std::uint32_t>(k.points.size());
                r.flags |= bit(k.reverse, FLAG_REVERSE) | bit(k.hide_value, FLAG_HIDE_VALUE);
            } else if constexpr (std::is_same_v<K, TimePeriod>) {
                r.param = k.period;
            }
        },
        rule.kind.v);
    // The flags are added with `|=` because the kind's own branch may already have set some.
    r.flags |= bit(rule.bold, FLAG_BOLD) | bit(rule.italic, FLAG_ITALIC) | bit(rule.stop_if_true, FLAG_STOP);
    // The flag tells a missing color from black, as both leave 0 in the color field.
    if (rule.font) {
        r.flags |= FLAG_FONT;
        r.font_color = *rule.font;
    }
    if (rule.fill) {
        r.flags |= FLAG_FILL;
        r.fill_color = *rule.fill;
    }
    return r;
}

}  // namespace

TavrinelCondRule to_ffi(const CondRule& rule) {
    bool whole = true;
    return write_record(rule, whole);
}

std::expected<TavrinelCondRule, std::string> whole_record(const CondRule& rule) {
    bool whole = true;
    TavrinelCondRule r = write_record(rule, whole);
    if (!whole) return std::unexpected(std::string(RECORD_MISFIT_TEXT));
    return r;
}

std::optional<CondRule> from_ffi(const TavrinelCondRule& r) {
    // This check lets the switch's `default` stand for the kinds left after 9; without it an
    // unknown kind would be read as a `TimePeriod`.
    if (r.kind >= KIND_COUNT) return std::nullopt;
    CondRule rule;
    const std::size_t n = std::min<std::size_t>(r.range_count, RECORD_RANGES);
    for (std::size_t i = 0; i < n; ++i)
        rule.ranges.push_back(grid::Range::make(r.ranges[i][0], r.ranges[i][1], r.ranges[i][2], r.ranges[i][3]));
    const auto has = [&](std::uint32_t flag) { return (r.flags & flag) != 0; };
    switch (r.kind) {
        case 0:
            // The limit is applied before narrowing to 8 bits; otherwise a `param` of 256 would
            // wrap to operator 0.
            rule.kind.v = CellIs{.op = static_cast<std::uint8_t>(std::min<std::uint32_t>(r.param, LAST_OPERATOR)),
                                 .formula1 = get_text(r.text1),
                                 .formula2 = get_text(r.text2)};
            break;
        case 1:
            rule.kind.v = ContainsText{get_text(r.text1)};
            break;
        case 2:
            rule.kind.v = Duplicates{};
            break;
        case 3:
            rule.kind.v = Unique{};
            break;
        case 4: {
            ColorScale s;
            // A scale always gets two or three points, whatever the count says: 0 gives 2 and 7
            // gives 3.
            const std::size_t m = r.point_count < 3 ? 2 : 3;
            for (std::size_t i = 0; i < m; ++i) s.points.push_back(get_point(r, i));
            rule.kind.v = std::move(s);
            break;
        }
        case 5: {
            // The axis field is two bits wide and can hold 3, so it is limited to 2 before the
            // cast.
            DataBar bar{r.point_colors[0] & RGB_MASK, std::nullopt, r.param >> BAR_KEPT_SHIFT};
            if (r.param & BAR_LOOK)
                bar.look =
                    BarLook{.negative = r.point_colors[1] & RGB_MASK,
                            .axis = r.point_colors[2] & RGB_MASK,
                            .right_to_left = (r.param & BAR_RIGHT_TO_LEFT) != 0,
                            .axis_position = static_cast<BarAxis>(std::min((r.param >> BAR_AXIS_SHIFT) & 3u, 2u))};
            rule.kind.v = std::move(bar);
            break;
        }
        case 6:
            rule.kind.v = Top10{.bottom = has(FLAG_BOTTOM), .percent = has(FLAG_PERCENT), .rank = r.param};
            break;
        case 7:
            rule.kind.v = Average{
                .std_dev = std_dev_of(r.point_values[0]), .below = (r.param & 1u) != 0, .equal = (r.param & 2u) != 0};
            break;
        case 8:
            rule.kind.v = Expression{get_text(r.text1)};
            break;
        case 9:
            rule.kind.v = IconSet{.reverse = has(FLAG_REVERSE),
                                  .hide_value = has(FLAG_HIDE_VALUE),
                                  .name = get_text(r.text1),
                                  .points = parse_threshold_list(get_text(r.text2))};
            break;
        default:
            rule.kind.v = TimePeriod{static_cast<std::uint8_t>(std::min<std::uint32_t>(r.param, LAST_PERIOD))};
            break;
    }
    if (has(FLAG_FILL)) rule.fill = r.fill_color & RGB_MASK;
    if (has(FLAG_FONT)) rule.font = r.font_color & RGB_MASK;
    rule.bold = has(FLAG_BOLD);
    rule.italic = has(FLAG_ITALIC);
    rule.stop_if_true = has(FLAG_STOP);
    return rule;
}

bool formula_hit(const book::Book& book, std::uint32_t sheet, std::uint32_t index, std::uint32_t row,
                 std::uint32_t col) {
    // A book without a handle answers false and the kernel is not called.
    if (!book.handle()) return false;
    return tavrinel_book_cond_formula_hit(book.handle(), sheet, index, row, col) != 0;
}

}  // namespace tavrinel_vizaza::cond
