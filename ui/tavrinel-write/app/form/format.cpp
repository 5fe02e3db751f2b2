/*
 * Turns a paragraph's properties into the seven texts of its form and reads the edited texts back
 * into kernel units. On the way out, para_fields divides each stored count by its unit through
 * show. On the way back, para_change sends each text through parse_spacing, length_field or
 * parse_tabs, which rest on num for the number and emu for the rounding. The functions keep no
 * state between calls, and a refused entry comes back as a message for the user. What tabs_text
 * and line_text write must stay readable by parse_tabs and parse_spacing, since the form shows the
 * one and submits to the other.
 */
#include "tavrinel-write/app/form/format.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "tavrinel-unicode/casing.h"
#include "tavrinel-unicode/props.h"
#include "tavrinel-unicode/utf.h"

namespace tavrinel_write::app::format {

namespace {

using tavrinel_unicode::props::trim_white_space;

bool digit(char c) {
    return c >= '0' && c <= '9';
}

// Sign, digits with an optional fraction (one digit at least), optional exponent.
bool decimal_literal(std::string_view s) {
    // The grammar is checked here because from_chars alone would also take "inf" and "nan". So
    // "5." and ".5" pass, while ".", "+" and "1e" do not. The final test refuses anything left
    // over, such as "12 5".
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t digits = 0;
    while (i < s.size() && digit(s[i])) ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && digit(s[i])) ++i, ++digits;
    }
    if (digits == 0) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        std::size_t exponent = 0;
        while (i < s.size() && digit(s[i])) ++i, ++exponent;
        if (exponent == 0) return false;
    }
    return i == s.size();
}

// About log10 of a valid literal's size: where its first significant digit
// stands, moved by the exponent.
std::int64_t decimal_magnitude(std::string_view s) {
    // Needs a literal that decimal_literal accepted: s[0] is read without a test for empty.
    // "123.4e2" gives 3 + 2 = 5 and "0.001" gives -2. Only the sign of the result matters to num,
    // which asks after from_chars has reported a number out of range.
    std::size_t i = s[0] == '-' || s[0] == '+' ? 1 : 0;
    std::int64_t whole = 0, zeros = 0;
    bool point = false, significant = false;
    for (; i < s.size() && s[i] != 'e' && s[i] != 'E'; ++i) {
        if (s[i] == '.') {
            point = true;
        } else if (!point) {
            // Leading zeros don't count, so "0100" has three whole digits.
            significant = significant || s[i] != '0';
            if (significant) ++whole;
        } else if (whole == 0 && !significant) {
            if (s[i] == '0')
                ++zeros;
            else
                significant = true;
        }
    }
    const std::int64_t lead = whole > 0 ? whole : -zeros;
    std::int64_t exponent = 0;
    bool negative = false;
    if (i < s.size()) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
        // The cap keeps a very long exponent from overflowing 64 bits.
        for (; i < s.size(); ++i) exponent = std::min<std::int64_t>(exponent * 10 + (s[i] - '0'), 1'000'000'000);
    }
    return lead + (negative ? -exponent : exponent);
}

// Splits at white space of any length. The pieces are views into s, so the caller must keep that
// text alive while it uses them.
std::vector<std::string_view> words(std::string_view s) {
    std::vector<std::string_view> out;
    std::size_t pos = 0, start = std::string_view::npos;
    while (pos < s.size()) {
        // next_utf8 moves pos past the character, so its first byte is remembered for the cut.
        const std::size_t at = pos;
        const char32_t c = tavrinel_unicode::utf::next_utf8(s, pos);
        if (tavrinel_unicode::props::is_white_space(c)) {
            if (start != std::string_view::npos) out.push_back(s.substr(start, at - start));
            start = std::string_view::npos;
        } else if (start == std::string_view::npos) {
            start = at;
        }
    }
    if (start != std::string_view::npos) out.push_back(s.substr(start));
    return out;
}

// Starts at the second word, because the first is the stop's position. Matching by prefix lets
// "центр" find both "центр" and "центру".
bool any_starts(const std::vector<std::string_view>& ws, std::string_view prefix) {
    for (std::size_t i = 1; i < ws.size(); ++i)
        if (ws[i].starts_with(prefix)) return true;
    return false;
}

constexpr std::string_view AT_LEAST = "не меньше", EXACTLY = "точно";

}  // namespace

std::optional<double> num(std::string_view text) {
    std::string s(trim_white_space(text));
    for (char& c : s)
        if (c == ',') c = '.';
    if (!decimal_literal(s)) return std::nullopt;
    std::string_view v = s;
    // from_chars takes a minus but not a leading plus.
    if (v.front() == '+') v.remove_prefix(1);
    double out = 0;
    const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), out);
    if (end != v.data() + v.size()) return std::nullopt;
    // Out of range: too small for a double reads as zero, too large is an infinity.
    if (ec == std::errc::result_out_of_range) {
        // from_chars reports both directions with the same code and leaves out untouched, so the
        // magnitude decides: "1e400" gives 401 and is refused, "1e-400" gives -399 and reads as
        // zero.
        if (decimal_magnitude(v) > 0) return std::nullopt;
        return v.front() == '-' ? -0.0 : 0.0;
    }
    if (ec != std::errc() || !std::isfinite(out)) return std::nullopt;
    return out;
}

std::string show(double value, double unit) {
    // Rounding comes first, then the shortest form drops trailing zeros: 450000 over CM is "1,25",
    // and 720000 is "2".
    double r = std::round(value / unit * 100) / 100;
    if (r == 0) r = 0;  // no "-0"
    char buf[64];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, r, std::chars_format::fixed);
    std::string out = ec == std::errc() ? std::string(buf, end) : std::string("0");
    for (char& c : out)
        if (c == '.') c = ',';
    return out;
}

std::int64_t emu(double value) {
    const double r = std::round(value);
    if (std::isnan(r)) return 0;
    // The bound is 2^63, the first double above the 64-bit range. Casting it or anything larger
    // would be undefined, so both ends are caught before the cast.
    if (r >= 9.2233720368547758e18) return std::numeric_limits<std::int64_t>::max();
    if (r <= -9.2233720368547758e18) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(r);
}

// Writes the wording parse_tabs reads, such as "120 справа точки; 20" for a stop at 4320000 and
// one at 720000. Alignment or leader 0 adds no word. para_change also compares stops by this text.
std::string tabs_text(const std::vector<kernel::TabInfo>& tabs) {
    std::string out;
    for (const kernel::TabInfo& t : tabs) {
        if (!out.empty()) out += "; ";
        out += show(static_cast<double>(t.position), MM);
        if (t.alignment == 1) out += " по центру";
        if (t.alignment == 2) out += " справа";
        if (t.alignment == 3) out += " по разделителю";
        if (t.leader == 1) out += " точки";
        if (t.leader == 2) out += " дефисы";
        if (t.leader == 3) out += " подчёркивание";
    }
    return out;
}

std::expected<std::vector<kernel::TabInfo>, std::string> parse_tabs(std::string_view text) {
    std::vector<kernel::TabInfo> out;
    std::size_t start = 0;
    // The last piece sets start to size + 1, which ends the loop. Empty pieces are skipped, so
    // "20;;30" gives two stops and an empty text gives an empty list, which is a valid answer.
    // Stops keep the typed order and duplicates stay.
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find(';', start), text.size());
        const std::string_view part = trim_white_space(text.substr(start, end - start));
        start = end + 1;
        if (part.empty()) continue;
        const std::string lower = tavrinel_unicode::casing::to_lower_utf8(part);
        // The words point into lower, which lives until the end of this pass. The message below
        // quotes part instead, so the user sees the entry as typed.
        const auto ws = words(lower);
        const auto n = ws.empty() ? std::nullopt : num(ws[0]);
        if (!n || !(*n >= 0 && *n <= 600))
            return std::unexpected("«" + std::string(part) + "»: позиция — число миллиметров от 0 до 600");
        kernel::TabInfo t;
        t.position = emu(*n * MM);
        // Words may come in any order after the position, and those that match no prefix, such as
        // "по", are ignored. "20 по разделителю точки" gives alignment 3 and leader 1.
        t.alignment = any_starts(ws, "справ") ? 2 : any_starts(ws, "центр") ? 1 : any_starts(ws, "раздел") ? 3 : 0;
        t.leader = any_starts(ws, "точ") ? 1 : any_starts(ws, "дефис") ? 2 : any_starts(ws, "подч") ? 3 : 0;
        out.push_back(t);
    }
    return out;
}

// "не меньше 12 пт" loses the keyword, then the outer spaces, then "пт", and the last trim leaves
// "12". An empty keyword is guarded against because removing nothing would loop forever.
std::string_view parse_line(std::string_view text, std::string_view keyword) {
    while (!keyword.empty() && text.starts_with(keyword)) text.remove_prefix(keyword.size());
    text = trim_white_space(text);
    constexpr std::string_view POINTS = "пт";
    while (text.ends_with(POINTS)) text.remove_suffix(POINTS.size());
    return trim_white_space(text);
}

std::string line_text(std::uint32_t rule, std::int64_t value) {
    if (rule == 1) return "не меньше " + show(static_cast<double>(value), PT);
    if (rule == 2) return "точно " + show(static_cast<double>(value), PT);
    return show(static_cast<double>(value), LINE);
}

std::expected<LineSpacing, std::string> parse_spacing(std::string_view text) {
    const std::string lower = tavrinel_unicode::casing::to_lower_utf8(trim_white_space(text));
    for (const auto& [keyword, rule, message] : {std::tuple{AT_LEAST, 1u, "Междустрочный «не меньше»: от 1 до 1584 пт"},
                                                 std::tuple{EXACTLY, 2u, "Междустрочный «точно»: от 1 до 1584 пт"}}) {
        // Once a keyword matches, the entry is judged as points and never falls through to the
        // multiplier. "точно 14" gives rule 2 and 177800.
        if (!std::string_view(lower).starts_with(keyword)) continue;
        const auto n = num(parse_line(lower, keyword));
        if (!n || !(*n >= 1 && *n <= 1584)) return std::unexpected(std::string(message));
        return LineSpacing{rule, emu(*n * PT)};
    }
    const auto n = num(lower);
    if (!n || !(*n >= 0.1 && *n <= 10))
        return std::unexpected(std::string("Междустрочный: множитель от 0,1 до 10, «не меньше 12» или «точно 14»"));
    // A bare number counts lines: "1,5" becomes 360.
    return LineSpacing{0, emu(*n * LINE)};
}

std::expected<std::int64_t, std::string> length_field(std::string_view text, std::string_view name, double low,
                                                      double high, double unit) {
    const auto n = num(text);
    // A number outside the range gets the same message as text that is no number.
    if (!n || !(*n >= low && *n <= high)) return std::unexpected(std::string(name) + ": введите число");
    return emu(*n * unit);
}

std::vector<std::string> para_fields(const kernel::ParaProps& p, const std::vector<kernel::TabInfo>& tabs) {
    // The order is a contract: para_change reads these positions by index, and open_para_form
    // pairs them with its labels.
    return {show(static_cast<double>(p.indent_left), CM),
            show(static_cast<double>(p.indent_right), CM),
            show(static_cast<double>(p.indent_first), CM),
            show(static_cast<double>(p.space_before), PT),
            show(static_cast<double>(p.space_after), PT),
            line_text(p.line_rule, p.line_value),
            tabs_text(tabs)};
}

std::expected<ParaChange, std::string> para_change(const std::vector<std::string>& fields,
                                                   const kernel::ParaProps& current,
                                                   const std::vector<kernel::TabInfo>& current_tabs) {
    // A missing field reads as empty, which the number fields refuse and the tab field takes as no
    // stops.
    const auto field = [&](std::size_t i) -> std::string_view {
        return i < fields.size() ? std::string_view(fields[i]) : std::string_view();
    };
    // Checked before the lengths and the stops, so its message wins when several fields are wrong.
    const auto line = parse_spacing(field(5));
    if (!line) return std::unexpected(line.error());
    ParaChange c;
    kernel::ParaProps& p = c.props;
    struct Length {
        std::size_t field;
        std::string_view name;
        double low, high, unit;
        std::int64_t kernel::ParaProps::*member;
    };
    // The first five mask bits follow the order of this table, so moving a row changes which
    // property a bit marks.
    static constexpr Length LENGTHS[] = {
        {0, "Отступ слева", -50, 1000, CM, &kernel::ParaProps::indent_left},
        {1, "Отступ справа", -50, 1000, CM, &kernel::ParaProps::indent_right},
        {2, "Первая строка", -50, 1000, CM, &kernel::ParaProps::indent_first},
        {3, "Интервал перед", 0, 1000, PT, &kernel::ParaProps::space_before},
        {4, "Интервал после", 0, 1000, PT, &kernel::ParaProps::space_after},
    };
    for (const Length& l : LENGTHS) {
        const auto v = length_field(field(l.field), l.name, l.low, l.high, l.unit);
        if (!v) return std::unexpected(v.error());
        p.*l.member = *v;
    }
    auto tabs = parse_tabs(field(6));
    if (!tabs) return std::unexpected(tabs.error());
    p.line_rule = line->rule;
    p.line_value = line->value;
    // Shown values are rounded: only a change past the rounding counts.
    constexpr std::int64_t TOLERANCE = 400;
    for (std::size_t bit = 0; bit < 5; ++bit) {
        const auto member = LENGTHS[bit].member;
        const std::int64_t a = p.*member, b = current.*member;
        // Subtracting as unsigned, larger minus smaller, stays exact even where the signed
        // difference would overflow.
        const std::uint64_t diff = a > b ? static_cast<std::uint64_t>(a) - static_cast<std::uint64_t>(b)
                                         : static_cast<std::uint64_t>(b) - static_cast<std::uint64_t>(a);
        if (diff > TOLERANCE) p.mask |= 1u << bit;
    }
    // Rule and value share bit 5, so a change in either marks both.
    if (p.line_rule != current.line_rule || p.line_value != current.line_value) p.mask |= 1u << 5;
    // Comparing texts ignores differences below a hundredth of a millimetre. An empty optional
    // means the stops are unchanged, while an empty list in it means that all of them were
    // removed.
    if (tabs_text(*tabs) != tabs_text(current_tabs)) c.tabs = std::move(*tabs);
    return c;
}

}  // namespace tavrinel_write::app::format
