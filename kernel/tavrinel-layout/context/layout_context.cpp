/*
 * Holds what a layout pass shares and turns text with character properties into styled runs. The
 * context copies the document's settings, with defaults for absent ones, and resolves properties
 * through one cascade, under the table style on top of the table_styles stack. push_run resolves
 * the properties once, cuts the text into script segments, derives a style for each and appends
 * text, runs and highlights to the piece. The document and the font store are held by reference
 * and must outlive the context.
 */
#include "tavrinel-layout/context/layout_context.h"

#include "tavrinel-base/ascii.h"
#include "tavrinel-text-model/symbol_stand_ins.h"
#include "tavrinel-unicode/casing.h"
#include "tavrinel-unicode/props.h"
#include "tavrinel-unicode/utf.h"

namespace tavrinel_layout::document {

namespace {

// (v × num ± 50) / 100 with the sign of v: a percentage rounded half away from zero.
std::int64_t percent(std::int64_t v, std::int64_t num) {
    // Integer division truncates toward zero, so the half has to carry the sign of the product: 25
    // at 2 percent is (50 + 50) / 100 = 1, and -25 gives -1.
    const std::int64_t p = v * num;
    return (p + (p < 0 ? -50 : 50)) / 100;
}

}  // namespace

Ctx::Ctx(const tavrinel_text_model::Document& d, const font::FontStore& f, toc_style_context::TocStyleContext t)
    : toc(std::move(t)),
      default_tab(d.settings.default_tab),
      fonts(f),
      doc(d),
      numbering(d.numbering),
      footnotes(d.footnotes),
      endnotes(d.endnotes),
      fallback_font(f.find("Liberation Serif", false, false).value_or(0)),
      compat_mode(d.settings.compat_mode.value_or(DEFAULT_COMPAT_MODE)),
      endnote_format(d.settings.endnote_format.value_or(NumFormat::LowerRoman)),
      do_not_use_html_auto_spacing(d.settings.do_not_use_html_auto_spacing.value_or(false)),
      suppress_spacing_at_page_breaks(d.settings.suppress_spacing_before_after_page_break.value_or(false)),
      split_page_break_and_mark(d.settings.split_page_break_and_paragraph_mark.value_or(false)),
      auto_hyphenation(d.settings.auto_hyphenation.value_or(false)) {
    // Done in the constructor so that the cascade knows the style sheet before the first property
    // is resolved.
    cascade_.borrow()->sync(d.styles);
}

// An entry without a value on top of the stack means a table with no style; it hides the style of
// an outer table instead of falling through to it.
std::optional<std::string> Ctx::table_style() const {
    const auto stack = table_styles.borrow();
    if (stack->empty()) return std::nullopt;
    return stack->back();
}

ResolvedChar Ctx::resolve_char(StyleId para_style, const CharProps& direct) const {
    const std::optional<std::string> table = table_style();
    return cascade_.borrow()->resolve_char_in(table ? StyleId(*table) : StyleId(), para_style, direct);
}

ResolvedPara Ctx::resolve_para_with(StyleId para_style, const tavrinel_text_model::numbering::Numbered* marker,
                                    const Paragraph& paragraph) const {
    const std::optional<std::string> table = table_style();
    ResolvedPara rp = cascade_.borrow()->resolve_para_in(table ? StyleId(*table) : StyleId(), para_style,
                                                         marker ? &marker->level.para_props : nullptr, paragraph.props);
    // Applied after the cascade, because only its result tells whether the spacing is still
    // automatic; explicit spacing is left as resolved.
    if (do_not_use_html_auto_spacing) {
        if (rp.space_before_auto) rp.space_before = Length{FIXED_AUTO_BEFORE};
        if (rp.space_after_auto) rp.space_after = Length{FIXED_AUTO_AFTER};
    }
    return rp;
}

// The table's own id is returned without checking that the sheet has such a style.
std::optional<std::string> Ctx::table_style_id(const tavrinel_text_model::Table& table) const {
    if (table.style) return table.style;
    if (const auto* style = doc.styles.default_table_style()) return style->id;
    return std::nullopt;
}

font::FontId Ctx::run_face(std::string_view family, bool bold, bool italic) const {
    // Past this many names a hostile document only costs the search each time.
    constexpr std::size_t MAX_KEPT = 64;
    // The key is the requested name, not the face found, so a family that had to be replaced is
    // also answered from here the next time.
    for (const FaceChoice& c : faces_)
        if (c.bold == bold && c.italic == italic && c.family == family) return c.font;
    // The three searches keep the bold and italic asked for. The final fallback was looked up as a
    // regular face, so these can be lost there.
    auto found = fonts.find(family, bold, italic);
    if (!found) found = fonts.find(font::generic_family(family), bold, italic);
    if (!found) found = fonts.find("Liberation Serif", bold, italic);
    const font::FontId font = found.value_or(fallback_font);
    if (faces_.size() < MAX_KEPT) faces_.push_back({std::string(family), bold, italic, font});
    return font;
}

paragraph::TextRun RunStyle::text_run(std::size_t start, std::size_t end) const {
    return {lang, size, rise, font, kern, start, end, symbol_font};
}

RunStyle run_style_of(const Ctx& ctx, const ResolvedChar& rc, Script script) {
    // Complex-script text, and all of a right-to-left run, take the _cs size, bold and italic.
    const bool cs = script == Script::Complex || rc.rtl;
    // The family follows the script alone, while size, bold and italic also follow direction:
    // Latin letters in a right-to-left run keep rc.font but take size_cs.
    const std::string& family = script == Script::Complex    ? rc.cs_face()
                                : script == Script::EastAsia ? rc.east_asia_face()
                                : script == Script::HighAnsi ? rc.high_ansi_face()
                                                             : rc.font;
    const Length size = cs ? rc.size_cs : rc.size;
    const bool bold = cs ? rc.bold_cs : rc.bold, italic = cs ? rc.italic_cs : rc.italic;
    const std::int64_t unscaled = size.emu;
    RunStyle s;
    s.lang = rc.lang;
    s.size = size;
    std::int64_t rise = 0;
    using tavrinel_text_model::styles::VertAlign;
    if (rc.vert_align == VertAlign::Superscript || rc.vert_align == VertAlign::Subscript) {
        // Size and rise both come from the unscaled size. At 12 pt, 152400 EMU, the text shrinks
        // to 88392; a superscript rises 50292 and a subscript drops 12192. An explicit position is
        // added on top.
        s.size = Length{percent(unscaled, 58)};
        rise = rc.vert_align == VertAlign::Superscript ? percent(unscaled, 33) : -percent(unscaled, 8);
    }
    s.rise = Length{rise + rc.position.emu};
    s.font = ctx.run_face(family, bold, italic);
    // Installed, the symbol font draws its own codes; else its stand-ins do,
    // never the face that took its place.
    if (const std::uint8_t id = tavrinel_text_model::symbols::symbol_font_id(family)) {
        const font::FontFace* face = ctx.fonts.face(s.font);
        if (!face || !tavrinel_base::ascii::equal_fold(face->family, family)) s.symbol_font = id;
    }
    // The threshold is in half-points of 6350 EMU: a value of 24 needs 152400 EMU, or 12 pt. The
    // unscaled size is compared, so a superscript kerns like the text around it. Zero turns
    // kerning off.
    s.kern = rc.kern && *rc.kern != 0 && unscaled >= std::int64_t{*rc.kern} * 6350;
    s.color = rc.color.value_or(0);
    s.underline = rc.underline;
    s.strike = rc.strike;
    s.hidden = rc.hidden;
    s.caps = rc.caps;
    return s;
}

// Chooses between two slots only; the East Asian and high ANSI faces are not reached from here.
RunStyle run_style_cs(const Ctx& ctx, StyleId para_style, const CharProps& props, bool complex) {
    return run_style_of(ctx, ctx.resolve_char(para_style, props), complex ? Script::Complex : Script::Ascii);
}

bool complex_char(char32_t c) {
    return (c >= 0x0590 && c <= 0x0DFF) || (c >= 0x0E00 && c <= 0x0FFF) || (c >= 0x1780 && c <= 0x17FF) ||
           (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF);
}

bool east_asian_char(char32_t c) {
    struct Range {
        char32_t first, last;
    };
    // Hangul Jamo; radicals to Yi; Hangul syllables; compatibility
    // ideographs; vertical and compatibility forms; full- and half-width
    // forms; the supplementary ideograph planes.
    static constexpr Range RANGES[] = {
        {0x1100, 0x11FF}, {0x2E80, 0xA4CF}, {0xA960, 0xA97F}, {0xAC00, 0xD7FF},   {0xF900, 0xFAFF},
        {0xFE10, 0xFE1F}, {0xFE30, 0xFE4F}, {0xFF00, 0xFFEF}, {0x20000, 0x3FFFF},
    };
    for (const Range& r : RANGES)
        if (c >= r.first && c <= r.last) return true;
    return false;
}

// The complex and East Asian ranges do not overlap, so the order of those two tests is free. What
// remains above ASCII is HighAnsi, such as U+00E9.
Script script_of(char32_t c) {
    if (c < 0x80) return Script::Ascii;
    if (complex_char(c)) return Script::Complex;
    if (east_asian_char(c)) return Script::EastAsia;
    return Script::HighAnsi;
}

namespace {

// Complex-script characters are strong even when they are digits or marks. East Asian punctuation
// is not alphabetic, so it stays with the text before it.
bool strong_char(char32_t c) {
    if (complex_char(c)) return true;
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
    return c > 0xA9 && tavrinel_unicode::props::is_alphabetic(c);
}

struct ScriptSegment {
    std::size_t start = 0, end = 0;
    Script script = Script::Ascii;
};

bool ascii_letter(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Splits only at strong characters of another script, so one script is one
// segment and spaces and punctuation go with the text before them.
std::vector<ScriptSegment> script_segments(std::string_view text) {
    std::vector<ScriptSegment> out;
    std::size_t pos = 0;
    while (pos < text.size()) {
        // ASCII that is no letter never starts a segment after the first.
        if (!out.empty() && static_cast<unsigned char>(text[pos]) < 0x80) {
            // An ASCII segment takes in the whole ASCII stretch; another one stops at the first
            // ASCII letter, which opens a new segment. For "é, a" the first segment covers bytes 0
            // to 4 with the comma and space, and the letter starts the next at 4.
            const bool ascii = out.back().script == Script::Ascii;
            while (pos < text.size() && static_cast<unsigned char>(text[pos]) < 0x80 &&
                   (ascii || !ascii_letter(static_cast<unsigned char>(text[pos]))))
                ++pos;
            out.back().end = pos;
            if (pos < text.size() && static_cast<unsigned char>(text[pos]) < 0x80) {
                const std::size_t at = pos++;
                out.push_back({at, pos, Script::Ascii});
            }
            continue;
        }
        const std::size_t at = pos;
        const char32_t c = tavrinel_unicode::utf::next_utf8(text, pos);
        const Script script = script_of(c);
        // The first character opens a segment even when it is weak, so a leading space or digit is
        // Ascii and stays apart from a following letter of another script.
        if (out.empty() || (strong_char(c) && script != out.back().script))
            out.push_back({at, pos, script});
        else
            out.back().end = pos;
    }
    // Callers get at least one segment; push_run skips this empty one.
    if (out.empty()) out.push_back({0, 0, Script::Ascii});
    return out;
}

}  // namespace

void push_run(const Ctx& ctx, Piece& piece, StyleId para_style, std::string_view text, const CharProps& props) {
    // Resolved once: the highlight and every segment's style come from the same cascade.
    const ResolvedChar resolved = ctx.resolve_char(para_style, props);
    // Complex-script text stays a run of its own, as it always was.
    std::optional<std::pair<RunStyle, bool>> last;
    for (const ScriptSegment& seg : script_segments(text)) {
        if (seg.start == seg.end) continue;
        const RunStyle style = run_style_of(ctx, resolved, seg.script);
        if (style.hidden) continue;
        const std::string_view part = text.substr(seg.start, seg.end - seg.start);
        // Offsets are taken from the piece's text around the append, not from the source, because
        // upper-casing can change the byte length: the dotless i shrinks from two bytes to one.
        const std::size_t start = piece.text.size();
        if (style.caps)
            piece.text += tavrinel_unicode::casing::to_upper_utf8(part);
        else
            piece.text += part;
        const std::size_t end = piece.text.size();
        const bool complex = seg.script == Script::Complex;
        // last is set only after a push in this call, so back() is this call's own run and
        // highlight. Runs from an earlier call are not extended, even when their style is equal.
        if (last && last->first == style && last->second == complex) {
            piece.runs.back().run.end = end;
            if (resolved.highlight) piece.highlights.back().end = end;
            continue;
        }
        if (resolved.highlight) piece.highlights.push_back({start, end, *resolved.highlight});
        piece.runs.push_back({style.text_run(start, end), style.color, style.underline, style.strike});
        last = {style, complex};
    }
}

}  // namespace tavrinel_layout::document
