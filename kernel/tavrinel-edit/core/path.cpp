/*
 * Resolves addresses to pointers into a document and puts positions in order. Resolution runs in
 * stages: the root selects the block list of a section body, header, footer or note, each cell
 * step then goes one table deeper, and the last index picks a paragraph in the list reached. A
 * stage that fails ends the lookup with its own kind of PathError. The mutable lookups reuse the
 * read-only ones and cast the result. Results point into the document, so an edit may invalidate
 * them; keep the path and resolve it again.
 */
#include "tavrinel-edit/core/path.h"

#include "tavrinel-base/try.h"

#include <algorithm>

namespace tavrinel_edit::path {

namespace {

// Merges several lambdas into one visitor with an overload for each root kind. If a new
// alternative of Root gets no lambda, the std::visit calls below stop compiling.
template <class... F>
struct Overload : F... {
    using F::operator()...;
};

// Gives a bytewise order, not a numeric one: "10" comes before "9" because '1' is less than '9'.
std::strong_ordering compare_bytes(const std::string& a, const std::string& b) {
    // std::string compares char, which may be signed; ids order as unsigned bytes.
    auto n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        auto x = static_cast<unsigned char>(a[i]);
        auto y = static_cast<unsigned char>(b[i]);
        if (x != y) return x <=> y;
    }
    // With the shared bytes equal, the shorter id goes first, so "1" precedes "10" and only
    // identical ids compare equal.
    return a.size() <=> b.size();
}

const std::optional<std::vector<tm::Block>>& slot_of(const tm::HeaderFooterSet& set, HeaderFooterSlot slot) {
    switch (slot) {
        case HeaderFooterSlot::First:
            return set.first_page;
        case HeaderFooterSlot::Even:
            return set.even_page;
        case HeaderFooterSlot::Default:
            break;
    }
    // Default leaves the switch to end here, so a slot value outside the enumerators also gets the
    // default page.
    return set.default_page;
}

// Gives null both for a section index past the end and for a header, footer or note that the
// document does not have. A list that exists but is empty gives a valid pointer, so callers can
// tell absent from empty.
const std::vector<tm::Block>* find_root(const tm::Document& doc, const Root& root) {
    auto section = [&](std::uint64_t s) -> const tm::Section* {
        return s < doc.sections.size() ? &doc.sections[s] : nullptr;
    };
    auto note = [](const auto& map, const std::string& id) -> const std::vector<tm::Block>* {
        auto it = map.find(id);
        return it == map.end() ? nullptr : &it->second;
    };
    // std::visit needs one return type from all the lambdas, hence the spelled-out pointer types
    // where a branch could return nullptr.
    return std::visit(Overload{
                          [&](const Body& b) -> const std::vector<tm::Block>* {
                              auto* s = section(b.section);
                              return s ? &s->blocks : nullptr;
                          },
                          [&](const Header& h) -> const std::vector<tm::Block>* {
                              auto* s = section(h.section);
                              if (!s) return nullptr;
                              auto& slot = slot_of(s->headers, h.slot);
                              return slot ? &*slot : nullptr;
                          },
                          [&](const Footer& f) -> const std::vector<tm::Block>* {
                              auto* s = section(f.section);
                              if (!s) return nullptr;
                              auto& slot = slot_of(s->footers, f.slot);
                              return slot ? &*slot : nullptr;
                          },
                          [&](const Footnote& n) { return note(doc.footnotes, n.id); },
                          [&](const Endnote& n) { return note(doc.endnotes, n.id); },
                      },
                      root);
}

// Follows the steps outermost first; each must name an existing cell of a table in the list
// reached so far. With no steps the root's own list comes back. A bad step at any depth is NoCell,
// even when it is the block index that is out of range; NoBlock is left for the paragraph index.
Result<const std::vector<tm::Block>*> descend(const std::vector<tm::Block>* list, const std::vector<CellStep>& cells) {
    for (const auto& step : cells) {
        if (step.block >= list->size()) return std::unexpected(PathError{PathError::Kind::NoCell});
        auto* table = (*list)[step.block].table();
        if (!table || step.row >= table->rows.size() || step.cell >= table->rows[step.row].cells.size())
            return std::unexpected(PathError{PathError::Kind::NoCell});
        list = &table->rows[step.row].cells[step.cell].blocks;
    }
    return list;
}

// Appends paragraphs in document order, going into a table's cells where the table stands. With a
// paragraph at block 0, a table of one row and two cells at block 1 and a paragraph at block 2,
// the order is block 0, the first cell, the second cell, block 2.
void walk(const std::vector<tm::Block>& list, const ContainerPath& here, std::vector<ParaPath>& out) {
    for (std::uint64_t i = 0; i < list.size(); ++i) {
        if (list[i].paragraph()) {
            out.push_back(here.para(i));
            continue;
        }
        // Whatever is not a paragraph is taken to be a table and dereferenced unchecked, so a
        // further kind of block would need its own branch here.
        const auto& table = *list[i].table();
        for (std::uint64_t r = 0; r < table.rows.size(); ++r)
            for (std::uint64_t c = 0; c < table.rows[r].cells.size(); ++c)
                walk(table.rows[r].cells[c].blocks, here.cell(i, r, c), out);
    }
}

}  // namespace

// Orders by kind first, in the variant's alternative order, so all bodies precede all headers,
// whatever their sections. Within a kind the section decides, then the slot by its enum value.
std::strong_ordering compare_roots(const Root& a, const Root& b) {
    // The std::get calls below rely on this check: past it, b holds the same alternative as a and
    // they cannot throw.
    if (a.index() != b.index()) return a.index() <=> b.index();
    return std::visit(Overload{
                          [&](const Body& x) { return x.section <=> std::get<Body>(b).section; },
                          [&](const Header& x) {
                              auto& y = std::get<Header>(b);
                              if (auto c = x.section <=> y.section; c != 0) return c;
                              return x.slot <=> y.slot;
                          },
                          [&](const Footer& x) {
                              auto& y = std::get<Footer>(b);
                              if (auto c = x.section <=> y.section; c != 0) return c;
                              return x.slot <=> y.slot;
                          },
                          [&](const Footnote& x) { return compare_bytes(x.id, std::get<Footnote>(b).id); },
                          [&](const Endnote& x) { return compare_bytes(x.id, std::get<Endnote>(b).id); },
                      },
                      a);
}

ContainerPath ContainerPath::cell(std::uint64_t block, std::uint64_t row, std::uint64_t c) const {
    ContainerPath out = *this;
    out.cells.push_back({block, row, c});
    return out;
}

ParaPath ContainerPath::para(std::uint64_t index) const {
    return ParaPath{*this, index};
}

// Splits off the innermost step; its block field is the index of the enclosing table in the
// parent's list, which lets a caller climb out and go on from that table. A path directly under
// the root has no parent.
std::optional<std::pair<ContainerPath, CellStep>> ContainerPath::parent() const {
    if (cells.empty()) return std::nullopt;
    ContainerPath up = *this;
    CellStep last = up.cells.back();
    up.cells.pop_back();
    return std::pair{std::move(up), last};
}

Pos ParaPath::at(std::uint64_t offset) const {
    return Pos{*this, offset};
}

// Flattens the address into three numbers for each cell step, then the paragraph index and the
// offset. Offset 7 in paragraph 0 of row 1, cell 2 of the table at block 4 gives 4, 1, 2, 0, 7.
std::pair<Root, std::vector<std::uint64_t>> Pos::key() const {
    std::vector<std::uint64_t> idx;
    idx.reserve(para.container.cells.size() * 3 + 2);
    for (const auto& s : para.container.cells) {
        idx.push_back(s.block);
        idx.push_back(s.row);
        idx.push_back(s.cell);
    }
    idx.push_back(para.index);
    idx.push_back(offset);
    return {para.container.root, std::move(idx)};
}

// Different depths compare correctly because the first number is a block index in the root's list
// for both: 3, 9 (a paragraph before a table) sorts ahead of 4, 1, 2, 0, 7 (inside it), and 5, 0
// sorts after. The order means something only for positions taken from the same state of the
// document.
std::strong_ordering Pos::cmp(const Pos& other) const {
    if (auto c = compare_roots(para.container.root, other.para.container.root); c != 0) return c;
    auto a = key().second;
    auto b = other.key().second;
    return std::lexicographical_compare_three_way(a.begin(), a.end(), b.begin(), b.end());
}

std::string PathError::display() const {
    switch (kind) {
        case Kind::NoRoot:
            return "нет такого раздела, колонтитула или сноски / no such root";
        case Kind::NoBlock:
            return "индекс блока вне контейнера / block out of range";
        case Kind::NotParagraph:
            return "по адресу не абзац / not a paragraph";
        case Kind::NoCell:
            return "нет такой строки или ячейки / no such cell";
        case Kind::Offset:
            return "смещение за концом абзаца / offset out of range";
    }
    return {};
}

std::string PathError::debug() const {
    switch (kind) {
        case Kind::NoRoot:
            return "NoRoot";
        case Kind::NoBlock:
            return "NoBlock";
        case Kind::NotParagraph:
            return "NotParagraph";
        case Kind::NoCell:
            return "NoCell";
        case Kind::Offset:
            return "Offset";
    }
    return {};
}

Result<const std::vector<tm::Block>*> root_blocks(const tm::Document& doc, const Root& root) {
    auto* list = find_root(doc, root);
    if (!list) return std::unexpected(PathError{PathError::Kind::NoRoot});
    return list;
}

Result<const std::vector<tm::Block>*> blocks(const tm::Document& doc, const ContainerPath& path) {
    auto list = root_blocks(doc, path.root);
    if (!list) return list;
    return descend(*list, path.cells);
}

// The const_cast is well defined because the document comes in as non-const; the const was added
// only by going through the read-only lookup.
Result<std::vector<tm::Block>*> blocks_mut(tm::Document& doc, const ContainerPath& path) {
    // Resolution reads only; the caller holds the document exclusively.
    TAVRINEL_LET(list, blocks(doc, path));
    return const_cast<std::vector<tm::Block>*>(list);
}

// Tells the failures apart: NoBlock when the index is past the end of the list, NotParagraph when
// a table stands there. Errors from resolving the container are passed on unchanged.
Result<const tm::Paragraph*> paragraph(const tm::Document& doc, const ParaPath& path) {
    TAVRINEL_LET(list, blocks(doc, path.container));
    if (path.index >= (list)->size()) return std::unexpected(PathError{PathError::Kind::NoBlock});
    auto* p = (*list)[path.index].paragraph();
    if (!p) return std::unexpected(PathError{PathError::Kind::NotParagraph});
    return p;
}

Result<tm::Paragraph*> paragraph_mut(tm::Document& doc, const ParaPath& path) {
    TAVRINEL_LET(p, paragraph(doc, path));
    return const_cast<tm::Paragraph*>(p);
}

// An unresolved root gives an empty list, the same as a root without paragraphs.
std::vector<ParaPath> paragraphs_of(const tm::Document& doc, const Root& root) {
    std::vector<ParaPath> out;
    if (auto* list = find_root(doc, root)) walk(*list, ContainerPath{root, {}}, out);
    return out;
}

// Searches this container from `start` and the tables in it, but never climbs out to the blocks
// around it. An unresolved path and a `start` past the end both give none.
std::optional<ParaPath> first_paragraph_in(const tm::Document& doc, const ContainerPath& path, std::uint64_t start) {
    auto list = blocks(doc, path);
    if (!list) return std::nullopt;
    const auto& bl = **list;
    for (std::uint64_t i = start; i < bl.size(); ++i) {
        if (bl[i].paragraph()) return path.para(i);
        const auto& table = *bl[i].table();
        // `start` applies to the outer list only; each cell is searched from its block 0. A cell
        // or table without a paragraph is passed over and the search goes on.
        for (std::uint64_t r = 0; r < table.rows.size(); ++r)
            for (std::uint64_t c = 0; c < table.rows[r].cells.size(); ++c)
                if (auto found = first_paragraph_in(doc, path.cell(i, r, c), 0)) return found;
    }
    return std::nullopt;
}

void dedup_consecutive(std::vector<ParaPath>& paths) {
    // std::unique only moves the kept entries forward, so the erase is needed to drop the tail. A,
    // A, B, A becomes A, B, A.
    paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
}

}  // namespace tavrinel_edit::path
