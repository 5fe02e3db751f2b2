/*
 * Flattens the inline elements of a paragraph into one list, where links, revisions and fields
 * become start and end markers around their content. read_inlines dispatches on element names and
 * recurses through wrappers; read_run resolves a run's properties and hands its children to
 * run_child or field_char. Complex fields spread over several runs, so their state lives on the
 * stack ctx.fields and elements have to be read in document order. That stack also decides,
 * through visible, whether content is emitted at all.
 */
#include "codec-ooxml/docx/inlines.h"

#include "codec-ooxml/docx/blocks.h"
#include "codec-ooxml/docx/drawing.h"
#include "codec-ooxml/docx/foreign.h"
#include "codec-ooxml/docx/ruby.h"
#include "codec-ooxml/docx/run_props.h"
#include "codec-ooxml/xml/numbers.h"
#include "tavrinel-base/ascii.h"
#include "tavrinel-text-model/symbol_stand_ins.h"
#include "tavrinel-text-model/symbols.h"
#include "tavrinel-unicode/utf.h"

namespace codec_ooxml::docx {

using namespace tavrinel_text_model;

namespace {

// An absent attribute reads as false, and the comparison is case-sensitive.
bool truthy(std::optional<std::string_view> v) {
    return v == "true" || v == "on" || v == "1";
}

// Content shows only if every open field is past its separator (phase 1) and is not a page field
// (kind 2). Instructions are thus hidden, and so is the stored result of a page number, which a
// single Field inline stands for. One hiding field hides everything nested in it. With no field
// open, all is visible.
bool visible(const Ctx& ctx) {
    for (const FieldState& f : ctx.fields)
        if (f.phase != 1 || f.kind != 2) return false;
    return true;
}

// Surrogates and values above 0x10FFFF have no UTF-8 form, so they must be refused before
// push_char.
bool valid_scalar(char32_t c) {
    return c < 0x110000 && !(c >= 0xD800 && c <= 0xDFFF);
}

CharProps first_rpr(const tavrinel_xml::Element& e) {
    const auto* rpr = e.find("w:rPr");
    return rpr ? char_props(rpr->children) : CharProps{};
}

// Goes through push_text so that a symbol or special hyphen joins neighbouring text of equal
// properties.
void push_char(std::vector<Inline>& out, char32_t c, const CharProps& props) {
    std::string s;
    tavrinel_unicode::utf::append_utf8(s, c);
    push_text(out, s, props);
}

// Both markers carry the same kind and id and are written even when nothing lies between them, so
// they stay paired. For moves the id doubles as move_id.
void revision(const tavrinel_xml::Element& e, RevisionKind kind, Ctx& ctx, std::vector<Inline>& out) {
    Revision r;
    r.kind = kind;
    r.id = std::string(e.attr("w:id").value_or(""));
    r.author = std::string(e.attr("w:author").value_or(""));
    if (const auto d = e.attr("w:date")) r.date = std::string(*d);
    if (kind == RevisionKind::MoveFrom || kind == RevisionKind::MoveTo) r.move_id = r.id;
    out.emplace_back(Inline::RevisionStart{r});
    read_inlines(e, ctx, out);
    out.emplace_back(Inline::RevisionEnd{kind, r.id});
}

// An external relationship wins and takes the anchor as its fragment: target T with anchor "a"
// gives "T#a". If there is no external match, the anchor alone makes a bookmark link.
void hyperlink(const tavrinel_xml::Element& e, Ctx& ctx, std::vector<Inline>& out) {
    std::optional<std::string> anchor;
    if (const auto a = e.attr("w:anchor"); a && !a->empty()) anchor = std::string(*a);
    std::optional<LinkTarget> target;
    if (const auto id = e.attr("r:id"); id && ctx.rels)
        for (const auto& rel : *ctx.rels)
            if (rel.identifier == *id) {
                // Targets stay verbatim whatever their scheme; whoever opens
                // a link checks it.
                if (rel.external)
                    target = LinkTarget{LinkTarget::Kind::Url, anchor ? rel.target + "#" + *anchor : rel.target};
                break;
            }
    if (!target && anchor) target = LinkTarget{LinkTarget::Kind::Bookmark, *anchor};
    // Links do not nest. Inside another link, in hidden content or without a target, the children
    // are read with no markers, so the text is kept.
    if (!target || ctx.in_hyperlink || !visible(ctx)) {
        read_inlines(e, ctx, out);
        return;
    }
    out.emplace_back(Inline::LinkStart{*target, std::string(e.attr("w:tooltip").value_or(""))});
    // Resetting to false below is correct because this point is reached only when the flag was
    // false. read_run consults the flag to drop link styles while the children are read.
    ctx.in_hyperlink = true;
    read_inlines(e, ctx, out);
    ctx.in_hyperlink = false;
    out.emplace_back(Inline::LinkEnd{});
}

void simple_field(const tavrinel_xml::Element& e, Ctx& ctx, std::vector<Inline>& out) {
    const auto instr = e.attr("w:instr");
    // A field without an instruction is treated as any other field, so its content is kept. For
    // page fields the stored result is not read; it would stand beside the live field.
    const uint8_t kind = instr ? field_kind(*instr) : 2;
    if (kind < 2) {
        out.emplace_back(Inline::Field{kind == 0 ? FieldKind::Page : FieldKind::NumPages, first_rpr(e)});
        return;
    }
    // The children are still read, since they may hold field characters that have to update
    // ctx.fields.
    if (!visible(ctx)) {
        read_inlines(e, ctx, out);
        return;
    }
    Inline::FieldStart start;
    start.code = std::string(instr.value_or(""));
    start.props = first_rpr(e);
    start.locked = truthy(e.attr("w:fldLock"));
    start.dirty = truthy(e.attr("w:dirty"));
    out.emplace_back(std::move(start));
    // A simple field has its instruction in an attribute, so the separator follows at once and the
    // children are the result. The sequence is the same as for a complex field.
    out.emplace_back(Inline::FieldSeparator{});
    read_inlines(e, ctx, out);
    out.emplace_back(Inline::FieldEnd{});
}

Inline field_start(const FieldState& f) {
    Inline::FieldStart start;
    start.code = f.instruction;
    start.props = f.props;
    start.locked = f.locked;
    start.dirty = f.dirty;
    return Inline(std::move(start));
}

// Moves the innermost field through its phases: "begin" pushes it in phase 0, where read_run
// gathers the instruction; "separate" starts the result in phase 1; "end" pops it. A field's
// markers go out at "separate", when its instruction is complete, rather than at "begin".
void field_char(const tavrinel_xml::Element& e, const CharProps& props, Ctx& ctx, std::vector<Inline>& out) {
    const auto type = e.attr("w:fldCharType");
    if (type == "begin") {
        FieldState f;
        f.props = props;
        f.locked = truthy(e.attr("w:fldLock"));
        f.dirty = truthy(e.attr("w:dirty"));
        // Has to be worked out before the push, or the field's own phase 0 would make it count as
        // hidden.
        f.hidden = !visible(ctx);
        ctx.fields.push_back(std::move(f));
    } else if (type == "separate") {
        // A separator with no open field, or a second one in the same field, is ignored.
        if (ctx.fields.empty() || ctx.fields.back().phase != 0) return;
        FieldState& f = ctx.fields.back();
        // Phase and kind are set even for a hidden field, because visible looks at every field on
        // the stack.
        f.phase = 1;
        f.kind = field_kind(f.instruction);
        if (f.hidden) return;
        // From here on kind hides the stored result, so the Field inline is the only trace of a
        // page field in the output. It takes the properties of the run holding the separator.
        if (f.kind < 2) {
            out.emplace_back(Inline::Field{f.kind == 0 ? FieldKind::Page : FieldKind::NumPages, props});
        } else {
            out.push_back(field_start(f));
            out.emplace_back(Inline::FieldSeparator{});
            f.emitted = true;
        }
    } else if (type == "end") {
        if (ctx.fields.empty()) return;
        FieldState f = std::move(ctx.fields.back());
        ctx.fields.pop_back();
        // FieldEnd goes out only if FieldStart did, which keeps the markers balanced for hidden
        // and page fields.
        if (f.emitted) {
            // The next case is a field that ended without a separator. Its kind was not set at
            // "separate", so it is worked out from the instruction, and the field is written with
            // an empty result.
            out.emplace_back(Inline::FieldEnd{});
        } else if (f.phase == 0 && !f.hidden && field_kind(f.instruction) == 2) {
            out.push_back(field_start(f));
            out.emplace_back(Inline::FieldSeparator{});
            out.emplace_back(Inline::FieldEnd{});
        }
    }
}

// Empty when the code is absent or not hexadecimal, or when the mapped value is no Unicode scalar;
// the caller then drops the symbol.
std::optional<char32_t> sym_char(const tavrinel_xml::Element& e) {
    const auto v = e.attr("w:char");
    if (!v) return std::nullopt;
    const auto code = numbers::hex32(*v);
    if (!code) return std::nullopt;
    const char32_t mapped = symbols::symbol_to_unicode(e.attr("w:font").value_or(""), *code);
    if (!valid_scalar(mapped)) return std::nullopt;
    return mapped;
}

// The object is kept whole as XML. Its drawing is read into a scratch list merely to learn size
// and anchor from the first picture, shape or kept element, and the list is then thrown away. With
// none of these, width and height stay at Length{} and there is no anchor.
void embedded_object(const tavrinel_xml::Element& e, const CharProps& props, Ctx& ctx, std::vector<Inline>& out) {
    std::vector<Inline> scratch;
    read_vml(e, props, ctx, scratch);
    Length width{}, height{};
    std::optional<Anchor> anchor;
    for (const Inline& i : scratch) {
        if (const auto* pic = i.as<Inline::Picture>()) {
            width = pic->width, height = pic->height, anchor = pic->anchor;
            break;
        }
        if (const auto* shape = i.as<Inline::Shape>()) {
            width = shape->shape->width, height = shape->shape->height, anchor = shape->shape->anchor;
            break;
        }
        if (const auto* kept = i.as<Inline::Foreign>()) {
            width = kept->foreign->width, height = kept->foreign->height, anchor = kept->foreign->anchor;
            break;
        }
    }
    if (auto f = foreign_of(e, ForeignKind::Object, ctx, width, height, anchor, props))
        out.emplace_back(Inline::Foreign{std::move(*f)});
}

// What the chosen branch of a run's mc:AlternateContent reads as. When that
// is kept XML, or nothing, the whole element is kept instead: written back
// bare, a canvas or a shape of a newer namespace makes readers that would
// have taken the fallback refuse the file.
void alternate_content(const tavrinel_xml::Element& e, const CharProps& props, Ctx& ctx, std::vector<Inline>& out) {
    const auto* branch = alternate_branch(e);
    if (!branch) return;
    // Marks where the branch's own output begins, so that only that output is inspected and, if
    // need be, withdrawn.
    const size_t first = out.size();
    if (const auto* d = branch->child("w:drawing"))
        read_drawing(*d, props, ctx, out);
    else if (const auto* v = branch->child("w:pict"))
        read_vml(*v, props, ctx, out);
    const Foreign* kept = nullptr;
    for (size_t i = first; i < out.size() && !kept; ++i)
        if (const auto* f = out[i].as<Inline::Foreign>()) kept = f->foreign.get();
    // One kept element among the results is enough to withdraw them all; only fully modelled
    // output stays.
    if (out.size() > first && !kept) return;
    // Copies kind, size and anchor now, since `kept` points into an inline that the resize below
    // destroys.
    const Foreign place = kept ? Foreign{kept->kind, {}, {}, kept->width, kept->height, kept->anchor, {}} : Foreign{};
    out.resize(first);
    if (auto f = foreign_of(e, place.kind, ctx, place.width, place.height, place.anchor, props))
        out.emplace_back(Inline::Foreign{std::move(*f)});
}

// The base as ordinary runs between the kept guide and the end of the base.
void read_ruby(const tavrinel_xml::Element& e, const CharProps& props, Ctx& ctx, std::vector<Inline>& out) {
    // The guide is a copy of the element without its base. The base is read as normal inlines
    // instead, so its text is not stored twice.
    tavrinel_xml::Element guide(e.name);
    guide.attrs = e.attrs;
    for (const auto& n : e.children)
        if (const auto* c = n.element(); !c || c->name != "w:rubyBase") guide.children.push_back(n);
    auto f = foreign_of(guide, ForeignKind::Other, ctx, Length{}, Length{}, std::nullopt, props);
    const bool kept = f.has_value();
    if (kept) out.emplace_back(Inline::Foreign{std::move(*f)});
    if (const auto* base = e.child("w:rubyBase")) read_inlines(*base, ctx, out);
    // A guide that could not be kept leaves its base as plain text, with no
    // end to close.
    if (kept) out.emplace_back(Inline::Foreign{ruby::end_mark()});
}

// Turns one child of a run into inlines. Names not listed add nothing. read_run calls this only
// while content is visible, so there is no check here.
void run_child(const tavrinel_xml::Element& c, const CharProps& props, std::optional<std::string_view> symbol_font,
               Ctx& ctx, std::vector<Inline>& out) {
    const std::string_view name = c.name;
    if (name == "w:t" || name == "w:delText") {
        // After trimming, text of white space alone becomes empty, and push_text then adds
        // nothing.
        std::string text = c.text();
        // Without xml:space="preserve" white space at either end is layout of
        // the markup, not content: Word and LibreOffice drop it.
        if (c.attr("xml:space") != "preserve")
            if (const std::string_view kept = numbers::trim(text); kept.size() != text.size()) text = std::string(kept);
        if (!symbol_font) {
            push_text(out, text, props);
            return;
        }
        // Text in a symbol font holds codes of that font, so it is translated to the characters
        // they show before it is stored.
        push_text(out, map_symbols(text, *symbol_font), props);
    } else if (name == "w:tab") {
        out.emplace_back(Inline::Tab{props});
    } else if (name == "w:br" || name == "w:cr") {
        const auto type = c.attr("w:type");
        // "w:cr" is a line break whatever its type says, and so is "w:br" with a missing or
        // unknown type.
        const BreakType kind = name == "w:br" && type == "page"     ? BreakType::Page
                               : name == "w:br" && type == "column" ? BreakType::Column
                                                                    : BreakType::Line;
        out.emplace_back(Inline::Break{kind, props});
    } else if (name == "w:sym") {
        const auto ch = sym_char(c);
        if (!ch) return;
        const std::string_view font = c.attr("w:font").value_or("");
        const auto code = numbers::hex32(c.attr("w:char").value_or(""));
        // A code with no Unicode character stays private use, in the face that
        // draws it: the run's own face would show a letter or nothing.
        const char32_t kept = *ch >= 0xF020 && *ch <= 0xF0FF                                ? *ch
                              : *ch >= 0x20 && *ch <= 0xFF && symbols::is_symbol_font(font) ? *ch + 0xF000
                                                                                            : 0;
        // A code that was mapped to another character goes out in the run's own face. Unmapped,
        // 0x41 in a symbol font is kept as 0xF041 in that font, and 0xF0AB in any named font stays
        // 0xF0AB. Unmapped 0x41 in an ordinary font gives kept == 0 and is pushed as a plain "A".
        if (*ch != code || font.empty() || kept == 0) {
            push_char(out, *ch, props);
            return;
        }
        CharProps in_font = props;
        const std::string name(font);
        // All four slots get the same face, so the choice of slot for a private-use character
        // makes no difference.
        in_font.fonts = tavrinel_text_model::styles::FontSet{name, name, name, name};
        push_char(out, kept, in_font);
    } else if (name == "w:softHyphen") {
        push_char(out, 0x00AD, props);
    } else if (name == "w:noBreakHyphen") {
        push_char(out, 0x2011, props);
    } else if (name == "w:footnoteReference" || name == "w:endnoteReference") {
        Inline::NoteRef ref;
        if (const auto id = c.attr("w:id")) ref.id = std::string(*id);
        ref.custom_mark = truthy(c.attr("w:customMarkFollows"));
        ref.endnote = name == "w:endnoteReference";
        ref.props = props;
        out.emplace_back(std::move(ref));
    } else if (name == "w:footnoteRef" || name == "w:endnoteRef") {
        // This is the mark inside the note's own text. It refers to no other place, so no id is
        // set, unlike the reference above.
        Inline::NoteRef ref;
        ref.endnote = name == "w:endnoteRef";
        ref.props = props;
        out.emplace_back(std::move(ref));
    } else if (name == "w:commentReference") {
        // A comment reference without an id could not be tied to a comment and is dropped.
        if (const auto id = c.attr("w:id")) out.emplace_back(Inline::CommentRef{std::string(*id), props});
    } else if (name == "w:drawing") {
        read_drawing(c, props, ctx, out);
    } else if (name == "w:pict") {
        read_vml(c, props, ctx, out);
    } else if (name == "w:object") {
        embedded_object(c, props, ctx, out);
    } else if (name == "w:ruby") {
        read_ruby(c, props, ctx, out);
    } else if (name == "mc:AlternateContent") {
        alternate_content(c, props, ctx, out);
    }
}

}  // namespace

// Looks at the first word alone, ignoring case: " page \* MERGEFORMAT" gives "PAGE" and so 0. An
// empty instruction gives an empty word and so 2.
uint8_t field_kind(std::string_view instruction) {
    size_t pos = 0;
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (pos < instruction.size() && space(instruction[pos])) ++pos;
    size_t end = pos;
    while (end < instruction.size() && !space(instruction[end])) ++end;
    const std::string word = tavrinel_base::ascii::to_upper(instruction.substr(pos, end - pos));
    if (word == "PAGE") return 0;
    if (word == "NUMPAGES" || word == "SECTIONPAGES") return 1;
    return 2;
}

// Any inline in between, even a marker, stops the joining, so text never merges across the edge of
// a link, field or revision.
void push_text(std::vector<Inline>& out, std::string_view text, const CharProps& props) {
    if (text.empty()) return;
    if (!out.empty())
        if (auto* last = out.back().as<Inline::Text>(); last && last->props == props) {
            last->text += text;
            return;
        }
    out.emplace_back(Inline::Text{std::string(text), props});
}

void read_run(const tavrinel_xml::Element& r, Ctx& ctx, std::vector<Inline>& out) {
    const auto* rpr = r.child("w:rPr");
    CharProps props = rpr ? char_props(rpr->children) : CharProps{};
    // Inside a link, a character style listed in link_looks is dropped, while the run's other
    // properties stay.
    if (ctx.in_hyperlink && props.style && ctx.shared && ctx.shared->link_looks.contains(*props.style))
        props.style.reset();
    // A view into a string owned by `props`, so props.fonts must not change while the children are
    // read. The ASCII face decides; the high ANSI face counts only when that is absent.
    std::optional<std::string_view> symbol_font;
    if (props.fonts) {
        const auto& f = *props.fonts;
        const std::optional<std::string>& name = f.ascii ? f.ascii : f.high_ansi;
        if (name) {
            // Matches any face whose name contains one of the words, such as "Wingdings 2".
            const std::string lower = tavrinel_base::ascii::to_lower(*name);
            if (lower.find("symbol") != std::string::npos || lower.find("wingdings") != std::string::npos)
                symbol_font = *name;
        }
    }
    for (const auto& c : r.elements()) {
        if (c.name == "w:instrText" || c.name == "w:delInstrText") {
            // Only the innermost field still in phase 0 takes instruction text. The size is
            // checked before appending, so the piece that crosses the limit is kept whole and
            // later ones are ignored.
            if (!ctx.fields.empty() && ctx.fields.back().phase == 0 &&
                ctx.fields.back().instruction.size() <= MAX_INSTRUCTION_BYTES)
                ctx.fields.back().instruction += c.text();
        } else if (c.name == "w:fldChar") {
            // Handled before the visibility test: the characters that separate or end a hiding
            // field arrive while content is hidden, and skipping them would hide the rest for
            // good.
            field_char(c, props, ctx, out);
        } else if (visible(ctx)) {
            run_child(c, props, symbol_font, ctx, out);
        }
    }
}

// Elements not named here are skipped together with their content. Wrappers recurse with the same
// `out`, so nesting in the markup leaves no trace but the markers.
void read_inlines(const tavrinel_xml::Element& e, Ctx& ctx, std::vector<Inline>& out) {
    for (const auto& c : e.elements()) {
        const std::string_view name = c.name;
        if (name == "w:r")
            read_run(c, ctx, out);
        else if (name == "w:ins")
            revision(c, RevisionKind::Insert, ctx, out);
        else if (name == "w:del")
            revision(c, RevisionKind::Delete, ctx, out);
        else if (name == "w:moveFrom")
            revision(c, RevisionKind::MoveFrom, ctx, out);
        else if (name == "w:moveTo")
            revision(c, RevisionKind::MoveTo, ctx, out);
        else if (name == "w:hyperlink")
            hyperlink(c, ctx, out);
        else if (name == "w:fldSimple")
            simple_field(c, ctx, out);
        else if (name == "w:bookmarkStart" || name == "w:bookmarkEnd" || name == "w:commentRangeStart" ||
                 name == "w:commentRangeEnd") {
            // Comparing addresses limits this to bookmarks directly under the paragraph, not those
            // in a link or revision. It is set before the visibility test, so a hidden bookmark
            // counts too.
            if (&e == ctx.paragraph && name == "w:bookmarkStart") ctx.paragraph_starts = true;
            if (!visible(ctx)) continue;
            if (append_range_marker(c, out)) ctx.shared->observations.start(c);
        } else if (name == "m:oMath" || name == "m:oMathPara") {
            if (!visible(ctx)) continue;
            if (auto f = foreign_of(c, ForeignKind::Math, ctx, Length{}, Length{}, std::nullopt, CharProps{}))
                out.emplace_back(Inline::Foreign{std::move(*f)});
        } else if (name == "w:smartTag" || name == "w:customXml" || name == "w:bdo" || name == "w:dir") {
            // These wrappers are transparent: their own properties are not kept, but their
            // children are read in place.
            read_inlines(c, ctx, out);
        } else if (name == "w:sdt") {
            if (const auto* content = c.child("w:sdtContent")) read_inlines(*content, ctx, out);
        } else if (name == "mc:AlternateContent") {
            // The chosen branch holds inline elements here, so it is read like any wrapper;
            // without a branch nothing is added.
            if (const auto* branch = alternate_branch(c)) read_inlines(*branch, ctx, out);
        }
    }
}

}  // namespace codec_ooxml::docx
