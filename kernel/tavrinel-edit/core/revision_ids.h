// The numeric ids of the tracked changes in every story of a document
// (section bodies, headers, footers, notes, comments, text boxes), kept in
// step with the edits applied, so that a tracked keystroke finds the next
// free id without reading the document.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "tavrinel-edit/core/op.h"
#include "tavrinel-text-model/document.h"

namespace tavrinel_edit::editor::review {

namespace tm = tavrinel_text_model;

// Digits with an optional "+" in front, within 64 bits; other ids take no
// part in numbering.
std::optional<std::uint64_t> numeric_id(std::string_view id);

// Calls `f` with every change start of the blocks, table cells and text
// boxes entered.
template <class F>
void for_each_start(std::span<const tm::Block> list, F&& f);

template <class F>
void for_each_start(const std::vector<tm::Inline>& items, F&& f) {
    for (const auto& item : items) {
        if (const auto* s = item.as<tm::Inline::RevisionStart>())
            f(s->revision);
        else if (const auto* shape = item.as<tm::Inline::Shape>())
            for_each_start(shape->shape->blocks, f);
    }
}

template <class F>
void for_each_start(std::span<const tm::Block> list, F&& f) {
    for (const auto& block : list) {
        if (const auto* p = block.paragraph()) {
            for_each_start(p->inlines, f);
            continue;
        }
        for (const auto& row : block.table()->rows)
            for (const auto& cell : row.cells) for_each_start(cell.blocks, f);
    }
}

// Every block list of the document that can hold a change.
template <class F>
void for_each_story(const tm::Document& doc, F&& f) {
    for (const auto& s : doc.sections) {
        f(s.blocks);
        for (const auto* set : {&s.headers, &s.footers})
            for (const auto* list : {&set->default_page, &set->first_page, &set->even_page})
                if (*list) f(**list);
    }
    for (const auto& [id, blocks] : doc.footnotes) f(blocks);
    for (const auto& [id, blocks] : doc.endnotes) f(blocks);
    if (doc.footnote_separator) f(*doc.footnote_separator);
    for (const auto& [id, c] : doc.comments) f(c.blocks);
}

class RevisionIds {
  public:
    static RevisionIds of(const tm::Document& doc);
    // After an edit was applied to `doc`, with the inverse it returned: what it
    // put in counts, what it took out (carried by the inverse) no longer does.
    void note(const op::Op& applied, const op::Op& inverse, const tm::Document& doc);
    // One past the largest id in use; 1 when there is none.
    std::uint64_t next() const;
    bool operator==(const RevisionIds&) const = default;

  private:
    void add(const tm::Revision& r, int delta);
    template <class List>
    void count(const List& list, int delta) {
        for_each_start(list, [&](const tm::Revision& r) { add(r, delta); });
    }

    std::map<std::uint64_t, std::uint64_t> uses_;  // id -> changes carrying it
};

}  // namespace tavrinel_edit::editor::review
