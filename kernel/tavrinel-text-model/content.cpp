/*
 * Derives two things from the content tree: a paragraph's plain text, by appending what each
 * inline stands for, and the starting grid columns of a row's cells. It also holds the comparisons
 * that need Block to be complete.
 */
#include "tavrinel-text-model/content.h"

namespace tavrinel_text_model {

bool Shape::operator==(const Shape&) const = default;
bool TableCell::operator==(const TableCell&) const = default;

namespace {

constexpr std::string_view LINE_SEPARATOR = "\u2028";
constexpr std::string_view OBJECT_REPLACEMENT = "\uFFFC";

void append_text(std::string& out, const Inline& item) {
    if (const auto* t = item.as<Inline::Text>()) {
        out += t->text;
    } else if (item.as<Inline::Tab>()) {
        out += '\t';
    } else if (const auto* b = item.as<Inline::Break>()) {
        if (b->kind == BreakType::Line) out += LINE_SEPARATOR;
    } else if (const auto* p = item.as<Inline::Picture>()) {
        // Anchored objects float outside the text flow, so only in-line ones take a character.
        if (!p->anchor) out += OBJECT_REPLACEMENT;
    } else if (const auto* s = item.as<Inline::Shape>()) {
        if (!s->shape->anchor) out += OBJECT_REPLACEMENT;
    } else if (const auto* f = item.as<Inline::Foreign>()) {
        if (!f->foreign->anchor) out += OBJECT_REPLACEMENT;
    } else if (item.as<Inline::Field>() || item.as<Inline::NoteRef>()) {
        out += '#';
    }
}

}  // namespace

std::string Paragraph::text() const {
    std::string out;
    for (const Inline& item : inlines) append_text(out, item);
    return out;
}

std::vector<std::uint64_t> cell_columns(const TableRow& row) {
    std::vector<std::uint64_t> columns;
    columns.reserve(row.cells.size());
    // Wider than the 16-bit spans, so that adding up many of them does not wrap. With grid_before
    // 1 and spans 2, 0, 3 the cells start at 1, 3 and 4.
    std::uint64_t at = row.grid_before;
    for (const TableCell& cell : row.cells) {
        columns.push_back(at);
        at += cell.span == 0 ? 1 : cell.span;
    }
    return columns;
}

}  // namespace tavrinel_text_model
