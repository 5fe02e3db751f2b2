/*
 * Turns one paragraph into boxes by cutting its inlines into pieces at page and column breaks and
 * handing the pieces to finish_boxes. para_boxes resolves the properties and builds any list label
 * in a piece of its own, then Walker appends text, objects, floats and notes to the last piece,
 * and merge_label puts the label in front. Offsets in a piece are bytes into its text, so whatever
 * goes in front has to shift them. List counters and note numbers in ctx change along the way, so
 * paragraphs must come in document order.
 */
#include "tavrinel-layout/boxes/para_boxes.h"

#include <algorithm>

#include "tavrinel-layout/boxes/box_finishing.h"
#include "tavrinel-layout/boxes/math_fallback_text.h"
#include "tavrinel-layout/boxes/piece_lines.h"
#include "tavrinel-layout/context/flat_blocks.h"
#include "tavrinel-unicode/props.h"
#include "tavrinel-unicode/utf.h"

namespace tavrinel_layout::document {

namespace {

using tavrinel_text_model::Inline;
using tavrinel_text_model::RevisionKind;
using tavrinel_text_model::numbering::Numbered;
using tavrinel_text_model::numbering::Suffix;
namespace styles = tavrinel_text_model::styles;

constexpr Color INSERTED_COLOR = 0xB8860B;
constexpr Color DELETED_COLOR = 0xC00000;
// Crop amounts are parts of this whole: 25000 takes off a quarter.
constexpr std::int64_t CROP_WHOLE = 100000;
// Line spacing in percent never goes past a hundredfold.
constexpr std::uint32_t MAX_SPACING_PERCENT = 10000;

// a ÷ b rounded half away from zero, in 128 bits; none past 64.
std::optional<std::int64_t> div_round_wide(__int128 a, __int128 b) {
    // Division truncates toward zero, so half of b is added with the sign of a: 7 / 2 becomes 8 /
    // 2 = 4 and -7 / 2 becomes -8 / 2 = -4. This needs a positive b, which cropped_picture ensures
    // by returning early otherwise.
    const __int128 q = (a + (a < 0 ? -(b / 2) : b / 2)) / b;
    if (q > INT64_MAX || q < INT64_MIN) return std::nullopt;
    return static_cast<std::int64_t>(q);
}

// An unstyled paragraph answers with the default style's id, so it compares equal to one that
// names that style outright. The view points into the paragraph or the document and must not
// outlive them.
std::optional<std::string_view> style_key(const Ctx& ctx, const Paragraph& p) {
    if (p.style) return std::string_view(*p.style);
    if (const auto* d = ctx.doc.styles.default_para_style()) return std::string_view(d->id);
    return std::nullopt;
}

// The neighbour's level need not match the current one: an item at level 1 still counts beside one
// at level 0 of the same list. A level that the numbering does not define makes no list item.
bool list_neighbour(const Ctx& ctx, std::uint32_t num_id, const Paragraph& other) {
    const ResolvedPara rp = ctx.resolve_para_with(other.style, nullptr, other);
    return rp.numbering && rp.numbering->num_id == num_id &&
           ctx.numbering.level(rp.numbering->num_id, rp.numbering->level).has_value();
}

void apply_auto_list_spacing(const Ctx& ctx, ResolvedPara& rp, const Paragraph& p, const Paragraph* previous,
                             const Paragraph* next) {
    if (ctx.do_not_use_html_auto_spacing || !rp.numbering) return;
    const std::uint32_t id = rp.numbering->num_id;
    if (!ctx.numbering.level(id, rp.numbering->level)) return;
    if (previous && rp.space_before_auto && list_neighbour(ctx, id, *previous)) {
        // The space above goes when the paragraph itself asks for automatic space or shares its
        // style with the one before. Automatic space that is merely inherited, after an item of
        // another style, stays.
        if (p.props.space_before_auto.value_or(false) || style_key(ctx, p) == style_key(ctx, *previous))
            rp.space_before = Length{};
    }
    // No styles are compared on this side; a following item of the same list is enough.
    if (next && rp.space_after_auto && list_neighbour(ctx, id, *next)) rp.space_after = Length{};
}

// Start and End swap sides in right-to-left paragraphs, while Right and Center mean the same in
// both directions. Distribute is laid out as plain justification.
std::uint8_t line_align(styles::Alignment a, bool rtl) {
    using styles::Alignment;
    switch (a) {
        case Alignment::Center:
            return paragraph::ALIGN_CENTER;
        case Alignment::Right:
            return paragraph::ALIGN_RIGHT;
        case Alignment::Justify:
        case Alignment::Distribute:
            return paragraph::ALIGN_JUSTIFY;
        case Alignment::Start:
            return rtl ? paragraph::ALIGN_RIGHT : paragraph::ALIGN_LEFT;
        case Alignment::End:
            return rtl ? paragraph::ALIGN_LEFT : paragraph::ALIGN_RIGHT;
        default:
            return paragraph::ALIGN_LEFT;
    }
}

std::int32_t leader_char(styles::TabLeader leader) {
    switch (leader) {
        case styles::TabLeader::Dot:
            return U'.';
        case styles::TabLeader::Hyphen:
            return U'-';
        case styles::TabLeader::Underscore:
            return U'_';
        case styles::TabLeader::MiddleDot:
            return 0xB7;
        default:
            return -1;
    }
}

// The order of the items matters: fill, then text, then the straight outline edges, so the fill
// does not cover the text. An ellipse carries outline and fill in one item, which therefore comes
// before its text. Coordinates start at the shape's own corner; the items are moved into place
// later.
std::vector<PageItem> shape_items(const Ctx& ctx, const tavrinel_text_model::Shape& shape) {
    std::vector<PageItem> items;
    const Length w = shape.width, h = shape.height;
    const std::optional<Outline> outline =
        shape.line ? std::optional<Outline>(Outline{shape.line->width, shape.line->color}) : std::nullopt;
    const bool ellipse = shape.kind == tavrinel_text_model::ShapeKind::Ellipse;
    if (ellipse) {
        if (outline || shape.fill) items.push_back(Ellipse{outline, shape.fill, {}, {}, w, h});
    } else if (shape.fill) {
        items.push_back(Rect{{}, {}, w, h, *shape.fill});
    }
    if (!shape.blocks.empty()) {
        const auto& [left, top, right, bottom] = shape.insets;
        // Insets wider than the shape would give a negative width, so the text gets at least
        // MIN_CONTENT_WIDTH and may then run past the right edge.
        const std::int64_t inner = std::max<std::int64_t>(w.emu - left.emu - right.emu, MIN_CONTENT_WIDTH);
        FlatBlocks content = flat_blocks(ctx, shape.blocks, Length{inner});
        for (PageItem& item : content.items) {
            translate(item, left, top);
            items.push_back(std::move(item));
        }
    }
    if (!ellipse && outline) {
        // The frame is four bars lying inside the shape's box, at least 1 EMU thick: with a width
        // of 1000 and a line of 20 the right bar starts at 980.
        const std::int64_t lw = std::max<std::int64_t>(outline->width.emu, 1);
        const Color c = outline->color;
        items.push_back(Rect{{}, {}, w, Length{lw}, c});
        items.push_back(Rect{{}, Length{h.emu - lw}, w, Length{lw}, c});
        items.push_back(Rect{{}, {}, Length{lw}, h, c});
        items.push_back(Rect{Length{w.emu - lw}, {}, Length{lw}, h, c});
    }
    return items;
}

// A character style may bring a vertical alignment of its own, so its presence is enough to leave
// the properties alone.
CharProps superscript_unless_set(const CharProps& props) {
    CharProps out = props;
    if (!out.vert_align && !out.style) out.vert_align = styles::VertAlign::Superscript;
    return out;
}

// Appends go to piece(), the last element, so the vector must not be empty on entry. page_break
// grows it and can invalidate references, which is why piece() is asked anew instead of being
// kept.
struct Walker {
    const Ctx& ctx;
    const Paragraph& para;
    StyleId style;
    std::vector<Piece>& pieces;
    // Open tracked changes, innermost last. A page break does not reset them, so a change that
    // spans one goes on marking text in the next piece.
    std::vector<RevisionKind> revisions;
    bool started = false;

    Piece& piece() { return pieces.back(); }

    // The innermost open change decides the look: Insert and MoveTo underline, other kinds strike
    // through, and a colour set on the run itself wins over the revision colour. Tabs, fields and
    // note marks do not pass through here and get no such marking.
    void text_run(const Inline::Text& run, const CharProps& props) {
        if (revisions.empty()) return push_run(ctx, piece(), style, run.text, props);
        CharProps marked = props;
        const RevisionKind k = revisions.back();
        const bool inserted = k == RevisionKind::Insert || k == RevisionKind::MoveTo;
        (inserted ? marked.underline : marked.strike) = true;
        if (!marked.color) marked.color = inserted ? INSERTED_COLOR : DELETED_COLOR;
        push_run(ctx, piece(), style, run.text, marked);
    }

    // The break belongs to neither text: with a break at inline 4 the earlier piece ends there and
    // the next begins at inline 5. break_inline is set before the push, since piece() means the
    // new piece afterwards. A break at the very end still leaves an empty piece behind it.
    void page_break(std::size_t i, bool column) {
        piece().break_inline = i;
        Piece next;
        next.paragraph = &para;
        next.first_inline = i + 1;
        next.after_column_break = column;
        pieces.push_back(std::move(next));
        started = true;
    }

    void picture(const Inline::Picture& pic, const CharProps& props) {
        if (pic.width.emu < 1 || pic.height.emu < 1) return;
        std::vector<PageItem> items;
        if (pic.crop == std::array<std::int32_t, 4>{})
            items.push_back(Image{pic.media, {}, {}, pic.width, pic.height});
        else if (auto d = cropped_picture(pic.media, pic.width, pic.height, pic.crop))
            items.push_back(std::move(*d));
        // A crop that yields no drawing leaves the items empty, but the object is placed all the
        // same and keeps its room.
        place_object(ctx, piece(), style, props, pic.anchor, pic.width, pic.height, std::move(items));
    }

    void footnote(const Inline::NoteRef& ref, const CharProps& props) {
        // A reference without an id takes the number that note_box sets while it lays out the note
        // around it.
        std::uint32_t number = ctx.current_note;
        if (ref.id) {
            if (!ctx.footnotes.contains(*ref.id)) return;
            {
                const auto map = ctx.footnote_numbers.borrow();
                auto it = map->find(*ref.id);
                // A note gets its number when first met and keeps it in the map, so a repeated
                // reference shows the same one. A custom mark stores 0 and leaves the counter
                // alone: a plain, a custom and a plain note get 1, 0 and 2.
                if (it == map->end()) it = map->emplace(*ref.id, ref.custom_mark ? 0 : ++ctx.footnote_counter).first;
                number = it->second;
            }
            // Recorded before the mark is pushed, so the offset is that of the mark's first byte
            // and piece_lines attaches the note to the line where the mark starts.
            piece().notes.push_back({*ref.id, piece().text.size(), number});
        }
        if (ref.custom_mark || number == 0) return;
        push_run(ctx, piece(), style, std::to_string(number), superscript_unless_set(props));
    }

    void endnote(const Inline::NoteRef& ref, const CharProps& props) {
        std::uint32_t number = ctx.current_note;
        if (ref.id) {
            if (!ctx.endnotes.contains(*ref.id)) return;
            const auto order = ctx.endnote_order.borrow();
            auto it = std::ranges::find(*order, *ref.id);
            if (it == order->end()) {
                order->push_back(*ref.id);
                it = order->end() - 1;
            }
            // The number is the note's place in endnote_order, counted from 1: after ids 7 and 3,
            // a new 9 gets 3 and a second 7 gets 1 again. Nothing is added to the piece's notes,
            // so no note box hangs on the line.
            number = static_cast<std::uint32_t>(it - order->begin() + 1);
        }
        if (ref.custom_mark || number == 0) return;
        push_run(ctx, piece(), style, tavrinel_text_model::numbering::format_number(number, ctx.endnote_format),
                 superscript_unless_set(props));
    }

    void foreign(const tavrinel_text_model::Foreign& f, const CharProps& props) {
        using tavrinel_text_model::ForeignKind;
        if (f.kind == ForeignKind::Math) {
            const std::string text = math_fallback_text::of_fragment(f.xml);
            if (!text.empty()) push_run(ctx, piece(), style, text, props);
            return;
        }
        if (f.width.emu < 1 || f.height.emu < 1) return;
        std::vector<PageItem> items;
        // An Object shows its first non-external relation of an image type. Without one, and for
        // the other kinds, the box stays blank but keeps its size.
        if (f.kind == ForeignKind::Object) {
            const auto preview = std::ranges::find_if(
                f.rels, [](const auto& r) { return !r.external && r.rel_type.ends_with("image"); });
            if (preview != f.rels.end()) items.push_back(Image{preview->target, {}, {}, f.width, f.height});
        }
        place_object(ctx, piece(), style, props, f.anchor, f.width, f.height, std::move(items));
    }

    void field(const Inline::Field& fld, const CharProps& props) {
        const bool page = fld.kind == tavrinel_text_model::FieldKind::Page;
        // Kinds other than Page show the page count, and the flag records that this layout used
        // it.
        if (!page) ctx.page_count_shown = true;
        const std::string text =
            page ? tavrinel_text_model::numbering::format_number(ctx.page_number, ctx.page_number_format)
                 : std::to_string(ctx.page_count);
        push_run(ctx, piece(), style, text, props);
    }

    // Markers (fields, links, bookmarks, comments) carry no properties of their own.
    static const CharProps* props_of(const Inline& item) {
        return std::visit(
            [](const auto& v) -> const CharProps* {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, Inline::Shape>)
                    return &v.shape->props;
                else if constexpr (std::is_same_v<T, Inline::Foreign>)
                    return &v.foreign->props;
                else if constexpr (requires { v.props; })
                    return &v.props;
                else
                    return nullptr;
            },
            item.value);
    }

    void walk() {
        static const CharProps none;
        for (std::size_t i = 0; i < para.inlines.size(); ++i) {
            const Inline& item = para.inlines[i];
            const CharProps* own = props_of(item);
            // tp has to live as long as props is in use, since get() may refer to what it holds.
            const toc_style_context::TocProps tp = ctx.toc.props(para, i, own ? *own : none);
            const CharProps& props = tp.get();
            const std::size_t before = piece().text.size();
            started = false;
            if (const auto* t = item.as<Inline::Text>()) {
                text_run(*t, props);
            } else if (item.as<Inline::Tab>()) {
                push_run(ctx, piece(), style, "\t", props);
            } else if (const auto* b = item.as<Inline::Break>()) {
                if (b->kind == tavrinel_text_model::BreakType::Line)
                    push_run(ctx, piece(), style, "\u2028", props);
                else
                    page_break(i, b->kind == tavrinel_text_model::BreakType::Column);
            } else if (const auto* pic = item.as<Inline::Picture>()) {
                picture(*pic, props);
            } else if (const auto* fld = item.as<Inline::Field>()) {
                field(*fld, props);
            } else if (const auto* sh = item.as<Inline::Shape>()) {
                const auto& shape = *sh->shape;
                if (shape.width.emu >= 1 && shape.height.emu >= 1)
                    place_object(ctx, piece(), style, props, shape.anchor, shape.width, shape.height,
                                 shape_items(ctx, shape));
            } else if (const auto* ref = item.as<Inline::NoteRef>()) {
                ref->endnote ? endnote(*ref, props) : footnote(*ref, props);
            } else if (const auto* rs = item.as<Inline::RevisionStart>()) {
                revisions.push_back(rs->revision.kind);
            } else if (const auto* re = item.as<Inline::RevisionEnd>()) {
                // An end that does not match the innermost open change is ignored.
                if (!revisions.empty() && revisions.back() == re->kind) revisions.pop_back();
            } else if (const auto* fo = item.as<Inline::Foreign>()) {
                foreign(*fo->foreign, props);
            }
            // Maps the bytes an inline added back to its index; inlines that add none, such as
            // floats, get no segment. After a page break `before` measures the earlier piece, so
            // the comparison is skipped.
            if (!started && piece().text.size() > before)
                piece().segments.push_back({i, {before, piece().text.size()}, item.as<Inline::Text>() != nullptr});
        }
    }
};

// Covers the fields of a piece that hold text offsets: a 3-byte label turns a run over 0 to 5 into
// 3 to 8. A new field of that sort has to be added here.
void shift(Piece& p, std::size_t n) {
    for (PieceRun& r : p.runs) r.run.start += n, r.run.end += n;
    for (Highlight& h : p.highlights) h.start += n, h.end += n;
    for (PieceObject& o : p.objects) o.object.pos += n;
    for (PieceNote& note : p.notes) note.offset += n;
    for (TextSeg& s : p.segments) s.range.first += n, s.range.second += n;
}

template <class T>
void prepend(std::vector<T>& to, const std::vector<T>& front) {
    to.insert(to.begin(), front.begin(), front.end());
}

// Runs after the walk, because the label goes to the first piece with content, or to the last
// piece when none has any. The shift must come before the label's runs are prepended, or their own
// offsets, which already count from 0, would move too.
void merge_label(std::vector<Piece>& pieces, const Piece& label) {
    if (label.text.empty()) return;
    auto target = std::ranges::find_if(pieces, &Piece::has_content);
    Piece& p = target == pieces.end() ? pieces.back() : *target;
    shift(p, label.text.size());
    p.text.insert(0, label.text);
    prepend(p.runs, label.runs);
    prepend(p.highlights, label.highlights);
    prepend(p.segments, label.segments);
}

}  // namespace

std::optional<Drawing> cropped_picture(const std::string& media, Length width, Length height,
                                       const std::array<std::int32_t, 4>& crop) {
    const auto [l, t, r, b] = crop;
    // With left and right crops of 25000, dx is 50000: a box 1000 wide needs a full width of 2000
    // at offset -500, clipped back to the box. Negative crops push dx above the whole and leave
    // the picture smaller than its box.
    const std::int64_t dx = CROP_WHOLE - (std::int64_t{l} + r), dy = CROP_WHOLE - (std::int64_t{t} + b);
    if (dx <= 0 || dy <= 0) return std::nullopt;
    const auto full_w = div_round_wide(__int128{width.emu} * CROP_WHOLE, dx);
    const auto full_h = div_round_wide(__int128{height.emu} * CROP_WHOLE, dy);
    const auto off_x = div_round_wide(-__int128{width.emu} * l, dx);
    const auto off_y = div_round_wide(-__int128{height.emu} * t, dy);
    if (!full_w || !full_h || !off_x || !off_y) return std::nullopt;
    return Drawing{Picture{media, crop, false},
                   Affine{Length{*full_w}, {}, {}, Length{*full_h}, Length{*off_x}, Length{*off_y}},
                   Clip{{}, {}, width, height}};
}

paragraph::ParagraphStyle paragraph_style(const Ctx& ctx, const ResolvedPara& rp, Length width) {
    paragraph::ParagraphStyle s;
    for (const styles::TabStop& t : rp.tabs) {
        if (t.align == styles::TabAlign::Bar || t.align == styles::TabAlign::Clear) continue;
        s.tab_stops.push_back({t.pos, leader_char(t.leader), static_cast<std::uint8_t>(t.align)});
    }
    switch (rp.line.kind) {
        case styles::LineRule::Kind::Exact:
            s.spacing_rule = paragraph::EXACT, s.spacing_value = rp.line.height;
            break;
        case styles::LineRule::Kind::AtLeast:
            s.spacing_rule = paragraph::AT_LEAST, s.spacing_value = rp.line.height;
            break;
        default:
            s.spacing_rule = paragraph::PERCENT;
            // 240 means single spacing: 360 gives (36000 + 120) / 240 = 150 percent, and 276 gives
            // 115.
            s.spacing_factor = static_cast<std::uint32_t>(
                std::min<std::uint64_t>((std::uint64_t{rp.line.multiple} * 100 + 120) / 240, MAX_SPACING_PERCENT));
    }
    s.width = width;
    s.left_indent = rp.indent_left;
    s.right_indent = rp.indent_right;
    s.first_indent = rp.indent_first;
    s.default_tab = ctx.default_tab;
    s.optimal = false;
    s.hyphenate = ctx.auto_hyphenation;
    s.rtl = rp.bidi;
    s.skip_blank_runs = true;
    s.align = line_align(rp.align, rp.bidi);
    return s;
}

std::optional<std::string> outline_title(std::string_view text) {
    std::string spaced;
    spaced.reserve(text.size());
    bool in_space = false;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const char32_t c = tavrinel_unicode::utf::next_utf8(text, pos);
        // Skipping the object placeholder leaves in_space untouched, so blanks on both sides of it
        // still collapse into one.
        if (c == 0xFFFC) continue;
        if (tavrinel_unicode::props::is_white_space(c)) {
            in_space = true;
            continue;
        }
        // The space is written when the next visible character arrives, which keeps blanks off
        // both ends.
        if (in_space && !spaced.empty()) spaced += ' ';
        in_space = false;
        tavrinel_unicode::utf::append_utf8(spaced, c);
    }
    if (spaced.empty()) return std::nullopt;
    std::size_t chars = 0, cut = spaced.size();
    for (std::size_t at = 0; at < spaced.size();) {
        // Counts characters but cuts at a byte offset, so no UTF-8 sequence is split. A title of
        // exactly 120 characters ends the loop uncut.
        if (chars == MAX_OUTLINE_CHARS) {
            cut = at;
            break;
        }
        tavrinel_unicode::utf::next_utf8(spaced, at);
        ++chars;
    }
    if (cut == spaced.size()) return spaced;
    spaced.resize(cut);
    // Backs up to the last space if that keeps more than half the bytes: in 120 ASCII characters a
    // space at 110 is used, while one at 50 is not and the word is cut.
    if (const std::size_t space = spaced.rfind(' '); space != std::string::npos && space * 2 > spaced.size())
        spaced.resize(space);
    while (!spaced.empty() && spaced.back() == ' ') spaced.pop_back();
    return spaced + "\u2026";
}

void para_boxes(std::vector<ParaBox>& out, const Ctx& ctx, const Paragraph& para, Length width, bool border_top,
                bool border_bottom, const Paragraph* previous, const Paragraph* next) {
    const StyleId style = para.style ? StyleId(*para.style) : StyleId();
    ResolvedPara rp = ctx.resolve_para_with(style, nullptr, para);
    std::vector<Piece> pieces(1);
    pieces[0].paragraph = &para;
    Piece label;
    label.paragraph = &para;
    if (rp.numbering && rp.numbering->unnumbered) {
        // The level's indent without its label, and no count: the text
        // starts where the level's text does, the first line not hanging
        // back to where the label would be.
        if (auto level = ctx.numbering.level(rp.numbering->num_id, rp.numbering->level)) {
            level->para_props.indent_first = Length{0};
            const Numbered indent_only{std::move(*level), {}};
            rp = ctx.resolve_para_with(style, &indent_only, para);
        }
    } else if (rp.numbering) {
        // Moves the shared list counters on, so it must happen once per numbered paragraph; a
        // second call would put the following labels out of step.
        const std::optional<Numbered> marker =
            ctx.numberer.borrow()->next(ctx.numbering, rp.numbering->num_id, rp.numbering->level);
        if (marker) {
            rp = ctx.resolve_para_with(style, &*marker, para);
            if (!marker->label.empty()) {
                CharProps props = para.mark;
                props.overlay(marker->level.char_props);
                push_run(ctx, label, style, marker->label, props);
                if (marker->level.suffix == Suffix::Tab)
                    push_run(ctx, label, style, "\t", props);
                else if (marker->level.suffix == Suffix::Space)
                    push_run(ctx, label, style, " ", props);
                if (!label.text.empty()) label.segments.push_back({std::nullopt, {0, label.text.size()}, false});
            }
        }
    }
    // Has to follow the last resolve_para_with, which replaces rp as a whole and would bring the
    // automatic space back.
    apply_auto_list_spacing(ctx, rp, para, previous, next);
    const paragraph::ParagraphStyle line_style = paragraph_style(ctx, rp, width);

    Walker walker{ctx, para, style, pieces, {}, false};
    walker.walk();
    merge_label(pieces, label);

    const paragraph::TextRun mark_run = run_style_cs(ctx, style, para.mark, false).text_run();
    std::optional<std::string> title;
    // Levels 0 to 8 give a title. It is taken from the paragraph's own text, not from the pieces,
    // so the list label is not part of it.
    if (rp.outline_level && *rp.outline_level < 9) title = outline_title(para.text());
    finish_boxes(out, ctx, {pieces, rp, line_style, mark_run, para, title, border_top, border_bottom});
}

}  // namespace tavrinel_layout::document
