/*
 * Gathers stories and links into plain lists, checks bookmark names and picks comment ids, all
 * read from the document without changing it. Inserting markers is the one part that edits, and it
 * goes through the caller's transaction, handing back the first error. Comment text follows a
 * single path: it is split into lines, each line becomes a paragraph, and the comment is built
 * around them. The id is chosen separately, from the ids the document already holds.
 */
#include "tavrinel-edit/commands/refs.h"

#include <algorithm>
#include <charconv>

#include "tavrinel-base/try.h"
#include "tavrinel-unicode/props.h"
#include "tavrinel-unicode/utf.h"

namespace tavrinel_edit::editor::refs {

namespace {

using I = tm::Inline;
namespace props = tavrinel_unicode::props;

// A comment id read as an unsigned 64-bit number: "+" allowed, digits only.
std::optional<std::uint64_t> numeric_id(std::string_view id) {
    if (!id.empty() && id.front() == '+') id.remove_prefix(1);
    if (id.empty()) return std::nullopt;
    std::uint64_t value = 0;
    auto [end, err] = std::from_chars(id.data(), id.data() + id.size(), value);
    // Both tests count: from_chars stops at the first non-digit without an error, so "7a" is
    // caught by the end pointer, while "-7" and a value past 64 bits are caught by the error code.
    if (err != std::errc() || end != id.data() + id.size()) return std::nullopt;
    return value;
}

// The views point into `storage`, which must outlive them unchanged. CR LF becomes LF, while a
// lone CR stays in its line. Empty text gives one empty line, and a final line break gives an
// empty last line.
std::vector<std::string_view> lines_of(std::string_view text, std::string& storage) {
    storage.clear();
    for (std::size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) storage += text[i];
    std::vector<std::string_view> out;
    std::string_view rest = storage;
    for (;;) {
        auto nl = rest.find('\n');
        out.push_back(rest.substr(0, nl));
        if (nl == std::string_view::npos) break;
        rest.remove_prefix(nl + 1);
    }
    return out;
}

}  // namespace

bool valid_bookmark_name(std::string_view name) {
    if (name.empty()) return false;
    std::size_t pos = 0, count = 0;
    while (pos < name.size()) {
        // Advances `pos` by a whole character, so the limit counts characters and not bytes.
        char32_t c = tavrinel_unicode::utf::next_utf8(name, pos);
        if (++count > MAX_BOOKMARK_NAME) return false;
        bool ok = count == 1 ? props::is_alphabetic(c) : props::is_alphabetic(c) || props::is_numeric(c) || c == U'_';
        if (!ok) return false;
    }
    return true;
}

std::vector<path::Root> all_roots(const tm::Document& doc) {
    using Slot = path::HeaderFooterSlot;
    std::vector<path::Root> out;
    for (std::uint64_t s = 0; s < doc.sections.size(); ++s) {
        const auto& section = doc.sections[s];
        out.push_back(path::Body{s});
        auto slots = [&](const tm::HeaderFooterSet& set, bool footer) {
            const std::pair<Slot, const std::optional<std::vector<tm::Block>>*> list[] = {
                {Slot::Default, &set.default_page}, {Slot::First, &set.first_page}, {Slot::Even, &set.even_page}};
            for (const auto& [slot, blocks] : list) {
                // Tests whether the slot exists, not whether it has content: an existing slot with
                // no blocks is still listed.
                if (!*blocks) continue;
                if (footer)
                    out.push_back(path::Footer{s, slot});
                else
                    out.push_back(path::Header{s, slot});
            }
        };
        slots(section.headers, false);
        slots(section.footers, true);
    }
    for (const auto& [id, _] : doc.footnotes) out.push_back(path::Footnote{id});
    for (const auto& [id, _] : doc.endnotes) out.push_back(path::Endnote{id});
    return out;
}

Result<void> insert_markers(Tx& tx, std::vector<std::pair<path::Pos, tm::Inline>> markers) {
    std::stable_sort(markers.begin(), markers.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // Going from the last position to the first keeps the earlier offsets valid. For A and B both
    // at offset 3, B goes in first and A then pushes it to 4, which gives the order A, B.
    for (auto it = markers.rbegin(); it != markers.rend(); ++it)
        TAVRINEL_TRY(tx.replace(it->first.para, it->first.offset, 0, {std::move(it->second)}));
    return {};
}

// The end is the offset of the closing marker itself, not one past it. A second start before an
// end replaces the first, and a start or end without a partner gives no span.
std::vector<std::pair<std::uint64_t, std::uint64_t>> link_spans(const std::vector<tm::Inline>& inlines) {
    std::vector<std::pair<std::uint64_t, std::uint64_t>> out;
    std::optional<std::uint64_t> open;
    std::uint64_t offset = 0;
    for (const auto& item : inlines) {
        if (item.as<I::LinkStart>())
            open = offset;
        else if (item.as<I::LinkEnd>() && open) {
            out.emplace_back(*open, offset);
            open.reset();
        }
        offset += units::inline_units(item);
    }
    return out;
}

// The search loop matters after a wrap: with the largest 64-bit number on file the candidate is 0
// and steps past ids in use. Ids that are not numbers are ignored, so "5" and "abc" give "6".
std::string next_comment_id(const tm::Document& doc) {
    std::optional<std::uint64_t> largest;
    for (const auto& [id, _] : doc.comments)
        if (auto n = numeric_id(id); n && (!largest || *n > *largest)) largest = n;
    // Wraps past the largest 64-bit value, as the ids on file may end there.
    std::uint64_t candidate = largest ? *largest + 1 : 0;
    while (doc.comments.contains(std::to_string(candidate))) candidate += 1;
    return std::to_string(candidate);
}

std::vector<tm::Block> text_paragraphs(std::string_view text, const tm::Paragraph& head, const tm::CharProps& props) {
    std::string storage;
    std::vector<tm::Block> out;
    for (auto line : lines_of(text, storage)) {
        tm::Paragraph p;
        p.style = head.style;
        p.props = head.props;
        p.mark = head.mark;
        p.inlines = units::inlines_from_text(line, props);
        out.emplace_back(std::move(p));
    }
    return out;
}

tm::Comment comment_from(const CommentInput& input, std::optional<std::string> parent) {
    tm::Comment c;
    c.author = input.author;
    c.initials = input.initials;
    c.date = input.date;
    c.blocks = text_paragraphs(input.text, tm::Paragraph{}, tm::CharProps{});
    c.parent = std::move(parent);
    return c;
}

}  // namespace tavrinel_edit::editor::refs
