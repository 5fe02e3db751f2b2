/*
 * Carries a worksheet's data validations and hyperlinks from the sheet's XML into records, adjusts
 * them when rows or columns are inserted or deleted, and writes them back as XML or into
 * snapshots. Areas and formulas move separately: areas by index arithmetic on one axis, formulas
 * by being parsed, rewritten and printed through a mover that holds the edit and a cache. The XML
 * writer leaves out default values and the reader restores them. Each snapshot's put and take must
 * go through the fields in the same order.
 */
#include "tavrinel-calc-xlsx/sheet/validation.h"

#include <algorithm>

#include "tavrinel-calc-xlsx/file_form.h"
#include "tavrinel-calc-xlsx/xml_text.h"
#include "tavrinel-calc/formula/address.h"
#include "tavrinel-calc/formula/adjust.h"
#include "tavrinel-calc/formula/parser.h"
#include "tavrinel-unicode/casing.h"

namespace tavrinel_calc_xlsx::validation {

namespace {

constexpr std::string_view SPACES = " \t\r\n";

bool flag(const tavrinel_xml::Element& e, std::string_view name) {
    auto v = e.attr(name);
    return v && (*v == "1" || *v == "true");
}

// A name's place in the table is its code, so the table must keep the enum's order. A missing or
// unknown name gives code 0, which is None or Between for the callers here.
template <class E, std::size_t N>
E code_of(std::optional<std::string_view> v, const std::string_view (&names)[N]) {
    if (v) {
        for (std::size_t i = 0; i < N; ++i)
            if (names[i] == *v) return E(i);
    }
    return E(0);
}

// Treats an empty attribute as absent, so the writer, which tests only for presence, does not
// write it back.
std::optional<std::string> nonempty(std::optional<std::string_view> v) {
    if (!v || v->empty()) return std::nullopt;
    return std::string(*v);
}

// N is one past the highest code. A value outside the enum fails the read, unlike an unknown name
// in the XML, because these codes later index the name tables.
template <class E, std::uint64_t N>
tavrinel_wire::Result<E> take_code(tavrinel_wire::Reader& r) {
    auto v = r.uint();
    if (!v) return std::unexpected(v.error());
    if (*v >= N) return std::unexpected(tavrinel_wire::WireError::invalid("variant"));
    return E(*v);
}

}  // namespace

// ---------------------------------------------------------------------------
// Record helpers.

std::optional<std::vector<std::string>> Validation::literal_items() const {
    auto t = xml_text::trim(formula1);
    // Both end quotes are needed, so a cell reference or a lone quote gives nothing.
    if (t.size() < 2 || t.front() != '"' || t.back() != '"') return std::nullopt;
    std::string inner;
    auto body = t.substr(1, t.size() - 2);
    for (std::size_t i = 0; i < body.size(); ++i) {
        inner += body[i];
        // A doubled quote stands for one: the first is kept and the second skipped. Splitting
        // comes afterwards, so a comma between doubled quotes still parts two items.
        if (body[i] == '"' && i + 1 < body.size() && body[i + 1] == '"') ++i;
    }
    std::vector<std::string> items;
    std::size_t pos = 0;
    // The last pass finds no comma and takes the rest, substr cutting the oversized length. The
    // list is therefore never empty: a,,b gives three items, the middle one empty, and an empty
    // body gives one empty item.
    while (true) {
        auto comma = inner.find(',', pos);
        items.emplace_back(xml_text::trim(std::string_view(inner).substr(pos, comma - pos)));
        if (comma == std::string::npos) break;
        pos = comma + 1;
    }
    return items;
}

bool Validation::covers(std::uint32_t row, std::uint32_t col) const {
    return std::any_of(areas.begin(), areas.end(), [&](const Merge& a) { return a.contains(row, col); });
}

// The first area in list order, which need not be the topmost one.
std::optional<std::pair<std::uint32_t, std::uint32_t>> Validation::origin() const {
    if (areas.empty()) return std::nullopt;
    return std::pair{areas.front().first_row, areas.front().first_col};
}

// ---------------------------------------------------------------------------
// Reading.

std::vector<Validation> read_validations(const tavrinel_xml::Element& worksheet) {
    std::vector<Validation> out;
    const auto* list = worksheet.child("x:dataValidations");
    if (!list) return out;
    for (const auto& e : list->children_named("x:dataValidation")) {
        Validation v;
        auto sqref = e.attr("sqref").value_or("");
        std::size_t pos = 0;
        // Areas are parted by runs of white space; min turns the npos of the last one into the end
        // of the text. An area that does not parse is passed over and the others stay.
        while ((pos = sqref.find_first_not_of(SPACES, pos)) != std::string_view::npos) {
            auto end = std::min(sqref.find_first_of(SPACES, pos), sqref.size());
            if (auto a = sheet_layout::parse_area(sqref.substr(pos, end - pos))) v.areas.push_back(*a);
            pos = end;
        }
        if (v.areas.empty()) continue;
        v.kind = code_of<ValidationKind>(e.attr("type"), KIND_NAMES);
        v.op = code_of<ValidationOperator>(e.attr("operator"), OPERATOR_NAMES);
        if (const auto* f = e.child("x:formula1")) v.formula1 = f->text();
        if (const auto* f = e.child("x:formula2")) v.formula2 = f->text();
        v.allow_blank = flag(e, "allowBlank");
        v.show_drop_down = flag(e, "showDropDown");
        v.show_input_message = flag(e, "showInputMessage");
        v.show_error_message = flag(e, "showErrorMessage");
        auto style = e.attr("errorStyle");
        // An absent attribute equals neither name, so it too becomes Stop.
        v.error_style = style == "warning"       ? ErrorStyle::Warning
                        : style == "information" ? ErrorStyle::Information
                                                 : ErrorStyle::Stop;
        v.prompt_title = e.attr("promptTitle").value_or("");
        v.prompt = e.attr("prompt").value_or("");
        v.error_title = e.attr("errorTitle").value_or("");
        v.error = e.attr("error").value_or("");
        out.push_back(std::move(v));
    }
    return out;
}

std::vector<Hyperlink> read_hyperlinks(const tavrinel_xml::Element& worksheet,
                                       std::span<const std::pair<std::string, std::string>> targets) {
    std::vector<Hyperlink> out;
    const auto* list = worksheet.child("x:hyperlinks");
    if (!list) return out;
    for (const auto& e : list->children_named("x:hyperlink")) {
        auto ref = e.attr("ref");
        if (!ref) continue;
        auto area = sheet_layout::parse_area(*ref);
        if (!area) continue;
        Hyperlink h;
        h.area = *area;
        if (auto id = e.attr("r:id")) {
            // The first relationship with the id wins; an id with no match leaves target unset.
            for (const auto& [rid, target] : targets) {
                if (rid == *id) {
                    h.target = target;
                    break;
                }
            }
        }
        h.location = nonempty(e.attr("location"));
        h.tooltip = nonempty(e.attr("tooltip"));
        h.display = nonempty(e.attr("display"));
        // With neither a target nor a location the link leads nowhere, so it is dropped.
        if (!h.target && !h.location) continue;
        out.push_back(std::move(h));
    }
    return out;
}

// ---------------------------------------------------------------------------
// Writing.

std::string esc(std::string_view text) {
    // Line breaks need references because an XML reader turns a literal one in an attribute into a
    // space.
    return xml_text::escaped_chars(text, "&<>\"\n\r");
}

std::string validations_xml(std::span<const Validation> validations) {
    if (validations.empty()) return {};
    std::string out = "<dataValidations count=\"" + std::to_string(validations.size()) + "\">";
    for (const auto& v : validations) {
        out += "<dataValidation";
        // None, Stop and Between are left out because the reader gives them for absent attributes.
        // Codes index the name tables directly, so they must be in range.
        if (v.kind != ValidationKind::None) xml_text::append_attr(out, "type", KIND_NAMES[std::size_t(v.kind)]);
        if (v.error_style != ErrorStyle::Stop)
            xml_text::append_attr(out, "errorStyle", ERROR_STYLE_NAMES[std::size_t(v.error_style)]);
        if (v.op != ValidationOperator::Between)
            xml_text::append_attr(out, "operator", OPERATOR_NAMES[std::size_t(v.op)]);
        if (v.allow_blank) out += " allowBlank=\"1\"";
        if (v.show_drop_down) out += " showDropDown=\"1\"";
        if (v.show_input_message) out += " showInputMessage=\"1\"";
        if (v.show_error_message) out += " showErrorMessage=\"1\"";
        if (!v.error_title.empty()) xml_text::append_attr(out, "errorTitle", esc(v.error_title));
        if (!v.error.empty()) xml_text::append_attr(out, "error", esc(v.error));
        if (!v.prompt_title.empty()) xml_text::append_attr(out, "promptTitle", esc(v.prompt_title));
        if (!v.prompt.empty()) xml_text::append_attr(out, "prompt", esc(v.prompt));
        std::string sqref;
        for (const auto& a : v.areas) {
            if (!sqref.empty()) sqref += ' ';
            sqref += area_text(a);
        }
        xml_text::append_attr(out, "sqref", sqref);
        // The start tag is still open here: without formulas it closes itself, otherwise they
        // follow as children.
        if (v.formula1.empty() && v.formula2.empty()) {
            out += "/>";
            continue;
        }
        out += '>';
        if (!v.formula1.empty()) out += "<formula1>" + esc(v.formula1) + "</formula1>";
        if (!v.formula2.empty()) out += "<formula2>" + esc(v.formula2) + "</formula2>";
        out += "</dataValidation>";
    }
    out += "</dataValidations>";
    return out;
}

std::string hyperlinks_xml(std::span<const Hyperlink> links) {
    if (links.empty()) return {};
    std::string out = "<hyperlinks>";
    std::size_t n = 0;
    for (const auto& h : links) {
        out += "<hyperlink";
        xml_text::append_attr(out, "ref", area_text(h.area));
        // The number counts links with a target, not positions: target, location only, target
        // gives 1, no id, 2. The relationships must be numbered in the same order.
        if (h.target) xml_text::append_attr(out, "r:id", std::string(LINK_ID_PREFIX) + std::to_string(++n));
        if (h.location) xml_text::append_attr(out, "location", esc(*h.location));
        if (h.tooltip) xml_text::append_attr(out, "tooltip", esc(*h.tooltip));
        if (h.display) xml_text::append_attr(out, "display", esc(*h.display));
        out += "/>";
    }
    out += "</hyperlinks>";
    return out;
}

// ---------------------------------------------------------------------------
// Row and column edits.

std::optional<std::pair<std::uint32_t, std::uint32_t>> move_span(std::uint32_t first, std::uint32_t last,
                                                                 std::uint32_t at, std::int64_t count,
                                                                 std::uint32_t last_valid) {
    // An insertion never deletes a point, so both results hold a value. Inserting 2 at 4 turns 3
    // to 6 into 3 to 8, but 4 to 6 into 6 to 8: a span grows only when it starts before the edit.
    if (count >= 0)
        return std::pair{*move_point(first, at, count, last_valid), *move_point(last, at, count, last_valid)};
    std::uint64_t d = std::uint64_t(-count);
    std::uint64_t end = std::min<std::uint64_t>(std::uint64_t(at) + d, 0xFFFFFFFF);
    if (first >= at && last < end) return std::nullopt;
    // A start inside the deleted band lands on at, where the first surviving index arrives.
    // Deleting 3 at 4 makes end 7, so 5 to 9 becomes 4 to 6.
    std::uint32_t f = first < at ? first : first < end ? at : std::uint32_t(first - d);
    // at - 1 cannot wrap: an end inside the band gets here only when first < at, so at is above 0.
    // The same deletion turns 2 to 5 into 2 to 3.
    std::uint32_t l = last < at ? last : last < end ? at - 1 : std::uint32_t(last - d);
    return std::pair{f, l};
}

std::optional<Merge> move_area(const Merge& area, bool rows, std::uint32_t at, std::int64_t count) {
    Merge m = area;
    if (rows) {
        auto s = move_span(m.first_row, m.last_row, at, count, LAST_ROW);
        if (!s) return std::nullopt;
        std::tie(m.first_row, m.last_row) = *s;
    } else {
        auto s = move_span(m.first_col, m.last_col, at, count, LAST_COL);
        if (!s) return std::nullopt;
        std::tie(m.first_col, m.last_col) = *s;
    }
    return m;
}

// sheet_ is a view, so the caller's text must outlive the mover; own_ is a copy, folded for
// comparing without regard to case.
FormulaMover::FormulaMover(std::string_view sheet, bool rows, std::uint32_t at, std::int64_t count)
    : sheet_(sheet), own_(tavrinel_unicode::casing::to_lower_utf8(sheet)), rows_(rows), at_(at), count_(count) {}

std::string FormulaMover::moved(std::string_view formula) const {
    auto parsed = tavrinel_calc::parser::parse_stored(formula);
    // Text the parser rejects is kept as it stands.
    if (!parsed) return std::string(formula);
    // Picks the references that follow the edit: the sheet's own, and those naming it in any
    // letter case. An empty sheet name matches no named reference.
    auto on_sheet = [&](const tavrinel_calc::ast::SheetRef& s) {
        if (s.is_own()) return true;
        const auto* named = std::get_if<tavrinel_calc::ast::SheetRef::Named>(&s.v);
        return named && !sheet_.empty() && tavrinel_unicode::casing::to_lower_utf8(named->name.view()) == own_;
    };
    auto result = tavrinel_calc::ast::restructure(*parsed, on_sheet, !rows_, at_, count_);
    return write::file_text(result);
}

std::string FormulaMover::operator()(std::string_view formula) {
    // Text opening with a double quote, as a literal list does, skips both parser and cache.
    if (formula.empty() || formula.front() == '"') return std::string(formula);
    std::string key(formula);
    // The text alone can be the key because the edit is fixed at construction; another edit needs
    // another mover. Text that failed to parse is cached too, unchanged.
    if (auto it = done_.find(key); it != done_.end()) return it->second;
    std::string out = moved(formula);
    done_.emplace(std::move(key), out);
    return out;
}

std::string restructure_formula(std::string_view formula, std::string_view sheet, bool rows, std::uint32_t at,
                                std::int64_t count) {
    // Tested here as well, so that no sheet name is folded for text that stays as it is.
    if (formula.empty() || formula.front() == '"') return std::string(formula);
    return FormulaMover(sheet, rows, at, count)(formula);
}

void restructure(std::vector<Validation>& validations, std::vector<Hyperlink>& links, std::string_view sheet, bool rows,
                 std::uint32_t at, std::int64_t count) {
    FormulaMover move(sheet, rows, at, count);
    for (auto& v : validations) {
        // Surviving areas are packed to the front in place; kept never passes the area being read,
        // so none is overwritten before its turn. Their order stays, and with it the rule origin
        // uses.
        std::size_t kept = 0;
        for (const auto& a : v.areas)
            if (auto m = move_area(a, rows, at, count)) v.areas[kept++] = *m;
        v.areas.resize(kept);
        v.formula1 = move(v.formula1);
        v.formula2 = move(v.formula2);
    }
    // A validation goes only when all its areas were deleted.
    std::erase_if(validations, [](const Validation& v) { return v.areas.empty(); });
    // Survivors keep their order, which the writer's link numbering rests on.
    std::vector<Hyperlink> kept;
    for (auto& h : links) {
        if (auto m = move_area(h.area, rows, at, count)) {
            h.area = *m;
            kept.push_back(std::move(h));
        }
    }
    links = std::move(kept);
}

// ---------------------------------------------------------------------------
// Snapshots.

void Validation::put(tavrinel_wire::Bytes& out) const {
    tavrinel_wire::put(out, areas);
    tavrinel_wire::put_tag(out, std::uint8_t(kind));
    tavrinel_wire::put_tag(out, std::uint8_t(op));
    tavrinel_wire::put_all(out, formula1, formula2, allow_blank, show_drop_down, show_input_message,
                           show_error_message);
    tavrinel_wire::put_tag(out, std::uint8_t(error_style));
    tavrinel_wire::put_all(out, prompt_title, prompt, error_title, error);
}

tavrinel_wire::Result<Validation> Validation::take(tavrinel_wire::Reader& r) {
    Validation v;
    TAVRINEL_TRY(tavrinel_wire::take_all(r, v.areas));
    // The limits 8, 8 and 3 must grow with their enums, or a value added at the end would fail to
    // load. The extra parentheses keep the comma in the template arguments from splitting the
    // macro's.
    TAVRINEL_TRY_SET(v.kind, (take_code<ValidationKind, 8>(r)));
    TAVRINEL_TRY_SET(v.op, (take_code<ValidationOperator, 8>(r)));
    TAVRINEL_TRY(tavrinel_wire::take_all(r, v.formula1, v.formula2, v.allow_blank, v.show_drop_down,
                                         v.show_input_message, v.show_error_message));
    TAVRINEL_TRY_SET(v.error_style, (take_code<ErrorStyle, 3>(r)));
    TAVRINEL_TRY(tavrinel_wire::take_all(r, v.prompt_title, v.prompt, v.error_title, v.error));
    return v;
}

void Hyperlink::put(tavrinel_wire::Bytes& out) const {
    // take names these five fields in the same sequence, so a change to one needs the same change
    // in the other.
    tavrinel_wire::put_all(out, area, target, location, tooltip, display);
}

tavrinel_wire::Result<Hyperlink> Hyperlink::take(tavrinel_wire::Reader& r) {
    Hyperlink h;
    TAVRINEL_TRY(tavrinel_wire::take_all(r, h.area, h.target, h.location, h.tooltip, h.display));
    return h;
}

}  // namespace tavrinel_calc_xlsx::validation
