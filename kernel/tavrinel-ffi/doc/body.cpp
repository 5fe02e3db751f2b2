/*
 * Gives the paragraphs of all section bodies one running number and implements the C calls that
 * read, select and edit a document's text. Calls that take a number go through para_at, which
 * makes the list anew and yields both the path and the paragraph. Key, typing and paste calls take
 * no number: they run an editor method inside doc::command and leave the place to the editor.
 * Results come back as status codes.
 */
#include "tavrinel-ffi/doc/body.h"

#include "tavrinel-edit/core/units.h"
#include "tavrinel-ffi/doc/frame.h"
#include "tavrinel-unicode/props.h"
#include "tavrinel-unicode/utf.h"

namespace tavrinel_ffi::edit {

namespace tm = tavrinel_text_model;
namespace render = tavrinel_ffi::render;

// Numbers run on across sections: if section 0 has three paragraphs, number 3 is the first
// paragraph of section 1.
std::vector<path::ParaPath> body_paragraphs(const tm::Document& doc) {
    std::vector<path::ParaPath> out;
    for (std::uint64_t s = 0; s < doc.sections.size(); ++s) {
        auto paths = path::paragraphs_of(doc, path::Body{s});
        out.insert(out.end(), std::make_move_iterator(paths.begin()), std::make_move_iterator(paths.end()));
    }
    return out;
}

// `status` is set to BAD_ARGUMENT before either check, so both failing exits share it, and becomes
// OK only once the paragraph is found. The result points at the document's own paragraph, so use
// it before the next edit.
std::optional<NumberedPara> para_at(const TavrinelDoc& doc, std::uint32_t index, int& status) {
    std::vector<path::ParaPath> paths = body_paragraphs(doc.editor.doc);
    status = render::BAD_ARGUMENT;
    if (index >= paths.size()) {
        render::fail("нет абзаца " + std::to_string(index) + " / no paragraph " + std::to_string(index));
        return std::nullopt;
    }
    auto para = path::paragraph(doc.editor.doc, paths[index]);
    if (!para) {
        render::fail(para.error().debug());
        return std::nullopt;
    }
    status = render::OK;
    return NumberedPara{std::move(paths[index]), *para};
}

// Starts from the mark's properties and swaps them for those of the first run with visible text.
// With runs "  " and "bonjour" the second decides; inlines other than text are passed over.
std::string paragraph_language(const tm::Document& doc, const tm::Paragraph& para) {
    const tm::CharProps* props = &para.mark;
    for (const tm::Inline& item : para.inlines) {
        const auto* run = item.as<tm::Inline::Text>();
        if (run && !tavrinel_unicode::props::trim_white_space(run->text).empty()) {
            props = &run->props;
            break;
        }
    }
    const tm::styles::StyleId style =
        para.style ? tm::styles::StyleId(std::string_view(*para.style)) : tm::styles::StyleId();
    return doc.styles.resolve_char(style, *props).lang.value_or("");
}

}  // namespace tavrinel_ffi::edit

namespace {

namespace doc = tavrinel_ffi::doc;
namespace edit = tavrinel_ffi::edit;
namespace render = tavrinel_ffi::render;
namespace units = tavrinel_edit::units;
using doc::ErrorText;

// Writes each unit's character as UTF-8, so bytes and characters differ: U+00E9 is one character
// but two bytes.
std::string unit_text(const tavrinel_text_model::Paragraph& para) {
    std::string out;
    for (const char32_t c : units::unit_chars(para)) tavrinel_unicode::utf::append_utf8(out, c);
    return out;
}

// One command per key code; the flags pick its variant.
tavrinel_edit::Result<bool> run_key(tavrinel_edit::editor::Editor& ed, std::uint32_t code, std::int32_t flags) {
    // Bit 0 is shift and bit 1 is ctrl, so flags 3 sets both. For code 3 ctrl is tested first, and
    // a page break then wins over a line break.
    const bool shift = (flags & 1) != 0, ctrl = (flags & 2) != 0;
    switch (code) {
        case 1:
            return ed.delete_back_impl(ctrl);
        case 2:
            return ed.delete_fwd_impl(ctrl);
        case 3:
            if (ctrl) return ed.insert_break(tavrinel_text_model::BreakType::Page);
            if (shift) return ed.insert_break(tavrinel_text_model::BreakType::Line);
            return ed.split_paragraph();
        default:
            // Stands for code 4 alone, because tavrinel_doc_key refuses codes outside 1 to 4. A
            // new key needs a case here and a wider range there.
            return ed.tab(shift);
    }
}

// The shared path of typing and pasting, which differ only in the editor method passed as
// `insert`. The text is checked before the handle is used, so bad text never starts a command.
template <class Insert>
int typed(TavrinelDoc* handle, const char* text, size_t length, Insert insert) {
    return render::guarded([&] {
        const auto checked = doc::text_argument(text, length);
        if (!checked) return render::BAD_ARGUMENT;
        return doc::on_doc(handle, [&](TavrinelDoc& d) {
            return doc::command(d, ErrorText::KindName, [&] { return insert(d.editor, *checked); });
        });
    });
}

}  // namespace

extern "C" uint32_t tavrinel_doc_para_count(const TavrinelDoc* doc) noexcept {
    return doc::doc_value<std::uint32_t>(doc, 0, [](TavrinelDoc& d) {
        // Clamped, not cut to 32 bits: 4294967297 paragraphs would otherwise be reported as 1.
        const std::size_t n = edit::body_paragraphs(d.editor.doc).size();
        return static_cast<std::uint32_t>(std::min<std::size_t>(n, UINT32_MAX));
    });
}

// A text about the numbered paragraph, by the output-text rule.
template <class Text>
int para_output(const TavrinelDoc* doc, std::uint32_t index, char* dst, size_t capacity, size_t* length, Text&& text) {
    // With a bad number para_at's status is returned before `text` runs or write_text is reached,
    // so `dst` and `length` aren't written here.
    return doc::doc_call(doc, [&](TavrinelDoc& d) {
        int status = 0;
        const auto para = edit::para_at(d, index, status);
        if (!para) return status;
        return doc::write_text(text(d, *para->para), dst, capacity, length);
    });
}

extern "C" int tavrinel_doc_para_text(const TavrinelDoc* doc, uint32_t index, char* dst, size_t capacity,
                                      size_t* length) noexcept {
    return para_output(doc, index, dst, capacity, length,
                       [](TavrinelDoc&, const tavrinel_text_model::Paragraph& p) { return unit_text(p); });
}

extern "C" int tavrinel_doc_para_lang(const TavrinelDoc* doc, uint32_t index, char* dst, size_t capacity,
                                      size_t* length) noexcept {
    return para_output(doc, index, dst, capacity, length, [](TavrinelDoc& d, const tavrinel_text_model::Paragraph& p) {
        return edit::paragraph_language(d.editor.doc, p);
    });
}

extern "C" int tavrinel_doc_select_para(TavrinelDoc* doc, uint32_t index, uint32_t start, uint32_t end) noexcept {
    return doc::doc_call(doc, [&](TavrinelDoc& d) {
        int status = 0;
        const auto para = edit::para_at(d, index, status);
        if (!para) return status;
        const std::uint64_t n = units::para_len(*para->para);
        // Both ends are counted in units, as para_len does, not in bytes. With five units 5..5 is
        // accepted as an empty range at the end, while 4..6 and 3..2 are refused.
        if (!(start <= end && end <= n)) {
            render::fail("диапазон " + std::to_string(start) + ".." + std::to_string(end) + " вне абзаца из " +
                         std::to_string(n) + " / range outside the paragraph");
            return render::BAD_ARGUMENT;
        }
        if (auto set = d.editor.set_selection(para->path.at(start), para->path.at(end)); !set)
            return doc::editor_failure(set.error(), true);
        // The relayout comes after the selection is set, so IO_FAILED here means that the editor
        // had already accepted the range.
        return d.relayout() ? render::OK : render::IO_FAILED;
    });
}

extern "C" int tavrinel_doc_key(TavrinelDoc* doc, uint32_t code, int32_t flags) noexcept {
    return doc::doc_call(doc, [&](TavrinelDoc& d) {
        // Checked outside doc::command, so an unknown code never becomes a command.
        if (code < 1 || code > 4) {
            render::fail("неизвестная клавиша / unknown key " + std::to_string(code));
            return render::BAD_ARGUMENT;
        }
        return doc::command(d, ErrorText::KindName, [&] { return run_key(d.editor, code, flags); });
    });
}

extern "C" int tavrinel_doc_insert_text(TavrinelDoc* doc, const char* text, size_t length) noexcept {
    return typed(doc, text, length,
                 [](tavrinel_edit::editor::Editor& ed, std::string_view t) { return ed.insert_text(t); });
}

extern "C" int tavrinel_doc_paste_text(TavrinelDoc* doc, const char* text, size_t length) noexcept {
    return typed(doc, text, length,
                 [](tavrinel_edit::editor::Editor& ed, std::string_view t) { return ed.paste_text(t); });
}
