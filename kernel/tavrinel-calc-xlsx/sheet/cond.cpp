/*
 * Reads conditional formatting from a worksheet's element tree into modelled rules, writes those
 * rules back as XML, and moves them through the wire format. Reading runs through rules_of:
 * rule_kind models what it can, and a rule it refuses is held as source text, when that text can
 * be matched, with a count of the modelled rules ranked above it. Data bars from the extension
 * list are then joined to the plain rules that name them. Writing runs through rules_xml, which
 * uses those counts to number both sorts in one sequence and registers differential styles through
 * a callback as it goes.
 */
#include "tavrinel-calc-xlsx/sheet/cond.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "tavrinel-calc-xlsx/xml_text.h"
#include "tavrinel-calc/formula/address.h"
#include "tavrinel-xml/element.h"

namespace tavrinel_calc_xlsx::cond {

using tavrinel_xml::Element;

namespace {

// Stands in for a missing or unreadable priority. Being the largest value, it ranks such a rule
// after those with a smaller number, and ties fall back to document order.
constexpr std::int64_t NO_PRIORITY = std::numeric_limits<std::int64_t>::max();

// A missing attribute is neither on nor off, so the choice between is_on and is_off sets the
// default. Testing is_on makes absence mean false, as for stopIfTrue.
bool is_on(std::optional<std::string_view> v) {
    return v && (*v == "true" || *v == "1");
}

// The counterpart for attributes whose absence means true, such as showValue, aboveAverage and the
// font flags.
bool is_off(std::optional<std::string_view> v) {
    return v && (*v == "false" || *v == "0");
}

bool space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// The result is a view into the same characters, so it lives no longer than the text passed in.
// Text of nothing but blanks gives an empty view.
std::string_view trim(std::string_view s) {
    while (!s.empty() && space(s.front())) s.remove_prefix(1);
    while (!s.empty() && space(s.back())) s.remove_suffix(1);
    return s;
}

// An unsigned number of the width of T, with an optional leading "+".
template <class T>
std::optional<T> parse_unsigned(std::string_view s, int base = 10) {
    // std::from_chars does not take a leading "+", so it is removed here; a second sign, as in
    // "+-5", is then refused.
    if (s.starts_with('+')) s.remove_prefix(1);
    if (s.empty() || s.front() == '+' || s.front() == '-') return std::nullopt;
    T v{};
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, base);
    // The whole text must be used and the value must fit T: "12x" fails on the leftover character,
    // and "256" fails for an 8-bit T.
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return v;
}

// Reads the sign apart from the digits, because the lowest 64-bit value has a magnitude one larger
// than the highest. Blanks are not trimmed, so " 1" does not read.
std::optional<std::int64_t> parse_priority(std::optional<std::string_view> s) {
    if (!s) return std::nullopt;
    std::string_view t = *s;
    bool negative = false;
    if (t.starts_with('+') || t.starts_with('-')) {
        negative = t.front() == '-';
        t.remove_prefix(1);
    }
    if (t.empty() || t.front() == '+' || t.front() == '-') return std::nullopt;
    std::uint64_t magnitude = 0;
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), magnitude);
    if (ec != std::errc() || end != t.data() + t.size()) return std::nullopt;
    constexpr std::uint64_t LIMIT = std::numeric_limits<std::int64_t>::max();
    if (!negative) {
        if (magnitude > LIMIT) return std::nullopt;
        return static_cast<std::int64_t>(magnitude);
    }
    if (magnitude > LIMIT + 1) return std::nullopt;
    // The magnitude 9223372036854775808 has no positive signed form to negate, so the minimum is
    // returned directly.
    return magnitude == LIMIT + 1 ? std::numeric_limits<std::int64_t>::min() : -static_cast<std::int64_t>(magnitude);
}

// A decimal number with optional sign, fraction and exponent (no words).
std::optional<double> parse_decimal(std::string_view s) {
    s = trim(s);
    std::string_view body = s;
    if (body.starts_with('+')) {
        body.remove_prefix(1);
        // With its plus gone, "+-5" would otherwise read as -5.
        if (body.starts_with('-')) return std::nullopt;
    }
    std::string_view digits = body.starts_with('-') ? body.substr(1) : body;
    // std::from_chars also accepts words such as "inf" and "nan". Asking for a digit or a point
    // after the sign keeps them out, so thresholds read from a file are finite numbers.
    if (digits.empty() || !(std::isdigit(static_cast<unsigned char>(digits.front())) || digits.front() == '.'))
        return std::nullopt;
    double v = 0;
    auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), v);
    // A value outside the range of double, such as "1e999", is refused here too and is not turned
    // into infinity.
    if (ec != std::errc() || end != body.data() + body.size()) return std::nullopt;
    return v;
}

std::optional<std::string> formula_text(const Element& e) {
    if (const Element* f = e.child("x:formula")) return xml_text::x_decoded(f->text());
    return std::nullopt;
}

// A threshold with an unknown type or an unreadable number is left out and no placeholder takes
// its place. Callers check the length of the result: an icon set of three with one "formula"
// threshold comes back with two points, and rule_kind refuses the rule.
std::vector<Point> read_points(const Element& e) {
    std::vector<Point> points;
    for (const Element& cfvo : e.children_named("x:cfvo")) {
        auto type = cfvo.attr("type");
        if (!type) continue;
        if (*type == "min") {
            points.push_back(Point{Point::Min{}});
        } else if (*type == "max") {
            points.push_back(Point{Point::Max{}});
        } else if (*type == "num" || *type == "percent" || *type == "percentile") {
            auto val = cfvo.attr("val");
            std::optional<double> v = val ? parse_decimal(*val) : std::nullopt;
            if (!v) continue;
            if (*type == "num") {
                points.push_back(Point{Point::Num{*v}});
            } else if (*type == "percent") {
                points.push_back(Point{Point::Percent{*v}});
            } else {
                points.push_back(Point{Point::Percentile{*v}});
            }
        }
    }
    return points;
}

// An element without "val" counts as on, so a bare bold element means bold, while val="0" turns it
// off. A missing font or a missing flag gives false.
bool font_flag(const Element* font, std::string_view name) {
    if (font == nullptr) return false;
    const Element* flag = font->child(name);
    return flag != nullptr && !is_off(flag->attr("val"));
}

void append_area(std::string& out, const Merge& m) {
    tavrinel_calc::ast::append_col_name(out, m.first_col);
    out += std::to_string(std::uint64_t{m.first_row} + 1);
    if (m.first_row != m.last_row || m.first_col != m.last_col) {
        out += ':';
        tavrinel_calc::ast::append_col_name(out, m.last_col);
        out += std::to_string(std::uint64_t{m.last_row} + 1);
    }
}

// Areas are joined by one blank, the form read_sqref splits again, and their order is kept because
// cf_rule takes its anchor cell from the first one.
std::string sqref_text(std::span<const Merge> areas) {
    std::string out;
    for (std::size_t i = 0; i < areas.size(); ++i) {
        if (i > 0) out += ' ';
        append_area(out, areas[i]);
    }
    return out;
}

// Splits the list at runs of blanks. A piece parse_area cannot read is dropped and the others
// stay: "B2 A:A D4:D9" gives two areas. An empty result makes the readers in rules_of and
// extension_bars pass over the element.
std::vector<Merge> read_sqref(std::string_view sqref) {
    std::vector<Merge> areas;
    std::size_t i = 0;
    while (i < sqref.size()) {
        while (i < sqref.size() && space(sqref[i])) ++i;
        std::size_t j = i;
        while (j < sqref.size() && !space(sqref[j])) ++j;
        // The piece is empty just when trailing blanks have brought the scan to the end of the
        // text.
        if (j > i) {
            if (auto m = sheet_layout::parse_area(sqref.substr(i, j - i))) areas.push_back(*m);
        }
        i = j;
    }
    return areas;
}

// Fills the digits from the right, four bits at a time, so leading zeros stay: 0x00B050 becomes
// "00B050". Bits above the lowest 24 are ignored.
std::string hex6(Color c) {
    static constexpr char HEX[] = "0123456789ABCDEF";
    std::string out(6, '0');
    for (int k = 5; k >= 0; --k, c >>= 4) out[k] = HEX[c & 0xF];
    return out;
}

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
    // The test subtracts from the maximum because a + b itself could wrap before it was compared.
    return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

// Capacity times weight plus the block header, for a buffer on the heap.
template <class T>
std::uint64_t buffer_heap(const std::vector<T>& v) {
    // Capacity is counted and not size, since that is what was allocated. Memory the elements
    // themselves own is not included, and a vector that never allocated costs nothing, not even
    // the header.
    return v.capacity() == 0 ? 0 : saturating_add(v.capacity() * sizeof(T), 16);
}

std::uint64_t text_heap(const std::string& s) {
    // An empty string's capacity is that of the buffer inside the string object. Text that fits
    // there has no heap block and adds nothing.
    return s.capacity() <= std::string().capacity() ? 0 : saturating_add(s.capacity(), 16);
}

}  // namespace

// ---------------------------------------------------------------------------
// Vocabulary.

std::string_view kind_name(std::string_view type) {
    // Names for rules that rule_kind refuses. Types with no entry get the general name below;
    // containsText, duplicateValues and uniqueValues have none, and rule_kind does not refuse
    // those.
    static constexpr std::pair<std::string_view, std::string_view> NAMES[] = {
        {"cellIs", "сравнение значения"},
        {"top10", "первые и последние значения"},
        {"aboveAverage", "выше или ниже среднего"},
        {"expression", "формула"},
        {"timePeriod", "даты"},
        {"colorScale", "цветовая шкала"},
        {"dataBar", "гистограмма"},
        {"iconSet", "значки"},
        {"beginsWith", "текст"},
        {"endsWith", "текст"},
        {"notContainsText", "текст"},
        {"containsBlanks", "пустые ячейки"},
        {"notContainsBlanks", "пустые ячейки"},
        {"containsErrors", "ошибки"},
        {"notContainsErrors", "ошибки"},
    };
    for (const auto& [t, name] : NAMES) {
        if (t == type) return name;
    }
    return "другое правило";
}

std::size_t icon_count(std::string_view name) {
    for (const IconSetInfo& set : ICON_SETS) {
        if (set.name == name) return set.icons;
    }
    // A set name not in the table counts as three icons, so rule_kind accepts an unknown set if it
    // has exactly three thresholds.
    return 3;
}

bool is_time_period(std::string_view name) {
    for (const TimePeriodInfo& p : TIME_PERIODS) {
        if (p.name == name) return true;
    }
    return false;
}

std::optional<std::string> time_period_formula(std::string_view period, std::string_view cell) {
    for (const TimePeriodInfo& p : TIME_PERIODS) {
        if (p.name != period) continue;
        std::string out;
        std::string_view f = p.format;
        // The pattern is known only at run time, so the markers are replaced by hand. Both "{}"
        // and "{0}" stand for the cell: "{}=1" with B3 gives "B3=1". Other characters, single
        // braces included, are copied.
        for (std::size_t i = 0; i < f.size(); ++i) {
            if (f.substr(i).starts_with("{}")) {
                out += cell;
                // The loop adds one more step, so 1 here passes the two characters of "{}", and 2
                // below passes the three of "{0}".
                i += 1;
            } else if (f.substr(i).starts_with("{0}")) {
                out += cell;
                i += 2;
            } else {
                out += f[i];
            }
        }
        return out;
    }
    return std::nullopt;
}

// An expression comes back as stored, with no shift of its references for the given cell. A time
// period's formula is built for that cell: row 2, column 1 is written as B3. Other kinds have no
// formula here.
std::optional<std::string> CondFormat::formula_at(std::uint32_t row, std::uint32_t col) const {
    if (const auto* e = std::get_if<CondKind::Expression>(&kind.v)) return e->formula;
    if (const auto* t = std::get_if<CondKind::TimePeriod>(&kind.v)) {
        std::string cell = tavrinel_calc::ast::col_name(col) + std::to_string(std::uint64_t{row} + 1);
        return time_period_formula(t->period, cell);
    }
    return std::nullopt;
}

// Adds up the heap blocks behind this format, not the size of the object itself. Sums stop at the
// 64-bit maximum instead of wrapping.
std::uint64_t CondFormat::heap() const {
    std::uint64_t total = buffer_heap(areas);
    if (ext) total = saturating_add(total, text_heap(*ext));
    std::visit(
        [&](const auto& k) {
            using K = std::decay_t<decltype(k)>;
            // Kinds without a branch add nothing. A kind that gains a string or a vector needs a
            // branch here, because the compiler will not report a missing one and the total would
            // come out too small.
            if constexpr (std::is_same_v<K, CondKind::CellIs>) {
                total = saturating_add(total, text_heap(k.formula1));
                if (k.formula2) total = saturating_add(total, text_heap(*k.formula2));
            } else if constexpr (std::is_same_v<K, CondKind::ContainsText>) {
                total = saturating_add(total, text_heap(k.text));
            } else if constexpr (std::is_same_v<K, CondKind::Expression>) {
                total = saturating_add(total, text_heap(k.formula));
            } else if constexpr (std::is_same_v<K, CondKind::TimePeriod>) {
                total = saturating_add(total, text_heap(k.period));
            } else if constexpr (std::is_same_v<K, CondKind::ColorScale>) {
                total = saturating_add(total, buffer_heap(k.stops));
            } else if constexpr (std::is_same_v<K, CondKind::IconSet>) {
                total = saturating_add(saturating_add(total, text_heap(k.name)), buffer_heap(k.points));
            }
        },
        kind.v);
    return total;
}

// ---------------------------------------------------------------------------
// Reading.

std::optional<Color> color(const Element* e, const Palette& palette) {
    if (e == nullptr) return std::nullopt;
    // "rgb" wins over "theme", and an unreadable one ends the search without trying the theme. The
    // mask drops the two leading alpha digits: "FF00B050" gives 0x00B050.
    if (auto rgb = e->attr("rgb")) {
        auto v = parse_unsigned<std::uint32_t>(trim(*rgb), 16);
        if (!v) return std::nullopt;
        return *v & 0xFFFFFF;
    }
    if (auto theme = e->attr("theme")) {
        auto v = parse_unsigned<std::uint32_t>(*theme);
        // The theme number is a position in the palette; one past its end gives no colour, and the
        // caller chooses the fallback.
        if (v && *v < palette.size()) return palette[*v];
    }
    return std::nullopt;
}

// Gives one entry for each dxf element, even an empty one, because a rule's dxfId is a position in
// this list. Skipping an entry would shift the styles of the rules after it.
std::vector<DiffStyle> read_dxfs(const Element& root, const Palette& palette) {
    std::vector<DiffStyle> out;
    const Element* dxfs = root.child("x:dxfs");
    if (dxfs == nullptr) return out;
    for (const Element& dxf : dxfs->children_named("x:dxf")) {
        DiffStyle s;
        const Element* font = dxf.child("x:font");
        s.font_color = color(font ? font->child("x:color") : nullptr, palette);
        const Element* fill = dxf.child("x:fill");
        if (const Element* pattern = fill ? fill->child("x:patternFill") : nullptr) {
            s.fill_color = color(pattern->child("x:bgColor"), palette);
            // In a differential style the background colour carries a solid fill, so the
            // foreground is asked only when the background gives no colour.
            if (!s.fill_color) s.fill_color = color(pattern->child("x:fgColor"), palette);
        }
        s.bold = font_flag(font, "x:b");
        s.italic = font_flag(font, "x:i");
        out.push_back(s);
    }
    return out;
}

// Nothing as a result means the rule cannot be modelled in full, and rules_of then tries to keep
// its text. rules_of asks twice about the same rule and relies on equal answers, so the result
// must depend on the rule and the palette alone.
std::optional<CondKind> rule_kind(const Element& rule, const Palette& palette) {
    auto type = rule.attr("type");
    if (!type) return std::nullopt;
    std::vector<std::string> formulas;
    for (const Element& f : rule.children_named("x:formula")) formulas.push_back(xml_text::x_decoded(f.text()));

    if (*type == "cellIs") {
        auto op = rule.attr("operator");
        if (!op || formulas.empty()) return std::nullopt;
        // The position in CELL_OPS is taken as the enum value, and cf_rule indexes the table by
        // that value. The table and CellOp must therefore keep one order.
        for (std::size_t k = 0; k < std::size(CELL_OPS); ++k) {
            if (CELL_OPS[k] != *op) continue;
            CondKind::CellIs c{static_cast<CellOp>(k), formulas[0], std::nullopt};
            // A second formula is kept whenever there is one, whatever the operator is; further
            // ones are not carried over.
            if (formulas.size() > 1) c.formula2 = formulas[1];
            return CondKind{c};
        }
        return std::nullopt;
    }
    if (*type == "containsText") {
        // The text comes from the attribute and the rule's own formula is not stored; cf_rule
        // builds a new one from the text. A missing attribute gives an empty text.
        return CondKind{CondKind::ContainsText{xml_text::x_decoded(rule.attr("text").value_or(""))}};
    }
    if (*type == "duplicateValues") return CondKind{CondKind::DuplicateValues{}};
    if (*type == "uniqueValues") return CondKind{CondKind::UniqueValues{}};
    if (*type == "colorScale") {
        const Element* scale = rule.child("x:colorScale");
        if (scale == nullptr) return std::nullopt;
        std::vector<Point> points = read_points(*scale);
        std::vector<Color> colors;
        for (const Element& c : scale->children_named("x:color")) {
            if (auto v = color(&c, palette)) colors.push_back(*v);
        }
        // Thresholds and colours are paired by position. If one of three thresholds was left out
        // as unreadable, two stand against three colours and the rule is refused, not paired
        // wrongly.
        if (colors.size() != points.size() || (points.size() != 2 && points.size() != 3)) return std::nullopt;
        CondKind::ColorScale s;
        for (std::size_t k = 0; k < points.size(); ++k) s.stops.emplace_back(points[k], colors[k]);
        return CondKind{std::move(s)};
    }
    if (*type == "dataBar") {
        const Element* bar = rule.child("x:dataBar");
        if (bar == nullptr) return std::nullopt;
        std::vector<Point> points = read_points(*bar);
        // Thresholds are required, while a colour that does not resolve falls back to the default.
        // The look stays empty at this point; rules_of fills it in if an extension bar belongs to
        // this rule.
        if (points.size() < 2) return std::nullopt;
        return CondKind{CondKind::DataBar{
            points[0], points[1], color(bar->child("x:color"), palette).value_or(DEFAULT_BAR_COLOR), {}}};
    }
    if (*type == "top10") {
        auto rank = rule.attr("rank");
        // A missing or unreadable rank becomes 10, so a top10 rule is modelled in each case.
        std::optional<std::uint32_t> n = rank ? parse_unsigned<std::uint32_t>(trim(*rank)) : std::nullopt;
        return CondKind{CondKind::Top10{is_on(rule.attr("bottom")), is_on(rule.attr("percent")), n.value_or(10)}};
    }
    if (*type == "aboveAverage") {
        auto sd = rule.attr("stdDev");
        // The number of deviations is limited to 3, so "5" is taken as 3. Zero stands for no
        // stdDev attribute, and cf_rule then writes none.
        std::optional<std::uint8_t> n = sd ? parse_unsigned<std::uint8_t>(trim(*sd)) : std::nullopt;
        return CondKind{CondKind::AboveAverage{is_off(rule.attr("aboveAverage")), is_on(rule.attr("equalAverage")),
                                               std::min<std::uint8_t>(n.value_or(0), 3)}};
    }
    if (*type == "expression") {
        if (formulas.empty()) return std::nullopt;
        return CondKind{CondKind::Expression{formulas[0]}};
    }
    if (*type == "iconSet") {
        const Element* set = rule.child("x:iconSet");
        // A set that picks its icons one by one has no place in IconSet, which holds just a name,
        // thresholds and two flags. Refusing it lets the source text survive instead of losing the
        // picks.
        if (set == nullptr || set->child("x:cfIcon") != nullptr) return std::nullopt;
        std::string name(set->attr("iconSet").value_or(DEFAULT_ICON_SET));
        std::vector<Point> points = read_points(*set);
        // Each icon needs its own threshold, so a count that differs from the set's size refuses
        // the rule.
        if (points.size() != icon_count(name)) return std::nullopt;
        return CondKind{CondKind::IconSet{std::move(name), std::move(points), is_on(set->attr("reverse")),
                                          is_off(set->attr("showValue"))}};
    }
    if (*type == "timePeriod") {
        auto period = rule.attr("timePeriod");
        if (!period) return std::nullopt;
        for (const TimePeriodInfo& p : TIME_PERIODS) {
            // Accepting just the names in the table means time_period_formula can find a pattern
            // when the rule is written.
            if (p.name == *period) return CondKind{CondKind::TimePeriod{std::string(p.name)}};
        }
        return std::nullopt;
    }
    return std::nullopt;
}

namespace {

// The cfRule texts of every conditionalFormatting child, or nothing when they
// cannot be matched with the tree's elements.
std::optional<std::vector<std::vector<std::string_view>>> verbatim_rules(std::string_view text,
                                                                         std::span<const raw::Span> kids,
                                                                         std::size_t tree_count) {
    auto out = verbatim_rule_texts(text, kids);
    // Texts and tree elements are matched by position alone. If the counts differ, no position can
    // be relied on, and the texts of the whole sheet are given up.
    if (out.size() != tree_count) return std::nullopt;
    return out;
}

std::optional<std::string> rule_ext(std::string_view rule, const raw::Namespaces& ns) {
    for (const raw::Span& c : raw::children(rule)) {
        // The list may use prefixes declared on the worksheet's root, so those declarations go
        // with the piece when it is taken out of its document.
        if (c.name == "extLst") return raw::with_namespaces(rule.substr(c.start, c.end - c.start), ns);
    }
    return std::nullopt;
}

// The extension's data bar rules (x14), by id, over their areas.
struct ExtensionBar {
    std::string id;
    std::vector<Merge> areas;
    std::int64_t priority = NO_PRIORITY;
    CondKind::DataBar bar;
};

// Its thresholds are "autoMin" and "autoMax" or a number, percent or
// percentile in an "f" child; one that does not read is the bar's end.
Point extension_point(const Element& cfvo, bool low) {
    const Point end = low ? Point{Point::Min{}} : Point{Point::Max{}};
    auto type = cfvo.attr("type");
    const Element* f = cfvo.child("xne:f");
    std::optional<double> v = f ? parse_decimal(trim(f->text())) : std::nullopt;
    if (!type || !v) return end;
    if (*type == "num") return Point{Point::Num{*v}};
    if (*type == "percent") return Point{Point::Percent{*v}};
    if (*type == "percentile") return Point{Point::Percentile{*v}};
    return end;
}

std::vector<ExtensionBar> extension_bars(const Element& worksheet, const Palette& palette) {
    std::vector<ExtensionBar> out;
    // The last list is the one a save keeps.
    const Element* list = nullptr;
    for (const Element& e : worksheet.children_named("x:extLst")) list = &e;
    if (list == nullptr) return out;
    for (const Element& ext : list->children_named("x:ext"))
        for (const Element& group : ext.children_named("x14:conditionalFormattings"))
            for (const Element& cf : group.children_named("x14:conditionalFormatting")) {
                const Element* sqref = cf.child("xne:sqref");
                std::vector<Merge> areas = read_sqref(sqref ? sqref->text() : "");
                // Without a readable area there is nowhere to draw the bar, so the group's rules
                // are passed over.
                if (areas.empty()) continue;
                for (const Element& rule : cf.children_named("x14:cfRule")) {
                    const Element* bar = rule.child("x14:dataBar");
                    auto id = rule.attr("id");
                    // The id is required because it is the one link between this rule and the
                    // plain rule it completes. A missing type compares unequal and is passed over
                    // as well.
                    if (rule.attr("type") != std::optional<std::string_view>("dataBar") || !bar || !id) continue;
                    // The areas are copied because several rules can share one group. The bar
                    // starts with its end points, the default colour and a look already present,
                    // so what the file leaves out keeps a usable value.
                    ExtensionBar e{std::string(*id),
                                   areas,
                                   parse_priority(rule.attr("priority")).value_or(NO_PRIORITY),
                                   {Point{Point::Min{}}, Point{Point::Max{}}, DEFAULT_BAR_COLOR, BarLook{}}};
                    std::size_t k = 0;
                    for (const Element& cfvo : bar->children_named("x14:cfvo")) {
                        // The first threshold is the low end and the second the high end. Any
                        // further ones are counted but not used.
                        if (k < 2) (k == 0 ? e.bar.min : e.bar.max) = extension_point(cfvo, k == 0);
                        ++k;
                    }
                    e.bar.color = color(bar->child("x14:fillColor"), palette).value_or(DEFAULT_BAR_COLOR);
                    BarLook& look = *e.bar.look;
                    // A colour that is absent or does not resolve leaves the default that BarLook
                    // came with.
                    look.negative = color(bar->child("x14:negativeFillColor"), palette).value_or(look.negative);
                    look.axis = color(bar->child("x14:axisColor"), palette).value_or(look.axis);
                    look.right_to_left = bar->attr("direction") == std::optional<std::string_view>("rightToLeft");
                    auto axis = bar->attr("axisPosition");
                    // A missing or unknown position counts as automatic, where the axis depends on
                    // whether there are negative numbers.
                    look.axis_position = axis == std::optional<std::string_view>("middle") ? BarAxis::Middle
                                         : axis == std::optional<std::string_view>("none") ? BarAxis::None
                                                                                           : BarAxis::Automatic;
                    out.push_back(std::move(e));
                }
            }
    return out;
}

// The extension list a plain rule names its extension by, as the saving
// program writes it.
std::string extension_link(std::string_view id) {
    std::string out =
        "<extLst><ext uri=\"{B025F937-C7B1-47D3-B67F-A62EFF666E3E}\" "
        "xmlns:x14=\"http://schemas.microsoft.com/office/spreadsheetml/2009/9/main\"><x14:id>";
    xml_text::append_escaped(out, id, false);
    return out + "</x14:id></ext></extLst>";
}

// Works in three steps: sort each rule into modelled or kept, join the extension's data bars, then
// count for each kept rule the modelled ones above it. Without the sheet's text, or when it does
// not match the tree, rules that cannot be modelled are left out of the result.
SheetRules rules_of(const Element& worksheet, std::optional<std::string_view> text,
                    std::optional<std::span<const raw::Span>> kids, std::span<const DiffStyle> dxfs,
                    std::span<const std::string> dxf_texts, const Palette& palette) {
    std::size_t tree_count = 0;
    for ([[maybe_unused]] const Element& e : worksheet.children_named("x:conditionalFormatting")) ++tree_count;
    raw::Namespaces ns;
    std::optional<std::vector<std::vector<std::string_view>>> verbatim;
    if (text) {
        ns = raw::root_namespaces(*text);
        verbatim =
            kids ? verbatim_rules(*text, *kids, tree_count) : verbatim_rules(*text, raw::children(*text), tree_count);
    }

    // Order keys: the file's priority, then the rule's place in the document.
    using Key = std::pair<std::int64_t, std::size_t>;
    std::vector<std::pair<Key, CondFormat>> supported;
    SheetRules out;
    std::size_t i = 0;
    std::size_t seq = 0;
    for (const Element& cf : worksheet.children_named("x:conditionalFormatting")) {
        // Taken before the check for empty areas, because the text list has an entry for every
        // conditionalFormatting element, including those passed over here.
        std::size_t index = i++;
        std::vector<Merge> areas = read_sqref(cf.attr("sqref").value_or(""));
        if (areas.empty()) continue;
        std::size_t rule_count = 0;
        for ([[maybe_unused]] const Element& r : cf.children_named("x:cfRule")) ++rule_count;
        // The same check for the rules inside one element. A mismatch costs just this element its
        // texts; the others keep theirs.
        const std::vector<std::string_view>* texts =
            verbatim && (*verbatim)[index].size() == rule_count ? &(*verbatim)[index] : nullptr;
        raw::RawCond held{areas, {}};
        std::size_t j = 0;
        for (const Element& rule : cf.children_named("x:cfRule")) {
            std::size_t pos = j++;
            Key key{parse_priority(rule.attr("priority")).value_or(NO_PRIORITY), seq++};
            auto dxf_attr = rule.attr("dxfId");
            std::optional<std::size_t> dxf = dxf_attr ? parse_unsigned<std::size_t>(*dxf_attr) : std::nullopt;
            auto kind = rule_kind(rule, palette);
            if (!kind) {
                if (texts == nullptr) continue;
                // The old priority and style number mean nothing after a save, so both are
                // removed. A "0" is put back as a mark that the rule had a readable style number;
                // rules_xml replaces it with the number it gets from the registrar.
                std::string xml = raw::remove_attr((*texts)[pos], "priority");
                xml = raw::remove_attr(xml, "dxfId");
                if (dxf) xml = raw::set_attr(xml, "dxfId", "0");
                raw::RawRule kept{raw::with_namespaces(xml, ns), std::nullopt, 0};
                // The style's own text travels with the rule, so the old style table is not needed
                // when writing. A number past the table's end leaves this empty, and rules_xml
                // then registers an empty style.
                if (dxf && *dxf < dxf_texts.size()) kept.dxf = dxf_texts[*dxf];
                held.rules.push_back(std::move(kept));
                continue;
            }
            CondFormat f;
            f.areas = areas;
            f.kind = std::move(*kind);
            // A missing or too large style number leaves the default style and still keeps the
            // rule.
            if (dxf && *dxf < dxfs.size()) f.style = dxfs[*dxf];
            f.stop_if_true = is_on(rule.attr("stopIfTrue"));
            if (texts != nullptr) f.ext = rule_ext((*texts)[pos], ns);
            supported.emplace_back(key, std::move(f));
        }
        // An element with no kept rule adds no entry. The last loop below moves kept_index by the
        // same condition, which keeps the two in step.
        if (!held.rules.empty()) out.kept.push_back(std::move(held));
    }
    // A data bar's extension completes the plain rule that names it; one no
    // plain rule names is a rule of its own, naming it as the plain rule
    // the saving program writes beside it would.
    for (ExtensionBar& e : extension_bars(worksheet, palette)) {
        // The plain rule names its bar by the id somewhere inside its extension text, so a search
        // of that text is enough. At this point the rules are still in document order, and the
        // first match is taken.
        auto named = std::find_if(supported.begin(), supported.end(), [&](const auto& s) {
            return std::holds_alternative<CondKind::DataBar>(s.second.kind.v) && s.second.ext &&
                   s.second.ext->find(e.id) != std::string::npos;
        });
        if (named != supported.end()) {
            // Just the look is taken over. Areas, thresholds, colour and priority stay those of
            // the plain rule.
            std::get<CondKind::DataBar>(named->second.kind.v).look = e.bar.look;
            continue;
        }
        CondFormat f;
        f.areas = std::move(e.areas);
        f.kind = CondKind{std::move(e.bar)};
        f.ext = extension_link(e.id);
        // The sequence number continues after the plain rules, so with equal priorities an
        // extension bar ranks behind them.
        supported.emplace_back(Key{e.priority, seq++}, std::move(f));
    }
    // Comparing priorities alone is enough: the list was filled with rising sequence numbers, and
    // a stable sort keeps that order among equals.
    std::stable_sort(supported.begin(), supported.end(),
                     [](const auto& a, const auto& b) { return a.first.first < b.first.first; });

    // Each kept rule remembers how many modelled rules the file ranked above it.
    std::vector<Key> order;
    order.reserve(supported.size());
    for (auto& [key, f] : supported) {
        order.push_back(key);
        out.rules.push_back(std::move(f));
    }
    std::sort(order.begin(), order.end());
    seq = 0;
    i = 0;
    std::size_t kept_index = 0;
    for (const Element& cf : worksheet.children_named("x:conditionalFormatting")) {
        std::size_t index = i++;
        std::vector<Merge> areas = read_sqref(cf.attr("sqref").value_or(""));
        std::size_t rule_count = 0;
        for ([[maybe_unused]] const Element& r : cf.children_named("x:cfRule")) ++rule_count;
        if (areas.empty()) {
            seq += rule_count;
            continue;
        }
        bool has_texts = verbatim && (*verbatim)[index].size() == rule_count;
        std::size_t held = 0;
        for (const Element& rule : cf.children_named("x:cfRule")) {
            Key key{parse_priority(rule.attr("priority")).value_or(NO_PRIORITY), seq++};
            // Passes over the rules that were not put into held.rules above: those without usable
            // text and those that were modelled.
            if (!has_texts || rule_kind(rule, palette)) continue;
            // The distance to the lower bound is the number of modelled keys below this one. With
            // modelled priorities 1, 3 and 5, a kept rule of priority 4 gets 2. The keys must be
            // sorted for this search.
            auto before = std::lower_bound(order.begin(), order.end(), key) - order.begin();
            out.kept[kept_index].rules[held++].before = static_cast<std::uint32_t>(before);
        }
        if (held > 0) ++kept_index;
    }
    return out;
}

}  // namespace

SheetRules read_sheet_rules(const Element& worksheet, std::optional<std::string_view> text,
                            std::span<const DiffStyle> dxfs, std::span<const std::string> dxf_texts,
                            const Palette& palette) {
    return rules_of(worksheet, text, std::nullopt, dxfs, dxf_texts, palette);
}

// For a caller that has already scanned the text. The spans are offsets, so they must come from
// this very text; the root's namespaces are still read from it.
SheetRules read_sheet_rules(const Element& worksheet, std::string_view text, std::span<const raw::Span> kids,
                            std::span<const DiffStyle> dxfs, std::span<const std::string> dxf_texts,
                            const Palette& palette) {
    return rules_of(worksheet, text, kids, dxfs, dxf_texts, palette);
}

std::vector<std::vector<std::string_view>> verbatim_rule_texts(std::string_view text) {
    return verbatim_rule_texts(text, raw::children(text));
}

// The results are views into the text, which must outlive them. An element without rules still
// gets an empty list, so that a position here matches a position in the tree.
std::vector<std::vector<std::string_view>> verbatim_rule_texts(std::string_view text, std::span<const raw::Span> kids) {
    std::vector<std::vector<std::string_view>> out;
    for (const raw::Span& sp : kids) {
        if (sp.name != "conditionalFormatting") continue;
        std::string_view element = text.substr(sp.start, sp.end - sp.start);
        auto& rules = out.emplace_back();
        for (const raw::Span& r : raw::children(element)) {
            // These offsets count from the start of the element, not of the sheet, because its
            // children were scanned in the slice.
            if (r.name == "cfRule") rules.push_back(element.substr(r.start, r.end - r.start));
        }
    }
    return out;
}

std::vector<std::pair<std::string, std::string>> unsupported_kinds(const Element& worksheet, const Palette& palette) {
    std::vector<std::pair<std::string, std::string>> out;
    for (const Element& cf : worksheet.children_named("x:conditionalFormatting")) {
        for (const Element& rule : cf.children_named("x:cfRule")) {
            // Asks the same question as reading does, so the list names what was not modelled.
            // Each refused rule gives its own pair, with the area text as it stands in the file,
            // readable or not.
            if (rule_kind(rule, palette)) continue;
            out.emplace_back(std::string(kind_name(rule.attr("type").value_or(""))),
                             std::string(cf.attr("sqref").value_or("")));
        }
    }
    return out;
}

// ---------------------------------------------------------------------------
// Writing.

void append_esc(std::string& out, std::string_view text) {
    xml_text::append_escaped(out, text, true);
}

// Serves both element text, such as formulas, and attribute values, such as the searched text.
std::string esc(std::string_view text) {
    std::string out;
    append_esc(out, text);
    return out;
}

std::string Point::xml() const {
    // There is one overload for each kind of threshold, so a kind added to the variant without one
    // here does not compile.
    struct Visitor {
        std::string operator()(const Min&) const { return "<cfvo type=\"min\"/>"; }
        std::string operator()(const Max&) const { return "<cfvo type=\"max\"/>"; }
        std::string operator()(const Num& p) const {
            return "<cfvo type=\"num\" val=\"" + xml_text::decimal(p.value) + "\"/>";
        }
        std::string operator()(const Percent& p) const {
            return "<cfvo type=\"percent\" val=\"" + xml_text::decimal(p.value) + "\"/>";
        }
        std::string operator()(const Percentile& p) const {
            return "<cfvo type=\"percentile\" val=\"" + xml_text::decimal(p.value) + "\"/>";
        }
    };
    return std::visit(Visitor{}, v);
}

std::string dxf_xml(const DiffStyle& s) {
    std::string out = "<dxf>";
    // The font element is written when at least one of its parts is set, and it comes before the
    // fill because the format fixes the order of a dxf's children. "FF" restores the opaque alpha
    // that reading dropped.
    if (s.bold || s.italic || s.font_color) {
        out += "<font>";
        if (s.bold) out += "<b/>";
        if (s.italic) out += "<i/>";
        if (s.font_color) out += "<color rgb=\"FF" + hex6(*s.font_color) + "\"/>";
        out += "</font>";
    }
    if (s.fill_color) out += "<fill><patternFill><bgColor rgb=\"FF" + hex6(*s.fill_color) + "\"/></patternFill></fill>";
    out += "</dxf>";
    return out;
}

namespace {

std::string cf_rule(const CondFormat& f, std::size_t priority, const DxfRegistrar& register_dxf) {
    const std::string prio = std::to_string(priority);
    const std::string stop = f.stop_if_true ? " stopIfTrue=\"1\"" : "";
    // Calling this registers the style, so it must run once for a rule that shows a dxfId and not
    // at all for others. Colour scales, data bars and icon sets do not call it and leave no stray
    // style behind.
    auto dxf = [&] { return " dxfId=\"" + std::to_string(register_dxf(Dxf{&f.style})) + "\""; };
    std::string cell = "A1";
    if (!f.areas.empty()) {
        cell.clear();
        // Relative references in a rule's formula count from the top left cell of its first area.
        // Collapsing the area to that corner makes append_area write a single cell: B3:D9 gives
        // B3.
        Merge corner = f.areas.front();
        corner.last_row = corner.first_row;
        corner.last_col = corner.first_col;
        append_area(cell, corner);
    }
    std::string out;
    std::visit(
        [&](const auto& k) {
            using K = std::decay_t<decltype(k)>;
            if constexpr (std::is_same_v<K, CondKind::CellIs>) {
                out = "<cfRule type=\"cellIs\"" + dxf() + " priority=\"" + prio + "\"" + stop + " operator=\"" +
                      std::string(CELL_OPS[static_cast<std::size_t>(k.op)]) + "\"><formula>" + esc(k.formula1) +
                      "</formula>";
                if (k.formula2) out += "<formula>" + esc(*k.formula2) + "</formula>";
                out += "</cfRule>";
            } else if constexpr (std::is_same_v<K, CondKind::ContainsText>) {
                // Inside a formula's string a quote is written twice, and escaping for XML comes
                // after that. The text a"b is doubled to a""b for the formula, while the text
                // attribute takes it undoubled.
                std::string doubled;
                for (char c : k.text) {
                    doubled += c;
                    if (c == '"') doubled += c;
                }
                out = "<cfRule type=\"containsText\"" + dxf() + " priority=\"" + prio + "\"" + stop +
                      " operator=\"containsText\" text=\"" + esc(k.text) + "\"><formula>NOT(ISERROR(SEARCH(&quot;" +
                      esc(doubled) + "&quot;," + cell + ")))</formula></cfRule>";
            } else if constexpr (std::is_same_v<K, CondKind::DuplicateValues> ||
                                 std::is_same_v<K, CondKind::UniqueValues>) {
                const char* type = std::is_same_v<K, CondKind::DuplicateValues> ? "duplicateValues" : "uniqueValues";
                out = std::string("<cfRule type=\"") + type + "\"" + dxf() + " priority=\"" + prio + "\"" + stop + "/>";
            } else if constexpr (std::is_same_v<K, CondKind::ColorScale>) {
                out = "<cfRule type=\"colorScale\" priority=\"" + prio + "\"" + stop + "><colorScale>";
                // The format wants all thresholds first and then all colours, so the pairs are
                // walked twice in the same order.
                for (const auto& stop_point : k.stops) out += stop_point.first.xml();
                for (const auto& stop_point : k.stops) out += "<color rgb=\"FF" + hex6(stop_point.second) + "\"/>";
                out += "</colorScale></cfRule>";
            } else if constexpr (std::is_same_v<K, CondKind::DataBar>) {
                out = "<cfRule type=\"dataBar\" priority=\"" + prio + "\"" + stop + "><dataBar>" + k.min.xml() +
                      k.max.xml() + "<color rgb=\"FF" + hex6(k.color) + "\"/></dataBar></cfRule>";
            } else if constexpr (std::is_same_v<K, CondKind::Top10>) {
                // Flags are written just when set, since reading takes a missing one as false.
                out = "<cfRule type=\"top10\"" + dxf() + " priority=\"" + prio + "\"" + stop +
                      (k.percent ? " percent=\"1\"" : "") + (k.bottom ? " bottom=\"1\"" : "") + " rank=\"" +
                      std::to_string(k.rank) + "\"/>";
            } else if constexpr (std::is_same_v<K, CondKind::AboveAverage>) {
                // The stored flag is the reverse of the attribute: below is written as
                // aboveAverage="0", and nothing is written for the default of above.
                out = "<cfRule type=\"aboveAverage\"" + dxf() + " priority=\"" + prio + "\"" + stop +
                      (k.below ? " aboveAverage=\"0\"" : "") + (k.equal ? " equalAverage=\"1\"" : "") +
                      (k.std_dev != 0 ? " stdDev=\"" + std::to_string(k.std_dev) + "\"" : "") + "/>";
            } else if constexpr (std::is_same_v<K, CondKind::Expression>) {
                out = "<cfRule type=\"expression\"" + dxf() + " priority=\"" + prio + "\"" + stop + "><formula>" +
                      esc(k.formula) + "</formula></cfRule>";
            } else if constexpr (std::is_same_v<K, CondKind::IconSet>) {
                // hide_value is reversed in the same way and becomes showValue="0".
                out = "<cfRule type=\"iconSet\" priority=\"" + prio + "\"" + stop + "><iconSet iconSet=\"" +
                      esc(k.name) + "\"" + (k.hide_value ? " showValue=\"0\"" : "") +
                      (k.reverse ? " reverse=\"1\"" : "") + ">";
                for (const Point& p : k.points) out += p.xml();
                out += "</iconSet></cfRule>";
            } else if constexpr (std::is_same_v<K, CondKind::TimePeriod>) {
                // The formula is not stored but built again from the period and the anchor cell,
                // so it follows the areas if they have changed. A period the table does not know
                // gives an empty formula.
                out = "<cfRule type=\"timePeriod\"" + dxf() + " priority=\"" + prio + "\"" + stop + " timePeriod=\"" +
                      esc(k.period) + "\"><formula>" + esc(time_period_formula(k.period, cell).value_or("")) +
                      "</formula></cfRule>";
            }
        },
        f.kind.v);
    if (f.ext) {
        // The extension must sit inside the rule. A self-closing element loses its last two
        // characters, gains an open end, and is closed after the extension.
        if (out.ends_with("/>")) {
            out.resize(out.size() - 2);
            out += ">" + *f.ext + "</cfRule>";
        } else if (out.ends_with("</cfRule>")) {
            // Nine is the length of the closing cfRule tag, so the extension lands just before it,
            // behind the formulas.
            out.insert(out.size() - 9, *f.ext);
        }
    }
    return out;
}

}  // namespace

std::string rules_xml(std::span<const CondFormat> rules, std::span<const raw::RawCond> kept,
                      const DxfRegistrar& register_dxf) {
    // Modelled and kept rules are numbered together in the order the file
    // ranked them; the elements stay modelled first, then kept.
    std::vector<std::pair<std::uint64_t, std::size_t>> held;  // (place, index among kept rules)
    for (const raw::RawCond& c : kept) {
        // The stored count may exceed the present number of modelled rules, for instance after
        // some were removed. Limiting it puts such a rule last; without the limit the numbering
        // loop would not reach it and its priority would stay 0.
        for (const raw::RawRule& r : c.rules)
            held.emplace_back(std::min<std::uint64_t>(r.before, rules.size()), held.size());
    }
    // Kept rules with the same place must stay in document order, which a stable sort ensures. The
    // second member still tells where each stood before sorting.
    std::stable_sort(held.begin(), held.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::size_t> modelled_priority(rules.size());
    std::vector<std::size_t> held_priority(held.size());
    std::size_t next = 1;
    std::size_t h = 0;
    // Runs one step past the last modelled rule to number the kept ones behind it. With two
    // modelled rules and kept places 0 and 2, the kept rules get 1 and 4 and the modelled ones 2
    // and 3.
    for (std::size_t m = 0; m <= rules.size(); ++m) {
        for (; h < held.size() && held[h].first == m; ++h) held_priority[held[h].second] = next++;
        if (m < rules.size()) modelled_priority[m] = next++;
    }

    std::string out;
    for (std::size_t m = 0; m < rules.size(); ++m) {
        out += "<conditionalFormatting sqref=\"" + sqref_text(rules[m].areas) + "\">";
        out += cf_rule(rules[m], modelled_priority[m], register_dxf);
        out += "</conditionalFormatting>";
    }
    std::size_t k = 0;
    for (const raw::RawCond& c : kept) {
        out += "<conditionalFormatting sqref=\"" + sqref_text(c.sqref) + "\">";
        for (const raw::RawRule& r : c.rules) {
            // k walks the kept rules in the order that filled held, so it matches the indexes
            // stored there. Changing one of the two loops means changing the other.
            std::string text = raw::set_attr(r.xml, "priority", std::to_string(held_priority[k++]));
            // The attribute is there just when reading found a style number, and its value is a
            // placeholder until now. A rule whose style was not found points to an empty one, so
            // the number is valid in the new table.
            if (raw::attr(text, "dxfId")) {
                std::size_t n = register_dxf(Dxf{std::string_view(r.dxf ? *r.dxf : std::string_view("<dxf/>"))});
                text = raw::set_attr(text, "dxfId", std::to_string(n));
            }
            out += text;
        }
        out += "</conditionalFormatting>";
    }
    return out;
}

// ---------------------------------------------------------------------------
// Snapshots.

void Point::put(tavrinel_wire::Bytes& out) const {
    // The position in the variant is the tag, so the order of the alternatives is part of the
    // stored form. Moving one would make old bytes read as another kind.
    tavrinel_wire::put_tag(out, v.index());
    std::visit(
        [&](const auto& p) {
            // Min and Max have no value, so their tag is all that is written. take returns before
            // reading a number for tags 0 and 1.
            if constexpr (requires { p.value; }) tavrinel_wire::put(out, p.value);
        },
        v);
}

tavrinel_wire::Result<Point> Point::take(tavrinel_wire::Reader& r) {
    TAVRINEL_LET(tag, r.tag(5));
    if (tag == 0) return Point{Min{}};
    if (tag == 1) return Point{Max{}};
    TAVRINEL_LET(value, tavrinel_wire::take<double>(r));
    // No file gives a NaN threshold, and one would never equal itself.
    if (std::isnan(value)) return std::unexpected(tavrinel_wire::WireError::invalid("threshold"));
    if (tag == 2) return Point{Num{value}};
    if (tag == 3) return Point{Percent{value}};
    return Point{Percentile{value}};
}

void BarLook::put(tavrinel_wire::Bytes& out) const {
    tavrinel_wire::put_all(out, negative, axis, right_to_left);
    // The axis position goes last, after the plain fields, and take reads it in that place.
    tavrinel_wire::put_tag(out, static_cast<std::uint64_t>(axis_position));
}

tavrinel_wire::Result<BarLook> BarLook::take(tavrinel_wire::Reader& r) {
    BarLook b;
    TAVRINEL_TRY(tavrinel_wire::take_all(r, b.negative, b.axis, b.right_to_left));
    // Three is the number of axis positions, which the cast turns back into the enum.
    TAVRINEL_LET(axis, r.tag(3));
    b.axis_position = static_cast<BarAxis>(axis);
    return b;
}

void CondKind::put(tavrinel_wire::Bytes& out) const {
    using tavrinel_wire::put_all;
    // The tag comes first so that take knows which fields follow. Kinds without a branch below,
    // duplicate and unique values, write nothing more. A new kind with fields needs a branch here
    // and a case in take, with the fields in the same order.
    tavrinel_wire::put_tag(out, v.index());
    std::visit(
        [&](const auto& k) {
            using K = std::decay_t<decltype(k)>;
            if constexpr (std::is_same_v<K, CellIs>) {
                tavrinel_wire::put_tag(out, static_cast<std::uint64_t>(k.op));
                put_all(out, k.formula1, k.formula2);
            } else if constexpr (std::is_same_v<K, ContainsText>) {
                put_all(out, k.text);
            } else if constexpr (std::is_same_v<K, ColorScale>) {
                put_all(out, k.stops);
            } else if constexpr (std::is_same_v<K, DataBar>) {
                put_all(out, k.min, k.max, k.color, k.look);
            } else if constexpr (std::is_same_v<K, Top10>) {
                put_all(out, k.bottom, k.percent, k.rank);
            } else if constexpr (std::is_same_v<K, AboveAverage>) {
                put_all(out, k.below, k.equal, k.std_dev);
            } else if constexpr (std::is_same_v<K, Expression>) {
                put_all(out, k.formula);
            } else if constexpr (std::is_same_v<K, IconSet>) {
                put_all(out, k.name, k.points, k.reverse, k.hide_value);
            } else if constexpr (std::is_same_v<K, TimePeriod>) {
                put_all(out, k.period);
            }
        },
        v);
}

tavrinel_wire::Result<CondKind> CondKind::take(tavrinel_wire::Reader& r) {
    using tavrinel_wire::take_all;
    // The case numbers are the positions in the variant as put wrote them, 0 for CellIs up to 10
    // for TimePeriod, so eleven kinds in all.
    TAVRINEL_LET(tag, r.tag(11));
    switch (tag) {
        case 0: {
            CellIs k;
            // The operator has its own tag ahead of the formulas, holding the enum value.
            TAVRINEL_LET(op, r.tag(8));
            k.op = static_cast<CellOp>(op);
            TAVRINEL_TRY(take_all(r, k.formula1, k.formula2));
            return CondKind{std::move(k)};
        }
        case 1: {
            ContainsText k;
            TAVRINEL_TRY(take_all(r, k.text));
            return CondKind{std::move(k)};
        }
        case 2:
            return CondKind{DuplicateValues{}};
        case 3:
            return CondKind{UniqueValues{}};
        case 4: {
            ColorScale k;
            TAVRINEL_TRY(take_all(r, k.stops));
            return CondKind{std::move(k)};
        }
        case 5: {
            DataBar k;
            TAVRINEL_TRY(take_all(r, k.min, k.max, k.color, k.look));
            return CondKind{std::move(k)};
        }
        case 6: {
            Top10 k;
            TAVRINEL_TRY(take_all(r, k.bottom, k.percent, k.rank));
            return CondKind{k};
        }
        case 7: {
            AboveAverage k;
            TAVRINEL_TRY(take_all(r, k.below, k.equal, k.std_dev));
            return CondKind{k};
        }
        case 8: {
            Expression k;
            TAVRINEL_TRY(take_all(r, k.formula));
            return CondKind{std::move(k)};
        }
        case 9: {
            IconSet k;
            TAVRINEL_TRY(take_all(r, k.name, k.points, k.reverse, k.hide_value));
            return CondKind{std::move(k)};
        }
        // Stands for tag 10, the last kind. If a kind is added, this one needs its own number and
        // the limit above must grow.
        default: {
            TimePeriod k;
            TAVRINEL_TRY(take_all(r, k.period));
            return CondKind{std::move(k)};
        }
    }
}

void DiffStyle::put(tavrinel_wire::Bytes& out) const {
    // No tags or names are written, so the sequence alone tells the fields apart; take must list
    // them in the same one.
    tavrinel_wire::put_all(out, font_color, fill_color, bold, italic);
}

tavrinel_wire::Result<DiffStyle> DiffStyle::take(tavrinel_wire::Reader& r) {
    DiffStyle s;
    TAVRINEL_TRY(tavrinel_wire::take_all(r, s.font_color, s.fill_color, s.bold, s.italic));
    return s;
}

void CondFormat::put(tavrinel_wire::Bytes& out) const {
    tavrinel_wire::put_all(out, areas, kind, style, stop_if_true, ext);
}

tavrinel_wire::Result<CondFormat> CondFormat::take(tavrinel_wire::Reader& r) {
    CondFormat f;
    // Areas, kind and style are decoded by their own take. A failure in any of them ends the read,
    // so a half-filled format is not returned.
    TAVRINEL_TRY(tavrinel_wire::take_all(r, f.areas, f.kind, f.style, f.stop_if_true, f.ext));
    return f;
}

}  // namespace tavrinel_calc_xlsx::cond
