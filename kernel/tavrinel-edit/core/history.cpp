/*
 * Orders selection ends and maintains the undo and redo queues, folding steps together through
 * append.
 */
#include "tavrinel-edit/core/history.h"

namespace tavrinel_edit::history {

std::pair<path::Pos, path::Pos> Selection::range() const {
    if (anchor.cmp(focus) != std::strong_ordering::greater) return {anchor, focus};
    return {focus, anchor};
}

namespace {

void append(Step& last, Step&& step) {
    // The earlier stash fits both: the edits after it are undone unseen.
    if (!last.stash && step.stash) {
        // The stash position counts edits within its step: at 1 behind three earlier edits becomes
        // 4.
        step.stash->at += last.ops.size();
        last.stash = std::move(step.stash);
    }
    last.ops.insert(last.ops.end(), std::make_move_iterator(step.ops.begin()), std::make_move_iterator(step.ops.end()));
    // Appended in the same order as ops, so inverse[i] still undoes ops[i].
    last.inverse.insert(last.inverse.end(), std::make_move_iterator(step.inverse.begin()),
                        std::make_move_iterator(step.inverse.end()));
    last.after = std::move(step.after);
}

}  // namespace

void History::record(Step step, bool merge) {
    // A new edit invalidates whatever was undone before it.
    redo.clear();
    if (merge && !undo.empty()) {
        auto& last = undo.back();
        // Selections must meet exactly, so moving the caret between two keystrokes starts a new
        // step.
        if (last.kind == step.kind && last.after == step.before) {
            append(last, std::move(step));
            return;
        }
    }
    undo.push_back(std::move(step));
    if (undo.size() > limit) undo.pop_front();
}

bool History::join_last() {
    if (undo.size() < 2) return false;
    Step step = std::move(undo.back());
    undo.pop_back();
    append(undo.back(), std::move(step));
    return true;
}

void History::clear() {
    undo.clear();
    redo.clear();
}

}  // namespace tavrinel_edit::history
