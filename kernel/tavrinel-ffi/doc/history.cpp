// The functions of the handle itself: making and freeing it, its revision,
// undo and redo with their labels.
#include "tavrinel-edit/editor.h"
#include "tavrinel-ffi/doc/frame.h"
#include "tavrinel-ffi/doc/handle.h"
#include "tavrinel-text-model/builtin.h"

namespace {

namespace doc = tavrinel_ffi::doc;
namespace render = tavrinel_ffi::render;
using tavrinel_edit::editor::Replay;

// Undo or redo, then the layout of what it changed.
int replay(TavrinelDoc& d, std::uint8_t* changed, bool undo) {
    // Runs before the editor is touched, so a test that throws here finds the document as it was
    // before the replay.
    doc::testing::hook("step");
    const Replay done = undo ? d.editor.undo() : d.editor.redo();
    if (done.kind == Replay::Kind::HistoryLost) {
        // The document is back as it was, but its history no longer fitted it.
        render::fail(render::PANIC_TEXT);
        return render::PANIC;
    }
    // With no step to replay the call still succeeds, and `changed` keeps the 0 that the exported
    // function put there.
    if (!done) return render::OK;
    // Set before the layout: if that fails, the answer is IO_FAILED with `changed` at 1, since the
    // document has moved while the pages still show the earlier revision.
    if (changed != nullptr) *changed = 1;
    return d.relayout(undo ? doc::undone(d) : doc::redone(d)) ? render::OK : render::IO_FAILED;
}

int label(const TavrinelDoc* handle, bool undo, char* dst, std::size_t capacity, std::size_t* length) {
    return doc::doc_call(handle, [&](TavrinelDoc& d) {
        // The back of a stack is the step the next undo or redo would take; an empty stack gives
        // empty text.
        const auto& stack = undo ? d.editor.history.undo : d.editor.history.redo;
        const std::string_view text = stack.empty() ? "" : tavrinel_edit::editor::step_name(stack.back().kind);
        return doc::write_text(text, dst, capacity, length);
    });
}

}  // namespace

extern "C" int tavrinel_doc_new(TavrinelDoc** out) noexcept {
    return render::guarded([&] {
        if (out == nullptr) {
            render::fail(doc::NULL_OUT_TEXT);
            return render::BAD_ARGUMENT;
        }
        tavrinel_text_model::Document document;
        // The styles go in before make_doc, which lays the document out at once; set later, they
        // would miss that first layout.
        document.styles = tavrinel_text_model::builtin::new_document_styles(std::nullopt);
        auto made = render::make_doc(std::move(document));
        // Until publish, the unique_ptr owns the handle, so a failed layout frees it and leaves
        // `out` unwritten.
        if (!made) return made.error();
        *out = render::publish(std::move(*made));
        return render::OK;
    });
}

extern "C" void tavrinel_doc_free(TavrinelDoc* doc) noexcept {
    try {
        tavrinel_ffi::handles::Handle* removed = nullptr;
        // The handle leaves the registry before it is destroyed. `removed` starts null, so when
        // nothing is taken out the delete does nothing.
        tavrinel_ffi::handles::remove(doc, TavrinelDoc::KIND, removed);
        delete static_cast<TavrinelDoc*>(removed);
    } catch (...) {
        // Freeing answers nothing, so nothing is reported either.
    }
}

extern "C" uint64_t tavrinel_doc_revision(const TavrinelDoc* doc) noexcept {
    return doc::doc_value<std::uint64_t>(doc, 0, [](TavrinelDoc& d) { return d.editor.revision; });
}

extern "C" bool tavrinel_doc_can_undo(const TavrinelDoc* doc) noexcept {
    return doc::doc_value(doc, false, [](TavrinelDoc& d) { return !d.editor.history.undo.empty(); });
}

extern "C" bool tavrinel_doc_can_redo(const TavrinelDoc* doc) noexcept {
    return doc::doc_value(doc, false, [](TavrinelDoc& d) { return !d.editor.history.redo.empty(); });
}

extern "C" int tavrinel_doc_undo(TavrinelDoc* doc, uint8_t* changed) noexcept {
    // Zeroed outside doc_call, so the caller reads 0 even when replay never runs.
    if (changed != nullptr) *changed = 0;
    return doc::doc_call(doc, [&](TavrinelDoc& d) { return replay(d, changed, true); });
}

extern "C" int tavrinel_doc_redo(TavrinelDoc* doc, uint8_t* changed) noexcept {
    if (changed != nullptr) *changed = 0;
    return doc::doc_call(doc, [&](TavrinelDoc& d) { return replay(d, changed, false); });
}

extern "C" int tavrinel_doc_undo_label(const TavrinelDoc* doc, char* dst, size_t capacity, size_t* length) noexcept {
    return label(doc, true, dst, capacity, length);
}

extern "C" int tavrinel_doc_redo_label(const TavrinelDoc* doc, char* dst, size_t capacity, size_t* length) noexcept {
    return label(doc, false, dst, capacity, length);
}
