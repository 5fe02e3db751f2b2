// The selection and the undo history of one open document. A step is one
// command's edits with their inverses and the selections around it; runs of
// typing or deleting merge into one step so they undo at once.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <utility>
#include <vector>

#include "tavrinel-edit/core/memo.h"
#include "tavrinel-edit/core/op.h"
#include "tavrinel-edit/core/path.h"

namespace tavrinel_edit::history {

struct Selection {
    path::Pos anchor;  // stays put when the selection is extended
    path::Pos focus;   // the caret

    static Selection caret(const path::Pos& pos) { return Selection{pos, pos}; }
    bool is_collapsed() const { return anchor == focus; }
    // The two ends in document order.
    std::pair<path::Pos, path::Pos> range() const;
    bool operator==(const Selection&) const = default;
};

// Only equality matters to the history: steps of equal kind may merge.
enum class StepKind : std::uint8_t {
    DocProperties = 0,
    TableProps = 1,
    Typing = 2,
    DeleteBackward = 3,
    DeleteForward = 4,
    Paste = 5,
    NewParagraph = 6,
    DeleteSelection = 7,
    CharFormat = 8,
    ParaFormat = 9,
    InsertObject = 10,
    LinkEdit = 11,
    BookmarkEdit = 12,
    CommentEdit = 13,
};

struct Step {
    std::vector<op::Op> ops;      // in the order applied
    std::vector<op::Op> inverse;  // inverse[i] undoes ops[i]; undo runs them last first
    Selection before;
    Selection after;
    StepKind kind = StepKind::Typing;
    std::optional<memo::Stash> stash;  // after a large edit (see memo::Stash)

    // The stash is what the editor knew, not what the step does.
    bool operator==(const Step& other) const {
        return ops == other.ops && inverse == other.inverse && before == other.before && after == other.after &&
               kind == other.kind;
    }
};

struct History {
    // How many steps the editor keeps to undo.
    static constexpr std::uint64_t DEFAULT_LIMIT = 1000;

    std::deque<Step> undo;  // oldest first; the last is undone next
    std::deque<Step> redo;  // in the order undone; the last is redone next
    std::uint64_t limit = DEFAULT_LIMIT;

    void record(Step step, bool merge);
    // Folds the last step into the one before it, so a command made of many
    // steps undoes at once; false when there are fewer than two.
    bool join_last();
    void clear();
    bool operator==(const History&) const = default;
};

}  // namespace tavrinel_edit::history
