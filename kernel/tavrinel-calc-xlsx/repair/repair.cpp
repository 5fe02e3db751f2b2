/*
 * Works out which bytes of a package must change to repair the formulas that the workbook
 * conversion reports. The package is read in two ways: as a book, which gives the issues and the
 * expanded formulas, and as raw parts, whose indexed XML gives the positions. Candidate formulas
 * are collected from the defined names and the sheets, then matched to the issues by place and
 * text; an issue without exactly one match ends the plan. A shared group with an issue brings in
 * its other members. The result keeps the raw parts, because applying the plan edits those.
 */
#include "tavrinel-calc-xlsx/repair/repair.h"

#include <limits>
#include <set>
#include <unordered_map>

#include "codec-ooxml/package/opc.h"
#include "codec-ooxml/xml/xml.h"
#include "tavrinel-archive/zip.h"
#include "tavrinel-base/ascii.h"
#include "tavrinel-calc-xlsx/attr_numbers.h"
#include "tavrinel-calc-xlsx/convert/workbook.h"
#include "tavrinel-calc-xlsx/package/read_xlsx.h"
#include "tavrinel-calc-xlsx/repair/spans.h"
#include "tavrinel-calc/formula/address.h"
#include "tavrinel-calc/formula/parser.h"

namespace tavrinel_calc_xlsx::repair {

namespace {

using tavrinel_xml::Element;

std::unexpected<std::string> fail(std::string_view message) {
    return std::unexpected(std::string(message));
}

std::string_view as_text(const std::vector<std::uint8_t>& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// A formula found in the XML and where it stands. The range covers the content of a name or of a
// plain cell formula, but the whole "f" element of a shared member; cached covers the cell's whole
// value element.
struct Target {
    import::Location place;
    std::string part;
    std::string formula;
    Range range;
    std::optional<Range> cached;
    std::optional<Shared> shared;
};

// One key per place, so that matching an issue looks up its targets
// instead of walking every formula of the book.
std::string place_key(const import::Location& place) {
    std::string key;
    if (const auto* cell = std::get_if<import::CellPlace>(&place)) {
        key = "c";
        // The sheet name comes last, so a colon inside it cannot be confused with the separators
        // between the numbers.
        key += std::to_string(cell->row) + ':' + std::to_string(cell->col) + ':' + cell->sheet;
    } else {
        const auto& name = std::get<import::NamePlace>(place);
        // The length marks where the sheet name ends: the name Rate on the sheet Data gives
        // "s4:Data:Rate", and the workbook-wide one gives "w:Rate".
        key = name.sheet ? "s" + std::to_string(name.sheet->size()) + ':' + *name.sheet : std::string("w");
        key += ':' + name.name;
    }
    return key;
}

std::string to_string(const tavrinel_archive::zip::ZipError& e) {
    return e.display();
}

// The elements must be the node list of the same indexed root, because spans are looked up by the
// same index. On failure the message is set and the targets added so far remain in the list.
void name_targets(const Indexed& wb, const std::vector<const Element*>& elements, const XlsxBook& book,
                  const std::string& part, std::vector<Target>& out, std::optional<std::string>& error) {
    for (std::size_t i = 0; i < elements.size(); ++i) {
        const Element& e = *elements[i];
        if (std::string_view(e.name) != "x:definedName") continue;
        const auto& parent = wb.spans[i].parent;
        if (!parent || std::string_view(elements[*parent]->name) != "x:definedNames") continue;
        // A repair replaces the whole content of the element, so child elements would be lost with
        // it.
        if (!e.elements().empty()) {
            error = msg::NAME_CHILDREN;
            return;
        }
        std::optional<std::string> scope;
        if (auto id = e.attr("localSheetId")) {
            auto index = numbers::unsigned_as<std::uint64_t>(*id);
            if (!index) {
                error = msg::BAD_SCOPE;
                return;
            }
            if (*index >= book.sheets.size()) {
                error = msg::SCOPE_OUTSIDE;
                return;
            }
            // Issues name their sheet, so the index is turned into a name to make the places
            // comparable. Without localSheetId the scope stays empty, which means the whole
            // workbook.
            scope = book.sheets[*index].name;
        }
        auto name = e.attr("name");
        if (!name) continue;
        const auto& s = wb.spans[i];
        out.push_back({import::NamePlace{std::string(*name), std::move(scope)}, part, e.text(),
                       Range{s.inner_start, s.inner_end}, std::nullopt, std::nullopt});
    }
}

std::optional<std::string> cell_targets(const Indexed& ws, const SheetData& read, const std::string& sheet_name,
                                        const std::string& part, std::vector<Target>& out) {
    // The reader's formula for each cell, needed because a shared member may hold no text of its
    // own. The views borrow from the sheet data.
    std::map<std::pair<std::uint32_t, std::uint32_t>, std::string_view> formulas;
    for (const CellData& c : read.cells)
        if (c.formula) formulas[{c.row, c.col}] = c.formula->first;
    const auto elements = nodes(ws.root);
    // Ranges of the value elements, by the index of their parent. All are kept, so that a cell
    // with two can be noticed below.
    std::unordered_map<std::size_t, std::vector<Range>> values;
    for (std::size_t i = 0; i < elements.size(); ++i)
        if (std::string_view(elements[i]->name) == "x:v" && ws.spans[i].parent)
            values[*ws.spans[i].parent].push_back({ws.spans[i].start, ws.spans[i].end});
    for (std::size_t i = 0; i < elements.size(); ++i) {
        const Element& f = *elements[i];
        if (std::string_view(f.name) != "x:f") continue;
        const auto& parent = ws.spans[i].parent;
        if (!parent) continue;
        const Element& c = *elements[*parent];
        if (std::string_view(c.name) != "x:c") continue;
        auto r = c.attr("r");
        if (!r) continue;
        auto address = tavrinel_calc::ast::parse_cell(*r);
        // A cell without a readable address yields no target, so an issue at that place would find
        // no match and end the plan.
        if (!address) continue;
        const std::uint32_t row = address->row.index, col = address->col.index;
        const bool in_group = f.attr("t") == "shared";
        std::string text = f.text();
        // An empty plain formula has nothing to repair, but an empty shared one is still a member
        // of its group.
        if (!in_group && text.empty()) continue;
        if (!f.elements().empty()) return std::string(msg::FORMULA_CHILDREN);
        std::optional<Range> cached;
        if (auto v = values.find(*parent); v != values.end()) {
            // A target carries one cached range, so a second value would outlive the repair and go
            // stale.
            if (v->second.size() > 1) return std::string(msg::REPEATED_CACHE);
            cached = v->second.front();
        }
        const auto& s = ws.spans[i];
        Target t{import::CellPlace{sheet_name, row, col},
                 part,
                 std::move(text),
                 {s.inner_start, s.inner_end},
                 cached,
                 std::nullopt};
        if (in_group) {
            auto expanded = formulas.find({row, col});
            if (expanded == formulas.end()) return std::string(msg::SHARED_UNRESOLVED);
            // The expanded text is what an issue at this cell quotes. If A1 shares B1*2 down the
            // column, the element in A2 may be empty while its formula here is B2*2.
            t.formula = std::string(expanded->second);
            // The range widens to the whole element, because the attributes that tie it to the
            // group have to go along with the text.
            t.range = {s.start, s.end};
            auto si = f.attr("si");
            auto group = si ? numbers::unsigned_as<std::uint32_t>(*si) : std::nullopt;
            if (!group) return std::string(msg::BAD_GROUP);
            t.shared = Shared{std::uint32_t(*group), f};
        }
        out.push_back(std::move(t));
    }
    return std::nullopt;
}

}  // namespace

std::expected<Plan, std::string> Plan::make(std::span<const std::uint8_t> package) {
    auto read = read_xlsx(package);
    if (!read) return std::unexpected(read.error().message);
    const XlsxBook& book = *read;
    std::vector<import::Issue> issues = to_workbook_diagnosed(book).report.issues;
    // A plan exists only for a package with something to repair, so a book without issues is an
    // error here.
    if (issues.empty()) return fail(msg::NO_ISSUES);
    if (issues.size() > MAX_ISSUES) return fail(msg::TOO_MANY_ISSUES);

    Plan plan;
    {
        auto archive = tavrinel_archive::zip::ZipArchive::open(package);
        if (!archive) return std::unexpected(to_string(archive.error()));
        std::uint64_t total = 0;
        for (const auto& entry : archive->entries()) {
            // Written as a subtraction because the sum itself could wrap. The total is checked
            // before the entry is unpacked, so an oversized package is refused early.
            if (entry.size > std::numeric_limits<std::uint64_t>::max() - total) return fail(msg::SIZE_OVERFLOW);
            total += entry.size;
            if (total > MAX_PACKAGE_BYTES) return fail(msg::TOO_LARGE);
            // Any edit would break a signature over the package, so signed packages are refused.
            if (entry.name.starts_with("_xmlsignatures/")) return fail(msg::SIGNED);
            auto bytes = archive->extract(entry, MAX_PACKAGE_BYTES, true);
            if (!bytes) return std::unexpected(to_string(bytes.error()));
            // The parts are a map from which the copy is written, and it can hold only one entry
            // of each name.
            if (!plan.parts.emplace(entry.name, std::move(*bytes)).second) return fail(msg::REPEATED_PART);
        }
    }

    // Signatures are also looked for by relationship type, since the part itself may lie under
    // another folder.
    for (const auto& [name, bytes] : plan.parts) {
        if (!name.ends_with(".rels")) continue;
        auto root = codec_ooxml::xml::parse(as_text(bytes));
        if (!root) return std::unexpected(root.error().display());
        for (const Element& r : root->elements())
            if (auto type = r.attr("Type"); type && type->find("/digital-signature/") != std::string_view::npos)
                return fail(msg::SIGNATURE_RELATIONSHIP);
    }

    auto opened = codec_ooxml::opc::Package::open(package);
    if (!opened) return std::unexpected(opened.error().display());
    auto root_rels = opened->rels("");
    if (!root_rels) return std::unexpected(root_rels.error().display());
    // The usual path stands in when the package's relationships name no internal office document;
    // otherwise the first such relationship wins.
    plan.workbook = "xl/workbook.xml";
    for (const auto& r : *root_rels)
        if (!r.external && r.type.ends_with("/officeDocument")) {
            plan.workbook = r.target;
            break;
        }
    auto wb_part = plan.parts.find(plan.workbook);
    if (wb_part == plan.parts.end()) return fail(msg::NO_WORKBOOK);
    auto wb = xml(as_text(wb_part->second));
    if (!wb) return std::unexpected(std::move(wb.error()));
    auto wb_rels = opened->rels(plan.workbook);
    if (!wb_rels) return std::unexpected(wb_rels.error().display());

    std::vector<Target> targets;
    {
        std::optional<std::string> error;
        name_targets(*wb, nodes(wb->root), book, plan.workbook, targets, error);
        if (error) return std::unexpected(std::move(*error));
    }
    if (const Element* list = wb->root.child("x:sheets")) {
        for (const Element& s : list->elements()) {
            auto name = s.attr("name");
            if (!name) return fail(msg::SHEET_WITHOUT_NAME);
            auto id = s.attr("r:id");
            if (!id) return fail(msg::SHEET_WITHOUT_LINK);
            const codec_ooxml::opc::Relationship* link = nullptr;
            // The sheet's r:id is resolved through the workbook's own relationships, which lead to
            // the part with the raw XML. The sheet data read earlier is then found by name.
            for (const auto& r : *wb_rels)
                if (!r.external && r.identifier == *id) {
                    link = &r;
                    break;
                }
            if (!link) return fail(msg::NO_SHEET_PART);
            auto sheet_part = plan.parts.find(link->target);
            if (sheet_part == plan.parts.end()) return fail(msg::NO_SHEET_PART);
            auto ws = xml(as_text(sheet_part->second));
            if (!ws) return std::unexpected(std::move(ws.error()));
            const SheetData* sheet = nullptr;
            for (const SheetData& d : book.sheets)
                if (d.name == *name) {
                    sheet = &d;
                    break;
                }
            if (!sheet) return fail(msg::NO_READ_SHEET);
            if (auto error = cell_targets(*ws, *sheet, std::string(*name), link->target, targets))
                return std::unexpected(std::move(*error));
        }
    }

    std::unordered_map<std::string, std::vector<std::size_t>> by_place;
    for (std::size_t i = 0; i < targets.size(); ++i) by_place[place_key(targets[i].place)].push_back(i);
    // Keyed by target index, which removes duplicates and sets the order of the changes: defined
    // names first, then cells sheet by sheet.
    std::map<std::size_t, import::Issue> recorded;
    // Group numbers are unique only within a sheet, so the part belongs to the key. The views
    // point into the targets, which must not grow or move while this set is in use.
    std::set<std::pair<std::string_view, std::uint32_t>> affected;
    for (import::Issue& issue : issues) {
        std::optional<std::size_t> match;
        std::size_t count = 0;
        if (auto found = by_place.find(place_key(issue.location)); found != by_place.end())
            for (std::size_t i : found->second)
                if (targets[i].place == issue.location && targets[i].formula == issue.formula) {
                    match = i;
                    ++count;
                }
        // No match means the formula was not located; several mean that the place is ambiguous, as
        // when a name is defined twice in one scope with the same text.
        if (count != 1) return std::unexpected(issue.place() + std::string(msg::NO_SINGLE_PLACE));
        const Target& t = targets[*match];
        if (t.shared) affected.emplace(t.part, t.shared->group);
        recorded.insert_or_assign(*match, std::move(issue));
    }
    if (!affected.empty()) {
        for (std::size_t i = 0; i < targets.size(); ++i) {
            const Target& t = targets[i];
            if (!t.shared || !affected.contains({t.part, t.shared->group})) continue;
            // Members can depend on the one that holds the group's text, so all of them leave the
            // group together: an issue in A2 alone of a group over A1:A3 gives three changes. A
            // member with its own issue keeps it, and the others get a new entry.
            auto [it, fresh] = recorded.try_emplace(i);
            if (fresh) it->second = {t.formula, std::string(msg::GROUP_MEMBER), t.place};
            it->second.message += msg::GROUP_NOTE;
        }
    }
    // Counted only now, because group members can raise the number above that of the issues.
    if (recorded.size() > MAX_CHANGES) return fail(msg::TOO_MANY_CHANGES);

    plan.changes.reserve(recorded.size());
    for (auto& [i, issue] : recorded) {
        Target& t = targets[i];
        // Has to come before the issue is moved into the change, since it reads the issue's
        // formula.
        auto suggestion = decimal_suggestion(issue.formula);
        plan.changes.push_back(
            {std::move(issue), t.part, std::move(suggestion), t.cached, std::move(t.shared), t.range});
    }
    return plan;
}

// Proposes a decimal point where a lone pair of parentheses holds digits, a comma and digits:
// "A1*(1,5)" becomes "A1*(1.5)". The result is empty when no such pair is found or the changed
// formula is still not acceptable.
std::optional<std::string> decimal_suggestion(std::string_view formula) {
    if (formula.empty()) return std::nullopt;
    using tavrinel_base::ascii::is_digit;
    std::vector<std::size_t> commas;
    char quote = 0;
    for (std::size_t i = 0; i < formula.size(); ++i) {
        char c = formula[i];
        // Quoted text is skipped, so a "(1,5)" inside a string or a quoted sheet name stays as it
        // is. An unclosed quote hides the rest of the formula.
        if (quote) {
            if (c != quote) continue;
            if (i + 1 < formula.size() && formula[i + 1] == quote)
                ++i;  // a doubled quote stays inside
            else
                quote = 0;
            continue;
        }
        if (c == '"' || c == '\'') {
            quote = c;
            continue;
        }
        if (c != '(') continue;
        if (i > 0) {
            char b = formula[i - 1];
            // After a letter, digit, point, underscore or closing parenthesis, this one is taken
            // to open an argument list, so ROUND(1,5) keeps its comma.
            if (tavrinel_base::ascii::is_alnum(b) || b == ')' || b == '.' || b == '_') continue;
        }
        std::size_t p = i + 1;
        if (p < formula.size() && (formula[p] == '-' || formula[p] == '+')) ++p;
        std::size_t digits = p;
        while (p < formula.size() && is_digit(formula[p])) ++p;
        if (p == digits || p >= formula.size() || formula[p] != ',') continue;
        std::size_t comma = p++;
        digits = p;
        while (p < formula.size() && is_digit(formula[p])) ++p;
        // The second number must run right up to the closing parenthesis: (-1,5) qualifies, while
        // (1,2,3) and (1, 5) do not.
        if (p == digits || p >= formula.size() || formula[p] != ')') continue;
        commas.push_back(comma);
    }
    if (commas.empty()) return std::nullopt;
    std::string out(formula);
    // One character replaces one character, so the recorded positions stay valid throughout the
    // loop.
    for (std::size_t p : commas) out[p] = '.';
    auto parsed = tavrinel_calc::parser::parse(out);
    // The commas are changed together and judged once, so a formula with any other error gets no
    // suggestion at all.
    if (!parsed || import::invalid_union(*parsed)) return std::nullopt;
    return out;
}

}  // namespace tavrinel_calc_xlsx::repair
