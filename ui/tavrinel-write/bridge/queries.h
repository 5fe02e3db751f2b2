#pragma once
// The records the document's queries return (the queries themselves are
// KernelDoc methods, in queries.cpp), copied field by field from the
// kernel's, and the joining of laid-out lines into paragraphs.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrinel_write::kernel {

// The formatting at the caret.
struct CaretState {
    std::string typeface;
    std::string style;  // the identifier the caret's paragraph names, "" for none
    bool has_color = false;
    std::uint32_t color = 0;  // 0xRRGGBB, 0 without a colour of its own
    std::uint32_t half_points = 0;
    std::uint32_t alignment = 0;  // 0 left, 1 centre, 2 right, 3 justified or distributed
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;

    bool operator==(const CaretState&) const = default;
};

struct StyleInfo {
    std::string id;
    std::string name;
    std::uint32_t kind = 0;  // 0 paragraph, 1 character, 2 table, 3 numbering
    bool is_default = false;

    bool operator==(const StyleInfo&) const = default;
};

struct OutlineItem {
    std::string text;
    std::uint32_t page = 0;
    std::uint32_t level = 1;  // 1 to 9

    bool operator==(const OutlineItem&) const = default;
};

struct CommentAnchor {
    std::uint32_t page = 0;
    std::int64_t x = 0, y = 0;  // EMU on that page

    bool operator==(const CommentAnchor&) const = default;
};

// One comment in document order.
struct CommentInfo {
    std::optional<CommentAnchor> anchor;  // none when the anchor is not laid out
    std::string body;                     // paragraphs joined by line feeds
    std::string author;
    std::string initials;
    std::string date;
    std::optional<std::uint32_t> parent;  // the comment this one answers
    bool done = false;

    bool operator==(const CommentInfo&) const = default;
};

// EMU, page coordinates.
struct SelectionRect {
    std::int64_t x = 0, y = 0, width = 0, height = 0;

    bool operator==(const SelectionRect&) const = default;
};

struct FormatMark {
    // 0 a space or no-break space, 1 a tab, 2 a paragraph end, 3 a line
    // break, 4 a paragraph end followed by a page break.
    std::uint32_t kind = 0;
    std::int64_t x = 0, y = 0, width = 0, height = 0;

    bool operator==(const FormatMark&) const = default;
};

// One body text line of a page, for spell checking; the box in points.
struct SpellLine {
    std::string text;
    std::string lang;
    std::uint32_t line = 0;
    float x = 0, y = 0, width = 0, height = 0;

    bool operator==(const SpellLine&) const = default;
};

// Story kinds of a laid-out line.
enum class Story : std::uint8_t { Body = 0, Header = 1, Footer = 2, Footnote = 3, Endnote = 4 };

// The consecutive lines of one paragraph of one story on a page; the box in points.
struct PageParagraph {
    std::string text;
    std::uint32_t paragraph = 0;  // the kernel's ordinal, equal for all its lines
    Story story = Story::Body;
    float x = 0, y = 0, width = 0, height = 0;
    bool repeated = false;  // part of a table header row repeated on this page
    // Leading bytes of `text` that are the list label the page draws before it.
    std::uint32_t label = 0;

    // What the screen reader says: the words with single spaces, after the
    // story's name for anything but the body.
    std::string spoken() const;

    bool operator==(const PageParagraph&) const = default;
};

// One laid-out line as the kernel reports it, EMU.
struct LaidLine {
    std::string text;
    std::uint32_t paragraph = 0;
    Story story = Story::Body;
    std::int64_t x = 0, y = 0, width = 0, height = 0;
    bool repeated = false;
    std::uint32_t label = 0;  // leading bytes of `text` that are a list label
};
// Lines merged into paragraphs (a space between two lines unless one side
// brings it or the first ends with a hyphen), blank ones dropped.
std::vector<PageParagraph> join_lines(const std::vector<LaidLine>& lines);

// Bookmark names from the kernel's list: one a line, CR LF taken as LF,
// empty lines dropped.
std::vector<std::string> split_names(std::string_view text);

// An outline level as the kernel reports it, read into 1 to 9.
std::uint32_t outline_level(std::int32_t level);

// True when the text holds nothing but Unicode white space.
bool blank(std::string_view text);

}  // namespace tavrinel_write::kernel
