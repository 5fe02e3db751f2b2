/*
 * Repairs a document model in place and reports the changes as Mend entries. Oversized margins are
 * scaled down, circles of style bases are cut, and repeated comment and note references get copies
 * with new ids. That last step walks the stories in a fixed order and remembers what it has seen
 * across them, so the first reference met keeps its id and later ones are renumbered.
 */
#include "codec-ooxml/docx/consistency.h"

#include "tavrinel-text-model/markers.h"

#include <algorithm>
#include <charconv>
#include <functional>
#include <map>
#include <set>

namespace codec_ooxml::docx::consistency {

namespace {

namespace tm = tavrinel_text_model;
using tm::styles::Length;

std::int64_t positive(Length l) {
    return std::max<std::int64_t>(l.emu, 0);
}

// Scales the positive lengths so that they sum to at most the share of
// `extent`; negative ones stay, as they only widen the text area.
void shrink(std::int64_t extent, std::initializer_list<Length*> lengths) {
    // Worked in 128 bits, as the product can exceed 64. With an extent of 12000 and lengths 8000,
    // 4000 and 0, the sum is 12000 and the target 9000, giving 6000, 3000 and 0. The division runs
    // only for a positive length, so the sum is not zero there.
    __int128 sum = 0;
    for (const Length* l : lengths) sum += positive(*l);
    const __int128 target = static_cast<__int128>(extent) * CLAMPED_MARGIN_PERCENT / 100;
    for (Length* l : lengths)
        if (l->emu > 0) l->emu = static_cast<std::int64_t>(static_cast<__int128>(l->emu) * target / sum);
}

// Both sides of a page as every writer may place them: the margin, or the
// header or footer distance where that is larger.
__int128 vertical(const tm::SectionProps& p) {
    return static_cast<__int128>(std::max(positive(p.margin_top), positive(p.header_distance))) +
           std::max(positive(p.margin_bottom), positive(p.footer_distance));
}

__int128 horizontal(const tm::SectionProps& p) {
    // Negative margins count with their sign here, while vertical counts them as zero.
    return static_cast<__int128>(p.margin_left.emu) + p.margin_right.emu + p.gutter.emu;
}

// The order decides which reference keeps its id: the body, then headers and footers section by
// section, then footnotes, endnotes and comments. For each block list, shape_stories runs before
// the list itself is handed over.
void for_each_story(tm::Document& d, const std::function<void(std::vector<tm::Block>&)>& story) {
    auto with_boxes = [&](std::vector<tm::Block>& blocks) {
        tm::markers::shape_stories(blocks, story);
        story(blocks);
    };
    for (tm::Section& s : d.sections) with_boxes(s.blocks);
    for (tm::Section& s : d.sections)
        for (tm::HeaderFooterSet* set : {&s.headers, &s.footers})
            for (auto* list : {&set->default_page, &set->first_page, &set->even_page})
                if (*list) with_boxes(**list);
    // Copies made on the way are not walked again: their references are the
    // original's, already counted.
    std::vector<std::vector<tm::Block>*> notes;
    for (auto* map : {&d.footnotes, &d.endnotes})
        for (auto& [id, blocks] : *map) notes.push_back(&blocks);
    std::vector<std::vector<tm::Block>*> comments;
    for (auto& [id, comment] : d.comments) comments.push_back(&comment.blocks);
    for (auto* blocks : notes) with_boxes(*blocks);
    for (auto* blocks : comments) with_boxes(*blocks);
}

// A key no entry of the map holds: the next number after the largest
// numeric one.
template <class Map>
std::string fresh_key(const Map& map, std::uint64_t& next) {
    // Zero means the map has not been scanned yet, so the caller keeps one counter per map. Keys
    // "2", "7" and "9a" give 8, since a key must be a number to its end; an empty map gives 1. The
    // largest 64-bit value is skipped because adding 1 would wrap to zero.
    if (next == 0) {
        for (const auto& [key, value] : map) {
            std::uint64_t n = 0;
            const auto [end, ec] = std::from_chars(key.data(), key.data() + key.size(), n);
            if (ec == std::errc() && end == key.data() + key.size() && n < UINT64_MAX) next = std::max(next, n + 1);
        }
        next = std::max<std::uint64_t>(next, 1);
    }
    std::string key;
    do key = std::to_string(next++);
    while (map.contains(key));
    return key;
}

// How far the current copy of one comment is used up; `current` is the id its markers are given.
struct CommentUse {
    std::string current;
    bool started = false;
    bool referenced = false;
};

}  // namespace

void clamp_margins(tm::Document& d, std::vector<Mend>& mends) {
    for (std::size_t i = 0; i < d.sections.size(); ++i) {
        tm::SectionProps& p = d.sections[i].props;
        bool mended = false;
        // A sum equal to the page width already leaves no text area.
        if (horizontal(p) >= p.page_width.emu) {
            shrink(p.page_width.emu, {&p.margin_left, &p.margin_right, &p.gutter});
            mended = true;
        }
        if (vertical(p) >= p.page_height.emu) {
            // All four lengths share the target, although vertical counts only the larger of each
            // pair, so the result can fall below the share: height 10000 with 6000, 4000, 500 and
            // 500 gives 4090, 2727, 340 and 340.
            shrink(p.page_height.emu, {&p.margin_top, &p.margin_bottom, &p.header_distance, &p.footer_distance});
            mended = true;
        }
        if (mended) mends.push_back({Mend::Kind::Margins, std::to_string(i + 1)});
    }
}

void break_style_circles(tm::styles::StyleSheet& sheet, std::vector<Mend>& mends) {
    // Styles whose chain has been followed to its end; a later walk stops at one, as no circle is
    // left beyond it.
    std::set<std::string, std::less<>> done;
    for (auto& [id, start] : sheet.styles) {
        std::vector<tm::styles::Style*> path;
        std::set<std::string_view> on_path;
        tm::styles::Style* at = &start;
        while (at && !done.contains(at->id)) {
            path.push_back(at);
            on_path.insert(at->id);
            if (!at->based_on) break;
            // With A based on B, B on C and C on A, a walk from A meets A again at C, so C loses
            // its base. A style based on itself is cut the same way.
            if (on_path.contains(*at->based_on)) {
                mends.push_back({Mend::Kind::StyleCircle, at->id});
                at->based_on.reset();
                break;
            }
            auto next = sheet.styles.find(*at->based_on);
            at = next == sheet.styles.end() ? nullptr : &next->second;
        }
        for (const tm::styles::Style* s : path) done.insert(s->id);
    }
}

void separate_repeated_references(tm::Document& d, std::vector<Mend>& mends) {
    std::map<std::string, CommentUse, std::less<>> comments;
    std::set<std::pair<bool, std::string>, std::less<>> notes_seen;
    // Each original gets one notice, however many copies follow.
    std::set<std::string, std::less<>> comments_told, notes_told;
    std::uint64_t next_comment = 0, next_footnote = 0, next_endnote = 0;

    auto copy_comment = [&](const std::string& original, CommentUse& use) {
        const std::string key = fresh_key(d.comments, next_comment);
        tm::Comment copy = d.comments.find(original)->second;
        d.comments.emplace(key, std::move(copy));
        // Clears both flags too, so the copy starts as unused.
        use = {key};
        if (comments_told.insert(original).second) mends.push_back({Mend::Kind::CommentCopied, original});
    };
    auto comment_use = [&](const std::string& id) -> CommentUse* {
        if (!d.comments.contains(id)) return nullptr;
        return &comments.try_emplace(id, CommentUse{id}).first->second;
    };

    for_each_story(d, [&](std::vector<tm::Block>& blocks) {
        std::vector<std::vector<tm::Inline>*> paragraphs;
        tm::markers::paragraphs(blocks, paragraphs);
        for (std::vector<tm::Inline>* inlines : paragraphs) {
            for (tm::Inline& in : *inlines) {
                if (auto* start = in.as<tm::Inline::CommentStart>()) {
                    CommentUse* use = comment_use(start->id);
                    if (!use) continue;
                    // A start after a start or a reference opens a new use. If comment "3" is used
                    // twice and the largest key is 7, the second start becomes "8", and the end
                    // and reference after it follow through `current`.
                    if (use->started || use->referenced) copy_comment(start->id, *use);
                    use->started = true;
                    start->id = use->current;
                } else if (auto* end = in.as<tm::Inline::CommentEnd>()) {
                    if (auto found = comments.find(end->id); found != comments.end()) end->id = found->second.current;
                } else if (auto* ref = in.as<tm::Inline::CommentRef>()) {
                    CommentUse* use = comment_use(ref->id);
                    if (!use) continue;
                    if (use->referenced) copy_comment(ref->id, *use);
                    use->referenced = true;
                    ref->id = use->current;
                } else if (auto* note = in.as<tm::Inline::NoteRef>()) {
                    if (!note->id) continue;
                    auto& map = note->endnote ? d.endnotes : d.footnotes;
                    auto found = map.find(*note->id);
                    if (found == map.end()) continue;
                    // The first reference to a note keeps its id; the flag in the pair keeps
                    // footnotes and endnotes with equal ids apart.
                    if (notes_seen.emplace(note->endnote, *note->id).second) continue;
                    const std::string key = fresh_key(map, note->endnote ? next_endnote : next_footnote);
                    std::vector<tm::Block> copy = found->second;
                    map.emplace(key, std::move(copy));
                    if (notes_told.insert((note->endnote ? "e" : "f") + *note->id).second)
                        mends.push_back({Mend::Kind::NoteCopied, *note->id});
                    note->id = key;
                    // The new id counts as seen, so a later reference already carrying it is
                    // copied too.
                    notes_seen.emplace(note->endnote, key);
                }
            }
        }
    });
}

std::vector<Mend> mend(tm::Document& document) {
    std::vector<Mend> mends;
    clamp_margins(document, mends);
    break_style_circles(document.styles, mends);
    separate_repeated_references(document, mends);
    return mends;
}

}  // namespace codec_ooxml::docx::consistency
