// The word processor's whole document in memory: a plain tree of values with
// one owner; only the stored property data is shared between copies.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tavrinel-text-model/numbering.h"
#include "tavrinel-text-model/properties/properties.h"
#include "tavrinel-text-model/sections.h"
#include "tavrinel-text-model/styles.h"

namespace tavrinel_text_model {

using Bytes = std::vector<std::uint8_t>;

struct Media {
    std::string content_type;
    Bytes data;
    bool operator==(const Media&) const = default;
};

struct RawPart {
    std::string content_type;
    Bytes data;
    std::string rel_from;
    std::string rel_kind;
    bool operator==(const RawPart&) const = default;
};

struct Comment {
    std::string author;
    std::string initials;
    std::optional<std::string> date;
    std::vector<Block> blocks;
    std::optional<std::string> parent;
    bool resolved = false;
    bool operator==(const Comment&) const = default;
};

// A picture repeated over the paper from its top left corner, under every item.
struct PagePicture {
    std::string media;  // a key of Document::media
    Length tile_width, tile_height;
    bool operator==(const PagePicture&) const = default;
};

struct DocSettings {
    Length default_tab{457200};  // 0.5 in
    std::optional<std::uint8_t> compat_mode;
    std::optional<bool> do_not_use_html_auto_spacing;
    std::optional<bool> suppress_spacing_before_after_page_break;
    std::optional<bool> split_page_break_and_paragraph_mark;
    std::optional<numbering::NumFormat> endnote_format;
    std::optional<bool> auto_hyphenation;
    // 0x00RRGGBB behind every page; absent is white paper.
    std::optional<std::uint32_t> page_color;
    std::optional<PagePicture> page_picture;
    // Edits are tracked as changes; the file keeps the mode for the next opening.
    bool track_changes = false;
    bool operator==(const DocSettings&) const = default;
};

struct Document {
    properties::DocumentProperties properties;
    styles::StyleSheet styles;
    std::vector<Section> sections;
    std::map<std::string, Media, std::less<>> media;
    DocSettings settings;
    numbering::NumberingDefs numbering;
    std::map<std::string, std::vector<Block>, std::less<>> footnotes;
    std::optional<std::vector<Block>> footnote_separator;
    std::map<std::string, std::vector<Block>, std::less<>> endnotes;
    std::map<std::string, RawPart, std::less<>> raw_parts;
    std::map<std::string, Comment, std::less<>> comments;

    // Every paragraph of the body in reading order, tables entered depth first;
    // headers, footers, notes, comments and text boxes are not visited.
    std::vector<const Paragraph*> paragraphs() const;
    // The body's paragraph texts joined by line feeds.
    std::string plain_text() const;
    // Removes every marker that cannot be paired, story by story.
    void repair_markers();

    bool operator==(const Document&) const = default;
};

}  // namespace tavrinel_text_model
