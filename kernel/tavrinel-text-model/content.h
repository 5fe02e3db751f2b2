// Story content: inline items inside paragraphs, and blocks (paragraphs and
// tables) that hold them. Shapes carry text boxes of blocks, so the two nest.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "tavrinel-text-model/box.h"
#include "tavrinel-text-model/fields.h"
#include "tavrinel-text-model/opt_box.h"
#include "tavrinel-text-model/styles.h"

namespace tavrinel_text_model {

using styles::CharProps;
using styles::Length;
using styles::ParaProps;

// Only Line shows up in Paragraph::text(), as U+2028; page and column breaks add nothing there.
enum class BreakType : std::uint8_t { Line, Page, Column };
enum class FieldKind : std::uint8_t { Page, NumPages };
enum class RevisionKind : std::uint8_t { Insert, Delete, MoveFrom, MoveTo };
enum class ShapeKind : std::uint8_t { Rect, RoundRect, Ellipse };
enum class ForeignKind : std::uint8_t { Chart, Diagram, Object, Math, Other };

struct LinkTarget {
    enum class Kind : std::uint8_t { Url, Bookmark };
    Kind kind = Kind::Url;
    std::string text;
    bool operator==(const LinkTarget&) const = default;
};

// The full record sits on the start marker; the end marker repeats only kind and id, so author and
// date have to be looked up at the start.
struct Revision {
    RevisionKind kind = RevisionKind::Insert;
    std::string id;
    std::string author;
    std::optional<std::string> date;
    std::optional<std::string> move_id;
    bool operator==(const Revision&) const = default;
};

// Placement of a floating object. Having an Anchor is itself the switch: objects without one are
// in-line and take one U+FFFC in the paragraph's text.
struct Anchor {
    styles::AnchorRel rel_x = styles::AnchorRel::Page;
    Length x{};
    std::optional<styles::Alignment> align_x;
    styles::AnchorRel rel_y = styles::AnchorRel::Page;
    Length y{};
    std::optional<styles::Alignment> align_y;
    bool behind = false;
    Wrap wrap = Wrap::None;
    Length dist_top{};
    Length dist_bottom{};
    bool operator==(const Anchor&) const = default;
};

// Declared early because Shape and TableCell hold vectors of Block while Block in turn contains
// them. The vectors may be declared on the incomplete type, but nothing may use their members
// before Block is defined below.
struct Block;

struct Shape {
    ShapeKind kind = ShapeKind::Rect;
    Length width{};
    Length height{};
    std::optional<Anchor> anchor;
    std::optional<std::uint32_t> fill;
    std::optional<styles::Border> line;
    std::array<Length, 4> insets{};  // left, top, right, bottom
    std::vector<Block> blocks;
    CharProps props;
    bool operator==(const Shape&) const;
};

struct ForeignRel {
    std::string id;
    std::string rel_type;
    std::string target;
    bool external = false;
    bool operator==(const ForeignRel&) const = default;
};

// Content kept as raw markup with its relations. Equality compares xml as a string, so equivalent
// markup written differently counts as unequal.
struct Foreign {
    ForeignKind kind = ForeignKind::Other;
    std::string xml;
    std::vector<ForeignRel> rels;
    Length width{};
    Length height{};
    std::optional<Anchor> anchor;
    CharProps props;
    bool operator==(const Foreign&) const = default;
};

// One item of a paragraph's flat inline list. Links, fields and revisions do not nest their
// content: a start and an end marker stand in the list as siblings with the covered items between
// them, so an edit that removes one marker has to deal with its partner.
struct Inline {
    struct Text {
        std::string text;
        CharProps props;
        bool operator==(const Text&) const = default;
    };
    struct Tab {
        CharProps props;
        bool operator==(const Tab&) const = default;
    };
    struct Break {
        BreakType kind = BreakType::Line;
        CharProps props;
        bool operator==(const Break&) const = default;
    };
    struct Picture {
        std::string media;
        Length width{};
        Length height{};
        // Cutting a quarter off the left side is 25000 in the first element.
        std::array<std::int32_t, 4> crop{};  // left, top, right, bottom in 1/1000 %
        std::string alt;
        CharProps props;
        OptBox<Anchor> anchor;
        bool operator==(const Picture&) const = default;
    };
    struct Field {
        FieldKind kind = FieldKind::Page;
        CharProps props;
        bool operator==(const Field&) const = default;
    };
    struct Shape {
        // The outer name is qualified because this struct hides it. Boxing keeps the large shape
        // out of the variant, yet copying the inline still copies the whole shape with its text
        // blocks.
        Box<tavrinel_text_model::Shape> shape;
        bool operator==(const Shape&) const = default;
    };
    struct NoteRef {
        std::optional<std::string> id;
        CharProps props;
        bool custom_mark = false;
        bool endnote = false;
        bool operator==(const NoteRef&) const = default;
    };
    // Opens a field whose content is ordinary inlines further on in the list. The code lives here
    // and not in the list, so Paragraph::text() yields the content without the code; a plain Field
    // yields '#' instead.
    struct FieldStart {
        std::string code;
        std::optional<Box<fields::OdfField>> odf;
        CharProps props;
        bool locked = false;
        bool dirty = false;
        bool operator==(const FieldStart&) const = default;
    };
    // Carries no id, like FieldEnd and LinkEnd, so position alone ties it to its start.
    struct FieldSeparator {
        bool operator==(const FieldSeparator&) const = default;
    };
    struct FieldEnd {
        bool operator==(const FieldEnd&) const = default;
    };
    struct LinkStart {
        LinkTarget target;
        std::string tooltip;
        bool operator==(const LinkStart&) const = default;
    };
    struct LinkEnd {
        bool operator==(const LinkEnd&) const = default;
    };
    // Both ends carry the id, so overlapping ranges can still be told apart; the name is found
    // only on the start.
    struct BookmarkStart {
        std::uint32_t id = 0;
        std::string name;
        bool operator==(const BookmarkStart&) const = default;
    };
    struct BookmarkEnd {
        std::uint32_t id = 0;
        bool operator==(const BookmarkEnd&) const = default;
    };
    struct CommentStart {
        std::string id;
        bool operator==(const CommentStart&) const = default;
    };
    struct CommentEnd {
        std::string id;
        bool operator==(const CommentEnd&) const = default;
    };
    struct RevisionStart {
        Revision revision;
        bool operator==(const RevisionStart&) const = default;
    };
    struct RevisionEnd {
        RevisionKind kind = RevisionKind::Insert;
        std::string id;
        bool operator==(const RevisionEnd&) const = default;
    };
    struct CommentRef {
        std::string id;
        CharProps props;
        bool operator==(const CommentRef&) const = default;
    };
    struct Foreign {
        Box<tavrinel_text_model::Foreign> foreign;
        bool operator==(const Foreign&) const = default;
    };

    // Alternatives in snapshot tag order (the index is the tag).
    using Value = std::variant<Text, Tab, Break, Picture, Field, Shape, NoteRef, FieldStart, FieldSeparator, FieldEnd,
                               LinkStart, LinkEnd, BookmarkStart, BookmarkEnd, CommentStart, CommentEnd, RevisionStart,
                               RevisionEnd, CommentRef, Foreign>;
    // Inserting or reordering alternatives would shift the tags behind them: Text is 0 and Foreign
    // is 19. A new kind therefore belongs at the end.
    Value value;

    Inline() = default;
    // Lets an alternative be passed where an Inline is expected. Inline itself is excluded so that
    // copying and moving stay with the ordinary constructors.
    template <class T>
    requires std::is_constructible_v<Value, T&&> &&(!std::is_same_v<std::remove_cvref_t<T>, Inline>)Inline(T&& v)
        : value(std::forward<T>(v)) {}

    // Null when another kind is held, so a chain of as() tests picks the case. The pointer lasts
    // only until value is given another kind.
    template <class T>
    T* as() {
        return std::get_if<T>(&value);
    }
    template <class T>
    const T* as() const {
        return std::get_if<T>(&value);
    }
    std::size_t tag() const { return value.index(); }
    bool operator==(const Inline&) const = default;
};

struct Paragraph {
    OptBox<std::string> style;
    ParaProps props;
    CharProps mark;
    std::vector<Inline> inlines;

    // The paragraph's plain text: one character per tab, line break, in-line
    // object, page field and note reference; markers contribute nothing.
    std::string text() const;
    bool operator==(const Paragraph&) const = default;
};

enum class TableAlign : std::uint8_t { Left, Center, Right };
enum class CellVAlign : std::uint8_t { Top, Center, Bottom };
enum class VMerge : std::uint8_t { None, Restart, Continue };

// Per-cell border overrides; each side absent, explicitly none, or a line.
struct CellBorders {
    // Assigning std::nullopt clears the outer optional, meaning no override. An explicit absence
    // of the line needs the outer one set and the inner one empty, as top.emplace() leaves it.
    std::optional<std::optional<styles::Border>> top;
    std::optional<std::optional<styles::Border>> left;
    std::optional<std::optional<styles::Border>> bottom;
    std::optional<std::optional<styles::Border>> right;
    bool operator==(const CellBorders&) const = default;
};

struct TableCell {
    // A 0 counts as 1 in cell_columns; code that adds up spans itself has to do the same.
    std::uint16_t span = 1;
    VMerge vmerge = VMerge::None;
    std::optional<Length> width;
    std::vector<Block> blocks;
    CellBorders borders;
    std::optional<std::uint32_t> fill;
    styles::CellMargins margins;
    CellVAlign valign = CellVAlign::Top;
    bool operator==(const TableCell&) const;
};

struct RowHeight {
    Length value{};
    bool exact = false;
    bool operator==(const RowHeight&) const = default;
};

struct TableRow {
    // Absent differs from false, in equality too: absent states nothing for the row.
    std::optional<bool> cant_split;
    std::optional<bool> header;
    std::optional<RowHeight> height;
    std::uint16_t grid_before = 0;
    std::uint16_t grid_after = 0;
    std::vector<TableCell> cells;
    bool operator==(const TableRow&) const = default;
};

struct Table {
    std::optional<std::string> style;
    std::optional<bool> bidi_visual;
    // Boxed: the block variant is as large as its largest alternative, and
    // every paragraph should not pay for a table's six border options.
    Box<styles::TableBorders> borders;
    std::vector<Length> grid;
    std::vector<TableRow> rows;
    styles::CellMargins cell_margins;
    std::optional<Length> indent;
    TableAlign align = TableAlign::Left;
    bool operator==(const Table&) const = default;
};

struct Block {
    using Value = std::variant<Paragraph, Table>;
    // Behind a pointer: a paragraph is about a kilobyte, and inserting into or
    // removing from a story's long block list should move pointers, not that.
    Box<Value> value;

    Block() = default;
    Block(Paragraph p) : value(Value(std::move(p))) {}
    Block(Table t) : value(Value(std::move(t))) {}
    // Exactly one of paragraph() and table() is non-null. Both dereference the Box, which a move
    // leaves empty, so a moved-from Block must be assigned anew before it is queried, copied or
    // compared.
    Paragraph* paragraph() { return std::get_if<Paragraph>(&*value); }
    const Paragraph* paragraph() const { return std::get_if<Paragraph>(&*value); }
    Table* table() { return std::get_if<Table>(&*value); }
    const Table* table() const { return std::get_if<Table>(&*value); }
    bool operator==(const Block&) const = default;
};

// Grid column at which each cell of a row starts (a span of 0 counts as 1).
std::vector<std::uint64_t> cell_columns(const TableRow& row);

}  // namespace tavrinel_text_model
