/*
 * Turns the XML of a table part into two records: the data for the workbook's list of tables, and
 * an optional look for the sheet's layout. The per-table reader works on one parsed root and
 * touches nothing outside it. The sheet-level walk follows the relationships, parses each table
 * part and hands out the two halves. The look goes first, because its key is the table's name and
 * the data holding that name is moved away right after.
 */
#include "tavrinel-calc-xlsx/package/tables.h"

#include "codec-ooxml/xml/xml.h"
#include "tavrinel-calc-xlsx/attr_numbers.h"
#include "tavrinel-unicode/casing.h"

namespace tavrinel_calc_xlsx::tables {

using tavrinel_xml::Element;

namespace {

bool is_true(const Element& e, std::string_view name) {
    auto v = e.attr(name);
    return v && (*v == "true" || *v == "1");
}

// A missing attribute and a number that does not convert both come back empty, so the caller's
// default covers the two alike.
std::optional<std::uint32_t> count(const Element& e, std::string_view name) {
    auto v = e.attr(name);
    return v ? numbers::unsigned_as<std::uint32_t>(*v) : std::nullopt;
}

}  // namespace

Table read(const Element& root, std::uint32_t sheet) {
    Table out;
    TableData& d = out.data;
    d.name = std::string(root.attr("displayName").value_or(root.attr("name").value_or("")));
    d.range = std::string(root.attr("ref").value_or(""));
    d.sheet = sheet;
    d.header_rows = count(root, "headerRowCount").value_or(1);
    d.totals_rows = count(root, "totalsRowCount").value_or(0);
    std::vector<std::pair<std::string, std::string>> totals;
    bool any_total = false;
    if (const Element* cols = root.child("x:tableColumns")) {
        for (const Element& c : cols->children_named("x:tableColumn")) {
            d.columns.emplace_back(c.attr("name").value_or(""));
            // One entry per column, even when both texts are empty, so that totals keeps the same
            // indexes as the column names.
            auto& t =
                totals.emplace_back(c.attr("totalsRowFunction").value_or(""), c.attr("totalsRowLabel").value_or(""));
            any_total = any_total || !t.first.empty() || !t.second.empty();
        }
    }
    // The table's own filter, when it filters a column: the sheet's rows it
    // hides are filtered rows, not rows hidden by hand.
    std::optional<sheet_layout::AutoFilter> filter;
    if (const Element* af = root.child("x:autoFilter"))
        if (auto f = sheet_layout::read_autofilter(*af); f && !f->bare()) filter = std::move(f);
    auto totals_count = count(root, "totalsRowCount");
    // Column totals survive only with a totals row and at least one function or label. With
    // totalsRowCount="0", a column that still names "sum" leaves the list empty.
    if (!totals_count || *totals_count == 0 || !any_total) totals.clear();
    if (const Element* info = root.child("x:tableStyleInfo")) {
        out.look = sheet_layout::TableLook{
            .style = std::string(info->attr("name").value_or("")),
            .first_column = is_true(*info, "showFirstColumn"),
            .last_column = is_true(*info, "showLastColumn"),
            .row_stripes = is_true(*info, "showRowStripes"),
            .column_stripes = is_true(*info, "showColumnStripes"),
            .totals = std::move(totals),
        };
    } else if (!totals.empty() || filter) {
        // Without a tableStyleInfo element, a look is still made when there are totals or a filter
        // to carry. With none of the three, the sheet's layout gets no entry for this table.
        out.look = sheet_layout::TableLook{.totals = std::move(totals)};
    }
    if (out.look) out.look->filter = std::move(filter);
    return out;
}

std::expected<void, codec_ooxml::opc::PackageError> read_sheet_tables(
    const codec_ooxml::opc::Package& package, std::span<const codec_ooxml::opc::Relationship> rels, std::uint32_t sheet,
    sheet_layout::SheetLayout& layout, std::vector<TableData>& tables) {
    for (const auto& rel : rels) {
        if (!rel.type.ends_with("/table")) continue;
        // An external target names no part of the package: absent.
        if (rel.external) continue;
        auto bytes = package.part(rel.target);
        // The outer result is the failure to unpack and ends the walk; tables appended before it
        // stay in the caller's list. The inner optional is merely empty for an absent part.
        if (!bytes) return std::unexpected(bytes.error());
        if (!*bytes) continue;
        auto root = codec_ooxml::xml::parse(std::span<const std::uint8_t>(**bytes));
        if (!root) continue;
        Table t = read(*root, sheet);
        if (t.look) layout.table_looks.insert_or_assign(tavrinel_unicode::casing::to_lower_utf8(t.data.name), *t.look);
        tables.push_back(std::move(t.data));
    }
    return {};
}

}  // namespace tavrinel_calc_xlsx::tables
