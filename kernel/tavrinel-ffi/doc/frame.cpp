/*
 * Checks text arguments, fills fixed fields and tells the layout which edits to follow. `mark` is
 * taken before a command and handed to `recorded_since` after it, while `redone` and `undone` read
 * the top of the stack the step has moved to. The lists they give to `change_of` point into the
 * step itself, so the stacks must not change meanwhile. Without a step to read, they answer
 * `Change::whole()`.
 */
#include "tavrinel-ffi/doc/frame.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "tavrinel-unicode/utf.h"

namespace tavrinel_ffi::doc {

namespace {

using tavrinel_edit::history::Step;

// An edit without a recorded inverse gets a null one.
std::vector<Applied> forward(const Step& step, std::size_t from) {
    std::vector<Applied> out;
    for (std::size_t i = from; i < step.ops.size(); ++i)
        out.push_back({&step.ops[i], i < step.inverse.size() ? &step.inverse[i] : nullptr, false});
    return out;
}

}  // namespace

void fixed_text(char* field, std::size_t size, std::string_view text) {
    // Also keeps `size - 1` from wrapping.
    if (size == 0) return;
    // Leaves a byte for the NUL. "aé" in 3 bytes starts at 2, inside "é", and is cut to "a".
    std::size_t n = std::min(text.size(), size - 1);
    // Back to the start of a character: never leave half of one.
    while (n > 0 && n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    std::memset(field, 0, size);
    if (n > 0) std::memcpy(field, text.data(), n);
}

std::optional<std::string_view> text_argument(const char* text, std::size_t length) {
    // Even a NULL pointer is a valid empty text here.
    if (length == 0) return std::string_view();
    if (text == nullptr) {
        render::fail(NULL_TEXT_TEXT);
        return std::nullopt;
    }
    std::string_view view(text, length);
    if (!tavrinel_unicode::utf::valid_utf8(view)) {
        render::fail(TEXT_NOT_UTF8_TEXT);
        return std::nullopt;
    }
    return view;
}

int editor_failure(const tavrinel_edit::EditError& error, bool by_kind) {
    render::fail(by_kind ? error.debug() : error.display());
    return render::BAD_ARGUMENT;
}

StepMark mark(const TavrinelDoc& doc) {
    const auto& undo = doc.editor.history.undo;
    if (undo.empty()) return {};
    return {&undo.back(), undo.size(), undo.back().ops.size()};
}

Change recorded_since(const TavrinelDoc& doc, const StepMark& before) {
    const auto& undo = doc.editor.history.undo;
    if (undo.empty()) return Change::whole();
    const Step& top = undo.back();
    // A step that merged into the one before adds its edits at the end of it.
    const bool merged = &top == before.top && undo.size() == before.steps && top.ops.size() >= before.ops;
    // A top step grown from 3 edits to 5 gives only the last two. If the command recorded nothing,
    // the list is empty.
    const std::size_t from = merged ? before.ops : 0;
    const std::vector<Applied> edits = forward(top, from);
    return change_of(edits, doc.layout.section_blocks, doc.editor.doc);
}

Change redone(const TavrinelDoc& doc) {
    const auto& undo = doc.editor.history.undo;
    if (undo.empty()) return Change::whole();
    const std::vector<Applied> edits = forward(undo.back(), 0);
    return change_of(edits, doc.layout.section_blocks, doc.editor.doc);
}

Change undone(const TavrinelDoc& doc) {
    const auto& redo = doc.editor.history.redo;
    if (redo.empty()) return Change::whole();
    // The undo applied the step's inverses last first; what is left of them
    // is what undoes them again, the step's edits.
    const Step& step = redo.back();
    std::vector<Applied> edits;
    // Counts down to follow the order the undo worked in.
    for (std::size_t i = step.ops.size(); i-- > 0;) edits.push_back({&step.ops[i], nullptr, true});
    return change_of(edits, doc.layout.section_blocks, doc.editor.doc);
}

}  // namespace tavrinel_ffi::doc
