/*
 * Turns a filterColumn's condition into a ColumnCond, tests cells against it, and writes it back
 * as XML or snapshot bytes. Custom criteria are tested one by one through custom_matches, while
 * top or bottom items and averages are first reduced by ColumnThreshold::of to one number that
 * passes and mark compare with. Dynamic periods and colours pass every cell here; for periods the
 * caller adds date_matches, fed by ymd and today_serial. The numeric order of FilterOp, DYN_NAMES
 * and the variant's alternatives is used as table index and snapshot tag, so reordering any of
 * them changes stored meaning.
 */
#include "tavrinel-calc-xlsx/sheet/filter.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>

#include "tavrinel-calc-xlsx/attr_numbers.h"
#include "tavrinel-calc-xlsx/sheet/filter_mark_avx2.h"
#include "tavrinel-calc-xlsx/sheet/selection.h"
#include "tavrinel-calc-xlsx/xml_text.h"
#include "tavrinel-calc/book/book.h"
#include "tavrinel-calc/format/number_text.h"
#include "tavrinel-unicode/casing.h"

namespace tavrinel_calc_xlsx::filter {

namespace date = tavrinel_calc::date;

namespace {

// The whole text must be a number: "12a" gives nothing, and so does a blank around it, since
// nothing is trimmed. from_chars takes no leading plus, hence the cut. It does take "nan" and
// "inf", so callers must expect such values.
std::optional<double> read_double(std::string_view s) {
    if (s.empty()) return std::nullopt;
    std::string_view body = s.front() == '+' ? s.substr(1) : s;
    double v = 0;
    auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), v);
    if (ec != std::errc() || end != body.data() + body.size()) return std::nullopt;
    return v;
}

// Unlike read_double this trims first. A value too large for 64 bits gives nothing, not a clamped
// number.
std::optional<std::uint64_t> read_unsigned(std::string_view s) {
    s = xml_text::trim(s);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return std::nullopt;
    std::uint64_t v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return v;
}

// An absent or unknown value is neither on nor off. Callers use flag_on where the default is false
// and !flag_off where it is true.
bool flag_on(std::optional<std::string_view> v) {
    return v && (*v == "true" || *v == "1");
}
bool flag_off(std::optional<std::string_view> v) {
    return v && (*v == "false" || *v == "0");
}

// The four ordering operators keep their text as it stands, wildcards included. Any other
// operator, or none, counts as equal unless it is notEqual, and only these two can turn into
// begins, ends or contains.
std::pair<FilterOp, std::string> read_criterion(const tavrinel_xml::Element& e) {
    auto op = e.attr("operator").value_or("");
    std::string val(e.attr("val").value_or(""));
    FilterOp base;
    if (op == "lessThan") return {FilterOp::LessThan, val};
    if (op == "greaterThan") return {FilterOp::GreaterThan, val};
    if (op == "lessThanOrEqual") return {FilterOp::LessThanOrEqual, val};
    if (op == "greaterThanOrEqual") return {FilterOp::GreaterThanOrEqual, val};
    // Each negated operator stands directly after its positive one in FilterOp, so adding 1
    // negates. For example notEqual with "*abc*" gives Contains (10) + 1 = NotContains (11) with
    // the text "abc".
    int offset = op == "notEqual" ? 1 : 0;
    base = offset ? FilterOp::NotEqual : FilterOp::Equal;
    auto with = [&](FilterOp first, std::optional<std::string> text) -> std::pair<FilterOp, std::string> {
        // Text that unescape refuses still has a wildcard inside, as in "*a*b"; the criterion then
        // stays a plain comparison with the raw value.
        if (!text) return {base, val};
        return {FilterOp(std::uint8_t(first) + offset), std::move(*text)};
    };
    std::string_view v = val;
    if (v.size() == 1) {
        // A lone star becomes "begins with nothing", which every text satisfies; with notEqual, no
        // text does.
        if (v == "*") return {FilterOp(std::uint8_t(FilterOp::BeginsWith) + offset), ""};
        return {base, val};
    }
    if (v.size() >= 2 && v.front() == '*') {
        // A final "~*" is a literal star, not a wildcard: "*a~*" means "ends with a*".
        bool closes = v.back() == '*' && !v.ends_with("~*");
        if (!closes) return with(FilterOp::EndsWith, unescape(v.substr(1)));
        return with(FilterOp::Contains, unescape(v.substr(1, v.size() - 2)));
    }
    if (v.size() >= 2 && v.back() == '*' && !v.ends_with("~*"))
        return with(FilterOp::BeginsWith, unescape(v.substr(0, v.size() - 1)));
    return {base, val};
}

// A day count without gaps: serials of the 1900 system count a 29 February
// 1900, so the days before it stand one lower there than their place in
// the week says.
std::int64_t day_number(date::Ymd d) {
    // For example 28 February 1900 has serial 59 and becomes 60, next to 61 for 1 March, so
    // differences and weeks run on without a jump.
    std::int64_t s = date::serial(d.year, d.month, d.day);
    bool before_march_1900 = d.year < 1900 || (d.year == 1900 && d.month < 3);
    return before_march_1900 ? s + 1 : s;
}

std::int64_t week_start(std::int64_t s) {
    // Day numbers that leave 2 when divided by 7 are Mondays. 7 January 2024 is 45298, m is 6, and
    // the result is 45292, Monday 1 January. Adding 7 before the second remainder keeps m from 0
    // to 6 for numbers below 2 too.
    std::int64_t m = ((s - 2) % 7 + 7) % 7;
    return s - m;
}

// A number the criterion stands for, for the ordering operators.
std::optional<double> day_month_year(std::string_view text) {
    std::uint64_t parts[3];
    std::size_t pos = 0;
    for (int i = 0; i < 3; ++i) {
        // The last piece runs to the end of the text, so a third dot lands in it and fails the
        // digits test.
        auto dot = i < 2 ? text.find('.', pos) : text.size();
        if (dot == std::string_view::npos) return std::nullopt;
        auto piece = xml_text::trim(text.substr(pos, dot - pos));
        if (!piece.empty() && piece.front() == '+') piece.remove_prefix(1);
        if (piece.empty() || piece.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
        auto [end, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), parts[i]);
        if (ec != std::errc()) return std::nullopt;
        pos = dot + 1;
    }
    std::uint64_t d = parts[0], m = parts[1], y = parts[2];
    // Two-digit years all fall in this century: "15.3.24" is 15 March 2024, and "1.1.99" is 2099.
    if (y < 100) y += 2000;
    if (y < 1900 || y > 9999 || m < 1 || m > 12) return std::nullopt;
    static constexpr std::uint64_t DAYS[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // By this rule 1900 is no leap year, so "29.02.1900" is refused although the serial count has
    // a place for it.
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    std::uint64_t last = DAYS[m - 1] + (m == 2 && leap ? 1 : 0);
    if (d < 1 || d > last) return std::nullopt;
    return double(date::serial(std::int64_t(y), std::uint32_t(m), std::uint32_t(d)));
}

std::optional<double> criterion_number(std::string_view criterion, bool cell_is_number, date::DateSystem system) {
    std::string t(xml_text::trim(criterion));
    // The comma is tried as a decimal separator first, so "1,5" is 1.5. The later readings work on
    // the untouched text.
    std::replace(t.begin(), t.end(), ',', '.');
    if (auto v = read_double(t)) return v;
    // Only a plain number counts as numeric against a text cell. Dates and other number formats
    // are read for number cells alone, so the criterion "15.03.2024" is compared as text with a
    // text cell, but as serial 45366 with a number cell in the 1900 system.
    if (!cell_is_number) return std::nullopt;
    auto raw = xml_text::trim(criterion);
    if (raw.empty()) return std::nullopt;
    // Two dots are tried as day.month.year before the general readers see the text. The serial
    // comes out in the 1900 system and is shifted for a 1904 workbook.
    if (std::count(raw.begin(), raw.end(), '.') == 2)
        if (auto v = day_month_year(raw)) return system == date::DateSystem::Date1904 ? *v - date::OFFSET_1904 : *v;
    if (auto v = tavrinel_calc::number_text::plain_number(raw)) return v;
    // "(100)" is an accountant's -100; "(abc)" names no number at all.
    if (raw.size() >= 2 && raw.front() == '(' && raw.back() == ')') {
        auto v = tavrinel_calc::number_text::plain_number(xml_text::trim(raw.substr(1, raw.size() - 2)));
        if (v) return -*v;
        // Returning here keeps bracketed text away from the date parser below.
        return std::nullopt;
    }
    return date::parse_date_time_in(raw, system);
}

}  // namespace

// ---------------------------------------------------------------------------
// Escapes.

std::string escape(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '*' || c == '?' || c == '~') out += '~';
        out += c;
    }
    return out;
}

// Undoes escape: "a~*b" becomes "a*b". A bare "*" or "?", or a tilde with nothing after it, gives
// nothing, which tells read_criterion that the text is a real pattern. A tilde before any other
// character is simply dropped.
std::optional<std::string> unescape(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '~') {
            if (i + 1 == text.size()) return std::nullopt;
            out += text[++i];
        } else if (c == '*' || c == '?') {
            return std::nullopt;
        } else {
            out += c;
        }
    }
    return out;
}

std::string esc(std::string_view text) {
    return xml_text::escaped_chars(text, "&<\"");
}

// ---------------------------------------------------------------------------
// Kinds and dates.

std::optional<DynKind> DynKind::from_u8(std::uint8_t n) {
    // 33 is the last index of DYN_NAMES. xml_name indexes that table without a check, so the bound
    // has to grow with it.
    if (n > 33) return std::nullopt;
    return DynKind{n};
}

// The case numbers are positions in DYN_NAMES. Both dates go through day_number, so that
// yesterday, tomorrow and the week tests hold across the end of February 1900.
bool DynKind::date_matches(date::Ymd d, date::Ymd today) const {
    std::int64_t s = day_number(d), t = day_number(today);
    // Counting months and quarters from year 0 makes neighbours differ by 1 across a new year:
    // December 2023 is 24288 and January 2024 is 24289; the fourth quarter of 2023 is 8095 and the
    // next is 8096.
    std::int64_t months = d.year * 12 + d.month, this_month = today.year * 12 + today.month;
    std::int64_t quarter = d.year * 4 + (d.month - 1) / 3, this_quarter = today.year * 4 + (today.month - 1) / 3;
    switch (value) {
        case 0:
            return s == t;
        case 1:
            return s == t - 1;
        case 2:
            return s == t + 1;
        case 3:
            return week_start(s) == week_start(t);
        case 4:
            return week_start(s) == week_start(t) - 7;
        case 5:
            return week_start(s) == week_start(t) + 7;
        case 6:
            return months == this_month;
        case 7:
            return months == this_month - 1;
        case 8:
            return months == this_month + 1;
        case 9:
            return quarter == this_quarter;
        case 10:
            return quarter == this_quarter - 1;
        case 11:
            return quarter == this_quarter + 1;
        case 12:
            return d.year == today.year;
        case 13:
            return d.year == today.year - 1;
        case 14:
            return d.year == today.year + 1;
        case 15:
            return d.year == today.year && s <= t;
        case 16:
        case 17:
            return false;
        default:
            // Values 18 to 21 are the quarters and 22 to 33 the months, in whatever year: 18 tests
            // for quarter index 0, January to March, and 22 for month 1.
            if (value <= 21) return (d.month - 1) / 3 == std::uint32_t(value - 18);
            return d.month == std::uint32_t(value - 21);
    }
}

// Flooring drops the time of day, so every moment of one local day gives the same serial. Taking
// the moment as an argument lets a caller hold the clock still over a whole run.
std::int64_t day_serial(date::DateSystem system, tavrinel_calc::functions::time::Instant now) {
    double local = tavrinel_calc::functions::time::local_serial(now);
    auto days = std::int64_t(std::floor(local));
    return system == date::DateSystem::Date1904 ? days - std::int64_t(date::OFFSET_1904) : days;
}

std::int64_t today_serial(date::DateSystem system) {
    return day_serial(system, tavrinel_calc::functions::time::read_clock());
}

std::int64_t today_serial(const tavrinel_calc::book::Workbook& workbook) {
    return today_serial(workbook.date_system);
}

std::optional<date::Ymd> ymd(date::DateSystem system, double serial) {
    // NaN and infinities must be refused before the cast below, because converting them to an
    // integer is undefined. The limits apply to the serial as given, before the 1904 shift.
    if (!std::isfinite(serial) || serial < 0 || serial >= 2958466) return std::nullopt;
    auto s = std::int64_t(std::floor(serial));
    if (system == date::DateSystem::Date1904) s += std::int64_t(date::OFFSET_1904);
    return date::from_serial(s);
}

// ---------------------------------------------------------------------------
// Reading and writing.

std::optional<ColumnCond> ColumnCond::read(const tavrinel_xml::Element& column) {
    // The first kind of child found decides and the rest are ignored, in the order custom,
    // dynamic, colour, top. Nothing is returned for a column with none of them, for custom filters
    // without criteria, or for a dynamic type missing from DYN_NAMES.
    if (const auto* custom = column.child("x:customFilters")) {
        Custom c;
        c.match_all = flag_on(custom->attr("and"));
        for (const auto& f : custom->children_named("x:customFilter")) {
            // Only the first two criteria are kept, the same limit custom_xml applies when
            // writing.
            if (c.criteria.size() == 2) break;
            c.criteria.push_back(read_criterion(f));
        }
        if (c.criteria.empty()) return std::nullopt;
        return ColumnCond{std::move(c)};
    }
    if (const auto* dynamic = column.child("x:dynamicFilter")) {
        auto type = dynamic->attr("type");
        if (!type) return std::nullopt;
        for (std::uint8_t i = 0; i < std::size(DYN_NAMES); ++i)
            if (DYN_NAMES[i] == *type) return ColumnCond{Dynamic{DynKind{i}}};
        return std::nullopt;
    }
    if (const auto* color = column.child("x:colorFilter")) {
        Color c;
        c.cell_color = !flag_off(color->attr("cellColor"));
        if (auto id = color->attr("dxfId")) c.dxf_id = read_unsigned(*id);
        return ColumnCond{std::move(c)};
    }
    if (const auto* top = column.child("x:top10")) {
        Top10 t;
        t.top = !flag_off(top->attr("top"));
        t.percent = flag_on(top->attr("percent"));
        t.val = 10;
        if (auto v = top->attr("val")) {
            // An unreadable val leaves the default of 10 in place.
            if (auto n = read_double(*v)) t.val = *n;
        }
        return ColumnCond{t};
    }
    return std::nullopt;
}

namespace {

void custom_xml(std::string& out, const ColumnCond::Custom& c) {
    out += "<customFilters";
    if (c.match_all) out += " and=\"1\"";
    out += '>';
    std::size_t n = 0;
    for (const auto& [op, text] : c.criteria) {
        if (n++ == 2) break;
        // Indexed by the FilterOp number, so the rows must follow the enum. An empty entry leaves
        // the attribute out, which reads back as equal; begins, ends and contains differ only by
        // the stars put around the value.
        static constexpr std::string_view OPS[] = {
            "",
            "notEqual",
            "greaterThan",
            "greaterThanOrEqual",
            "lessThan",
            "lessThanOrEqual",
            "",
            "notEqual",
            "",
            "notEqual",
            "",
            "notEqual",
        };
        out += "<customFilter";
        auto code = std::uint8_t(op);
        if (!OPS[code].empty()) xml_text::append_attr(out, "operator", OPS[code]);
        std::string value;
        switch (op) {
            case FilterOp::BeginsWith:
            case FilterOp::NotBeginsWith:
                // The text is escaped before the star is added, so that only the added star acts
                // as a wildcard. NotContains with "a*b" is written as notEqual "*a~*b*" and reads
                // back the same.
                value = escape(text) + "*";
                break;
            case FilterOp::EndsWith:
            case FilterOp::NotEndsWith:
                value = "*" + escape(text);
                break;
            case FilterOp::Contains:
            case FilterOp::NotContains:
                value = "*" + escape(text) + "*";
                break;
            default:
                // Comparisons kept their raw text when read, so it goes out unescaped; escaping
                // here would add a tilde on every round trip.
                value = text;
        }
        xml_text::append_attr(out, "val", esc(value));
        out += "/>";
    }
    out += "</customFilters>";
}

void color_xml(std::string& out, bool cell_color, std::uint64_t dxf_id) {
    out += "<colorFilter";
    xml_text::append_attr(out, "dxfId", std::to_string(dxf_id));
    // Written only when false, since a missing cellColor reads as true. The top and percent
    // attributes below are left out at their defaults in the same way.
    if (!cell_color) out += " cellColor=\"0\"";
    out += "/>";
}

}  // namespace

std::string ColumnCond::xml() const {
    std::string out;
    std::visit(
        [&](const auto& c) {
            using T = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<T, Custom>) {
                custom_xml(out, c);
            } else if constexpr (std::is_same_v<T, Top10>) {
                out += "<top10";
                if (!c.top) out += " top=\"0\"";
                if (c.percent) out += " percent=\"1\"";
                xml_text::append_attr(out, "val", xml_text::decimal(c.val));
                out += "/>";
            } else if constexpr (std::is_same_v<T, Dynamic>) {
                out += "<dynamicFilter";
                xml_text::append_attr(out, "type", c.kind.xml_name());
                out += "/>";
            } else {
                // Without a registrar the stored id is all there is, and 0 is written if there was
                // none. Use xml_with when the styles are written anew, as old ids need not fit
                // them.
                color_xml(out, c.cell_color, c.dxf_id.value_or(0));
            }
        },
        v);
    return out;
}

// Works like xml, but for a colour it registers the format's text and writes the index it gets
// back, ignoring dxf_id. A chosen rgb wins over the kept dxf; with neither, color_dxf gives "no
// fill" or the automatic font colour.
std::string ColumnCond::xml_with(const std::function<std::uint64_t(std::string_view)>& registrar) const {
    const auto* c = std::get_if<Color>(&v);
    if (!c) return xml();
    // A colour the reader could not resolve keeps the file's own format.
    std::string dxf = !c->rgb && c->dxf ? *c->dxf : color_dxf(c->cell_color, c->rgb);
    std::string out;
    color_xml(out, c->cell_color, registrar(dxf));
    return out;
}

std::string ColumnCond::color_dxf(bool cell_color, std::optional<std::uint32_t> rgb) {
    if (!rgb)
        return cell_color ? "<dxf><fill><patternFill patternType=\"none\"/></fill></dxf>"
                          : "<dxf><font><color auto=\"1\"/></font></dxf>";
    char hex[16];
    // 0x1A2B3C becomes "FF1A2B3C". The width pads short values but does not cut long ones, so rgb
    // should stay within six hex digits.
    std::snprintf(hex, sizeof hex, "FF%06X", *rgb);
    std::string colour = std::string("rgb=\"") + hex + "\"";
    if (cell_color)
        return "<dxf><fill><patternFill patternType=\"solid\"><fgColor " + colour + "/><bgColor " + colour +
               "/></patternFill></fill></dxf>";
    return "<dxf><font><color " + colour + "/></font></dxf>";
}

// ---------------------------------------------------------------------------
// Testing cells.

bool custom_matches(FilterOp op, std::string_view criterion, std::string_view text, bool is_number, double number,
                    date::DateSystem system) {
    // Both sides are lower-cased, so text tests ignore case. The begins, ends and contains
    // operators look at the cell's text even when the cell is a number.
    std::string cell = tavrinel_unicode::casing::to_lower_utf8(text);
    std::string crit = tavrinel_unicode::casing::to_lower_utf8(criterion);
    switch (op) {
        case FilterOp::BeginsWith:
            return cell.starts_with(crit);
        case FilterOp::NotBeginsWith:
            return !cell.starts_with(crit);
        case FilterOp::EndsWith:
            return cell.ends_with(crit);
        case FilterOp::NotEndsWith:
            return !cell.ends_with(crit);
        case FilterOp::Contains:
            return cell.find(crit) != std::string::npos;
        case FilterOp::NotContains:
            return cell.find(crit) == std::string::npos;
        default:
            break;
    }
    int order;
    if (auto n = criterion_number(criterion, is_number, system)) {
        // A text cell is unequal to a numeric criterion and has no order against it: with the
        // criterion "5", the cell "abc" passes NotEqual and fails the other five. A NaN on either
        // side behaves the same.
        if (!is_number) return op == FilterOp::NotEqual;
        if (std::isnan(number) || std::isnan(*n)) return op == FilterOp::NotEqual;
        order = number < *n ? -1 : number > *n ? 1 : 0;
    } else {
        // The criterion is no number, so the lower-cased texts are compared byte by byte, for
        // number cells too. The order is that of UTF-8 code points, not a language's sorting.
        int c = cell.compare(crit);
        order = c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    switch (op) {
        case FilterOp::Equal:
            return order == 0;
        case FilterOp::NotEqual:
            return order != 0;
        case FilterOp::GreaterThan:
            return order > 0;
        case FilterOp::GreaterThanOrEqual:
            return order >= 0;
        case FilterOp::LessThan:
            return order < 0;
        default:
            // Only LessThanOrEqual reaches this, as the text operators returned above.
            return order <= 0;
    }
}

namespace {

// The n-th number of the column in the order the condition sorts by (the
// largest first for the top). Without NaNs the IEEE total order and the
// usual one pick numbers that compare equal, so the plain comparisons serve;
// a few items are kept in a heap, many found by radix selection.
double nth_number(std::span<const double> column, std::uint64_t n, bool top) {
    static constexpr std::uint64_t HEAP_MAX = 4096;
    // n counts from 1 and must lie between 1 and the column's size, which ColumnThreshold::of
    // ensures. k counts from the smallest, starting at 0: the third largest of 10 numbers is k =
    // 7.
    const std::size_t k = top ? column.size() - n : n - 1;
    // A NaN breaks the strict ordering that the heap functions require, so one alone sends the
    // column to the selection routine.
    if (n > HEAP_MAX || std::any_of(column.begin(), column.end(), [](double x) { return std::isnan(x); }))
        return std::bit_cast<double>(selection::kth_smallest(column, k));
    auto by_heap = [&](auto before) {
        // The heap's front is the n-th best seen so far.
        std::vector<double> heap(column.begin(), column.begin() + std::ptrdiff_t(n));
        std::make_heap(heap.begin(), heap.end(), before);
        for (std::size_t i = n; i < column.size(); ++i) {
            // The front is the worst of the n kept, so a newcomer needs to beat only that one. For
            // the top 2 of 5, 1, 9, 7 the heap starts as {5, 1}; 9 replaces 1, then 7 replaces 5,
            // and the front is 7.
            if (before(column[i], heap.front())) {
                std::pop_heap(heap.begin(), heap.end(), before);
                heap.back() = column[i];
                std::push_heap(heap.begin(), heap.end(), before);
            }
        }
        return heap.front();
    };
    return top ? by_heap(std::greater<>()) : by_heap(std::less<>());
}

}  // namespace

// The column must hold the numbers of the whole filter range, since the rank or average is taken
// over all of them. A condition that needs numbers fails every cell when there are none; one not
// decided by a threshold gives Pass.
ColumnThreshold ColumnThreshold::of(const ColumnCond& cond, std::span<const double> column) {
    using K = ColumnThreshold::Kind;
    if (const auto* t = std::get_if<ColumnCond::Top10>(&cond.v)) {
        if (column.empty()) return {K::Fail, 0};
        // A percentage is rounded down but keeps at least one item: 10 percent of 25 numbers is 2,
        // and of 5 numbers is 1.
        double n =
            t->percent ? std::max(1.0, std::floor(double(column.size()) * t->val / 100)) : (t->val > 0 ? t->val : 0);
        // The limits are tested before the cast because converting a double that does not fit is
        // undefined. The clamp below then turns zero or negative counts into 1 and huge ones into
        // the column's size.
        std::uint64_t count = std::isnan(n) ? 0 : n >= 1.8446744073709552e19 ? UINT64_MAX : std::uint64_t(n);
        count = std::clamp<std::uint64_t>(count, 1, column.size());
        // The comparison includes the threshold, so ties at the edge all pass: the top 2 of 9, 7,
        // 7, 5 has threshold 7 and lets three cells through.
        return {t->top ? K::AtLeast : K::AtMost, nth_number(column, count, t->top)};
    }
    if (const auto* d = std::get_if<ColumnCond::Dynamic>(&cond.v)) {
        if (d->kind != ABOVE_AVERAGE && d->kind != BELOW_AVERAGE) return {K::Pass, 0};
        if (column.empty()) return {K::Fail, 0};
        // The sum in the column's order; the vector path gives the same bits.
        double sum = 0;
        if (mark_avx2::available()) {
            sum = mark_avx2::sum(column.data(), column.size());
        } else {
            for (double x : column) sum += x;
        }
        // Above and Below are strict, so a cell equal to the average passes neither. The empty
        // column returned earlier, which keeps this division from being by zero.
        return {d->kind == ABOVE_AVERAGE ? K::Above : K::Below, sum / double(column.size())};
    }
    return {K::Pass, 0};
}

void ColumnThreshold::mark(std::span<const double> numbers, std::span<std::uint8_t> out) const {
    // Only the length both spans share is filled; any further bytes of out keep their old values.
    std::size_t n = std::min(numbers.size(), out.size());
    const double v = value;
    if (kind == Kind::Pass || kind == Kind::Fail) {
        std::fill_n(out.begin(), n, std::uint8_t(kind == Kind::Pass));
        return;
    }
    if (mark_avx2::available()) {
        using mark_avx2::Compare;
        // Indexed by the distance from AtLeast, so the entries must follow the order of Kind from
        // there on.
        static constexpr Compare COMPARES[] = {Compare::GreaterEqual, Compare::LessEqual, Compare::Greater,
                                               Compare::Less};
        mark_avx2::mark(COMPARES[int(kind) - int(Kind::AtLeast)], v, numbers.data(), out.data(), n);
        return;
    }
    // One loop per kind, so that the test is not chosen again for every row;
    // a NaN fails every comparison.
    switch (kind) {
        case Kind::AtLeast:
            for (std::size_t i = 0; i < n; ++i) out[i] = numbers[i] >= v;
            break;
        case Kind::AtMost:
            for (std::size_t i = 0; i < n; ++i) out[i] = numbers[i] <= v;
            break;
        case Kind::Above:
            for (std::size_t i = 0; i < n; ++i) out[i] = numbers[i] > v;
            break;
        default:
            for (std::size_t i = 0; i < n; ++i) out[i] = numbers[i] < v;
            break;
    }
}

bool ColumnThreshold::passes(bool is_number, double number) const {
    switch (kind) {
        case Kind::Pass:
            return true;
        case Kind::Fail:
            return false;
        default:
            break;
    }
    // Pass has already let text cells through above; a real threshold accepts numbers only.
    if (!is_number || std::isnan(number)) return false;
    switch (kind) {
        case Kind::AtLeast:
            return number >= value;
        case Kind::AtMost:
            return number <= value;
        case Kind::Above:
            return number > value;
        default:
            return number < value;
    }
}

bool ColumnCond::matches(std::string_view text, bool is_number, double number, std::span<const double> column,
                         date::DateSystem system) const {
    if (const auto* c = std::get_if<Custom>(&v)) {
        // With match_all the first failure decides, otherwise the first success does.
        for (const auto& [op, criterion] : c->criteria) {
            bool pass = custom_matches(op, criterion, text, is_number, number, system);
            if (c->match_all && !pass) return false;
            if (!c->match_all && pass) return true;
        }
        // Reached when all criteria passed under match_all, or none did without it. An empty list,
        // which a snapshot can hold although read refuses it, therefore passes every cell or none.
        return c->match_all;
    }
    // This scans the column again on each call, so for many rows build the threshold once. Date
    // and colour conditions come out true here, and the caller must test them itself.
    return ColumnThreshold::of(*this, column).passes(is_number, number);
}

// ---------------------------------------------------------------------------
// Snapshots.

bool operator==(const Top10Cond& a, const Top10Cond& b) {
    // Comparing bits also makes 0.0 and -0.0 unequal.
    return a.top == b.top && a.percent == b.percent &&
           std::bit_cast<std::uint64_t>(a.val) == std::bit_cast<std::uint64_t>(b.val);
}

std::optional<DateGroup> DateGroup::read(const tavrinel_xml::Element& item) {
    auto number = [&](std::string_view name) -> std::optional<std::uint16_t> {
        auto v = item.attr(name);
        return v ? numbers::unsigned_as<std::uint16_t>(xml_text::trim(*v)) : std::nullopt;
    };
    auto year = number("year");
    if (!year) return std::nullopt;
    DateGroup g{.year = *year};
    std::string_view grouping = item.attr("dateTimeGrouping").value_or("year");
    if (grouping == "year") return g;
    auto month = number("month").value_or(0);
    // A month outside 1 to 12 widens the group to the whole year, and a bad day below widens it to
    // the month; the item is not dropped.
    g.month = month >= 1 && month <= 12 ? std::uint8_t(month) : 0;
    if (grouping == "month" || g.month == 0) return g;
    auto day = number("day").value_or(0);
    g.day = day >= 1 && day <= 31 ? std::uint8_t(day) : 0;
    return g;
}

std::optional<DateGroup> DateGroup::from_packed(std::uint32_t n) {
    // The bounds limit the year to 1900 to 9999, so it fits the 16-bit field. 20240315 splits into
    // 2024, 3 and 15, and 20240300 is all of March. The day is checked against 31 only, not
    // against the month's length.
    if (n < 19'000'000 || n > 99'999'999) return std::nullopt;
    std::uint32_t day = n % 100, month = n / 100 % 100, year = n / 10'000;
    if (day > 31 || month > 12) return std::nullopt;
    if (month == 0 && day != 0) return std::nullopt;
    return DateGroup{std::uint16_t(year), std::uint8_t(month), std::uint8_t(day)};
}

void DateGroup::put(tavrinel_wire::Bytes& out) const {
    tavrinel_wire::put_all(out, year, month, day);
}

tavrinel_wire::Result<DateGroup> DateGroup::take(tavrinel_wire::Reader& r) {
    DateGroup g;
    TAVRINEL_TRY(tavrinel_wire::take_all(r, g.year, g.month, g.day));
    return g;
}

void DynKind::put(tavrinel_wire::Bytes& out) const {
    tavrinel_wire::put_tag(out, value);
}

tavrinel_wire::Result<DynKind> DynKind::take(tavrinel_wire::Reader& r) {
    auto tag = r.uint();
    if (!tag) return std::unexpected(tag.error());
    // Checked before narrowing to eight bits, or a tag of 256 would wrap to 0 and be taken for
    // "today".
    if (*tag >= std::size(DYN_NAMES)) return std::unexpected(tavrinel_wire::WireError::invalid("variant"));
    return DynKind{std::uint8_t(*tag)};
}

void ColumnCond::put(tavrinel_wire::Bytes& out) const {
    // The tag is the alternative's position in the variant, and the cases in take must match it: 0
    // custom, 1 top, 2 dynamic, 3 colour.
    tavrinel_wire::put_tag(out, v.index());
    std::visit(
        [&](const auto& c) {
            using T = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<T, Custom>) {
                tavrinel_wire::put(out, c.match_all);
                tavrinel_wire::put_uint(out, c.criteria.size());
                for (const auto& [op, text] : c.criteria) {
                    tavrinel_wire::put_tag(out, std::uint8_t(op));
                    tavrinel_wire::put(out, text);
                }
            } else if constexpr (std::is_same_v<T, Top10>) {
                tavrinel_wire::put_all(out, c.top, c.percent, c.val);
            } else if constexpr (std::is_same_v<T, Dynamic>) {
                tavrinel_wire::put(out, c.kind);
            } else {
                tavrinel_wire::put_all(out, c.cell_color, c.rgb, c.dxf_id, c.dxf);
            }
        },
        v);
}

tavrinel_wire::Result<ColumnCond> ColumnCond::take(tavrinel_wire::Reader& r) {
    auto tag = r.uint();
    if (!tag) return std::unexpected(tag.error());
    switch (*tag) {
        case 0: {
            Custom c;
            TAVRINEL_TRY(tavrinel_wire::take_all(r, c.match_all));
            TAVRINEL_LET(count, r.len_prefix());
            TAVRINEL_TRY(r.enter());
            // The count comes from the input, so the reserve goes through the reader and not
            // straight to the vector. More than two criteria are accepted here; matches tests them
            // all, while custom_xml writes the first two.
            c.criteria.reserve(r.reservation(count));
            for (std::uint64_t i = 0; i < count; ++i) {
                TAVRINEL_LET(op, r.uint());
                // This check keeps the operator inside the enum, and so inside the table that
                // custom_xml indexes with it.
                if (op >= FILTER_OPS) return std::unexpected(tavrinel_wire::WireError::invalid("variant"));
                TAVRINEL_LET(text, tavrinel_wire::take<std::string>(r));
                c.criteria.emplace_back(FilterOp(op), std::move(text));
            }
            r.leave();
            return ColumnCond{std::move(c)};
        }
        case 1: {
            Top10 t;
            TAVRINEL_TRY(tavrinel_wire::take_all(r, t.top, t.percent, t.val));
            return ColumnCond{t};
        }
        case 2: {
            TAVRINEL_LET(kind, DynKind::take(r));
            return ColumnCond{Dynamic{kind}};
        }
        case 3: {
            Color c;
            TAVRINEL_TRY(tavrinel_wire::take_all(r, c.cell_color, c.rgb, c.dxf_id, c.dxf));
            return ColumnCond{std::move(c)};
        }
        default:
            return std::unexpected(tavrinel_wire::WireError::invalid("variant"));
    }
}

}  // namespace tavrinel_calc_xlsx::filter
