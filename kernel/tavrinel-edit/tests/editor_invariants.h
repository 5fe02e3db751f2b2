// What must hold of an editor between any two commands: the document has a
// section, no empty section body or table cell, every range marker has its
// partner, changes nest and carry ids of their own, and both ends of the
// selection name a place inside a paragraph of one story. Empty when sound;
// otherwise readable lines.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "marker_docs.h"
#include "tavrinel-edit/core/revision_ids.h"
#include "tavrinel-edit/editor.h"

namespace tavrinel_edit::testing {

inline void empty_containers(const std::vector<tm::Block>& list, const std::string& where,
                             std::vector<std::string>& out) {
    for (const auto& b : list) {
        const auto* t = b.table();
        if (!t) continue;
        for (const auto& row : t->rows)
            for (const auto& cell : row.cells) {
                if (cell.blocks.empty()) out.push_back(where + ": a table cell without blocks");
                empty_containers(cell.blocks, where, out);
            }
    }
}

// Every change of every story carries an id of its own, and the ids the
// editor keeps counted match a fresh count.
inline void revision_id_faults(const editor::Editor& ed, std::vector<std::string>& out) {
    std::set<std::string> seen;
    editor::review::for_each_story(ed.doc, [&](const std::vector<tm::Block>& list) {
        editor::review::for_each_start(list, [&](const tm::Revision& r) {
            if (!seen.insert(r.id).second) out.push_back("revision id " + r.id + " used twice");
        });
    });
    if (ed.memo.revision_ids && *ed.memo.revision_ids != editor::review::RevisionIds::of(ed.doc))
        out.push_back("counted revision ids out of step with the document");
    if (ed.memo.comments && *ed.memo.comments != memo::CommentIndex::of(ed.doc))
        out.push_back("counted comment marks out of step with the document");
}

inline std::vector<std::string> editor_faults(const editor::Editor& ed) {
    std::vector<std::string> out;
    if (ed.doc.sections.empty()) out.push_back("no section");
    for (std::size_t s = 0; s < ed.doc.sections.size(); ++s) {
        const auto& blocks = ed.doc.sections[s].blocks;
        if (blocks.empty()) out.push_back("section " + std::to_string(s) + ": empty body");
        empty_containers(blocks, "section " + std::to_string(s), out);
    }
    for (const auto& end : {ed.selection.anchor, ed.selection.focus}) {
        auto clamped = ed.clamp(end);
        if (!clamped)
            out.push_back("selection end " + path::describe(end) + ": " + clamped.error().debug());
        else if (*clamped != end)
            out.push_back("selection end " + path::describe(end) + " past its paragraph");
    }
    if (!editor::same_story(ed.selection.anchor.para.container.root, ed.selection.focus.para.container.root))
        out.push_back("selection across stories");
    revision_id_faults(ed, out);
    auto markers = marker_faults(ed.doc);
    out.insert(out.end(), markers.begin(), markers.end());
    return out;
}

}  // namespace tavrinel_edit::testing
