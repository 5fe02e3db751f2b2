/*
 * Builds the repaired package from a plan and one text per change. Each text is checked as a
 * formula and turned into edits on byte ranges of the stored parts; then the parts are zipped
 * again with their edits spliced in, and those without edits go in with the bytes they had. The
 * finished archive is read and converted like any other workbook, and is returned only if each
 * changed place holds the formula that was given. The plan stays unchanged, so apply can be called
 * again with other texts.
 */
#include <algorithm>
#include <array>

#include "codec-ooxml/xml/xml.h"
#include "tavrinel-archive/zip.h"
#include "tavrinel-calc-xlsx/convert/workbook.h"
#include "tavrinel-calc-xlsx/package/read_xlsx.h"
#include "tavrinel-calc-xlsx/repair/repair.h"
#include "tavrinel-calc-xlsx/repair/spans.h"
#include "tavrinel-calc/formula/parser.h"
#include "tavrinel-unicode/props.h"
#include "tavrinel-unicode/utf.h"
#include "tavrinel-xml/escape.h"

namespace tavrinel_calc_xlsx::repair {

namespace {

using tavrinel_xml::Element;

// Replaces the bytes from the range's start up to, but not including, its end. An empty text
// deletes them, and an empty range inserts.
struct Edit {
    Range range;
    std::string text;
};

using Edits = std::map<std::string, std::vector<Edit>, std::less<>>;

std::unexpected<std::string> fail(std::string_view message) {
    return std::unexpected(std::string(message));
}

// The view borrows the bytes, so the vector must outlive it.
std::string_view as_text(const std::vector<std::uint8_t>& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

bool has_control(std::string_view s) {
    std::size_t pos = 0;
    while (pos < s.size()) {
        // Whole characters are tested, not bytes: 0x85 is a control as a character, but also the
        // second byte of the Cyrillic letter U+0445. Tabs and line breaks count as controls here.
        char32_t c = tavrinel_unicode::utf::next_utf8(s, pos);
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return true;
    }
    return false;
}

// Quotation marks stay: the formula is element content.
std::string escaped(std::string_view s) {
    using namespace tavrinel_xml::escape;
    return tavrinel_xml::escape::escaped(
        s, {Quotes::kept, GreaterThan::reference, Breaks::kept, Forbidden::replaced, Malformed::kept});
}

// A name the XML writer refuses: written, it would make the part unreadable.
constexpr std::string_view UNWRITABLE_NAME =
    "элемент с именем, которое нельзя записать / an element name that "
    "cannot be written";

// A shared member leaves its group: its own "f" element holding its formula;
// nothing when its name cannot be written.
std::optional<std::string> own_formula(const Element& stored, std::string_view text) {
    // The copy keeps its other attributes and loses the three that tie it to a group. The text
    // goes in unescaped, because the element is serialised as a whole afterwards.
    Element f = stored;
    std::erase_if(f.attrs, [](const Element::Attribute& a) {
        std::string_view n = a.first;
        return n == "ref" || n == "si" || n == "t";
    });
    f.children.clear();
    f.children.emplace_back(std::string(text));
    return codec_ooxml::xml::to_xml(f);
}

bool is_name(const import::Location& place) {
    return std::holds_alternative<import::NamePlace>(place);
}

// Automatic calculation with a full one on load, so that the copy shows
// values of the repaired formulas, not the stale ones of the source.
std::expected<Edit, std::string> calculation_edit(std::string_view workbook) {
    auto wb = xml(workbook);
    if (!wb) return std::unexpected(std::move(wb.error()));
    const auto elements = nodes(wb->root);
    std::optional<std::size_t> found;
    std::optional<std::size_t> follower;
    // The schema fixes the order of the workbook's children, and these are the ones that follow
    // calcPr. A new calcPr has to stand before the first of them.
    static constexpr std::array<std::string_view, 9> after_calc = {
        "x:oleSize",       "x:customWorkbookViews", "x:pivotCaches",       "x:smartTagPr", "x:smartTagTypes",
        "x:webPublishing", "x:fileRecoveryPr",      "x:webPublishObjects", "x:extLst"};
    // The node list and the spans share one index, with 0 for the root, so the scan starts at 1
    // and accepts only nodes whose parent is 0.
    for (std::size_t i = 1; i < elements.size(); ++i) {
        if (wb->spans[i].parent != std::optional<std::size_t>(0)) continue;
        std::string_view name = elements[i]->name;
        if (name == "x:calcPr") {
            if (found) return fail(msg::REPEATED_CALC);
            found = i;
        } else if (!follower && std::ranges::find(after_calc, name) != after_calc.end()) {
            follower = i;
        }
    }
    Element calc;
    Range range;
    // An existing calcPr is replaced from start to end and keeps its unrelated attributes. A
    // missing one is inserted through an empty range, before the first follower or else at the end
    // of the root's content.
    if (found) {
        calc = *elements[*found];
        range = {wb->spans[*found].start, wb->spans[*found].end};
    } else {
        calc = Element("x:calcPr");
        std::size_t at = follower ? wb->spans[*follower].start : wb->spans[0].inner_end;
        range = {at, at};
    }
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 3> settings = {
        {{"calcMode", "auto"}, {"fullCalcOnLoad", "1"}, {"forceFullCalc", "1"}}};
    for (const auto& [name, value] : settings) {
        // The old attribute goes first, since the same name twice in one tag is not well-formed
        // XML. For example, calcMode="manual" iterate="1" ends as iterate="1" calcMode="auto"
        // followed by the other two settings.
        std::erase_if(calc.attrs, [name](const Element::Attribute& a) { return std::string_view(a.first) == name; });
        calc.attrs.emplace_back(tavrinel_xml::Name(name), std::string(value));
    }
    auto written = codec_ooxml::xml::to_xml(calc);
    if (!written) return fail(UNWRITABLE_NAME);
    return Edit{range, std::move(*written)};
}

// Splices all edits in one pass. The ranges count bytes of the source text, so an earlier edit
// does not shift a later one. For "abcdef", replacing 1 to 3 with "X" and inserting "Y" at 4 gives
// "aXdYef".
std::expected<std::string, std::string> edited(std::string_view text, std::vector<Edit>& edits) {
    if (!tavrinel_unicode::utf::valid_utf8(text)) return fail(msg::PART_NOT_UTF8);
    std::ranges::stable_sort(edits, {}, [](const Edit& e) { return e.range.start; });
    std::string out;
    std::size_t done = 0;
    for (const Edit& e : edits) {
        // Ranges may touch but not overlap. The first test also keeps the unsigned subtraction
        // below from wrapping.
        if (e.range.start < done || e.range.end > text.size() || e.range.end < e.range.start)
            return fail(msg::OVERLAPPING);
        out.append(text.substr(done, e.range.start - done));
        out += e.text;
        done = e.range.end;
    }
    out.append(text.substr(done));
    return out;
}

// The formula the re-read package holds at a place, if any.
std::optional<std::string_view> read_back(const XlsxBook& book, const import::Location& place) {
    if (const auto* cell = std::get_if<import::CellPlace>(&place)) {
        for (const SheetData& s : book.sheets) {
            if (s.name != cell->sheet) continue;
            for (const CellData& c : s.cells)
                if (c.row == cell->row && c.col == cell->col) {
                    // The first cell found at the address decides, and a cell without a formula
                    // counts as nothing read back. The returned view borrows from the book.
                    if (!c.formula) return std::nullopt;
                    return std::string_view(c.formula->first);
                }
            return std::nullopt;
        }
        return std::nullopt;
    }
    const auto& name = std::get<import::NamePlace>(place);
    for (const DefinedNameData& d : book.defined_names) {
        if (d.name != name.name) continue;
        std::optional<std::string_view> scope;
        if (d.scope) {
            if (*d.scope >= book.sheets.size()) continue;
            scope = book.sheets[*d.scope].name;
        }
        // Two empty scopes compare equal, so a workbook-wide name matches only a workbook-wide
        // place, and a sheet's name needs the same sheet.
        if (scope != name.sheet) continue;
        return std::string_view(d.formula);
    }
    return std::nullopt;
}

}  // namespace

std::expected<std::vector<std::uint8_t>, std::string> Plan::apply(std::span<const std::string> texts) const {
    if (texts.size() != changes.size()) return fail(msg::TEXT_COUNT);
    Edits edits;
    // Views into the caller's texts without their leading sign, kept for the comparison at the
    // end.
    std::vector<std::string_view> formulas;
    formulas.reserve(texts.size());
    for (std::size_t i = 0; i < changes.size(); ++i) {
        const Change& change = changes[i];
        std::string_view text = texts[i];
        // Formulas are stored without the equals sign, so "=A1+1" becomes "A1+1". Only one is
        // removed; a second is left for the parser to judge.
        if (text.starts_with('=')) text.remove_prefix(1);
        formulas.push_back(text);
        if (tavrinel_unicode::props::trim_white_space(text).empty() || has_control(text))
            return std::unexpected(change.issue.place() + std::string(msg::EMPTY_OR_CONTROL));
        auto parsed = is_name(change.issue.location) ? tavrinel_calc::parser::parse_name(text)
                                                     : tavrinel_calc::parser::parse(text);
        if (!parsed) return std::unexpected(change.issue.place() + ": " + std::string(parsed.error().message));
        if (import::invalid_union(*parsed))
            return std::unexpected(change.issue.place() + ": " + std::string(import::msg::UNION_OF_VALUES));
        auto& list = edits[change.part];
        // The range of a shared member covers its whole "f" element, so an element replaces it.
        // Other ranges cover only an element's content and take escaped text.
        std::optional<std::string> replacement = change.shared ? own_formula(change.shared->f, text) : escaped(text);
        if (!replacement) return std::unexpected(change.issue.place() + ": " + std::string(UNWRITABLE_NAME));
        list.push_back({change.range, std::move(*replacement)});
        // The stored value belongs to the old formula, so it is deleted together with it.
        if (change.cached) list.push_back({*change.cached, {}});
    }

    auto wb = parts.find(workbook);
    if (wb == parts.end()) return fail(msg::NO_WORKBOOK);
    auto calc = calculation_edit(as_text(wb->second));
    if (!calc) return std::unexpected(std::move(calc.error()));
    // The workbook part may already have edits for defined names. The calculation edit joins that
    // list, and sorting puts it in its place.
    edits[workbook].push_back(std::move(*calc));

    tavrinel_archive::zip::ZipWriter zip;
    for (const auto& [name, bytes] : parts) {
        std::expected<void, tavrinel_archive::zip::ZipError> added;
        if (auto list = edits.find(name); list != edits.end()) {
            auto text = edited(as_text(bytes), list->second);
            if (!text) return std::unexpected(std::move(text.error()));
            added = zip.add(name, {reinterpret_cast<const std::uint8_t*>(text->data()), text->size()}, true);
        } else {
            added = zip.add(name, bytes, true);
        }
        if (!added) return std::unexpected(added.error().display());
    }
    std::vector<std::uint8_t> candidate = std::move(zip).finish();

    auto read = read_xlsx(candidate);
    if (!read) return std::unexpected(read.error().message);
    {
        // Only the outcome of the conversion matters; the converted book is dropped at the end of
        // this block.
        auto checked = import::to_workbook_checked(*read);
        if (!checked) return std::unexpected(checked.error().display());
    }
    for (std::size_t i = 0; i < changes.size(); ++i) {
        auto back = read_back(*read, changes[i].issue.location);
        // An exact comparison catches an edit that left the package readable but put a different
        // formula at the place.
        if (!back || *back != formulas[i]) return fail(msg::READ_BACK);
    }
    return candidate;
}

}  // namespace tavrinel_calc_xlsx::repair
