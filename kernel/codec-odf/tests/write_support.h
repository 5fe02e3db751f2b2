// Small documents for the body writer's tests, and the writer over them.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "codec-odf/write/writer.h"

namespace write_support {

using namespace tavrinel_text_model;

// Builds small text models by hand and runs the body writer over them, so a test can state its
// input in a line or two. The free functions make runs, paragraphs, styles and lists, which are
// passed as blocks to Fixture::body. That call returns the XML and leaves the writer's side
// results in the fixture's fields.
inline Inline text(std::string t, CharProps props = {}) {
    return Inline::Text{std::move(t), std::move(props)};
}

inline Paragraph para(std::vector<Inline> inlines, std::optional<std::string> style = std::nullopt) {
    Paragraph p;
    p.style = std::move(style);
    p.inlines = std::move(inlines);
    return p;
}

inline styles::Style style(std::string id, styles::StyleKind kind = styles::StyleKind::Paragraph) {
    styles::Style s;
    s.id = id;
    s.name = id;
    s.kind = kind;
    return s;
}

inline CharProps bold() {
    CharProps c;
    c.bold = true;
    return c;
}

// A document whose numbering instance `num` uses abstract definition 1 with
// decimal levels 0 to 8; `outline` makes it its own outline base.
inline void add_list(Document& doc, std::uint32_t num, bool outline = false) {
    // Level l shows the number of level l + 1 in its text, so level 0 has "%1." and level 8 has
    // "%9.".
    numbering::AbstractNum abs;
    for (std::uint8_t l = 0; l < 9; ++l) {
        numbering::Level level;
        level.text = "%" + std::to_string(l + 1) + ".";
        abs.levels[l] = level;
    }
    // The abstract definition is always number 1, so lists added to the same document under other
    // numbers share it.
    doc.numbering.abstracts[1] = abs;
    numbering::Num n;
    n.abstract_id = 1;
    if (outline) n.outline = numbering::OutlineLink{num, false};
    doc.numbering.nums[num] = n;
}

inline Paragraph numbered(std::string t, std::uint32_t num, std::uint8_t level) {
    Paragraph p = para({text(std::move(t))});
    p.props.numbering = styles::NumRef{num, level};
    return p;
}

// The writer of one test: a document, no pictures unless given.
struct Fixture {
    // Fill this in before calling body, which reads styles, comments and numbering from it.
    Document doc;
    codec_odf::write::MediaPaths media;

    std::string body(const std::vector<Block>& blocks, std::optional<std::string> master = std::nullopt,
                     std::optional<std::uint32_t> page = std::nullopt) {
        // A new writer for each call restarts automatic names at 1.
        codec_odf::write::Writer w(doc, "", media);
        std::string out;
        w.blocks(out, blocks, std::move(master), page);
        // These results are copied out because the writer ends with this call. A later call
        // overwrites them, so check them before calling body again.
        autos = w.autos.xml;
        common = w.common_styles;
        revisions = w.revisions;
        return out;
    }
    std::string autos, common;
    std::vector<std::string> revisions;
};

inline bool has(const std::string& haystack, std::string_view needle) {
    return haystack.find(needle) != std::string::npos;
}

// The search moves on by one character, so overlapping matches count: "aa" is found twice in
// "aaa".
inline std::size_t count(const std::string& haystack, std::string_view needle) {
    std::size_t n = 0;
    for (std::size_t at = haystack.find(needle); at != std::string::npos; at = haystack.find(needle, at + 1)) ++n;
    return n;
}

}  // namespace write_support
