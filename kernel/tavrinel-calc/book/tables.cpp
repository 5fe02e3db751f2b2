#include "tavrinel-calc/book/tables.h"

#include <algorithm>

#include "tavrinel-calc/book/book.h"
#include "tavrinel-calc/casefold.h"
#include "tavrinel-unicode/props.h"
#include "tavrinel-unicode/utf.h"

namespace tavrinel_calc::tables {

namespace {

using value::ErrorKind;

// Unicode white space trimmed from both ends.
std::string_view trim(std::string_view s) {
    std::size_t start = 0;
    while (start < s.size()) {
        std::size_t pos = start;
        if (!tavrinel_unicode::props::is_white_space(tavrinel_unicode::utf::next_utf8(s, pos))) break;
        start = pos;
    }
    std::size_t end = s.size();
    while (end > start) {
        std::size_t back = end - 1;
        while (back > start && (std::uint8_t(s[back]) & 0xC0) == 0x80) --back;
        std::size_t pos = back;
        if (!tavrinel_unicode::props::is_white_space(tavrinel_unicode::utf::next_utf8(s, pos))) break;
        end = back;
    }
    return s.substr(start, end - start);
}

// The items of a bracket part that starts with "[": [[#Headers],[Amount]]
// gives #Headers and Amount, [[Jan]:[Mar]] gives Jan, ":" and Mar.
std::vector<std::string> split_items(std::string_view t) {
    std::vector<std::string> items;
    std::string item;
    int depth = 0;
    bool escape = false;
    for (char ch : t) {
        if (escape) {
            item += '\'';
            item += ch;
            escape = false;
        } else if (ch == '\'') {
            escape = true;
        } else if (ch == '[') {
            if (depth >= 1) item += ch;
            ++depth;
        } else if (ch == ']') {
            if (depth <= 1) {
                items.push_back(std::move(item));
                item.clear();
            } else {
                item += ch;
            }
            --depth;
        } else if (ch == ':') {
            if (depth == 0) {
                items.emplace_back(":");
                depth = 0;
            } else if (depth > 0) {
                item += ch;
            }
        } else if (depth >= 1) {
            item += ch;
        }
    }
    return items;  // an item still open is discarded
}

// "@Amount" or "@[Unit Price]" without the "@", the brackets and the escapes.
std::string this_row_column(std::string_view item) {
    item.remove_prefix(1);
    while (!item.empty() && item.front() == '[') item.remove_prefix(1);
    while (!item.empty() && item.back() == ']') item.remove_suffix(1);
    return unescape(item);
}

void select_items(std::string_view t, TableSelection& sel) {
    std::vector<std::string> columns;
    bool colon = false;
    for (const std::string& item : split_items(t)) {
        if (item == ":") {
            colon = true;
        } else if (special(item, sel)) {
        } else if (!item.empty() && item.front() == '@') {
            sel.this_row = true;
            if (item.size() > 1) columns.push_back(this_row_column(item));
        } else {
            columns.push_back(unescape(item));
        }
    }
    if (columns.empty()) return;
    sel.first_column = columns.front();
    sel.last_column = columns.size() == 1 ? columns.front() : colon ? columns.back() : columns[1];
}

TableSelection select(std::string_view bracket) {
    TableSelection sel;
    std::string_view t = trim(bracket);
    if (t.empty()) {
        sel.data = true;
    } else if (t.front() == '@') {
        sel.this_row = true;
        std::string_view rest = t.substr(1);
        while (!rest.empty() && rest.front() == '[') rest.remove_prefix(1);
        while (!rest.empty() && rest.back() == ']') rest.remove_suffix(1);
        if (!rest.empty()) sel.first_column = sel.last_column = unescape(rest);
    } else if (t.front() == '[') {
        select_items(t, sel);
    } else if (!special(t, sel)) {
        sel.first_column = sel.last_column = unescape(bracket);
    }
    return sel;
}

const Table* choose(const std::vector<Table>& tables, std::string_view name, std::size_t sheet, std::uint32_t row,
                    std::uint32_t col) {
    for (const Table& t : tables) {
        if (name.empty() ? t.area.contains(sheet, row, col) : casefold::name_equal(t.name, name)) return &t;
    }
    return nullptr;
}

}  // namespace

bool special(std::string_view item, TableSelection& sel) {
    std::string s(trim(item));
    for (char& ch : s)
        if (ch >= 'A' && ch <= 'Z') ch = char(ch - 'A' + 'a');
    if (s == "#all")
        sel.all = true;
    else if (s == "#data")
        sel.data = true;
    else if (s == "#headers")
        sel.headers = true;
    else if (s == "#totals")
        sel.totals = true;
    else if (s == "#this row")
        sel.this_row = true;
    else
        return false;
    return true;
}

std::string unescape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\'') {
            if (++i == text.size()) break;
        }
        out += text[i];
    }
    return out;
}

std::optional<std::size_t> column_position(const Table& t, std::string_view name) {
    for (std::size_t i = 0; i < t.columns.size(); ++i)
        if (casefold::name_equal(t.columns[i], name)) return i;
    return std::nullopt;
}

std::expected<graph::Area, ErrorKind> resolve(const std::vector<Table>& tables, std::string_view text,
                                              std::size_t sheet, std::uint32_t row, std::uint32_t col) {
    std::size_t open = text.find('[');
    if (open == std::string_view::npos || text.size() < open + 2) return std::unexpected(ErrorKind::Ref);
    std::string_view name = trim(text.substr(0, open));
    TableSelection sel = select(text.substr(open + 1, text.size() - open - 2));
    const Table* t = choose(tables, name, sheet, row, col);
    if (!t) return std::unexpected(ErrorKind::Ref);

    graph::Area out{t->sheet, 0, t->area.col1, 0, t->area.col2};
    if (sel.first_column) {
        auto i1 = column_position(*t, *sel.first_column);
        auto i2 = column_position(*t, *sel.last_column);
        if (!i1 || !i2) return std::unexpected(ErrorKind::Ref);
        out.col1 = t->area.col1 + std::uint32_t(std::min(*i1, *i2));
        out.col2 = t->area.col1 + std::uint32_t(std::max(*i1, *i2));
    }
    if (sel.this_row) {
        if (sheet != t->sheet || row < t->first_data_row() || row > t->last_data_row())
            return std::unexpected(ErrorKind::Value);
        out.row1 = out.row2 = row;
        return out;
    }
    if (sel.all) {
        out.row1 = t->area.row1;
        out.row2 = t->area.row2;
        return out;
    }
    std::optional<std::pair<std::uint64_t, std::uint64_t>> rows;
    auto widen = [&](std::uint64_t a, std::uint64_t b) {
        rows = rows ? std::pair{std::min(rows->first, a), std::max(rows->second, b)} : std::pair{a, b};
    };
    if (sel.headers) {
        if (t->header_rows == 0) return std::unexpected(ErrorKind::Ref);
        widen(t->area.row1, t->area.row1);
    }
    if (sel.totals) {
        if (t->totals_rows == 0) return std::unexpected(ErrorKind::Ref);
        widen(t->area.row2, t->area.row2);
    }
    if (sel.data || (!sel.headers && !sel.totals)) {
        if (!t->has_data_rows()) return std::unexpected(ErrorKind::Ref);
        widen(t->first_data_row(), t->last_data_row());
    }
    out.row1 = std::uint32_t(rows->first);
    out.row2 = std::uint32_t(rows->second);
    return out;
}

void Table::put(tavrinel_wire::Bytes& out) const {
    tavrinel_wire::put_all(out, name, sheet, area, header_rows, totals_rows, columns);
}

tavrinel_wire::Result<Table> Table::take(tavrinel_wire::Reader& r) {
    Table t;
    TAVRINEL_TRY(tavrinel_wire::take_all(r, t.name, t.sheet, t.area, t.header_rows, t.totals_rows, t.columns));
    return t;
}

}  // namespace tavrinel_calc::tables

namespace tavrinel_calc::book {

void Workbook::add_table(tables::Table table) {
    std::erase_if(tables, [&](const tables::Table& t) { return casefold::name_equal(t.name, table.name); });
    tables.push_back(std::move(table));
    graph = graph::Graph::rebuild(*this);
    mark_all_dirty();
}

bool Workbook::remove_table(std::string_view name) {
    std::size_t removed =
        std::erase_if(tables, [&](const tables::Table& t) { return casefold::name_equal(t.name, name); });
    if (removed == 0) return false;
    graph = graph::Graph::rebuild(*this);
    mark_all_dirty();
    return true;
}

}  // namespace tavrinel_calc::book
