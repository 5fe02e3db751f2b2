/*
 * Builds the whole package in memory as a zip. The worksheets are rendered first, with the style
 * table and shared strings handed to each, and those two parts are written last, when nothing more
 * can be added to them. In between come the content types, the relationships, each sheet with its
 * notes and tables, and the kept parts. The content types are composed before the parts they list,
 * so both places must follow the same conditions and numbering. The two public functions differ
 * only in whether generated parts are parsed back.
 */
#include <algorithm>
#include <set>

#include "codec-ooxml/xml/xml.h"
#include "tavrinel-archive/zip.h"
#include "tavrinel-base/ascii.h"
#include "tavrinel-calc-xlsx/package/table_styles.h"
#include "tavrinel-calc-xlsx/write/comments.h"
#include "tavrinel-calc-xlsx/write/names.h"
#include "tavrinel-calc-xlsx/write/style.h"
#include "tavrinel-calc-xlsx/write/table_part.h"
#include "tavrinel-calc-xlsx/write/workbook_part.h"
#include "tavrinel-calc-xlsx/write/worksheet_part.h"
#include "tavrinel-calc-xlsx/write/write.h"
#include "tavrinel-xml/parser.h"

namespace tavrinel_calc_xlsx::write {

namespace {

namespace book = tavrinel_calc::book;

// A rendered sheet waiting to be written, and whether it gets notes parts. A chartsheet leaves an
// empty one, so that positions here equal sheet positions.
struct SheetText {
    std::string xml;
    bool comments = false;
};

// Gives a pointer into the static table, or null for an unknown kind, which `write` then skips.
const names::DocProperty* doc_property(std::string_view kind) {
    for (const names::DocProperty& p : names::DOC_PROPERTIES)
        if (p.kind == kind) return &p;
    return nullptr;
}

// Tables of sheets the workbook has; each gets a part.
std::size_t table_count(const book::Workbook& wb) {
    // The comparison adds 0 or 1. The total must agree with the tables `write` numbers sheet by
    // sheet, or the content types would list a part that is not there.
    std::size_t n = 0;
    for (const auto& t : wb.tables) n += t.sheet < wb.sheets.size();
    return n;
}

// The names of the parts the writer makes, lower-cased: a kept part under
// one of them is left out, so no name is held twice.
std::set<std::string> generated_names(const book::Workbook& wb, const XlsxExtras& extras) {
    std::set<std::string> out = {"[content_types].xml",        "_rels/.rels",          "xl/workbook.xml",
                                 "xl/_rels/workbook.xml.rels", "xl/sharedstrings.xml", "xl/styles.xml"};
    for (std::size_t i = 1; i <= wb.sheets.size(); ++i) {
        // A chartsheet's place holds its kept part; the names stay free.
        if (i <= extras.layouts.size() && extras.layouts[i - 1].chartsheet) continue;
        // These names are reserved even when the sheet has no notes or relationships, so a kept
        // "xl/comments1.xml" is dropped whenever sheet 1 is an ordinary sheet.
        std::string n = std::to_string(i);
        out.insert("xl/worksheets/sheet" + n + ".xml");
        out.insert("xl/worksheets/_rels/sheet" + n + ".xml.rels");
        out.insert("xl/comments" + n + ".xml");
        out.insert("xl/drawings/vmldrawingkv" + n + ".vml");
    }
    for (std::size_t t = 1; t <= table_count(wb); ++t) out.insert("xl/tables/table" + std::to_string(t) + ".xml");
    if (extras.theme) out.insert("xl/theme/theme1.xml");
    for (const names::DocProperty& p : names::DOC_PROPERTIES) out.insert(std::string(p.path));
    return out;
}

// Images keep their own compression; metafiles deflate well.
bool stored_as_is(std::string_view content_type) {
    // True for "image/png"; false for "image/x-emf" and for anything that is not an image, which
    // are then compressed.
    return content_type.starts_with("image/") && content_type.find("emf") == std::string_view::npos &&
           content_type.find("wmf") == std::string_view::npos;
}

// The text of the failure when the reader's parser refuses `text`. The check
// without a tree comes first; it is stricter than the reader, so only what
// it refuses is parsed again the reader's way.
std::optional<std::string> malformed(std::string_view name, std::string_view text) {
    if (tavrinel_xml::check_complete(text)) return std::nullopt;
    auto parsed = codec_ooxml::xml::parse(text);
    if (parsed) return std::nullopt;
    const std::string why = parsed.error().display();
    const std::string part(name);
    // The same message in Russian and then in English, each with the part's name and the parser's
    // reason.
    return "часть " + part + " записана с ошибкой: " + why + " / part " + part + " was written malformed: " + why;
}

// The package being written. With `check`, every part this writer makes is
// read back first: one the reader's parser refuses makes the save fail
// instead of giving a file that no longer opens. Parts kept from the source
// go in as they came.
struct Sink {
    tavrinel_archive::zip::ZipWriter zip;
    bool check = false;
    std::optional<std::string> failure;

    void add(std::string_view name, std::string_view text) {
        // Only the first failure is kept; after it, parts are still added but no longer checked.
        if (check && !failure) failure = malformed(name, text);
        // A name added twice is refused; the first entry stands.
        (void)zip.add(name, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, true);
    }
};

// `part` must begin with a slash, as part names in the content types do; the zip entries are named
// without it.
void append_override(std::string& out, std::string_view part, std::string_view type) {
    out += "<Override PartName=\"";
    append_esc(out, part);
    out += "\" ContentType=\"";
    append_esc(out, type);
    out += "\"/>";
}

std::pair<std::vector<std::uint8_t>, std::optional<std::string>> write(const book::Workbook& wb,
                                                                       const XlsxExtras& extras, bool check) {
    // There may be fewer layouts than sheets. The fallback is static because `layout_of` returns a
    // reference to it.
    static const sheet_layout::SheetLayout EMPTY;
    auto layout_of = [&](std::size_t s) -> const sheet_layout::SheetLayout& {
        return s < extras.layouts.size() ? extras.layouts[s] : EMPTY;
    };
    const std::size_t n = wb.sheets.size();

    style::StyleTable styles = style::StyleTable::with_default_font(extras.default_font);
    SharedStrings strings;
    std::vector<SheetText> sheets;
    sheets.reserve(n);
    for (std::size_t s = 0; s < n; ++s) {
        if (layout_of(s).chartsheet) {
            sheets.push_back({});
            continue;
        }
        sheets.push_back({worksheet_xml(wb, s, layout_of(s), extras, styles, strings), !layout_of(s).comments.empty()});
    }

    KeptParts kept = kept_parts(extras, n);
    std::set<std::string> generated = generated_names(wb, extras);
    // Done before the content types and the workbook parts are made, so that all of them work from
    // the same reduced set.
    std::erase_if(kept, [&](const auto& entry) { return generated.contains(entry.first); });

    std::vector<const names::DocProperty*> props;
    // Runs parallel to `props`. The loop binds by reference, so these pointers reach into
    // `extras.doc_props` and stay valid after it.
    std::vector<const std::string*> prop_texts;
    for (const auto& [kind, text] : extras.doc_props) {
        const names::DocProperty* p = doc_property(kind);
        // A second entry of one kind would name its part twice.
        if (!p || std::find(props.begin(), props.end(), p) != props.end()) continue;
        props.push_back(p);
        prop_texts.push_back(&text);
    }

    std::string types(names::DECLARATION);
    types += "<Types xmlns=\"";
    types += names::TYPES_NS;
    types += "\"><Default Extension=\"rels\" ContentType=\"";
    types += names::RELS_CONTENT;
    types += "\"/><Default Extension=\"xml\" ContentType=\"application/xml\"/>";
    // The mask keeps the index inside the four-entry table; flavour number 3, for example, picks
    // the macro-enabled template.
    append_override(types, "/xl/workbook.xml", names::WORKBOOK_CONTENT[std::size_t(extras.flavor) & 3]);
    append_override(types, "/xl/sharedStrings.xml", names::SHARED_STRINGS_CONTENT);
    append_override(types, "/xl/styles.xml", names::STYLES_CONTENT);
    for (std::size_t i = 1; i <= n; ++i)
        if (!layout_of(i - 1).chartsheet)
            append_override(types, "/xl/worksheets/sheet" + std::to_string(i) + ".xml", names::WORKSHEET_CONTENT);
    // Kept relationship parts are already covered by the default for "rels".
    for (const auto& [key, part] : kept)
        if (!part->name.ends_with(".rels")) append_override(types, "/" + part->name, part->content_type);
    bool any_comments = false;
    for (const SheetText& t : sheets) any_comments |= t.comments;
    if (any_comments) {
        types += "<Default Extension=\"vml\" ContentType=\"";
        types += names::VML_CONTENT;
        types += "\"/>";
        for (std::size_t i = 1; i <= n; ++i)
            if (sheets[i - 1].comments)
                append_override(types, "/xl/comments" + std::to_string(i) + ".xml", names::COMMENTS_CONTENT);
    }
    for (std::size_t t = 1; t <= table_count(wb); ++t)
        append_override(types, "/xl/tables/table" + std::to_string(t) + ".xml", names::TABLE_CONTENT);
    if (extras.theme) append_override(types, "/xl/theme/theme1.xml", names::THEME_CONTENT);
    for (const names::DocProperty* p : props) append_override(types, "/" + std::string(p->path), p->content_type);
    types += "</Types>";

    Sink zip{.check = check};
    zip.add("[Content_Types].xml", types);

    std::string rels = rels_head();
    append_rel(rels, "rId1", std::string(names::REL_TYPE_PREFIX) + "officeDocument", "xl/workbook.xml");
    // The ids run "rIdKvProps1", "rIdKvProps2" and so on, which cannot clash with the workbook's
    // "rId1".
    for (std::size_t k = 0; k < props.size(); ++k) {
        append_rel(rels, "rIdKvProps" + std::to_string(k + 1), props[k]->rel_type, props[k]->path);
        zip.add(props[k]->path, *prop_texts[k]);
    }
    rels += "</Relationships>";
    zip.add("_rels/.rels", rels);

    zip.add("xl/workbook.xml", workbook_xml(wb, extras, kept));
    zip.add("xl/_rels/workbook.xml.rels", workbook_rels(wb, extras, kept));

    // Table numbers run on through the workbook: if the first sheet has two tables, the second
    // sheet starts at 3. `first_table` tells `sheet_rels` where this sheet's run begins.
    std::size_t table_number = 1;
    for (std::size_t s = 0; s < n; ++s) {
        std::string i = std::to_string(s + 1);
        const sheet_layout::SheetLayout& layout = layout_of(s);
        if (layout.chartsheet) continue;
        zip.add("xl/worksheets/sheet" + i + ".xml", sheets[s].xml);
        // Swapping with a temporary gives the memory back at once, where clear() may keep the
        // capacity, so the sheets' texts are released as the zip grows.
        std::string().swap(sheets[s].xml);
        if (sheets[s].comments) {
            zip.add("xl/comments" + i + ".xml", comments::comments_xml(layout.comments));
            zip.add("xl/drawings/vmlDrawingKv" + i + ".vml", comments::vml(layout.comments, std::uint32_t(s + 1)));
        }
        std::size_t first_table = table_number;
        for (const tavrinel_calc::tables::Table* t : sheet_tables(wb, s)) {
            // Null here means the sheet has no layout at all, as opposed to an empty one. The
            // registrar lets a table add differential formats, one more reason for the styles part
            // to come later.
            zip.add("xl/tables/table" + std::to_string(table_number) + ".xml",
                    table_xml(wb, *t, table_number, s < extras.layouts.size() ? &layout : nullptr, styles.registrar()));
            ++table_number;
        }
        // A sheet without relationships gets no relationships part.
        if (auto sheet_rel = sheet_rels(wb, s, layout, first_table))
            zip.add("xl/worksheets/_rels/sheet" + i + ".xml.rels", *sheet_rel);
    }

    // The theme and the kept parts go to the inner writer directly, past the check in `Sink::add`.
    if (extras.theme) (void)zip.zip.add("xl/theme/theme1.xml", *extras.theme, true);
    for (const auto& [key, part] : kept) (void)zip.zip.add(part->name, part->data, !stored_as_is(part->content_type));

    zip.add("xl/sharedStrings.xml", strings.xml());
    // Must run before `styles.xml()`: rendering the table styles can register more differential
    // formats, and the styles part writes out the list as it stands at that moment.
    if (extras.passthrough)
        styles.table_styles = table_styles::xml(extras.passthrough->table_styles, styles.registrar());
    zip.add("xl/styles.xml", styles.xml());
    // Finishing consumes the zip writer but leaves `failure` alone, so it can still be moved out
    // afterwards.
    return {std::move(zip.zip).finish(), std::move(zip.failure)};
}

}  // namespace

// Nothing is parsed back here, so a malformed part goes unreported.
std::vector<std::uint8_t> write_xlsx_with(const book::Workbook& wb, const XlsxExtras& extras) {
    return write(wb, extras, false).first;
}

std::expected<std::vector<std::uint8_t>, std::string> write_xlsx_checked(const book::Workbook& wb,
                                                                         const XlsxExtras& extras) {
    // The package is finished even after a failure; its bytes are then dropped and only the
    // message is returned.
    auto [bytes, failure] = write(wb, extras, true);
    if (failure) return std::unexpected(std::move(*failure));
    // A structured binding is not moved implicitly on return, so without the move the whole
    // package would be copied.
    return std::move(bytes);
}

}  // namespace tavrinel_calc_xlsx::write
