#pragma once
// The call frame every text-document function shares: entering a live
// handle, the output-text and fixed-field rules, argument texts, editor
// errors, and an editing command with the relayout after it.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "tavrinel-edit/core/error.h"
#include "tavrinel-ffi/doc/handle.h"
#include "tavrinel-ffi/runtime/handles.h"
#include "tavrinel-ffi/runtime/render.h"

namespace tavrinel_ffi::doc {

inline constexpr char NULL_DOC_TEXT[] = "документ NULL / null document";
using render::NULL_POINTER_TEXT;
inline constexpr char NULL_OUT_TEXT[] = "out NULL / null out";
inline constexpr char NULL_TEXT_TEXT[] = "текст NULL / null text";
inline constexpr char TEXT_NOT_UTF8_TEXT[] = "текст не UTF-8 / text is not UTF-8";
inline constexpr char NO_CARET_TEXT[] = "курсор вне свёрстанного текста / the caret is not on a laid-out line";

// The body of a status-returning function, run on a live handle: a handle
// that is not live (NULL, freed, made up) is the null document, one another
// thread is inside is turned away with PANIC.
template <class Body>
int on_doc(const TavrinelDoc* doc, Body&& body) {
    handles::Entered<TavrinelDoc> in(doc);
    if (in.entry() == handles::Entry::Unknown) {
        render::fail(NULL_DOC_TEXT);
        return render::BAD_ARGUMENT;
    }
    if (in.entry() == handles::Entry::Busy) {
        render::fail(handles::BUSY_TEXT);
        return render::PANIC;
    }
    return body(*in);
}

// The whole of a status-returning function: the guard around `on_doc`.
template <class Body>
int doc_call(const TavrinelDoc* doc, Body&& body) {
    return render::guarded([&] { return on_doc(doc, body); });
}

// A function that answers a value: `none` for a handle not live or busy, silently.
template <class T, class Body>
T doc_value(const TavrinelDoc* doc, T none, Body&& body) {
    return render::guarded_value(none, [&]() -> T {
        handles::Entered<TavrinelDoc> in(doc);
        if (in.entry() != handles::Entry::Entered) return none;
        return body(*in);
    });
}

using render::text_buffer_ok;
using render::write_text;
// A fixed field of `size` bytes: the text cut to a character boundary below
// the size, a NUL, zeros after.
void fixed_text(char* field, std::size_t size, std::string_view text);

// A typed, pasted or searched text given as pointer and byte length.
std::optional<std::string_view> text_argument(const char* text, std::size_t length);

// -3 with the editor error, by its display text or by the name of its kind.
int editor_failure(const tavrinel_edit::EditError& error, bool by_kind);

enum class ErrorText : bool { Display, KindName };

// What the step just recorded on the undo stack, or redone, or undone did.
struct StepMark {
    const tavrinel_edit::history::Step* top = nullptr;
    std::size_t steps = 0, ops = 0;
};
StepMark mark(const TavrinelDoc& doc);
Change recorded_since(const TavrinelDoc& doc, const StepMark& before);
Change redone(const TavrinelDoc& doc);
Change undone(const TavrinelDoc& doc);

// An editing command: `run` is one editor command (a Result<bool>); an
// editor error is -3, then the step is laid out: 0, or -1 when that failed.
template <class Run>
int command(TavrinelDoc& doc, ErrorText errors, Run&& run) {
    const StepMark before = mark(doc);
    testing::hook("step");
    auto result = run();
    if (!result) return editor_failure(result.error(), errors == ErrorText::KindName);
    return doc.relayout(recorded_since(doc, before)) ? render::OK : render::IO_FAILED;
}

}  // namespace tavrinel_ffi::doc
