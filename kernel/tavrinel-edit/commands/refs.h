// What bookmarks, hyperlinks and comments share: the bookmark name rule, the
// list of every story, inserting several markers in one go, the link ranges
// of a paragraph, new comment ids and comments built from plain text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tavrinel-edit/core/path.h"
#include "tavrinel-edit/core/tx.h"
#include "tavrinel-text-model/document.h"

namespace tavrinel_edit::editor::refs {

namespace tm = tavrinel_text_model;

// A name the user may give a bookmark: an alphabetic character first, then
// alphabetic or numeric characters or "_".
inline constexpr std::size_t MAX_BOOKMARK_NAME = 40;  // characters, as the file formats allow
bool valid_bookmark_name(std::string_view name);

// Every story: per section its body, headers and footers (default, first,
// even), then footnotes and endnotes in id order.
std::vector<path::Root> all_roots(const tm::Document& doc);

// Inserts each marker at its position; positions are those before the first
// insertion, and markers at one position keep the order given.
Result<void> insert_markers(Tx& tx, std::vector<std::pair<path::Pos, tm::Inline>> markers);

// (start, end) unit offsets of the paragraph's links, in paragraph order.
std::vector<std::pair<std::uint64_t, std::uint64_t>> link_spans(const std::vector<tm::Inline>& inlines);

// One more than the largest numeric id, skipping ids in use.
std::string next_comment_id(const tm::Document& doc);

struct CommentInput {
    std::string author;
    std::string initials;
    std::string text;  // lines become paragraphs
    std::optional<std::string> date;
};

// The paragraphs of a plain text, one per line, each with the given head and
// run properties.
std::vector<tm::Block> text_paragraphs(std::string_view text, const tm::Paragraph& head, const tm::CharProps& props);
tm::Comment comment_from(const CommentInput& input, std::optional<std::string> parent);

// The link the caret is at.
struct LinkInfo {
    bool internal = false;  // the target is a bookmark of this document
    std::string target;
    std::string tooltip;
    path::ParaPath para;
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    bool operator==(const LinkInfo&) const = default;
};

// A marker found in a story walk, with its position.
struct Found {
    path::Pos at;
    const tm::Inline* item = nullptr;
};
// Calls visit(found) for every inline of the roots' paragraphs, in walk
// order; stops when visit returns true.
template <class F>
void walk_inlines(const tm::Document& doc, const std::vector<path::Root>& roots, F&& visit);

}  // namespace tavrinel_edit::editor::refs

#include "tavrinel-edit/core/units.h"

namespace tavrinel_edit::editor::refs {

template <class F>
void walk_inlines(const tm::Document& doc, const std::vector<path::Root>& roots, F&& visit) {
    for (const auto& root : roots)
        for (const auto& para_path : path::paragraphs_of(doc, root)) {
            auto para = path::paragraph(doc, para_path);
            if (!para) continue;
            std::uint64_t offset = 0;
            for (const auto& item : (*para)->inlines) {
                if (visit(Found{para_path.at(offset), &item})) return;
                offset += units::inline_units(item);
            }
        }
}

}  // namespace tavrinel_edit::editor::refs
