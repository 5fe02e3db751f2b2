#include "tavrinel-calc-xlsx/package/read_xlsx.h"

#include <array>
#include <cstring>
#include <map>
#include <memory>

#include "codec-ooxml/xml/xml.h"
#include "tavrinel-base/ascii.h"
#include "tavrinel-base/try.h"
#include "tavrinel-calc-xlsx/attr_numbers.h"
#include "tavrinel-calc-xlsx/cells/shared.h"
#include "tavrinel-calc-xlsx/cells/stream.h"
#include "tavrinel-calc-xlsx/package/content_types.h"
#include "tavrinel-calc-xlsx/package/external.h"
#include "tavrinel-calc-xlsx/package/facts.h"
#include "tavrinel-calc-xlsx/package/groups.h"
#include "tavrinel-calc-xlsx/sheet/comments.h"
#include "tavrinel-calc-xlsx/sheet/raw.h"
#include "tavrinel-calc-xlsx/sheet/validation.h"
#include "tavrinel-calc/formula/address.h"
#include "tavrinel-unicode/utf.h"
#include "tavrinel-xml/parser.h"

namespace tavrinel_calc_xlsx {

namespace {

namespace opc = codec_ooxml::opc;
using tavrinel_xml::Element;
using tavrinel_xml::Node;
template <class T>
using Result = std::expected<T, ReadError>;

constexpr std::array<std::string_view, 50> BUILTIN_FORMATS = {
    "General",
    "0",
    "0.00",
    "#,##0",
    "#,##0.00",
    "General",
    "General",
    "General",
    "General",
    "0%",
    "0.00%",
    "0.00E+00",
    "# ?/?",
    "# ??/??",
    "m/d/yyyy",
    "d-mmm-yy",
    "d-mmm",
    "mmm-yy",
    "h:mm AM/PM",
    "h:mm:ss AM/PM",
    "h:mm",
    "h:mm:ss",
    "m/d/yyyy h:mm",
    "General",
    "General",
    "General",
    "General",
    "General",
    "General",
    "General",
    "General",
    "General",
    "General",
    "General",
    "General",
    "General",
    "General",
    "#,##0 ;(#,##0)",
    "#,##0 ;[Red](#,##0)",
    "#,##0.00;(#,##0.00)",
    "#,##0.00;[Red](#,##0.00)",
    "General",
    "General",
    "General",
    "General",
    "mm:ss",
    "[h]:mm:ss",
    "mmss.0",
    "##0.0E+0",
    "@",
};

bool is_true(const Element& e, std::string_view name) {
    auto v = e.attr(name);
    return v && (*v == "true" || *v == "1");
}

std::string_view as_text(std::span<const std::uint8_t> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Invalid sequences replaced, so every text reader sees well-formed UTF-8.
std::string decoded(std::span<const std::uint8_t> bytes) {
    const std::string_view text = as_text(bytes);
    const std::size_t bad = tavrinel_unicode::utf::first_invalid_utf8(text);
    if (bad == text.size()) return std::string(text);
    std::string out(text.substr(0, bad));
    for (std::size_t pos = bad; pos < text.size();)
        tavrinel_unicode::utf::append_utf8(out, tavrinel_unicode::utf::next_utf8(text, pos));
    return out;
}

// `decoded` without the copy when the bytes are valid UTF-8, the usual
// case: a large sheet's text is tens of megabytes.
std::string_view decoded_view(std::span<const std::uint8_t> bytes, std::string& mended) {
    const std::string_view text = as_text(bytes);
    if (tavrinel_unicode::utf::first_invalid_utf8(text) == text.size()) return text;
    mended = decoded(bytes);
    return mended;
}

Result<Element> parse(std::span<const std::uint8_t> bytes) {
    auto root = codec_ooxml::xml::parse(bytes);
    if (!root) return std::unexpected(ReadError{ReadError::Kind::Xml, root.error().display()});
    return std::move(*root);
}

// A part's bytes; nothing when it is absent.
Result<std::optional<std::vector<std::uint8_t>>> part(const opc::Package& package, std::string_view name) {
    auto bytes = package.part(name);
    if (!bytes) return std::unexpected(ReadError::of(std::move(bytes).error()));
    if (*bytes) drawing::mend_forbidden(**bytes);
    return std::move(*bytes);
}

Result<std::vector<opc::Relationship>> rels(const opc::Package& package, std::string_view source) {
    auto out = package.rels(source);
    if (!out) return std::unexpected(ReadError::of(std::move(out).error()));
    return std::move(*out);
}

const opc::Relationship* first_of_type(std::span<const opc::Relationship> rels, std::string_view suffix) {
    for (const auto& rel : rels)
        if (rel.type.ends_with(suffix)) return &rel;
    return nullptr;
}

const Element* first_child(const Element& e, std::string_view name) {
    for (const Node& n : e.children)
        if (const Element* c = n.element(); c && c->name.str() == name) return c;
    return nullptr;
}

struct SheetEntry {
    std::string name;
    std::string rid;
    bool hidden = false;
};

// Everything one read keeps until the book is returned.
struct Context {
    const opc::Package& package;
    XlsxBook& book;
    std::vector<opc::Relationship> workbook_rels;
    std::vector<tavrinel_calc::value::Text> shared_strings;
    style::ThemeColors theme = style::Theme::DEFAULT;
    drawing::ContentTypes types;
    std::vector<compat::SheetFacts> facts;
    bool capped_formats = false;  // the styles part held more than MAX_CELL_FORMATS
    // Internal targets of the sheets' relationships, for naming what a cut
    // archive lost.
    std::vector<std::string> sheet_targets;
    // Relationships parts that parts read refer to through "r:id" and the
    // archive does not hold; sheets whose content is not in the file.
    std::vector<std::string> lost_rels;
    std::vector<compat::Notice> lost_sheets;
    std::set<std::string, std::less<>> lost_sheet_parts;  // lookup keys, told by the sheet's notice
    std::vector<compat::Notice> lost_strings;
};

Result<void> read_shared_strings(Context& cx) {
    const opc::Relationship* rel = first_of_type(cx.workbook_rels, "/sharedStrings");
    if (!rel) return {};
    TAVRINEL_LET(bytes, part(cx.package, rel->target));
    if (!bytes) return {};
    TAVRINEL_LET(root, parse(*bytes));
    // A plain loop: a large book has a million items here.
    for (const Node& n : root.children)
        if (const Element* si = n.element(); si && si->name.str() == "x:si")
            cx.shared_strings.emplace_back(string_item(*si));
    return {};
}

Result<void> read_theme(Context& cx) {
    const opc::Relationship* rel = first_of_type(cx.workbook_rels, "/theme");
    if (!rel) return {};
    TAVRINEL_LET(bytes, part(cx.package, rel->target));
    if (!bytes) return {};
    if (auto root = codec_ooxml::xml::parse(std::span<const std::uint8_t>(*bytes)))
        cx.theme = style::Theme::read(*root).colors;
    cx.book.theme_xml = std::move(*bytes);
    return {};
}

std::vector<std::string> dxf_texts(std::string_view text) {
    std::vector<std::string> out;
    const raw::Namespaces namespaces = raw::root_namespaces(text);
    const std::vector<raw::Span> spans = raw::children(text);
    auto dxfs = raw::dxfs_span(spans);
    if (!dxfs) return out;
    const std::string_view block = text.substr(dxfs->start, dxfs->end - dxfs->start);
    for (const raw::Span& s : raw::children(block))
        if (s.name == "dxf") out.push_back(raw::with_namespaces(block.substr(s.start, s.end - s.start), namespaces));
    return out;
}

// The styles text with its cellXfs cut after MAX_CELL_FORMATS formats, so
// that no tree of a larger table is built; nothing when it holds no more.
std::optional<std::string> capped_cell_formats(std::string_view text) {
    for (const raw::Span& table : raw::children(text)) {
        if (table.name != "cellXfs" && !table.name.ends_with(":cellXfs")) continue;
        const std::string_view block = text.substr(table.start, table.end - table.start);
        std::size_t formats = 0;
        for (const raw::Span& xf : raw::children(block)) {
            if (xf.name != "xf" && !xf.name.ends_with(":xf")) continue;
            if (++formats <= MAX_CELL_FORMATS) continue;
            // Cut before the first format past the cap, up to the table's end tag.
            const std::size_t close = block.rfind("</");
            if (close == std::string_view::npos || close < xf.start) return std::nullopt;
            std::string out(text.substr(0, table.start + xf.start));
            out += block.substr(close);
            out += text.substr(table.end);
            return out;
        }
        return std::nullopt;
    }
    return std::nullopt;
}

compat::Notice cell_formats_notice() {
    const std::string n = std::to_string(MAX_CELL_FORMATS);
    return {"Форматов ячеек больше " + n + ": прочитаны первые " + n +
                ", остальные ячейки получили обычный формат / More than " + n + " cell formats: the first " + n +
                " were read, the other cells get the default format",
            "formats", false};
}

Result<void> read_styles(Context& cx) {
    const opc::Relationship* rel = first_of_type(cx.workbook_rels, "/styles");
    if (!rel) return {};
    TAVRINEL_LET(bytes, part(cx.package, rel->target));
    if (!bytes) return {};
    XlsxBook& book = cx.book;
    std::string text = decoded(*bytes);
    if (auto capped = capped_cell_formats(text)) {
        text = std::move(*capped);
        *bytes = std::vector<std::uint8_t>(text.begin(), text.end());
        cx.capped_formats = true;
    }
    TAVRINEL_LET(root, parse(*bytes));
    book.dxf_xml = dxf_texts(text);
    book.cell_styles = style::read_cell_styles(root, cx.theme);
    book.default_font = style::default_font(root);
    book.dxfs = cond::read_dxfs(root, cx.theme);
    book.passthrough.table_styles = table_styles::read(root, book.dxfs, book.dxf_xml, cx.theme);
    std::map<std::uint64_t, std::string> codes;
    if (const Element* formats = first_child(root, "x:numFmts"))
        for (const Element& f : formats->elements()) {
            if (f.name.str() != "x:numFmt") continue;
            auto id = f.attr("numFmtId");
            auto code = f.attr("formatCode");
            auto number = id ? numbers::unsigned_as<std::uint32_t>(*id) : std::nullopt;
            if (number && code) codes.insert_or_assign(*number, std::string(*code));
        }
    if (const Element* xfs = first_child(root, "x:cellXfs"))
        for (const Node& n : xfs->children) {
            const Element* xf = n.element();
            if (!xf || xf->name.str() != "x:xf") continue;
            auto id = xf->attr("numFmtId");
            const std::uint64_t number = id ? numbers::unsigned_as<std::uint32_t>(*id).value_or(0) : 0;
            auto custom = codes.find(number);
            book.xf_formats.emplace_back(custom != codes.end() ? std::string_view(custom->second)
                                                               : builtin_number_format(number));
        }
    return {};
}

std::vector<SheetEntry> sheet_list(const Element& workbook) {
    std::vector<SheetEntry> out;
    const Element* sheets = first_child(workbook, "x:sheets");
    if (!sheets) return out;
    for (const Element& s : sheets->elements()) {
        if (s.name.str() != "x:sheet") continue;
        auto name = s.attr("name");
        auto rid = s.attr("r:id");
        if (!name || !rid) continue;
        auto state = s.attr("state");
        out.push_back({std::string(*name), std::string(*rid), state && (*state == "hidden" || *state == "veryHidden")});
    }
    return out;
}

void resolve_colour_filters(sheet_layout::SheetLayout& layout, const XlsxBook& book) {
    if (!layout.autofilter) return;
    for (auto& [column, condition] : layout.autofilter->conditions) {
        auto* c = std::get_if<filter::ColorCond>(&condition.v);
        if (!c || !c->dxf_id) continue;
        if (*c->dxf_id < book.dxf_xml.size()) c->dxf = book.dxf_xml[*c->dxf_id];
        if (*c->dxf_id >= book.dxfs.size()) continue;
        const cond::DiffStyle& style = book.dxfs[*c->dxf_id];
        c->rgb = c->cell_color ? style.fill_color : style.font_color;
    }
}

Result<void> read_comments(Context& cx, std::span<const opc::Relationship> sheet_rels,
                           sheet_layout::SheetLayout& layout) {
    for (const auto& rel : sheet_rels) {
        if (rel.external || !rel.type.ends_with("/comments")) continue;
        TAVRINEL_LET(bytes, part(cx.package, rel.target));
        if (!bytes) continue;
        auto root = codec_ooxml::xml::parse(std::span<const std::uint8_t>(*bytes));
        if (!root) continue;
        for (auto& [cell, comment] : comments::read(*root)) layout.comments.insert_or_assign(cell, std::move(comment));
    }
    return {};
}

void drawing_facts(const drawing::Drawing& d, compat::SheetFacts& facts) {
    for (const drawing::Part& p : d.parts) {
        if (p.content_type.ends_with("drawingml.chart+xml")) ++facts.charts;
    }
    for (const drawing::Part& p : d.parts) {
        if (p.name != d.name) continue;
        const std::string text = decoded(p.data);
        facts.shapes = text.find("<xdr:sp>") != std::string::npos || text.find("<xdr:sp ") != std::string::npos ||
                       text.find("<xdr:grpSp") != std::string::npos || text.find("<xdr:cxnSp") != std::string::npos;
        facts.pictures = text.find("<xdr:pic") != std::string::npos;
        break;
    }
}

struct Streamed {
    Element root;  // the worksheet with its sheetData left empty
    cells::StreamedData data;
};

// The worksheet's tree without the content of its sheetData, which is read
// from the text as it stands; nothing when the text is not one to read so
// (the reader then builds the whole tree, and gives its faults).
// Start tags in `text`, which holds no CDATA section: each "<" that a name
// follows.
std::uint64_t start_tags_in(std::string_view text) {
    std::uint64_t n = 0;
    for (std::size_t lt = text.find('<'); lt != std::string_view::npos; lt = text.find('<', lt + 1))
        if (lt + 1 < text.size() && text[lt + 1] != '/' && text[lt + 1] != '?' && text[lt + 1] != '!') ++n;
    return n;
}

Result<std::optional<Streamed>> streamed_sheet(std::span<const std::uint8_t> bytes, std::string_view text,
                                               std::span<const raw::Span> kids, std::string_view sheet_name,
                                               std::span<const tavrinel_calc::value::Text> strings) {
    // The parser reads the bytes themselves: valid UTF-8 with no byte-order mark.
    if (text.data() != as_text(bytes).data() &&
        (text.size() != bytes.size() || std::memcmp(text.data(), bytes.data(), text.size()) != 0))
        return std::nullopt;
    if (text.starts_with("\xEF\xBB\xBF")) return std::nullopt;
    std::size_t k = 0;
    while (k < kids.size()) {
        std::string_view name = kids[k].name;
        auto colon = name.find(':');
        if (name.substr(colon == std::string_view::npos ? 0 : colon + 1) == "sheetData") break;
        ++k;
    }
    if (k == kids.size()) return std::nullopt;
    const std::string_view before = text.substr(0, kids[k].start + 1);
    const std::uint64_t tags_before = before.find("<![CDATA[") == std::string_view::npos ? start_tags_in(before) : 0;
    auto data = cells::stream_sheet_data(text, kids[k].start, sheet_name, strings, tags_before);
    if (!data) return std::nullopt;
    // The parser's own refusal, given before a single cell is built past it.
    if (data->past_tag_limit && tags_before != 0)
        return std::unexpected(ReadError{
            ReadError::Kind::Xml,
            tavrinel_xml::XmlError{tavrinel_xml::messages::LIMITS_EXCEEDED, *data->past_tag_limit}.display()});
    if (data->past_tag_limit) return std::nullopt;
    std::string rest;
    rest.reserve(text.size() - (data->content_end - data->content_begin));
    rest.append(text.substr(0, data->content_begin)).append(text.substr(data->content_end));
    // Every start tag takes three bytes at least: within this bound the
    // whole text is within the parser's limit too.
    if (data->start_tags + rest.size() / 3 >= tavrinel_xml::MAX_START_TAGS) return std::nullopt;
    auto root = codec_ooxml::xml::parse(std::string_view(rest));
    if (!root) return std::nullopt;
    // The parser must see the same children, the one cut its first
    // SpreadsheetML sheetData.
    std::size_t i = 0;
    bool cut = false;
    for (const Element& e : root->elements()) {
        if (e.name.str() == "x:sheetData" && !cut) {
            if (i != k || !e.children.empty()) return std::nullopt;
            cut = true;
        }
        ++i;
    }
    if (!cut || i != kids.size()) return std::nullopt;
    return Streamed{std::move(*root), std::move(*data)};
}

// Whether the worksheet's own elements or their children name a related
// part: its tables, drawings, links.
bool refers_by_id(const Element& worksheet) {
    for (const Element& e : worksheet.elements()) {
        if (e.attr("r:id")) return true;
        for (const Element& c : e.elements())
            if (c.attr("r:id")) return true;
    }
    return false;
}

Result<void> read_sheet(Context& cx, const SheetEntry& entry) {
    XlsxBook& book = cx.book;
    SheetData sheet{.name = entry.name};
    sheet.layout.hidden = entry.hidden;
    const opc::Relationship* rel = nullptr;
    for (const auto& r : cx.workbook_rels)
        if (r.identifier == entry.rid) {
            rel = &r;
            break;
        }
    if (!rel) {
        cx.lost_sheets.push_back(compat::lost_sheet_notice(entry.name));
        book.sheets.push_back(std::move(sheet));
        return {};
    }
    const std::string& target = rel->target;
    if (!rel->external && rel->type.ends_with("/chartsheet")) {
        const std::string start[] = {target};
        TAVRINEL_LET(group, drawing::collect(cx.package, start, cx.types));
        if (!group.empty())
            sheet.layout.chartsheet =
                std::make_shared<const drawing::Drawing>(drawing::Drawing{target, std::move(group)});
        book.sheets.push_back(std::move(sheet));
        return {};
    }
    TAVRINEL_LET(bytes, part(cx.package, target));
    if (!bytes) {
        if (!rel->external) {
            cx.lost_sheets.push_back(compat::lost_sheet_notice(entry.name));
            cx.lost_sheet_parts.insert(opc::lookup_key(target));
        }
        book.sheets.push_back(std::move(sheet));
        return {};
    }
    // The text is read through to the end, so the bytes stay.
    std::string mended;
    const std::string_view text = decoded_view(*bytes, mended);
    // The text's top-level elements, scanned once for its readers.
    std::vector<raw::Span> kids = raw::children_parsed(text);
    TAVRINEL_LET(streamed, streamed_sheet(*bytes, text, kids, entry.name, cx.shared_strings));
    Element root;
    if (streamed) {
        root = std::move(streamed->root);
    } else {
        TAVRINEL_LET(full, parse(*bytes));
        root = std::move(full);
    }

    sheet_layout::SheetLayout& layout = sheet.layout;
    layout = sheet_layout::SheetLayout::read(root.children);
    if (streamed) streamed->data.rows.finish(layout);
    layout.hidden = entry.hidden;
    layout.raw = raw::read(text, kids);
    cond::SheetRules rules = cond::read_sheet_rules(root, text, kids, book.dxfs, book.dxf_xml, cx.theme);
    layout.cond_formats = std::move(rules.rules);
    layout.raw.conds = std::move(rules.kept);
    resolve_colour_filters(layout, book);
    compat::SheetFacts facts = sheet_facts(entry.name, root, text, kids, layout, cx.theme);
    if (streamed && streamed->data.row_outline) facts.outline = true;

    TAVRINEL_LET(sheet_rels, rels(cx.package, target));
    for (const auto& r : sheet_rels)
        if (!r.external) cx.sheet_targets.push_back(r.target);
    if (cx.package.recovered() && refers_by_id(root) && !cx.package.has(opc::rels_name(target)))
        cx.lost_rels.push_back(opc::rels_name(target));
    TAVRINEL_TRY(read_comments(cx, sheet_rels, layout));
    TAVRINEL_TRY_SET(layout.raw.printer_settings,
                     drawing::read_related(cx.package, target, cx.types, "/printerSettings"));
    // The break lists stand after sheetData: where its content holds nothing
    // the search could find, the search starts behind it.
    auto read_breaks = [&](std::string_view name) {
        const std::string_view all = text;
        if (streamed && streamed->data.tags_only &&
            all.substr(0, streamed->data.content_begin).find("<" + std::string(name)) == std::string_view::npos)
            return raw::breaks(all.substr(streamed->data.content_end), name);
        return raw::breaks(all, name);
    };
    layout.row_breaks = read_breaks("rowBreaks");
    layout.col_breaks = read_breaks("colBreaks");
    layout.validations = validation::read_validations(root);
    std::vector<std::pair<std::string, std::string>> links;
    for (const auto& r : sheet_rels)
        if (r.external && r.type.ends_with("/hyperlink")) links.emplace_back(r.identifier, r.target);
    layout.hyperlinks = validation::read_hyperlinks(root, links);
    TAVRINEL_TRY_SET(layout.pivot_part, drawing::read_related(cx.package, target, cx.types, "/pivotTable"));
    TAVRINEL_TRY_SET(layout.single_cells_part,
                     drawing::read_related(cx.package, target, cx.types, "/tableSingleCells"));
    TAVRINEL_TRY_SET(layout.drawing, drawing::read(cx.package, target, cx.types));
    if (layout.drawing) drawing_facts(*layout.drawing, facts);

    const auto index = static_cast<std::uint32_t>(book.sheets.size());
    if (auto done = tables::read_sheet_tables(cx.package, sheet_rels, index, layout, book.tables); !done)
        return std::unexpected(ReadError::of(std::move(done).error()));
    SheetCells cells;
    if (streamed) {
        cells::StreamedData& data = streamed->data;
        if (data.shared_fault)
            return std::unexpected(ReadError{ReadError::Kind::SharedFormula, data.shared_fault->message});
        if (data.cell_fault) return std::unexpected(ReadError{ReadError::Kind::CellNumber, data.cell_fault->message});
        cells = std::move(data.cells);
    } else {
        auto formulas = shared::expand(root.children);
        if (!formulas) return std::unexpected(ReadError{ReadError::Kind::SharedFormula, formulas.error().message});
        if (auto done = read_cells(root, entry.name, cx.shared_strings, *formulas, cells); !done)
            return std::unexpected(ReadError{ReadError::Kind::CellNumber, done.error().message});
    }
    facts.dynamic_formulas = cells.dynamic_cells;
    if (cells.unresolved_strings != 0 && cells.first_unresolved) {
        const auto [r, col] = *cells.first_unresolved;
        cx.lost_strings.push_back(
            compat::lost_strings_notice(entry.name, cells.unresolved_strings,
                                        tavrinel_calc::ast::col_name(col) + std::to_string(std::uint64_t(r) + 1)));
    }
    sheet.cells = std::move(cells.cells);
    sheet.styled_blanks = std::move(cells.styled_blanks);
    cx.facts.push_back(std::move(facts));
    book.sheets.push_back(std::move(sheet));
    return {};
}

bool is_kept_property(std::string_view type) {
    return type.ends_with("/core-properties") || type.ends_with("/extended-properties") ||
           type.ends_with("/custom-properties");
}

compat::PartSet claimed_parts(const Context& cx, std::span<const opc::Relationship> root_rels) {
    compat::PartSet out;
    auto add_group = [&](const drawing::SharedDrawing& d) {
        if (!d) return;
        for (const drawing::Part& p : d->parts) out.insert(tavrinel_base::ascii::to_lower(p.name));
    };
    const XlsxBook& book = cx.book;
    add_group(book.xml_maps);
    add_group(book.passthrough.vba_project);
    add_group(book.passthrough.external_links);
    for (const SheetData& s : book.sheets) {
        add_group(s.layout.raw.printer_settings);
        add_group(s.layout.pivot_part);
        add_group(s.layout.single_cells_part);
        add_group(s.layout.drawing);
        add_group(s.layout.chartsheet);
    }
    for (auto list : {root_rels, std::span<const opc::Relationship>(cx.workbook_rels)})
        for (const auto& rel : list)
            if (!rel.external && (is_kept_property(rel.type) || rel.type.ends_with("/theme")))
                out.insert(tavrinel_base::ascii::to_lower(rel.target));
    return out;
}

// The parts a package opened from its local headers refers to but does not
// hold, each once: the package's own parts, the relationships parts that
// parts read refer to, the relationships' targets, then the parts the
// content types list.
std::vector<std::string> lost_parts(const Context& cx, std::span<const opc::Relationship> root_rels) {
    std::vector<std::string> out;
    std::set<std::string, std::less<>> seen = cx.lost_sheet_parts;
    auto check = [&](const std::string& name) {
        if (name.empty() || cx.package.has(name)) return;
        if (seen.insert(opc::lookup_key(name)).second) out.push_back(name);
    };
    check("[Content_Types].xml");
    check("_rels/.rels");
    for (const std::string& name : cx.lost_rels) check(name);
    for (auto list : {root_rels, std::span<const opc::Relationship>(cx.workbook_rels)})
        for (const auto& rel : list)
            if (!rel.external) check(rel.target);
    for (const std::string& target : cx.sheet_targets) check(target);
    for (const auto& [name, type] : cx.types.overrides) check(name);
    return out;
}

void read_names(const Element& workbook, XlsxBook& book) {
    if (const Element* names = first_child(workbook, "x:definedNames"))
        for (const Element& d : names->elements()) {
            if (d.name.str() != "x:definedName") continue;
            auto name = d.attr("name");
            if (!name) continue;
            std::optional<std::size_t> scope;
            if (auto id = d.attr("localSheetId")) scope = numbers::unsigned_as<std::uint64_t>(*id);
            if (is_true(d, "hidden")) book.hidden_names.insert({std::string(*name), scope});
            book.defined_names.push_back({std::string(*name), scope, d.text()});
        }
    for (const DefinedNameData& d : book.defined_names) {
        if (!tavrinel_base::ascii::equal_fold(d.name, "_xlnm.Print_Area")) continue;
        if (!d.scope || *d.scope >= book.sheets.size()) continue;
        book.sheets[*d.scope].layout.page_setup.print_area = print::PageSetup::parse_print_area(d.formula);
    }
}

void read_pivot_caches(const Context& cx, const Element& workbook) {
    const Element* caches = first_child(workbook, "x:pivotCaches");
    if (!caches) return;
    for (const Element& c : caches->elements()) {
        if (c.name.str() != "x:pivotCache") continue;
        auto id = c.attr("cacheId");
        auto rid = c.attr("r:id");
        if (!id || !rid) continue;
        for (const auto& rel : cx.workbook_rels)
            if (!rel.external && rel.identifier == *rid) {
                cx.book.pivot_caches.push_back({std::string(*id), rel.target});
                break;
            }
    }
}

Result<void> read_book(std::span<const std::uint8_t> bytes, const opc::Package& package, XlsxBook& book) {
    TAVRINEL_LET(root_rels, rels(package, ""));
    const opc::Relationship* office = first_of_type(root_rels, "/officeDocument");
    const std::string workbook_part = office ? office->target : std::string("xl/workbook.xml");
    TAVRINEL_LET(workbook_bytes, part(package, workbook_part));
    if (!workbook_bytes) return std::unexpected(ReadError{ReadError::Kind::NoWorkbook, std::string(NO_WORKBOOK)});
    TAVRINEL_LET(workbook, parse(*workbook_bytes));
    workbook_bytes.reset();

    Context cx{.package = package, .book = book};
    TAVRINEL_TRY_SET(cx.workbook_rels, rels(package, workbook_part));
    std::vector<compat::Notice> dropped_properties;
    for (const auto& rel : root_rels) {
        if (rel.external || !is_kept_property(rel.type)) continue;
        TAVRINEL_LET(bytes, part(package, rel.target));
        if (!bytes) continue;
        std::string kind = rel.type.ends_with("/core-properties")       ? "core"
                           : rel.type.ends_with("/extended-properties") ? "app"
                                                                        : "custom";
        // A save writes the part back as it came; one a strict parser refuses
        // would make every save of the workbook fail, so it goes now.
        const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
        if (!tavrinel_xml::check_complete(text)) {
            dropped_properties.push_back(compat::property_part_notice(rel.target));
            continue;
        }
        book.doc_props.push_back({std::move(kind), std::move(*bytes)});
    }
    if (const Element* pr = first_child(workbook, "x:workbookPr")) book.date1904 = is_true(*pr, "date1904");
    TAVRINEL_TRY(read_shared_strings(cx));
    TAVRINEL_TRY(read_theme(cx));
    TAVRINEL_TRY(read_styles(cx));
    const std::vector<SheetEntry> entries = sheet_list(workbook);
    if (package.recovered() && !entries.empty() && !package.has(opc::rels_name(workbook_part)))
        cx.lost_rels.push_back(opc::rels_name(workbook_part));
    cx.types = drawing::ContentTypes::read(package);
    TAVRINEL_TRY_SET(book.xml_maps, drawing::read_related(package, workbook_part, cx.types, "/xmlMaps"));
    const std::vector<std::string> workbook_labels = workbook_facts(workbook.children, book.passthrough);
    book.passthrough.flavor = compat::flavor_from_content_type(cx.types.of(workbook_part));
    TAVRINEL_TRY_SET(book.passthrough.vba_project,
                     drawing::read_related(package, workbook_part, cx.types, "/vbaProject"));
    if (const auto& vba = book.passthrough.vba_project)
        for (const drawing::Part& p : vba->parts)
            if (!p.name.ends_with(".rels")) {
                book.passthrough.modules = compat::vba_modules(p.data);
                break;
            }
    TAVRINEL_TRY(external::read(package, workbook, cx.workbook_rels, cx.shared_strings, cx.types, book.external_books,
                                book.passthrough));
    for (const SheetEntry& entry : entries) TAVRINEL_TRY(read_sheet(cx, entry));
    book.notices =
        compat::audit(bytes, &cx.types, book.passthrough, cx.facts, workbook_labels, claimed_parts(cx, root_rels));
    // A part read despite a checksum that does not match is named, so a
    // damaged file never opens as if it were sound.
    for (const std::string& name : package.damaged()) book.notices.push_back(compat::damaged_part_notice(name));
    // A cut file loses the parts past the cut with no error from the
    // archive: each one named, and the texts its cells can no longer show.
    if (package.recovered()) {
        book.notices.push_back(compat::recovered_archive_notice());
        for (const std::string& name : lost_parts(cx, root_rels))
            book.notices.push_back(compat::lost_part_notice(name));
    }
    for (compat::Notice& n : cx.lost_sheets) book.notices.push_back(std::move(n));
    for (compat::Notice& n : cx.lost_strings) book.notices.push_back(std::move(n));
    if (cx.capped_formats) book.notices.push_back(cell_formats_notice());
    for (compat::Notice& n : dropped_properties) book.notices.push_back(std::move(n));
    read_pivot_caches(cx, workbook);
    read_names(workbook, book);
    return {};
}

}  // namespace

std::string_view builtin_number_format(std::uint64_t id) {
    return id < BUILTIN_FORMATS.size() ? BUILTIN_FORMATS[id] : "General";
}

std::expected<XlsxBook, ReadError> read_xlsx(std::span<const std::uint8_t> bytes) {
    auto package = opc::Package::open(bytes);
    if (!package) return std::unexpected(ReadError::of(std::move(package).error()));
    XlsxBook book;
    TAVRINEL_TRY(read_book(bytes, *package, book));
    return book;
}

}  // namespace tavrinel_calc_xlsx
