// Snapshot forms of the text model: the parse worker sends a decoded
// document to the window program in this encoding, field by field in
// declaration order. Every reader checks counts, tags and nesting, so a
// forged snapshot fails with a WireError and allocates nothing out of
// proportion to its length.
#pragma once

#include "tavrinel-base/try.h"
#include "tavrinel-core/units.h"
#include "tavrinel-text-model/document.h"
#include "tavrinel-wire/wire.h"

namespace tavrinel_wire {

// An enumeration: its variant number as a varint, checked against the count.
template <class E, std::uint64_t Variants>
struct EnumWire {
    // The enumerator's numeric value goes out unchecked, so an enumeration used here must count up
    // from zero without gaps. Wrap::Tight is 3, and the count of 4 admits 0 to 3.
    static void put(const E& v, Bytes& out) { put_tag(out, static_cast<std::uint64_t>(v)); }
    static Result<E> take(Reader& r) {
        // The range is checked before the cast, so a number that names no enumerator never becomes
        // an E.
        TAVRINEL_LET(t, r.tag(Variants));
        return static_cast<E>(t);
    }
};

namespace text_model = tavrinel_text_model;

// Each count below has to match its enumeration. If Wrap gained a fifth enumerator while the 4
// stayed, put would write 4 and take would refuse it. An enumerator inserted in the middle
// renumbers those after it, so writer and reader must share the same list.
template <>
struct Wire<text_model::Wrap> : EnumWire<text_model::Wrap, 4> {};
// Start and End travel as they are, as variants 5 and 6; they become Left or Right only when a
// paragraph is resolved.
template <>
struct Wire<text_model::styles::Alignment> : EnumWire<text_model::styles::Alignment, 7> {};
template <>
struct Wire<text_model::styles::VertAlign> : EnumWire<text_model::styles::VertAlign, 3> {};
template <>
struct Wire<text_model::styles::AnchorRel> : EnumWire<text_model::styles::AnchorRel, 6> {};
// Clear counts as a variant because a layer's tab list may hold a stop that cancels an inherited
// one; resolve_from drops such stops after the merge.
template <>
struct Wire<text_model::styles::TabAlign> : EnumWire<text_model::styles::TabAlign, 6> {};
template <>
struct Wire<text_model::styles::TabLeader> : EnumWire<text_model::styles::TabLeader, 5> {};
template <>
struct Wire<text_model::styles::StyleKind> : EnumWire<text_model::styles::StyleKind, 4> {};
template <>
struct Wire<text_model::fields::OdfFieldKind> : EnumWire<text_model::fields::OdfFieldKind, 9> {};
template <>
struct Wire<text_model::BreakType> : EnumWire<text_model::BreakType, 3> {};
template <>
struct Wire<text_model::FieldKind> : EnumWire<text_model::FieldKind, 2> {};
template <>
struct Wire<text_model::RevisionKind> : EnumWire<text_model::RevisionKind, 4> {};
template <>
struct Wire<text_model::ShapeKind> : EnumWire<text_model::ShapeKind, 3> {};
template <>
struct Wire<text_model::ForeignKind> : EnumWire<text_model::ForeignKind, 5> {};
template <>
struct Wire<text_model::TableAlign> : EnumWire<text_model::TableAlign, 3> {};
template <>
struct Wire<text_model::CellVAlign> : EnumWire<text_model::CellVAlign, 3> {};
template <>
struct Wire<text_model::VMerge> : EnumWire<text_model::VMerge, 3> {};
template <>
struct Wire<text_model::numbering::NumFormat> : EnumWire<text_model::numbering::NumFormat, 10> {};
template <>
struct Wire<text_model::numbering::Suffix> : EnumWire<text_model::numbering::Suffix, 3> {};
template <>
struct Wire<text_model::SectionStart> : EnumWire<text_model::SectionStart, 5> {};
template <>
struct Wire<text_model::properties::PropertySource> : EnumWire<text_model::properties::PropertySource, 4> {};

// An owned box is written as its content and counts one level of nesting.
template <class T>
struct Wire<text_model::Box<T>> {
    // Nothing in the bytes marks the nesting; depth is counted only while reading.
    static void put(const text_model::Box<T>& v, Bytes& out) { tavrinel_wire::put(out, *v); }
    static Result<text_model::Box<T>> take(Reader& r) {
        // The level is counted before the content is read, so boxes within boxes are refused here
        // before the recursion goes deeper.
        TAVRINEL_TRY(r.enter());
        auto v = tavrinel_wire::take<T>(r);  // one object per level: frame size bounds the depth
        // leave runs on the success path only: after an error the level stays counted and the
        // error goes up to the caller.
        if (!v) return std::unexpected(std::move(v).error());
        r.leave();
        return text_model::Box<T>(std::move(*v));
    }
};

// A boxed option travels as the plain option does: a presence byte, then the
// value. It adds no nesting level, so the bytes and limits stay the option's.
template <class T>
struct Wire<text_model::OptBox<T>> : OptionWire<text_model::OptBox<T>, T> {};

// Declares the specialization without bodies; put and take are defined out of line and must name
// the fields in the same order. The declaration has to be seen before the first use of Wire for
// that type, and the semicolon is left to the place of use.
#define TAVRINEL_TEXT_MODEL_WIRE(T)              \
    template <>                                  \
    struct Wire<T> {                             \
        static void put(const T& v, Bytes& out); \
        static Result<T> take(Reader& r);        \
    }

// These are declarations only, so their order does not affect the bytes, and one record's body may
// use another listed further down.
TAVRINEL_TEXT_MODEL_WIRE(text_model::styles::FontSet);
TAVRINEL_TEXT_MODEL_WIRE(text_model::styles::Border);
TAVRINEL_TEXT_MODEL_WIRE(text_model::styles::ParaBorders);
// A side is an option within an option, so three states have to survive the trip: absent, present
// without a line, and present with one.
TAVRINEL_TEXT_MODEL_WIRE(text_model::styles::TableBorders);
TAVRINEL_TEXT_MODEL_WIRE(text_model::styles::CellMargins);
TAVRINEL_TEXT_MODEL_WIRE(text_model::styles::TabStop);
TAVRINEL_TEXT_MODEL_WIRE(text_model::styles::LineRule);
TAVRINEL_TEXT_MODEL_WIRE(text_model::styles::FrameHeight);
TAVRINEL_TEXT_MODEL_WIRE(text_model::styles::Frame);
// A num_id of 0 switches inherited numbering off, so it must stay distinct from an absent NumRef.
TAVRINEL_TEXT_MODEL_WIRE(text_model::styles::NumRef);
// The members of CharProps and ParaProps are arranged for packing, so moving one in the struct
// must not move it in the encoding.
TAVRINEL_TEXT_MODEL_WIRE(text_model::styles::CharProps);
TAVRINEL_TEXT_MODEL_WIRE(text_model::styles::ParaProps);
TAVRINEL_TEXT_MODEL_WIRE(text_model::styles::Style);
TAVRINEL_TEXT_MODEL_WIRE(text_model::styles::ThemeFonts);
// CascadeCache compares whole sheets by value, so a sheet that reads back equal to the cached one
// keeps its merged layers.
TAVRINEL_TEXT_MODEL_WIRE(text_model::styles::StyleSheet);
TAVRINEL_TEXT_MODEL_WIRE(text_model::fields::OdfField);
TAVRINEL_TEXT_MODEL_WIRE(text_model::LinkTarget);
TAVRINEL_TEXT_MODEL_WIRE(text_model::Revision);
TAVRINEL_TEXT_MODEL_WIRE(text_model::Anchor);
TAVRINEL_TEXT_MODEL_WIRE(text_model::Shape);
TAVRINEL_TEXT_MODEL_WIRE(text_model::ForeignRel);
TAVRINEL_TEXT_MODEL_WIRE(text_model::Foreign);
TAVRINEL_TEXT_MODEL_WIRE(text_model::Inline);
TAVRINEL_TEXT_MODEL_WIRE(text_model::Paragraph);
TAVRINEL_TEXT_MODEL_WIRE(text_model::CellBorders);
TAVRINEL_TEXT_MODEL_WIRE(text_model::TableCell);
TAVRINEL_TEXT_MODEL_WIRE(text_model::RowHeight);
TAVRINEL_TEXT_MODEL_WIRE(text_model::TableRow);
TAVRINEL_TEXT_MODEL_WIRE(text_model::Table);
TAVRINEL_TEXT_MODEL_WIRE(text_model::Block);
TAVRINEL_TEXT_MODEL_WIRE(text_model::numbering::Level);
TAVRINEL_TEXT_MODEL_WIRE(text_model::numbering::AbstractNum);
TAVRINEL_TEXT_MODEL_WIRE(text_model::numbering::OutlineLink);
TAVRINEL_TEXT_MODEL_WIRE(text_model::numbering::Num);
TAVRINEL_TEXT_MODEL_WIRE(text_model::numbering::NumberingDefs);
TAVRINEL_TEXT_MODEL_WIRE(text_model::HeaderFooterSet);
TAVRINEL_TEXT_MODEL_WIRE(text_model::SectionProps);
TAVRINEL_TEXT_MODEL_WIRE(text_model::Section);
TAVRINEL_TEXT_MODEL_WIRE(text_model::properties::DocumentTemplate);
TAVRINEL_TEXT_MODEL_WIRE(text_model::properties::CustomProperty);
TAVRINEL_TEXT_MODEL_WIRE(text_model::properties::PropertyValues);
TAVRINEL_TEXT_MODEL_WIRE(text_model::properties::DocumentProperties);
TAVRINEL_TEXT_MODEL_WIRE(text_model::Media);
TAVRINEL_TEXT_MODEL_WIRE(text_model::RawPart);
TAVRINEL_TEXT_MODEL_WIRE(text_model::Comment);
TAVRINEL_TEXT_MODEL_WIRE(text_model::PagePicture);
TAVRINEL_TEXT_MODEL_WIRE(text_model::DocSettings);
TAVRINEL_TEXT_MODEL_WIRE(text_model::Document);

#undef TAVRINEL_TEXT_MODEL_WIRE

}  // namespace tavrinel_wire
