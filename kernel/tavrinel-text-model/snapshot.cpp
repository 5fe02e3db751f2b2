/*
 * Writes the document model into a byte snapshot and reads it back, through one Wire
 * specialisation per type. A record is its fields one after another, with no names added here, so
 * put and take have to walk the same list in the same order; a variant puts a tag ahead of its
 * alternative's fields. Control runs from the document record down through sections, blocks and
 * inlines, and enters blocks again through table cells and shapes. A failed read is passed up as
 * an error in place of a partly filled value. Reordering a field list or a variant's alternatives
 * changes what already stored bytes mean.
 */
#include "tavrinel-text-model/snapshot.h"

#include "tavrinel-base/try.h"

namespace tavrinel_wire {

namespace styles = text_model::styles;
namespace numbering = text_model::numbering;
namespace properties = text_model::properties;
using text_model::Inline;

// Records: the fields back to back in declaration order. Each record's put
// and take list the same fields; the field order is the snapshot order.
#define RECORD(T, FIELDS)                                                                   \
    void Wire<T>::put(const T& v, Bytes& out) {                                             \
        auto fields = [](const T& x) { return std::tie FIELDS; };                           \
        std::apply([&](const auto&... f) { put_all(out, f...); }, fields(v));               \
    }                                                                                       \
    Result<T> Wire<T>::take(Reader& r) {                                                    \
        T v;                                                                                \
        auto fields = [](T& x) { return std::tie FIELDS; };                                 \
        TAVRINEL_TRY(std::apply([&](auto&... f) { return take_all(r, f...); }, fields(v))); \
        return v;                                                                           \
    }

// The nested kinds are specialised ahead of the records that carry them, because C++ wants an
// explicit specialisation declared before the first use that would instantiate it.
template <>
struct Wire<styles::LineRule::Kind> : EnumWire<styles::LineRule::Kind, 3> {};
template <>
struct Wire<styles::FrameHeight::Kind> : EnumWire<styles::FrameHeight::Kind, 2> {};
template <>
struct Wire<text_model::LinkTarget::Kind> : EnumWire<text_model::LinkTarget::Kind, 2> {};

// The fields of each inline variant travel as a record after its tag.
#define INLINE_VARIANT(T)                                \
    template <>                                          \
    struct Wire<Inline::T> {                             \
        static void put(const Inline::T& v, Bytes& out); \
        static Result<Inline::T> take(Reader& r);        \
    };
// These lines only declare put and take; the RECORD lines for the same names further down define
// them. A new inline alternative with fields needs both, while one without fields needs neither
// and goes into NO_FIELDS instead.
INLINE_VARIANT(Text)
INLINE_VARIANT(Tab)
INLINE_VARIANT(Break)
INLINE_VARIANT(Picture)
INLINE_VARIANT(Field)
INLINE_VARIANT(Shape)
INLINE_VARIANT(NoteRef)
INLINE_VARIANT(FieldStart)
INLINE_VARIANT(LinkStart)
INLINE_VARIANT(BookmarkStart)
INLINE_VARIANT(BookmarkEnd)
INLINE_VARIANT(CommentStart)
INLINE_VARIANT(CommentEnd)
INLINE_VARIANT(RevisionStart)
INLINE_VARIANT(RevisionEnd)
INLINE_VARIANT(CommentRef)
INLINE_VARIANT(Foreign)
#undef INLINE_VARIANT

// ---- Character and paragraph properties ----

RECORD(styles::FontSet,
       (x.ascii, x.high_ansi, x.east_asian, x.complex, x.theme, x.theme_high_ansi, x.theme_east_asian, x.theme_complex))
RECORD(styles::Border, (x.width, x.color, x.space))
RECORD(styles::ParaBorders, (x.top, x.bottom, x.left, x.right))
RECORD(styles::TableBorders, (x.top, x.left, x.bottom, x.right, x.inside_h, x.inside_v))
RECORD(styles::CellMargins, (x.top, x.left, x.bottom, x.right))
RECORD(styles::TabStop, (x.pos, x.align, x.leader))
RECORD(styles::FrameHeight, (x.kind, x.value))
RECORD(styles::Frame,
       (x.width, x.height, x.rel_x, x.rel_y, x.x, x.y, x.align_x, x.align_y, x.wrap, x.h_space, x.v_space, x.drop_cap))
RECORD(styles::NumRef, (x.num_id, x.level, x.unnumbered))
RECORD(styles::CharProps, (x.fonts, x.size, x.kern, x.bold, x.italic, x.underline, x.strike, x.caps, x.hidden, x.color,
                           x.highlight, x.lang, x.lang_east_asia, x.lang_bidi, x.style, x.vert_align, x.position, x.rtl,
                           x.size_cs, x.bold_cs, x.italic_cs))
RECORD(styles::ParaProps,
       (x.align, x.indent_left, x.indent_right, x.indent_first, x.space_before, x.space_after, x.space_before_auto,
        x.space_after_auto, x.line, x.keep_next, x.page_break_before, x.bidi, x.tabs, x.numbering, x.contextual_spacing,
        x.borders, x.shading, x.outline_level, x.keep_lines, x.widow_control, x.frame))

void Wire<styles::LineRule>::put(const styles::LineRule& v, Bytes& out) {
    // The kind goes first because take has to know it before it can tell which value follows. Just
    // one of multiple and height is written; the other is lost.
    tavrinel_wire::put(out, v.kind);
    if (v.kind == styles::LineRule::Kind::Auto)
        tavrinel_wire::put(out, v.multiple);
    else
        tavrinel_wire::put(out, v.height);
}

// Mirrors put: the kind read first decides whether the next bytes are a multiple or a height.
// Testing for anything but Auto here, or adding a kind with a value of its own, has to be done in
// both methods, or every field after the rule is read from the wrong place.
Result<styles::LineRule> Wire<styles::LineRule>::take(Reader& r) {
    styles::LineRule v;
    TAVRINEL_TRY(take_all(r, v.kind));
    if (v.kind == styles::LineRule::Kind::Auto) {
        // The height is not in the snapshot for this kind, so it stays as a new LineRule has it.
        TAVRINEL_TRY(take_all(r, v.multiple));
    } else {
        // A height rule comes back with multiple 0, whatever it held when it was written and
        // whatever a new LineRule starts with. Two rules that differ only in this unused member
        // are therefore equal in it once read back.
        v.multiple = 0;
        TAVRINEL_TRY(take_all(r, v.height));
    }
    return v;
}

// ---- Styles ----

RECORD(styles::Style, (x.id, x.name, x.kind, x.based_on, x.next, x.para_props, x.char_props, x.is_default,
                       x.table_borders, x.cell_margins, x.cant_split))
RECORD(styles::ThemeFonts, (x.major_latin, x.minor_latin, x.major_east_asia, x.minor_east_asia, x.major_cs, x.minor_cs,
                            x.major_scripts, x.minor_scripts))
RECORD(styles::StyleSheet, (x.styles, x.para_defaults, x.char_defaults, x.theme_fonts))

// ---- Preserved ODF fields ----

RECORD(text_model::fields::OdfField, (x.kind, x.attrs, x.children))

// ---- Inline content ----

RECORD(text_model::LinkTarget, (x.kind, x.text))
RECORD(text_model::Revision, (x.kind, x.id, x.author, x.date, x.move_id))
RECORD(text_model::Anchor,
       (x.rel_x, x.x, x.align_x, x.rel_y, x.y, x.align_y, x.behind, x.wrap, x.dist_top, x.dist_bottom))
RECORD(text_model::Shape, (x.kind, x.width, x.height, x.anchor, x.fill, x.line, x.insets, x.blocks, x.props))
RECORD(text_model::ForeignRel, (x.id, x.rel_type, x.target, x.external))
RECORD(text_model::Foreign, (x.kind, x.xml, x.rels, x.width, x.height, x.anchor, x.props))

// The fields of each inline variant, in snapshot order.
RECORD(Inline::Text, (x.text, x.props))
RECORD(Inline::Tab, (x.props))
RECORD(Inline::Break, (x.kind, x.props))
RECORD(Inline::Picture, (x.media, x.width, x.height, x.crop, x.alt, x.props, x.anchor))
RECORD(Inline::Field, (x.kind, x.props))
RECORD(Inline::Shape, (x.shape))
RECORD(Inline::NoteRef, (x.id, x.props, x.custom_mark, x.endnote))
RECORD(Inline::FieldStart, (x.code, x.odf, x.props, x.locked, x.dirty))
RECORD(Inline::LinkStart, (x.target, x.tooltip))
RECORD(Inline::BookmarkStart, (x.id, x.name))
RECORD(Inline::BookmarkEnd, (x.id))
RECORD(Inline::CommentStart, (x.id))
RECORD(Inline::CommentEnd, (x.id))
RECORD(Inline::RevisionStart, (x.revision))
RECORD(Inline::RevisionEnd, (x.kind, x.id))
RECORD(Inline::CommentRef, (x.id, x.props))
RECORD(Inline::Foreign, (x.foreign))

namespace {

// The alternatives that are a bare tag in the snapshot. Both put_variant and take_alternative ask
// this one constant, so writer and reader agree on which tags have nothing after them. Giving one
// of these types a field means removing it here and adding its Wire specialisation, or the field
// is silently left out.
template <class T>
constexpr bool NO_FIELDS = std::is_same_v<T, Inline::FieldSeparator> || std::is_same_v<T, Inline::FieldEnd> ||
                           std::is_same_v<T, Inline::LinkEnd>;

// Turns the tag, known only at run time, into a type known at compile time by trying the
// alternatives in order from I. Tag 2, for instance, passes over I = 0 and I = 1, and at I = 2
// reads that alternative's type and builds the variant from it.
template <class Variant, std::size_t I = 0>
Result<Variant> take_alternative(Reader& r, std::size_t tag) {
    if constexpr (I < std::variant_size_v<Variant>) {
        if (tag != I) return take_alternative<Variant, I + 1>(r, tag);
        using T = std::variant_alternative_t<I, Variant>;
        if constexpr (NO_FIELDS<T>) {
            // Nothing is read here: the next bytes already belong to whatever follows this item.
            return Variant(std::in_place_index<I>);
        } else {
            // One object per level, not the result and its unwrapped copy:
            // nested boxes recurse through here, and frame size bounds the depth.
            auto v = tavrinel_wire::take<T>(r);
            if (!v) return std::unexpected(std::move(v).error());
            // Building by index restores the very alternative the tag named, with no conversion
            // choosing among the types.
            return Variant(std::in_place_index<I>, std::move(*v));
        }
    } else {
        return std::unexpected(WireError::invalid("variant"));
    }
}

// A tagged variant: the alternative's index as the tag, then its fields.
template <class Variant>
void put_variant(const Variant& v, Bytes& out) {
    // The tag is the alternative's position in the variant's type list, so that order is part of
    // the format. A new alternative put at the end leaves the existing tags as they are; one put
    // in the middle shifts all those after it, and older snapshots would then be read as other
    // types.
    put_tag(out, v.index());
    std::visit(
        [&](const auto& alt) {
            // The test is made at compile time, so the types without fields need no Wire
            // specialisation at all.
            if constexpr (!NO_FIELDS<std::remove_cvref_t<decltype(alt)>>) tavrinel_wire::put(out, alt);
        },
        v);
}

template <class Variant>
Result<Variant> take_variant(Reader& r) {
    // The reader is told how many alternatives this variant has, so the figure follows the type
    // when alternatives are added.
    TAVRINEL_LET(tag, r.tag(std::variant_size_v<Variant>));
    return take_alternative<Variant>(r, static_cast<std::size_t>(tag));
}

}  // namespace

// An inline adds nothing of its own to the bytes: its snapshot is just that of the variant it
// holds.
void Wire<Inline>::put(const Inline& v, Bytes& out) {
    put_variant(v.value, out);
}

// The variant is read in full before the Inline is made, so a failure returns the error and no
// half-read item.
Result<Inline> Wire<Inline>::take(Reader& r) {
    auto value = take_variant<Inline::Value>(r);
    if (!value) return std::unexpected(value.error());
    Inline item;
    item.value = std::move(*value);
    return item;
}

// ---- Blocks and tables ----

RECORD(text_model::Paragraph, (x.style, x.props, x.mark, x.inlines))
RECORD(text_model::CellBorders, (x.top, x.left, x.bottom, x.right))
RECORD(text_model::TableCell, (x.span, x.vmerge, x.width, x.blocks, x.borders, x.fill, x.margins, x.valign))
RECORD(text_model::RowHeight, (x.value, x.exact))
RECORD(text_model::TableRow, (x.cant_split, x.header, x.height, x.grid_before, x.grid_after, x.cells))
// The table's borders travel as a plain record: their box adds no nesting level.
RECORD(text_model::Table, (x.style, x.bidi_visual, *x.borders, x.grid, x.rows, x.cell_margins, x.indent, x.align))

void Wire<text_model::Block>::put(const text_model::Block& v, Bytes& out) {
    // The value is held indirectly, and what is written is the variant behind it, with no mark for
    // the indirection. The block must therefore hold a value when it is put.
    put_variant(*v.value, out);
}

// Tables and shapes lead back here, since their contents are blocks again; each nested block adds
// another round of take_variant and take_alternative to the stack.
Result<text_model::Block> Wire<text_model::Block>::take(Reader& r) {
    using Value = text_model::Block::Value;
    auto value = take_variant<Value>(r);
    if (!value) return std::unexpected(value.error());
    text_model::Block block;
    // Moved, not copied: a table can carry a whole tree of rows, cells and further blocks.
    block.value = std::move(*value);
    return block;
}

// ---- Numbering ----

RECORD(numbering::Level,
       (x.start, x.format, x.paragraph_style, x.text, x.align, x.para_props, x.char_props, x.suffix, x.legal))
RECORD(numbering::AbstractNum, (x.levels))
RECORD(numbering::OutlineLink, (x.base, x.restart_each))
RECORD(numbering::Num, (x.abstract_id, x.start_overrides, x.level_overrides, x.outline, x.counts_with))
RECORD(numbering::NumberingDefs, (x.abstracts, x.nums))

// ---- Sections ----

RECORD(text_model::HeaderFooterSet, (x.default_page, x.first_page, x.even_page))
RECORD(text_model::SectionProps,
       (x.page_width, x.page_height, x.margin_top, x.margin_right, x.margin_bottom, x.margin_left, x.header_distance,
        x.footer_distance, x.gutter, x.columns, x.column_spacing, x.column_separator, x.start, x.landscape,
        x.page_number_format, x.page_number_start))
RECORD(text_model::Section, (x.props, x.blocks, x.headers, x.footers, x.title_page))

// ---- Document properties ----

RECORD(properties::DocumentTemplate, (x.href, x.title))
RECORD(properties::CustomProperty, (x.name, x.value_type, x.value))
RECORD(properties::PropertyValues,
       (x.title, x.subject, x.description, x.language, x.identifier, x.initial_creator, x.creator, x.creation_date,
        x.modification_date, x.print_date, x.template_, x.keywords, x.custom, x.editing_cycles, x.editing_duration))

// The source is a byte string (one level of nesting), the values a shared
// record (one level); both are read into fresh shared storage.
void Wire<properties::DocumentProperties>::put(const properties::DocumentProperties& v, Bytes& out) {
    // The source is dereferenced, so it has to be set, even if only to an empty string. The values
    // go out as the shared pointer itself, and take reads them back as the same pointer type.
    put_all(out, v.source_format, *v.source, v.values, v.opaque);
}

// Takes the four parts in the order put wrote them: format, source, values, opaque flag.
Result<properties::DocumentProperties> Wire<properties::DocumentProperties>::take(Reader& r) {
    properties::DocumentProperties v;
    // The bytes are read into a plain local because the shared copy is const and could not be
    // filled in afterwards.
    properties::Bytes source;
    std::shared_ptr<const properties::PropertyValues> values;
    TAVRINEL_TRY(take_all(r, v.source_format, source, values, v.opaque));
    // An empty source gets no storage of its own; v.source then stays as a new DocumentProperties
    // sets it. Otherwise the bytes are moved into the shared string, so a large source is not held
    // twice.
    if (!source.empty()) v.source = std::make_shared<const properties::Bytes>(std::move(source));
    v.values = std::move(values);
    return v;
}

// ---- Document ----

RECORD(text_model::Media, (x.content_type, x.data))
RECORD(text_model::RawPart, (x.content_type, x.data, x.rel_from, x.rel_kind))
RECORD(text_model::Comment, (x.author, x.initials, x.date, x.blocks, x.parent, x.resolved))
RECORD(text_model::PagePicture, (x.media, x.tile_width, x.tile_height))
RECORD(text_model::DocSettings, (x.default_tab, x.compat_mode, x.do_not_use_html_auto_spacing,
                                 x.suppress_spacing_before_after_page_break, x.split_page_break_and_paragraph_mark,
                                 x.endnote_format, x.auto_hyphenation, x.page_color, x.page_picture, x.track_changes))
RECORD(text_model::Document, (x.properties, x.styles, x.sections, x.media, x.settings, x.numbering, x.footnotes,
                              x.footnote_separator, x.endnotes, x.raw_parts, x.comments))

#undef RECORD

}  // namespace tavrinel_wire
