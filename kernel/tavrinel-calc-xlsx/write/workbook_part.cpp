/*
 * Produces the workbook part and the relationships part that goes with it. The two are built by
 * separate functions that share no numbering state: each counts sheets, external links and pivot
 * caches afresh, so both must filter and order them identically or an r:id will point at the wrong
 * part. Defined names come from three sources, merged in a fixed order of precedence: the
 * workbook, the names kept from a read package, and the print areas of the sheet layouts. The
 * small relationship and splitting helpers also serve the worksheet writer.
 */
#include "tavrinel-calc-xlsx/write/workbook_part.h"

#include <algorithm>

#include "tavrinel-base/ascii.h"
#include "tavrinel-calc-xlsx/file_form.h"
#include "tavrinel-calc-xlsx/write/drawing.h"
#include "tavrinel-calc-xlsx/write/names.h"
#include "tavrinel-calc/formula/parser.h"

namespace tavrinel_calc_xlsx::write {

namespace {

namespace ast = tavrinel_calc::ast;
namespace book = tavrinel_calc::book;

constexpr std::string_view PRINT_AREA = "_xlnm.Print_Area";

// Letter case is ignored, so "_XLNM.PRINT_AREA" counts as well.
bool print_area_name(std::string_view name) {
    return name.size() == PRINT_AREA.size() && tavrinel_base::ascii::equal_fold(name, PRINT_AREA);
}

// Removes one outer implicit node only. The result refers into e, which must outlive it.
const ast::Expr& without_implicit(const ast::Expr& e) {
    if (auto* at = std::get_if<ast::Expr::Implicit>(&e.node)) return *at->operand;
    return e;
}

struct Rectangle {
    sheet_layout::Merge area;
    bool of_several = false;  // the first member of a union of two or more
};

// The first rectangle of a print-area text: through parentheses, to a
// union's first member, ending at a cell or area reference.
std::optional<Rectangle> first_rectangle(std::string_view text) {
    auto parsed = tavrinel_calc::parser::parse_root(text, true);
    if (!parsed) return std::nullopt;
    // e only points into the tree that parsed owns; nothing is copied on the way down.
    const ast::Expr* e = &*parsed;
    bool several = false;
    // For "(A1:B2,D4)" the walk passes the parentheses, notes a union of two, and stops at A1:B2
    // with several set.
    for (;;) {
        if (auto* p = std::get_if<ast::Expr::Paren>(&e->node)) {
            e = p->operand.get();
        } else if (auto* u = std::get_if<ast::Expr::Union>(&e->node)) {
            if (u->items.empty()) return std::nullopt;
            // Accumulated rather than assigned, so an outer union of two still counts when its
            // first member is a union of one.
            several |= u->items.size() > 1;
            e = &u->items.front();
        } else {
            break;
        }
    }
    auto* ref = std::get_if<ast::Expr::Ref>(&e->node);
    if (!ref) return std::nullopt;
    const ast::Reference& r = ref->ref;
    if (r.kind == ast::RefKind::Cell)
        return Rectangle{{r.row1.index, r.col1.index, r.row1.index, r.col1.index}, several};
    if (r.kind != ast::RefKind::Area) return std::nullopt;
    // Corners are put in order, so B2:A1 compares equal to A1:B2.
    return Rectangle{{std::min(r.row1.index, r.row2.index), std::min(r.col1.index, r.col2.index),
                      std::max(r.row1.index, r.row2.index), std::max(r.col1.index, r.col2.index)},
                     several};
}

// Decides whether a name of the workbook is written as it stands. Only a print area scoped to a
// sheet that has a layout can be refused; it stays while it agrees with the layout's own area.
// After a refusal, defined_names writes the layout's area instead, if there is one.
bool retained(const book::DefinedName& n, const std::string& formula, const XlsxExtras& extras) {
    if (!print_area_name(n.name) || !n.scope || *n.scope >= extras.layouts.size()) return true;
    const auto& area = extras.layouts[*n.scope].page_setup.print_area;
    auto rect = first_rectangle(formula);
    // Several areas are more than the side model can hold: they stay while it has none.
    if (!rect || rect->of_several) return !area || (rect && *area == rect->area);
    // A single rectangle is also dropped when the layout has no area, so a print area cleared in
    // the layout does not come back from the stored name.
    return area && *area == rect->area;
}

// Only the value is escaped; name must already be a valid attribute name.
void append_attr(std::string& out, std::string_view name, std::string_view value) {
    out += ' ';
    out += name;
    out += "=\"";
    append_esc(out, value);
    out += '"';
}

}  // namespace

// Cuts a list at each '|': "a||b" gives "a" and "b", or "a", "" and "b" with keep_empty. An empty
// list gives one empty piece with keep_empty and none without it. The pieces are views, so the
// text behind list must outlive them.
std::vector<std::string_view> split_pieces(std::string_view list, bool keep_empty) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    for (;;) {
        std::size_t bar = list.find('|', start);
        std::string_view piece =
            list.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start);
        if (keep_empty || !piece.empty()) out.push_back(piece);
        if (bar == std::string_view::npos) return out;
        start = bar + 1;
    }
}

// Only the target is escaped; id and type go in as given. The external mode tells readers that the
// target is not a part inside the package.
void append_rel(std::string& out, std::string_view id, std::string_view type, std::string_view target, bool external) {
    out += "<Relationship Id=\"";
    out += id;
    out += "\" Type=\"";
    out += type;
    out += "\" Target=\"";
    append_esc(out, target);
    out += external ? "\" TargetMode=\"External\"/>" : "\"/>";
}

// Leaves the root element open: the caller appends the relationships and then the closing tag.
std::string rels_head() {
    std::string out(names::DECLARATION);
    out += "<Relationships xmlns=\"";
    out += names::PACKAGE_RELS_NS;
    out += "\">";
    return out;
}

std::vector<NameItem> defined_names(const book::Workbook& wb, const XlsxExtras& extras) {
    std::vector<NameItem> items;
    for (const book::DefinedName& n : wb.names) {
        // A name without an expression is carried on with an empty formula text.
        std::string formula = n.expr ? file_text(without_implicit(*n.expr)) : std::string();
        if (!retained(n, formula, extras)) continue;
        items.push_back({n.scope, n.name, std::move(formula), n.hidden});
    }
    for (const NameItem& kept : extras.kept_names) {
        // The test runs against the workbook's names, not against items, so a print area that
        // retained has just refused is not brought back from the kept names.
        bool defined = std::any_of(wb.names.begin(), wb.names.end(), [&](const book::DefinedName& n) {
            return n.scope == kept.scope && tavrinel_base::ascii::equal_fold(n.name, kept.name);
        });
        // A kept name whose sheet index is past the last sheet is dropped, as its localSheetId
        // would point nowhere.
        if (!defined && (!kept.scope || *kept.scope < wb.sheets.size())) items.push_back(kept);
    }
    for (std::size_t s = 0; s < wb.sheets.size() && s < extras.layouts.size(); ++s) {
        bool given = false;
        // A print area already listed for this sheet, from either source above, wins; a second one
        // would define the same name twice in one scope.
        for (const NameItem& item : items) given |= item.scope == s && print_area_name(item.name);
        if (given) continue;
        if (auto text = extras.layouts[s].page_setup.print_area_text(wb.sheets[s].name))
            items.push_back({s, std::string(PRINT_AREA), std::move(*text), false});
    }
    return items;
}

// Uses the same match as defined_names, equal scope and name without regard to case, so what is
// returned here is not discarded there while the workbook stays the same. The formula is passed on
// as text and is not parsed.
std::vector<NameItem> names_not_taken(const XlsxBook& read, const book::Workbook& wb) {
    std::vector<NameItem> out;
    for (const DefinedNameData& d : read.defined_names) {
        bool defined = std::any_of(wb.names.begin(), wb.names.end(), [&](const book::DefinedName& n) {
            return n.scope == d.scope && tavrinel_base::ascii::equal_fold(n.name, d.name);
        });
        if (defined) continue;
        bool hidden = read.hidden_names.contains({d.name, d.scope});
        out.push_back({d.scope, d.name, d.formula, hidden});
    }
    return out;
}

// Both writers below number the caches by position in this list, so its order and filter must
// serve them alike. The pointers lead into extras.pivot_caches and hold only while that is
// unchanged. Part names are looked up in kept in lower case.
std::vector<const std::pair<std::string, std::string>*> written_caches(const XlsxExtras& extras,
                                                                       const KeptParts& kept) {
    std::vector<const std::pair<std::string, std::string>*> out;
    for (const auto& cache : extras.pivot_caches)
        if (kept.contains(tavrinel_base::ascii::to_lower(cache.second))) out.push_back(&cache);
    return out;
}

// Elements are appended in the sequence the format's schema prescribes, from workbookPr to
// pivotCaches; moving a block can make readers reject the file.
std::string workbook_xml(const book::Workbook& wb, const XlsxExtras& extras, const KeptParts& kept) {
    const compat::Passthrough* pass = extras.passthrough ? &*extras.passthrough : nullptr;
    std::string out(names::DECLARATION);
    out += "<workbook xmlns=\"";
    out += names::MAIN_NS;
    out += "\" xmlns:r=\"";
    out += names::REL_NS;
    out += "\">";
    bool date1904 = wb.date_system == tavrinel_calc::date::DateSystem::Date1904;
    if ((pass && pass->code_name) || date1904) {
        out += "<workbookPr";
        if (pass && pass->code_name) append_attr(out, "codeName", *pass->code_name);
        if (date1904) out += " date1904=\"1\"";
        out += "/>";
    }
    if (pass && pass->protection) out += pass->protection->xml();
    // Without a view, readers open the first tab, which is hidden here. With sheets 0 and 1 hidden
    // and 2 visible, both attributes become 2; if no sheet is visible they stay 0.
    if (!extras.layouts.empty() && extras.layouts[0].hidden) {
        std::size_t k = 0;
        for (std::size_t s = 0; s < wb.sheets.size(); ++s)
            if (s >= extras.layouts.size() || !extras.layouts[s].hidden) {
                k = s;
                break;
            }
        std::string n = std::to_string(k);
        out += "<bookViews><workbookView firstSheet=\"" + n + "\" activeTab=\"" + n + "\"/></bookViews>";
    }
    out += "<sheets>";
    for (std::size_t s = 0; s < wb.sheets.size(); ++s) {
        // The sheet's r:id is its one-based position, the same number workbook_rels gives it.
        std::string i = std::to_string(s + 1);
        out += "<sheet";
        append_attr(out, "name", wb.sheets[s].name);
        out += " sheetId=\"" + i + '"';
        if (s < extras.layouts.size() && extras.layouts[s].hidden) out += " state=\"hidden\"";
        out += " r:id=\"rId" + i + "\"/>";
    }
    out += "</sheets>";
    if (pass && pass->external_links) {
        // Empty pieces are skipped here and in workbook_rels alike, which keeps the rIdKvExt
        // numbers in step.
        auto links = split_pieces(pass->external_links->name, false);
        if (!links.empty()) {
            out += "<externalReferences>";
            for (std::size_t k = 1; k <= links.size(); ++k)
                out += "<externalReference r:id=\"rIdKvExt" + std::to_string(k) + "\"/>";
            out += "</externalReferences>";
        }
    }
    std::vector<NameItem> items = defined_names(wb, extras);
    if (!items.empty()) {
        out += "<definedNames>";
        for (const NameItem& item : items) {
            out += "<definedName";
            append_attr(out, "name", item.name);
            // Zero-based, unlike the sheetId above.
            if (item.scope) out += " localSheetId=\"" + std::to_string(*item.scope) + '"';
            if (item.hidden) out += " hidden=\"1\"";
            out += '>';
            append_esc(out, item.formula);
            out += "</definedName>";
        }
        out += "</definedNames>";
    }
    // Asks the reader to recalculate everything on opening, so the cached cell values are not
    // final.
    out += "<calcPr fullCalcOnLoad=\"1\"/>";
    auto caches = written_caches(extras, kept);
    if (!caches.empty()) {
        out += "<pivotCaches>";
        for (std::size_t k = 0; k < caches.size(); ++k) {
            out += "<pivotCache";
            append_attr(out, "cacheId", caches[k]->first);
            out += " r:id=\"rIdKvCache" + std::to_string(k + 1) + "\"/>";
        }
        out += "</pivotCaches>";
    }
    out += "</workbook>";
    return out;
}

std::string workbook_rels(const book::Workbook& wb, const XlsxExtras& extras, const KeptParts& kept) {
    auto type = [](std::string_view last) { return std::string(names::REL_TYPE_PREFIX) + std::string(last); };
    // Plain rId numbers run on after the sheets: with three sheets, shared strings take rId4,
    // styles rId5 and the theme rId6. The rIdKv prefixes below keep the other ids apart from
    // these.
    std::size_t n = wb.sheets.size();
    std::string out = rels_head();
    for (std::size_t i = 1; i <= n; ++i) {
        // i is one-based, the layouts zero-based. A sheet beyond the layouts is written as an
        // ordinary worksheet.
        const auto* chart = i <= extras.layouts.size() ? &extras.layouts[i - 1].chartsheet : nullptr;
        if (chart && *chart)
            append_rel(out, "rId" + std::to_string(i), type("chartsheet"), drawing::relative("xl", (*chart)->name));
        else
            append_rel(out, "rId" + std::to_string(i), type("worksheet"),
                       "worksheets/sheet" + std::to_string(i) + ".xml");
    }
    append_rel(out, "rId" + std::to_string(n + 1), type("sharedStrings"), "sharedStrings.xml");
    append_rel(out, "rId" + std::to_string(n + 2), type("styles"), "styles.xml");
    if (extras.theme) append_rel(out, "rId" + std::to_string(n + 3), type("theme"), "theme/theme1.xml");
    if (extras.xml_maps) {
        auto maps = split_pieces(extras.xml_maps->name, true);
        for (std::size_t k = 0; k < maps.size(); ++k)
            append_rel(out, "rIdKvMaps" + std::to_string(k + 1), type("xmlMaps"), drawing::relative("xl", maps[k]));
    }
    const compat::Passthrough* pass = extras.passthrough ? &*extras.passthrough : nullptr;
    if (pass && pass->external_links) {
        auto links = split_pieces(pass->external_links->name, false);
        for (std::size_t k = 0; k < links.size(); ++k)
            append_rel(out, "rIdKvExt" + std::to_string(k + 1), type("externalLink"),
                       drawing::relative("xl", links[k]));
    }
    // A stored macro project is linked only when the file's flavor allows macros.
    if (pass && pass->vba_project && macro_flavor(extras.flavor))
        append_rel(out, "rIdKvVba", names::VBA_PROJECT_TYPE, drawing::relative("xl", pass->vba_project->name));
    auto caches = written_caches(extras, kept);
    for (std::size_t k = 0; k < caches.size(); ++k)
        append_rel(out, "rIdKvCache" + std::to_string(k + 1), type("pivotCacheDefinition"),
                   drawing::relative("xl", caches[k]->second));
    out += "</Relationships>";
    return out;
}

}  // namespace tavrinel_calc_xlsx::write
