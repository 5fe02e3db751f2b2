/*
 * Reads and changes character and paragraph formatting, and converts the letter case of a plain
 * string. A toggle asks is_on for the present state, builds a one-property change with switched
 * and hands it to set_char_props. That method edits the selected items in one step, or, with a
 * collapsed caret, stores the result in `typing`, which typing_props then prefers over the
 * document. Paragraph commands go through format_heads, which swaps whole paragraph heads. Edits
 * equal to what is already there are left out.
 */
#include "tavrinel-edit/commands/format.h"

#include "tavrinel-base/try.h"
#include "tavrinel-edit/core/units.h"
#include "tavrinel-edit/editor.h"
#include "tavrinel-unicode/casing.h"
#include "tavrinel-unicode/props.h"

namespace tavrinel_edit::editor {

namespace {

using I = tm::Inline;
using tm::styles::VertAlign;

// Superscript and subscript read the same vert_align value, so at most one of them can be on. The
// final return covers a value outside the enum.
bool flag_of(const tm::styles::ResolvedChar& r, Toggle kind) {
    switch (kind) {
        case Toggle::Bold:
            return r.bold;
        case Toggle::Italic:
            return r.italic;
        case Toggle::Underline:
            return r.underline;
        case Toggle::Strike:
            return r.strike;
        case Toggle::Caps:
            return r.caps;
        case Toggle::Superscript:
            return r.vert_align == VertAlign::Superscript;
        case Toggle::Subscript:
            return r.vert_align == VertAlign::Subscript;
    }
    return false;
}

// Sets just the toggled property, so overlaying the result is about that one alone. Off is written
// out as false or Baseline rather than left unset.
tm::CharProps switched(Toggle kind, bool on) {
    tm::CharProps p;
    switch (kind) {
        case Toggle::Bold:
            p.bold = on;
            break;
        case Toggle::Italic:
            p.italic = on;
            break;
        case Toggle::Underline:
            p.underline = on;
            break;
        case Toggle::Strike:
            p.strike = on;
            break;
        case Toggle::Caps:
            p.caps = on;
            break;
        case Toggle::Superscript:
            p.vert_align = on ? VertAlign::Superscript : VertAlign::Baseline;
            break;
        case Toggle::Subscript:
            p.vert_align = on ? VertAlign::Subscript : VertAlign::Baseline;
            break;
    }
    return p;
}

std::optional<std::string_view> style_of(const tm::Paragraph& p) {
    return p.style ? std::optional<std::string_view>(*p.style) : std::nullopt;
}

}  // namespace

// The pointer leads into the item, or into the shape or foreign content it holds, so use it only
// while the item lives and stays in place.
tm::CharProps* formattable(I& item) {
    if (auto* x = item.as<I::Text>()) return &x->props;
    if (auto* x = item.as<I::Tab>()) return &x->props;
    if (auto* x = item.as<I::Break>()) return &x->props;
    if (auto* x = item.as<I::Picture>()) return &x->props;
    if (auto* x = item.as<I::Field>()) return &x->props;
    if (auto* x = item.as<I::Shape>()) return &x->shape->props;
    if (auto* x = item.as<I::NoteRef>()) return &x->props;
    if (auto* x = item.as<I::CommentRef>()) return &x->props;
    if (auto* x = item.as<I::Foreign>()) return &x->foreign->props;
    return nullptr;
}

tm::CharProps Editor::typing_props() const {
    // A pending format wins over the text around the caret. If the caret's paragraph cannot be
    // found, the result is empty properties.
    if (typing) return *typing;
    auto p = path::paragraph(doc, selection.focus.para);
    if (!p) return {};
    return units::props_at(**p, selection.focus.offset);
}

bool Editor::is_on(Toggle kind) const {
    auto at_caret = [&] {
        auto p = path::paragraph(doc, selection.focus.para);
        std::optional<std::string_view> style = p ? style_of(**p) : std::nullopt;
        // Resolves through the paragraph style, so bold that comes from the style counts as on
        // although the text itself does not set it.
        return flag_of(doc.styles.resolve_char(style, typing_props()), kind);
    };
    if (selection.is_collapsed()) return at_caret();
    bool seen = false;
    for (const auto& s : selected_paragraphs()) {
        auto p = path::paragraph(doc, s.para);
        if (!p) continue;
        std::uint64_t at = 0;
        for (const auto& item : (*p)->inlines) {
            std::uint64_t end = at + units::inline_units(item);
            // Half-open overlap test. An item over units 3 to 7 counts for a span from 5 to 9,
            // while an item ending at 5 does not.
            if (at < s.to && end > s.from) {
                seen = true;
                // formattable needs a mutable item and the document is const here, hence the copy.
                I copy = item;
                if (const auto* props = formattable(copy); props && !units::is_marker(item))
                    if (!flag_of(doc.styles.resolve_char(style_of(**p), *props), kind)) return false;
            }
            at = end;
        }
    }
    // Reached when no covered item had the property off. If the spans covered no item, as with
    // empty paragraphs, the format at the caret decides.
    return seen ? true : at_caret();
}

Result<bool> Editor::toggle(Toggle kind) {
    // A partly bold selection counts as not bold, so the first toggle makes all of it bold and the
    // next one clears it.
    return set_char_props(switched(kind, !is_on(kind)));
}

Result<bool> Editor::set_char_props(const tm::CharProps& props) {
    last_typed = NOTHING_TYPED;
    if (selection.is_collapsed()) {
        // Starts from the format now in force at the caret, so a second toggle adds to the first.
        // The document is untouched, hence false and no step.
        auto next = typing_props();
        next.overlay(props);
        typing = std::move(next);
        return false;
    }
    auto spans = selected_paragraphs();
    // Formatting keeps the number of units, so the old selection still fits afterwards.
    const auto keep = selection;
    return run(history::StepKind::CharFormat, false, [&](Tx& tx) -> Result<history::Selection> {
        for (const auto& s : spans) {
            // Looked up anew for each span in the transaction's document, which earlier
            // replacements in this loop have changed.
            TAVRINEL_LET(para, path::paragraph(tx.doc, s.para));
            if (s.from < s.to) {
                // take works on a copy of the inlines, so the document changes only through
                // tx.replace.
                auto copy = para->inlines;
                TAVRINEL_LET(items, units::take(copy, s.from, s.to - s.from));
                auto before = items;
                for (auto& item : items)
                    if (auto* p = formattable(item)) p->overlay(props);
                // A run already formatted so is left alone: no edit, no step.
                if (items != before) TAVRINEL_TRY(tx.replace(s.para, s.from, s.to - s.from, std::move(items)));
            }
            // The paragraph mark has its own character format, kept in the paragraph head. The
            // head is read after the text was replaced, and the lookup needs no test because the
            // same paragraph was found above.
            if (s.mark) {
                auto head = op::ParaHead::of(**path::paragraph(tx.doc, s.para));
                auto changed = head;
                changed.mark.overlay(props);
                if (changed != head) TAVRINEL_TRY(tx.apply(op::Op::SetParaHead{s.para, std::move(changed)}));
            }
        }
        return keep;
    });
}

namespace {

// The head edits of one paragraph-formatting command, each paragraph's new
// head made by `change`.
template <class Change>
Result<bool> format_heads(Editor& ed, Change change) {
    ed.last_typed = NOTHING_TYPED;
    auto spans = ed.selected_paragraphs();
    const auto keep = ed.selection;
    return ed.run(history::StepKind::ParaFormat, false, [&](Tx& tx) -> Result<history::Selection> {
        for (const auto& s : spans) {
            TAVRINEL_LET(para, path::paragraph(tx.doc, s.para));
            // `change` edits a copy of the head. A paragraph whose head comes out equal gets no
            // operation.
            auto head = op::ParaHead::of(*para);
            auto changed = head;
            change(changed);
            if (changed != head) TAVRINEL_TRY(tx.apply(op::Op::SetParaHead{s.para, std::move(changed)}));
        }
        return keep;
    });
}

}  // namespace

Result<bool> Editor::set_para_props(const tm::ParaProps& props) {
    return format_heads(*this, [&](op::ParaHead& h) { h.props.overlay(props); });
}

Result<bool> Editor::set_para_style(std::optional<std::string> style) {
    // The style is copied and not moved, because this runs once for every selected paragraph. An
    // empty optional takes the paragraph's own style away.
    return format_heads(*this, [&](op::ParaHead& h) { h.style = style; });
}

Result<bool> Editor::set_alignment(tm::styles::Alignment align) {
    tm::ParaProps props;
    props.align = align;
    return set_para_props(props);
}

namespace story {

namespace {

namespace uni = tavrinel_unicode;

// Uppercase is Lu plus the few Other_Uppercase letters (Roman numerals,
// circled and squared capitals).
bool is_upper(char32_t c) {
    if ((c >= 0x2160 && c <= 0x216F) || (c >= 0x24B6 && c <= 0x24CF) || (c >= 0x1F130 && c <= 0x1F149) ||
        (c >= 0x1F150 && c <= 0x1F169) || (c >= 0x1F170 && c <= 0x1F189))
        return true;
    return uni::props::general_category(c) == uni::props::GeneralCategory::Lu;
}

char32_t single(char32_t c, bool upper) {
    std::u32string out;
    upper ? uni::casing::append_upper(out, c) : uni::casing::append_lower(out, c);
    // A mapping to none or several characters is dropped, which keeps the output as long as the
    // input.
    return out.size() == 1 ? out[0] : c;
}

bool ascii_alnum(char32_t c) {
    // Setting bit 0x20 folds ASCII capitals onto small letters: 'A' is 0x41 and becomes 0x61. One
    // range test then serves both.
    return (c >= U'0' && c <= U'9') || ((c | 0x20) >= U'a' && (c | 0x20) <= U'z');
}

}  // namespace

std::u32string change_case(std::u32string_view text, std::uint8_t mode, bool sentence_start) {
    std::u32string out;
    out.reserve(text.size());
    // Both flags describe the position before the current character: it is mapped first, and the
    // flags are updated from it afterwards. Title case thus turns "ab-cd" into "Ab-Cd".
    bool word = true;
    bool sentence = sentence_start;
    for (char32_t c : text) {
        switch (mode) {
            case 1:
                out += single(c, false);
                break;
            case 2:
                out += single(c, true);
                break;
            case 3:
                out += single(c, word);
                break;
            case 4:
                out += single(c, !is_upper(c));
                break;
            // Sentence case, and also any mode number not listed above.
            default:
                if (!sentence)
                    out += single(c, false);
                else if (ascii_alnum(c) || uni::props::is_alphabetic(c))
                    out += single(c, true);
                else
                    out += c < 0xAA ? c : single(c, false);
        }
        // A letter or digit ends both states, so "3 dogs" at a sentence start keeps its small d.
        // Below 0xAA the only letters and digits are ASCII ones, so the property tables are asked
        // from there on.
        if (ascii_alnum(c) || (c >= 0xAA && (uni::props::is_alphabetic(c) || uni::props::is_numeric(c)))) {
            // Characters in neither branch leave `word` as it was, so the apostrophe in "don't"
            // does not capitalise the t.
            word = sentence = false;
        } else if (uni::props::is_white_space(c) || c == U'"' || c == U'(' || c == U'-' || c == U'/' || c == 0xAB ||
                   c == 0x2014) {
            word = true;
        }
        // `sentence` then stays set across spaces and quotes until a letter or digit arrives.
        if (c == U'.' || c == U'!' || c == U'?' || c == 0x2026) sentence = true;
    }
    return out;
}

}  // namespace story

}  // namespace tavrinel_edit::editor
