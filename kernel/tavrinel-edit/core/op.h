// Primitive edits: the only way the editor changes a document. Applying an
// edit returns its inverse, so transactions, undo and redo are nothing but
// further applications. An edit is a plain value that applying leaves intact
// (redo applies it again): what it puts in is copied, what it takes out moves
// into the inverse.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "tavrinel-edit/core/error.h"
#include "tavrinel-edit/core/path.h"
#include "tavrinel-text-model/document.h"

namespace tavrinel_edit::op {

namespace tm = tavrinel_text_model;

// Everything of a paragraph but its inlines.
struct ParaHead {
    std::optional<std::string> style;
    tm::ParaProps props;
    tm::CharProps mark;

    static ParaHead of(const tm::Paragraph& para);
    bool operator==(const ParaHead&) const = default;
};

using RawParts = std::map<std::string, tm::RawPart, std::less<>>;
using Comments = std::map<std::string, tm::Comment, std::less<>>;

struct Op {
    struct SetProperties {
        tm::properties::DocumentProperties props;
        bool operator==(const SetProperties&) const = default;
    };
    struct SetPropertiesWithParts {
        RawParts parts;
        tm::properties::DocumentProperties props;
        bool operator==(const SetPropertiesWithParts&) const = default;
    };
    struct SetNum {
        std::uint32_t id = 0;
        std::optional<tm::numbering::Num> num;  // absent removes
        bool operator==(const SetNum&) const = default;
    };
    struct SetAbstractNum {
        std::uint32_t id = 0;
        std::optional<tm::numbering::AbstractNum> def;  // absent removes
        bool operator==(const SetAbstractNum&) const = default;
    };
    struct SetHeaderFooter {
        std::uint64_t section = 0;
        bool footer = false;
        path::HeaderFooterSlot slot = path::HeaderFooterSlot::Default;
        std::optional<std::vector<tm::Block>> blocks;  // absent removes the header or footer
        bool operator==(const SetHeaderFooter&) const = default;
    };
    struct SetSectionProps {
        std::uint64_t section = 0;
        tm::SectionProps props;
        bool title_page = false;
        bool operator==(const SetSectionProps&) const = default;
    };
    struct SetMedia {
        std::string name;
        std::optional<tm::Media> media;
        bool operator==(const SetMedia&) const = default;
    };
    struct SetFootnote {
        std::string id;
        std::optional<std::vector<tm::Block>> blocks;
        bool operator==(const SetFootnote&) const = default;
    };
    struct SetSettings {
        tm::DocSettings settings;
        bool operator==(const SetSettings&) const = default;
    };
    struct SetRowPagination {
        path::ContainerPath container;
        std::uint64_t block = 0;
        std::uint64_t row = 0;
        std::optional<bool> cant_split;
        std::optional<bool> header;
        bool operator==(const SetRowPagination&) const = default;
    };
    struct ReplaceInlines {
        path::ParaPath para;
        std::uint64_t start = 0;
        std::uint64_t len = 0;
        std::vector<tm::Inline> inlines;
        bool operator==(const ReplaceInlines&) const = default;
    };
    struct SplitPara {
        path::ParaPath para;
        std::uint64_t offset = 0;
        // Absent: the new paragraph copies the split one's head. Boxed, as in
        // SetParaHead: a head is most of a kilobyte, and every edit of a step
        // would otherwise be as large.
        std::optional<tm::Box<ParaHead>> head;
        bool operator==(const SplitPara&) const = default;
    };
    struct JoinPara {
        path::ParaPath para;
        bool operator==(const JoinPara&) const = default;
    };
    struct InsertBlocks {
        path::ContainerPath container;
        std::uint64_t index = 0;
        std::vector<tm::Block> blocks;
        bool operator==(const InsertBlocks&) const = default;
    };
    struct RemoveBlocks {
        path::ContainerPath container;
        std::uint64_t start = 0;
        std::uint64_t count = 0;
        bool operator==(const RemoveBlocks&) const = default;
    };
    struct SetParaHead {
        path::ParaPath para;
        tm::Box<ParaHead> head;
        bool operator==(const SetParaHead&) const = default;
    };
    struct InsertSections {
        std::uint64_t index = 0;
        std::vector<tm::Section> sections;
        bool operator==(const InsertSections&) const = default;
    };
    struct SetComment {
        std::string id;
        std::optional<tm::Comment> comment;
        bool operator==(const SetComment&) const = default;
    };
    struct RemoveSections {
        std::uint64_t start = 0;
        std::uint64_t count = 0;
        bool operator==(const RemoveSections&) const = default;
    };
    // Rows of one table, so that a row added to a long table costs the row.
    struct InsertRows {
        path::ContainerPath container;
        std::uint64_t block = 0;  // the table's index in the container
        std::uint64_t index = 0;  // rows go in before this row
        std::vector<tm::TableRow> rows;
        bool operator==(const InsertRows&) const = default;
    };
    struct RemoveRows {
        path::ContainerPath container;
        std::uint64_t block = 0;
        std::uint64_t start = 0;
        std::uint64_t count = 0;
        bool operator==(const RemoveRows&) const = default;
    };
    // Every comment at once: a deletion that takes most comments swaps the
    // map instead of removing them one by one.
    struct SetComments {
        Comments comments;
        bool operator==(const SetComments&) const = default;
    };

    // Alternatives in declared order (the index is the variant number).
    using Value = std::variant<SetProperties, SetPropertiesWithParts, SetNum, SetAbstractNum, SetHeaderFooter,
                               SetSectionProps, SetMedia, SetFootnote, SetSettings, SetRowPagination, ReplaceInlines,
                               SplitPara, JoinPara, InsertBlocks, RemoveBlocks, SetParaHead, InsertSections, SetComment,
                               RemoveSections, InsertRows, RemoveRows, SetComments>;
    Value value;

    Op() = default;
    template <class T>
    requires std::is_constructible_v<Value, T&&> &&(!std::is_same_v<std::remove_cvref_t<T>, Op>)Op(T&& v)
        : value(std::forward<T>(v)) {}

    template <class T>
    T* as() {
        return std::get_if<T>(&value);
    }
    template <class T>
    const T* as() const {
        return std::get_if<T>(&value);
    }
    std::size_t tag() const { return value.index(); }

    // Either changes the document and returns the edit that undoes it, or
    // fails and leaves the document exactly as it was.
    Result<Op> apply(tm::Document& doc) const&;
    // The same, but blocks, rows, sections and comments it inserts move into
    // the document instead of being copied (an undo no longer needs them), and
    // the edit is left without them: read what it put in from the document.
    Result<Op> apply(tm::Document& doc) &&;

    bool operator==(const Op&) const = default;
};

// What an applied insertion put in, read back from the document through the
// inverse it returned: applied as an rvalue, the edit no longer holds it.
// Empty for any other inverse.
std::span<const tm::Block> inserted_blocks(const Op& inverse, const tm::Document& doc);
std::span<const tm::TableRow> inserted_rows(const Op& inverse, const tm::Document& doc);
std::span<const tm::Section> inserted_sections(const Op& inverse, const tm::Document& doc);

}  // namespace tavrinel_edit::op
