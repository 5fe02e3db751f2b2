/*
 * Each external link the workbook refers to ends up in two forms: an ExternalBook with cached
 * values, and the untouched link parts for a later save. read resolves the references through the
 * workbook's relationships to part names, then parses each part and hands its root to read_sheets.
 * That makes one sheet per name before read_cells fills them, since cell data finds its sheet by
 * position. Shared strings must already be loaded, because cached cells may point into them.
 */
#include "tavrinel-calc-xlsx/package/external.h"

#include <memory>

#include "codec-ooxml/xml/xml.h"
#include "tavrinel-base/ascii.h"
#include "tavrinel-calc-xlsx/attr_numbers.h"
#include "tavrinel-calc-xlsx/cells/cell_data.h"
#include "tavrinel-calc-xlsx/xml_text.h"
#include "tavrinel-calc/formula/address.h"

namespace tavrinel_calc_xlsx::external {

namespace {

using tavrinel_calc::book::ExternalBook;
using tavrinel_calc::book::ExternalSheet;
using tavrinel_calc::value::ErrorKind;
using tavrinel_calc::value::Value;
using tavrinel_xml::Element;

// An empty result means the cell is not stored at all, while unreadable numbers and unknown error
// texts are stored as ErrorKind::Value.
std::optional<Value> cached(std::string_view type, const std::string& text,
                            std::span<const tavrinel_calc::value::Text> shared_strings) {
    const std::string_view t = xml_text::trim(text);
    if (type == "b") return Value::boolean(t == "1" || tavrinel_base::ascii::equal_fold(t, "true"));
    if (type == "e") return Value(tavrinel_calc::value::parse_error(t).value_or(ErrorKind::Value));
    if (type == "s") {
        // The text is an index into the shared strings: with three strings "2" gives the last one
        // and "3" leaves the cell out.
        auto index = numbers::unsigned_decimal(t, UINT64_MAX);
        if (!index || *index >= shared_strings.size()) return std::nullopt;
        return Value(shared_strings[*index]);
    }
    // Takes the untrimmed text, so spaces around a string result are kept.
    if (type == "str" || type == "inlineStr") return Value::text(text);
    auto number = numeric_value(t);
    if (!number) return Value(ErrorKind::Value);
    if (!*number) return std::nullopt;
    return Value(**number);
}

void read_cells(const Element& data, ExternalSheet& sheet, std::span<const tavrinel_calc::value::Text> strings) {
    for (const Element& row : data.elements()) {
        if (row.name.str() != "x:row") continue;
        std::optional<std::uint32_t> row_number;
        if (auto r = row.attr("r")) row_number = numbers::unsigned_as<std::uint32_t>(*r);
        // A row number that is missing or does not parse checks nothing, and the cells are then
        // placed by their own addresses alone.
        const bool row_given = row.attr("r").has_value() && row_number.has_value();
        for (const Element& cell : row.elements()) {
            if (cell.name.str() != "x:cell") continue;
            auto ref = cell.attr("r");
            auto at = ref ? tavrinel_calc::ast::parse_cell(*ref) : std::nullopt;
            if (!at) continue;
            // A row "r" of 0 matches no cell, since no cell row is -1.
            const std::uint32_t cell_row = at->row.index;
            // Row "5" accepts B5, whose row index is 4, and skips a stray C6. Zero is tested first
            // because 0 - 1 would wrap round in unsigned arithmetic.
            if (row_given && (*row_number == 0 || cell_row != *row_number - 1)) continue;
            const Element* v = cell.child("x:v");
            if (!v) continue;
            auto value = cached(cell.attr("t").value_or("n"), v->text(), strings);
            if (!value) continue;
            const std::uint32_t r = at->row.index, c = at->col.index;
            // When an address occurs twice, the later value wins.
            sheet.cells.insert_or_assign({r, c}, std::move(*value));
        }
    }
}

}  // namespace

std::vector<ExternalSheet> read_sheets(const Element& root, std::span<const tavrinel_calc::value::Text> strings) {
    std::vector<ExternalSheet> sheets;
    const Element* book = root.child("x:externalBook");
    if (!book) return sheets;
    if (const Element* names = book->child("x:sheetNames"))
        for (const Element& name : names->elements())
            if (name.name.str() == "x:sheetName")
                sheets.push_back(ExternalSheet{std::string(name.attr("val").value_or("")), {}});
    if (const Element* set = book->child("x:sheetDataSet")) {
        for (const Element& data : set->elements()) {
            if (data.name.str() != "x:sheetData") continue;
            auto id = data.attr("sheetId");
            auto index = id ? numbers::unsigned_decimal(*id, UINT64_MAX) : std::nullopt;
            // sheetId is a zero-based position among the names: with two names "1" fills the
            // second and "2" is passed over. This is why a name without a "val" still takes a slot
            // above.
            if (!index || *index >= sheets.size()) continue;
            read_cells(data, sheets[*index], strings);
        }
    }
    return sheets;
}

drawing::Result<void> read(const codec_ooxml::opc::Package& package, const Element& workbook,
                           std::span<const codec_ooxml::opc::Relationship> workbook_rels,
                           std::span<const tavrinel_calc::value::Text> strings, const drawing::ContentTypes& types,
                           std::vector<ExternalBook>& books, compat::Passthrough& record) {
    std::vector<std::string> links;
    if (const Element* refs = workbook.child("x:externalReferences")) {
        for (const Element& ref : refs->elements()) {
            if (ref.name.str() != "x:externalReference") continue;
            auto id = ref.attr("r:id");
            if (!id) continue;
            for (const auto& rel : workbook_rels) {
                // The first internal relationship with this id is taken; a reference that matches
                // none adds no link and so no book.
                if (rel.external || rel.identifier != *id) continue;
                links.push_back(rel.target);
                break;
            }
        }
    }
    if (links.empty()) return {};
    for (const std::string& link : links) {
        // The book is added even when its relationships, bytes or XML cannot be read, so the books
        // added here stay in step with `links`.
        ExternalBook book;
        if (auto rels = package.rels(link))
            for (const auto& rel : *rels)
                if (rel.type.ends_with("/externalLinkPath")) {
                    book.name = rel.target;
                    break;
                }
        if (auto bytes = package.part(link); bytes && *bytes)
            if (auto root = codec_ooxml::xml::parse(std::span<const std::uint8_t>(**bytes)))
                book.sheets = read_sheets(*root, strings);
        books.push_back(std::move(book));
    }
    // Runs after the books are filled, so on failure `books` already has its new entries while
    // `record` is unchanged.
    auto parts = drawing::collect(package, links, types);
    if (!parts) return std::unexpected(std::move(parts).error());
    record.external_links =
        std::make_shared<const drawing::Drawing>(drawing::Drawing{drawing::join_names(links), std::move(*parts)});
    return {};
}

}  // namespace tavrinel_calc_xlsx::external
