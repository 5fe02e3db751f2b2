/*
 * Builds rule kinds and carries icon thresholds to text and back. The two factories fill in a
 * whole kind from a set name or a pair of numbers, while the list writer and parser share one
 * grammar of a type code and a number per piece. Parsing never fails as a whole: a piece without a
 * usable type is dropped and an unreadable number becomes 0.
 */
#include "tavrinel-vizaza/model/cond_rule.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "tavrinel-vizaza/model/typed_values.h"

namespace tavrinel_vizaza::cond {

namespace {

// The fewest digits are at most 17 significant, but plain notation of
// 1e308 or of the smallest subnormal runs to a few hundred characters.
constexpr std::size_t PLAIN_NUMBER_BUFFER = 800;
constexpr std::ptrdiff_t PLAIN_THRESHOLD_CHARS = 40;

bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// The words are views into `s`, so the text behind it must outlive them.
std::vector<std::string_view> words(std::string_view s) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && is_space(s[i])) ++i;
        const std::size_t start = i;
        while (i < s.size() && !is_space(s[i])) ++i;
        if (i > start) out.push_back(s.substr(start, i - start));
    }
    return out;
}

// Accepts digits with at most one leading "+". The range check inside the loop stops "256" and
// also keeps a long digit run from overflowing `value`.
std::optional<std::uint8_t> point_type_word(std::string_view w) {
    if (!w.empty() && w.front() == '+') w.remove_prefix(1);
    if (w.empty() || !std::ranges::all_of(w, [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
    unsigned value = 0;
    for (char c : w) {
        value = value * 10 + static_cast<unsigned>(c - '0');
        if (value > 255) return std::nullopt;
    }
    return static_cast<std::uint8_t>(value);
}

// The number must fill the whole word: "5x" gives 0, not 5.
double value_word(std::string_view w) {
    double v = 0;
    const auto [end, ec] = std::from_chars(w.data(), w.data() + w.size(), v);
    return ec == std::errc{} && end == w.data() + w.size() ? v : 0.0;
}

}  // namespace

// "5Arrows" gives 5, a leading 7 is capped to 5, and an empty name or one starting with anything
// but 4 to 9 gives 3.
std::size_t icon_count(std::string_view name) {
    if (name.empty() || name.front() < '4' || name.front() > '9') return 3;
    return std::min<std::size_t>(static_cast<std::size_t>(name.front() - '0'), 5);
}

CondKind CondKind::icons(std::string_view name) {
    const std::size_t n = icon_count(name);
    IconSet set;
    set.name = std::string(name);
    // Three icons get 0, 33 and 67, four get 0, 25, 50 and 75.
    for (std::size_t i = 0; i < n; ++i)
        set.points.push_back({.value = std::round(static_cast<double>(i) * 100.0 / static_cast<double>(n)),
                              .color = 0,
                              .point_type = POINT_PERCENT});
    return {set};
}

CondKind CondKind::between(double a, double b) {
    if (b < a) std::swap(a, b);
    return {CellIs{.op = 0, .formula1 = fill::number_input(a), .formula2 = fill::number_input(b)}};
}

std::string threshold_list(const std::vector<ScalePoint>& points) {
    std::string out;
    char buf[PLAIN_NUMBER_BUFFER];
    for (const auto& p : points) {
        if (!out.empty()) out += ';';
        out += std::to_string(p.point_type);
        out += ' ';
        // Plain where it is short; a far larger or smaller number in its
        // shortest exact form, so five points fit the book's record whole.
        auto written = std::to_chars(buf, buf + sizeof buf, p.value, std::chars_format::fixed);
        // The second call overwrites the same buffer, so 1e300 is stored as "1e+300" instead of
        // 301 digits.
        if (written.ec != std::errc{} || written.ptr - buf > PLAIN_THRESHOLD_CHARS)
            written = std::to_chars(buf, buf + sizeof buf, p.value);
        out.append(buf, written.ec == std::errc{} ? written.ptr : buf);
    }
    return out;
}

// "0 0;x 9;;3 50" gives two points, as the second piece has no numeric type and the third is
// empty. Words after the second in a piece are ignored.
std::vector<ScalePoint> parse_threshold_list(std::string_view text) {
    std::vector<ScalePoint> out;
    while (true) {
        const std::size_t cut = text.find(';');
        const auto piece = words(text.substr(0, cut));
        if (!piece.empty())
            if (const auto type = point_type_word(piece[0]))
                out.push_back(
                    {.value = piece.size() > 1 ? value_word(piece[1]) : 0.0, .color = 0, .point_type = *type});
        // Tested after the piece is handled, so the last one, which has no ";" behind it, still
        // counts.
        if (cut == std::string_view::npos) break;
        text.remove_prefix(cut + 1);
    }
    return out;
}

}  // namespace tavrinel_vizaza::cond
