// Hyperlinks: a LinkStart and a LinkEnd in one paragraph around the linked
// content. Inserting, retargeting and removing one is one step; none is
// tracked.
#include <algorithm>
#include <functional>

#include "tavrinel-base/try.h"
#include "tavrinel-edit/core/units.h"
#include "tavrinel-edit/editor.h"

namespace tavrinel_edit::editor {

namespace {

using I = tm::Inline;
using history::Selection;
using history::StepKind;

// Replaces the links overlapping [s, e) of the paragraph by one new link
// around that range; gives the offset just after the new LinkEnd.
Result<std::uint64_t> wrap_in_link(Tx& tx, const path::ParaPath& para, std::uint64_t s, std::uint64_t e,
                                   const I::LinkStart& marker) {
    // The marker offsets are collected before the first edit, because each replacement changes the
    // paragraph they were read from.
    TAVRINEL_LET(p, path::paragraph(tx.doc, para));
    std::vector<std::uint64_t> old;
    // A link whose LinkEnd sits exactly at `s` counts as overlapping, as that marker is the first
    // unit of the range.
    for (auto [start, end] : refs::link_spans(p->inlines))
        if (start < e && end >= s) old.insert(old.end(), {start, end});
    // Removing from the highest offset down keeps the lower ones valid.
    std::sort(old.begin(), old.end(), std::greater<>());
    for (auto at : old) {
        TAVRINEL_TRY(tx.replace(para, at, 1, {}));
        // Markers before a boundary pull it back by one. With an old link at 2 and 6 and the range
        // 4 to 9, removing 6 makes e 8, and removing 2 makes s 3 and e 7.
        if (at < s) s -= 1;
        if (at < e) e -= 1;
    }
    // The end goes in first, so that inserting the start does not shift its place. Both markers
    // take one unit each, hence e + 2: in the example above the LinkEnd lands at 8 and the result
    // is 9.
    TAVRINEL_TRY(tx.replace(para, e, 0, {I::LinkEnd{}}));
    TAVRINEL_TRY(tx.replace(para, s, 0, {I(marker)}));
    return e + 2;
}

}  // namespace

std::optional<refs::LinkInfo> Editor::link_at_caret() const {
    const path::Pos& caret = selection.focus;
    auto para = path::paragraph(doc, caret.para);
    if (!para) return std::nullopt;
    for (auto [start, end] : refs::link_spans((*para)->inlines)) {
        // The caret is at a link from just before its start to just after its end.
        if (start > caret.offset || end + 1 < caret.offset) continue;
        // Turns the unit offset into an index into the inlines, where the LinkStart holds the
        // target and tooltip.
        auto found = units::locate((*para)->inlines, start);
        if (!found || found->first >= (*para)->inlines.size()) return std::nullopt;
        const auto* marker = (*para)->inlines[found->first].as<I::LinkStart>();
        if (!marker) return std::nullopt;
        return refs::LinkInfo{marker->target.kind == tm::LinkTarget::Kind::Bookmark,
                              marker->target.text,
                              marker->tooltip,
                              caret.para,
                              start,
                              end};
    }
    return std::nullopt;
}

Result<bool> Editor::insert_link(const tm::LinkTarget& target, std::string_view tooltip) {
    // Must come before typing_props is read below: the link text then takes its format from the
    // document, not from a pending choice.
    typing.reset();
    last_typed = NOTHING_TYPED;
    const I::LinkStart marker{target, std::string(tooltip)};
    if (selection.is_collapsed()) {
        const path::Pos caret = selection.focus;
        // Links do not nest. For markers at 3 and 8, offsets 4 to 8 are refused, while 3 and 9 lie
        // outside the link and are allowed.
        if (auto link = link_at_caret(); link && link->start < caret.offset && caret.offset <= link->end)
            return refuse(EditError::Kind::CaretInLink);
        auto inlines = units::inlines_from_text(target.text, typing_props());
        // Computed before the markers are added, so the 2 stands for LinkStart and LinkEnd.
        const std::uint64_t after = caret.offset + units::inlines_len(inlines) + 2;
        inlines.insert(inlines.begin(), I(marker));
        inlines.push_back(I::LinkEnd{});
        return run(StepKind::LinkEdit, false, [&](Tx& tx) -> Result<Selection> {
            TAVRINEL_TRY(tx.replace(caret.para, caret.offset, 0, std::move(inlines)));
            return Selection::caret(caret.para.at(after));
        });
    }
    const auto spans = selected_paragraphs();
    return run(StepKind::LinkEdit, false, [&](Tx& tx) -> Result<Selection> {
        std::optional<path::Pos> last;
        for (const auto& span : spans) {
            // A span without content, such as an empty paragraph, gets no link. If that holds for
            // all of them the step returns NothingSelected.
            if (span.from >= span.to) continue;
            TAVRINEL_LET(after, wrap_in_link(tx, span.para, span.from, span.to, marker));
            last = span.para.at(after);
        }
        if (!last) return refuse(EditError::Kind::NothingSelected);
        return Selection::caret(*last);
    });
}

Result<bool> Editor::edit_link(tm::LinkTarget target, std::string tooltip) {
    auto link = link_at_caret();
    if (!link) return refuse(EditError::Kind::NoLink);
    const Selection keep = selection;
    return run(StepKind::LinkEdit, false, [&](Tx& tx) -> Result<Selection> {
        // One marker replaces another of the same length, so the selection still fits. The linked
        // content keeps its text even when the target changes.
        TAVRINEL_TRY(tx.replace(link->para, link->start, 1, {I::LinkStart{std::move(target), std::move(tooltip)}}));
        return keep;
    });
}

Result<bool> Editor::remove_link() {
    auto link = link_at_caret();
    if (!link) return refuse(EditError::Kind::NoLink);
    const path::Pos caret = selection.focus;
    // Each marker before the caret takes one unit away. With markers at 3 and 8, a caret at 9 goes
    // to 7 and a caret at 5 goes to 4.
    std::uint64_t offset = caret.offset - (link->start < caret.offset ? 1 : 0) - (link->end < caret.offset ? 1 : 0);
    return run(StepKind::LinkEdit, false, [&](Tx& tx) -> Result<Selection> {
        // The end goes first; taking the start out first would shift it by one.
        TAVRINEL_TRY(tx.replace(link->para, link->end, 1, {}));
        TAVRINEL_TRY(tx.replace(link->para, link->start, 1, {}));
        return Selection::caret(caret.para.at(offset));
    });
}

}  // namespace tavrinel_edit::editor
