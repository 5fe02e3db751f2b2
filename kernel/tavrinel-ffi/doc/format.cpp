// Typeface, size, colours, letter case, the toggles and removing one direct
// character property of the selection.
#include "tavrinel-ffi/doc/format.h"

#include <string>

#include "tavrinel-base/try.h"
#include "tavrinel-edit/commands/format.h"
#include "tavrinel-edit/core/units.h"
#include "tavrinel-ffi/doc/frame.h"
#include "tavrinel-ffi/files/recovery_snapshot.h"
#include "tavrinel-unicode/props.h"
#include "tavrinel-unicode/utf.h"

namespace tavrinel_ffi::doc {

// `edits` has to change the document through `tx` alone: anything done past it would be missing
// from the step and from the rollback.
int built_step(TavrinelDoc& doc, tavrinel_edit::history::StepKind kind, bool by_kind,
               const std::function<tavrinel_edit::Result<void>(tavrinel_edit::editor::Tx&)>& edits) {
    auto& ed = doc.editor;
    // Whatever was being typed ends here, as it does before any command.
    ed.last_typed = tavrinel_edit::editor::NOTHING_TYPED;
    // Taken before anything is recorded, so that `recorded_since` can tell the new step from the
    // old top.
    const StepMark before = mark(doc);
    testing::hook("step");
    // Stored below as the selection both before and after the step, so `edits` must leave its
    // positions valid.
    const tavrinel_edit::history::Selection keep = ed.selection;
    tavrinel_edit::editor::Tx tx(ed.doc, &ed.memo);
    if (auto done = edits(tx); !done) {
        // When even the rollback fails, the recorded steps may no longer fit the document, so the
        // history is emptied rather than replayed onto it.
        if (!tx.rollback()) ed.history.clear();
        return editor_failure(done.error(), by_kind);
    }
    // The revision stays as it is, but the run of typing has already been ended above.
    if (tx.ops.empty()) return render::OK;
    // Tested before the step takes the stash away by move.
    if (tx.stash) ed.memo.count_afresh(ed.doc);
    ed.selection = keep;
    ed.history.record(
        tavrinel_edit::history::Step{std::move(tx.ops), std::move(tx.inverse), keep, keep, kind, std::move(tx.stash)},
        false);
    ed.revision += 1;
    return doc.relayout(recorded_since(doc, before)) ? render::OK : render::IO_FAILED;
}

}  // namespace tavrinel_ffi::doc

namespace {

namespace doc = tavrinel_ffi::doc;
namespace render = tavrinel_ffi::render;
namespace text_model = tavrinel_text_model;
namespace units = tavrinel_edit::units;
namespace op = tavrinel_edit::op;
using doc::ErrorText;
using tavrinel_edit::editor::Toggle;

// 1638 pt in half points.
constexpr std::uint32_t MAX_HALF_POINTS = 3276;
// A point is 12700 EMU. Size 24, which is 12 pt, becomes 152400.
constexpr std::int64_t EMU_PER_HALF_POINT = 6350;

int fail(std::string text) {
    render::fail(std::move(text));
    return render::BAD_ARGUMENT;
}

int char_props(TavrinelDoc& d, ErrorText errors, const text_model::CharProps& props) {
    return doc::command(d, errors, [&] { return d.editor.set_char_props(props); });
}

// Takes one direct property away: 1 the colour, 2 the size, 3 the typeface.
void clear(text_model::CharProps& props, std::uint32_t code) {
    // Anything but 1 and 2 clears the typeface, so a caller has to check the range first, as
    // `tavrinel_doc_clear_char_prop` does.
    switch (code) {
        case 1:
            props.color.reset();
            break;
        case 2:
            props.size.reset();
            break;
        default:
            props.fonts.reset();
            break;
    }
}

// Treats each selected paragraph in two parts, its range of units and its paragraph mark, because
// the mark's properties live in the paragraph's head and not among the inlines. The first error
// ends the loop and leaves the rollback to `built_step`.
tavrinel_edit::Result<void> clear_in_selection(tavrinel_edit::editor::Editor& ed, tavrinel_edit::editor::Tx& tx,
                                               std::uint32_t code) {
    for (const auto& s : ed.selected_paragraphs()) {
        if (s.from < s.to) {
            TAVRINEL_LET(para, tavrinel_edit::path::paragraph(tx.doc, s.para));
            // `take` works on a copy, so the document itself changes only through `tx`. A range
            // from 3 to 8 takes 5 units and puts 5 back, which keeps the offsets of the selection
            // valid.
            auto copy = para->inlines;
            TAVRINEL_LET(items, units::take(copy, s.from, s.to - s.from));
            const auto before = items;
            // Inlines without character properties give null and go back unchanged.
            for (text_model::Inline& item : items)
                if (text_model::CharProps* p = tavrinel_edit::editor::formattable(item)) clear(*p, code);
            // Text that never had the property is no edit, so no empty step is recorded.
            if (items != before) TAVRINEL_TRY(tx.replace(s.para, s.from, s.to - s.from, std::move(items)));
        }
        if (s.mark) {
            // Looked up anew, since the replacement above may have changed the paragraph.
            TAVRINEL_LET(para, tavrinel_edit::path::paragraph(tx.doc, s.para));
            const op::ParaHead head = op::ParaHead::of(*para);
            op::ParaHead changed = head;
            clear(changed.mark, code);
            // As with the text, an unchanged head adds no edit.
            if (changed != head) TAVRINEL_TRY(tx.apply(op::Op::SetParaHead{s.para, std::move(changed)}));
        }
    }
    return {};
}

}  // namespace

// Sets the typeface, the size or both: a NULL or blank `family` and a `size` of 0 each leave their
// property out.
extern "C" int tavrinel_doc_set_font(TavrinelDoc* doc, const char* family, uint32_t size) noexcept {
    return render::guarded([&] {
        // No length is passed, so `family` must end in a NUL.
        if (family && !tavrinel_unicode::utf::valid_utf8(family))
            return fail(tavrinel_ffi::recovery_snapshot::PATH_NOT_UTF8_TEXT);
        if (size > MAX_HALF_POINTS) return fail("кегль до 1638 пт / size up to 1638 pt");
        return doc::on_doc(doc, [&](TavrinelDoc& d) {
            text_model::CharProps props;
            const std::string_view name = family ? tavrinel_unicode::props::trim_white_space(family) : "";
            if (!name.empty()) {
                const std::string face(name);
                // The one name fills the first four slots of the set; the other four stay empty.
                props.fonts = text_model::styles::FontSet{face, face, face, face, {}, {}, {}, {}};
            }
            if (size != 0) props.size = text_model::Length{std::int64_t{size} * EMU_PER_HALF_POINT};
            return char_props(d, ErrorText::KindName, props);
        });
    });
}

extern "C" int tavrinel_doc_set_color(TavrinelDoc* doc, uint32_t color) noexcept {
    return doc::doc_call(doc, [&](TavrinelDoc& d) {
        text_model::CharProps props;
        // Keeps the low 24 bits: 0xFF112233 is stored as 0x112233.
        props.color = color & 0xFFFFFFu;
        return char_props(d, ErrorText::KindName, props);
    });
}

extern "C" int tavrinel_doc_set_highlight(TavrinelDoc* doc, uint32_t color, uint8_t none) noexcept {
    return doc::doc_call(doc, [&](TavrinelDoc& d) {
        text_model::CharProps props;
        // Set but empty takes the highlight away.
        props.highlight = none ? std::optional<std::uint32_t>() : std::optional<std::uint32_t>(color & 0xFFFFFFu);
        return char_props(d, ErrorText::Display, props);
    });
}

extern "C" int tavrinel_doc_set_case(TavrinelDoc* doc, uint32_t code) noexcept {
    return render::guarded([&] {
        // Checked before the cast, which would accept any number.
        if (code > 4) return fail("неверный регистр / invalid case");
        return doc::on_doc(doc, [&](TavrinelDoc& d) {
            const auto kind = static_cast<tavrinel_edit::editor::letter_case::CaseKind>(code);
            return doc::command(d, ErrorText::Display, [&] { return d.editor.set_case(kind); });
        });
    });
}

extern "C" int tavrinel_doc_toggle(TavrinelDoc* doc, uint32_t code) noexcept {
    return doc::doc_call(doc, [&](TavrinelDoc& d) {
        // Checked on the entered handle, so a dead document is reported ahead of a bad code;
        // `tavrinel_doc_set_case` does it the other way round.
        if (code < 1 || code > 7) return fail("неизвестный переключатель / unknown toggle " + std::to_string(code));
        // Codes start at 1 and the enum at 0: code 7 becomes value 6.
        const auto kind = static_cast<Toggle>(code - 1);
        return doc::command(d, ErrorText::KindName, [&] { return d.editor.toggle(kind); });
    });
}

extern "C" int tavrinel_doc_clear_char_prop(TavrinelDoc* doc, uint32_t code) noexcept {
    return render::guarded([&] {
        if (code < 1 || code > 3) return fail("свойство 1–3 / property 1–3: " + std::to_string(code));
        return doc::on_doc(doc, [&](TavrinelDoc& d) {
            auto& ed = d.editor;
            // With only a caret there is no text to change. The property is taken out of what the
            // next typed text will carry, and no step is recorded and nothing laid out.
            if (ed.selection.is_collapsed()) {
                ed.last_typed = tavrinel_edit::editor::NOTHING_TYPED;
                text_model::CharProps typing = ed.typing_props();
                clear(typing, code);
                ed.typing = std::move(typing);
                return render::OK;
            }
            // `true` has an editor error reported by the name of its kind.
            return doc::built_step(d, tavrinel_edit::history::StepKind::CharFormat, true,
                                   [&](tavrinel_edit::editor::Tx& tx) { return clear_in_selection(ed, tx, code); });
        });
    });
}
