#include "tavrinel-edit/core/history.h"

#include "tavrinel-edit/core/units.h"

namespace tavrinel_edit::history {

std::pair<path::Pos, path::Pos> Selection::range() const {
    if (anchor.cmp(focus) != std::strong_ordering::greater) return {anchor, focus};
    return {focus, anchor};
}

namespace {

using Replace = op::Op::ReplaceInlines;

// An insertion with nothing taken out, and the deletion that undoes it.
bool plain_insert(const op::Op& edit, const op::Op& undo) {
    const auto* e = edit.as<Replace>();
    const auto* u = undo.as<Replace>();
    return e && u && e->len == 0 && u->para == e->para && u->start == e->start && u->inlines.empty() &&
           u->len == units::inlines_len(e->inlines);
}

// Text typed right after the last step's last insertion joins that
// insertion: a session of typing would otherwise keep an edit and its
// inverse for every key.
bool extend_insert(Step& last, const Step& step) {
    if (last.kind != StepKind::Typing || last.stash || step.stash || last.ops.empty() || step.ops.size() != 1 ||
        step.inverse.size() != 1)
        return false;
    if (!plain_insert(last.ops.back(), last.inverse.back()) || !plain_insert(step.ops[0], step.inverse[0]))
        return false;
    auto& into = *last.ops.back().as<Replace>();
    const auto& more = *step.ops[0].as<Replace>();
    auto& undo = *last.inverse.back().as<Replace>();
    if (more.para != into.para || more.start != into.start + undo.len) return false;
    into.inlines.insert(into.inlines.end(), more.inlines.begin(), more.inlines.end());
    units::normalize(into.inlines);
    undo.len += step.inverse[0].as<Replace>()->len;
    return true;
}

void append(Step& last, Step&& step) {
    if (extend_insert(last, step)) {
        last.after = std::move(step.after);
        return;
    }
    // The earlier stash fits both: the edits after it are undone unseen.
    if (!last.stash && step.stash) {
        step.stash->at += last.ops.size();
        last.stash = std::move(step.stash);
    }
    last.ops.insert(last.ops.end(), std::make_move_iterator(step.ops.begin()), std::make_move_iterator(step.ops.end()));
    last.inverse.insert(last.inverse.end(), std::make_move_iterator(step.inverse.begin()),
                        std::make_move_iterator(step.inverse.end()));
    last.after = std::move(step.after);
}

}  // namespace

void History::record(Step step, bool merge) {
    redo.clear();
    if (merge && !undo.empty()) {
        auto& last = undo.back();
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
