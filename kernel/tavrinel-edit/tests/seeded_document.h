// Documents seeded with balanced markers of every kind (nested fields,
// bookmarks and comments across paragraphs and sections, links and nested
// tracked changes inside paragraphs, a header of their own), and the text of
// their stories for checking that a repair took nothing but markers.
#pragma once

#include <algorithm>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "marker_docs.h"
#include "tavrinel-edit/core/path.h"
#include "tavrinel-edit/core/units.h"

namespace tavrinel_edit::testing {

using Rng = std::mt19937_64;

// The caller must keep lo at or below hi, as the distribution requires. How it maps generator
// output to numbers is left to the standard library, so one seed may give different documents on
// different platforms.
inline std::uint64_t pick(Rng& rng, std::uint64_t lo, std::uint64_t hi) {  // inclusive
    return std::uniform_int_distribution<std::uint64_t>(lo, hi)(rng);
}
// The draw is 0 to 99, so 40 succeeds for the values 0 to 39, 0 never succeeds and 100 always
// does.
inline bool chance(Rng& rng, int percent) {
    return pick(rng, 0, 99) < static_cast<std::uint64_t>(percent);
}

// A place between two inlines of one of the story's paragraphs.
struct Spot {
    std::size_t para = 0;
    // This counts inlines, not text offsets, and may equal the number of inlines, which means
    // behind the last one.
    std::size_t index = 0;
    // The default comparison follows the order of the fields, paragraph first and index second.
    // Swapping the fields would break the sorting that keeps starts in front of ends.
    auto operator<=>(const Spot&) const = default;
};

// Marker groups to insert; inserted from the last to the first, so that
// groups at one spot end up in the order they were planned.
struct Insertion {
    // The spot refers to the paragraph as it was before any group was inserted.
    Spot at;
    std::size_t seq = 0;
    std::vector<tm::Inline> items;
};

// Planning and inserting are separate steps. The planning methods draw spots from unchanged
// paragraphs and queue groups, and apply() then inserts them all. The pointers lead into the
// document, so its blocks must not be added, removed or moved while a Seeder is in use.
class Seeder {
  public:
    Seeder(Rng& rng, std::vector<std::vector<tm::Inline>*> paras) : rng_(rng), paras_(std::move(paras)) {}

    void fields(int count) {
        // A random bracket sequence over sorted spots nests the fields.
        std::vector<Spot> spots;
        for (int i = 0; i < 2 * count; ++i) spots.push_back(spot());
        std::sort(spots.begin(), spots.end());
        // The spots still to come always number 2 * left + open. Once no field is left to begin,
        // each remaining spot closes one, and an end is never placed with nothing open. With count
        // 2, begin, begin, end, end nests the fields and begin, end, begin, end sets them side by
        // side.
        int open = 0, left = count;
        for (const auto& s : spots) {
            bool begin = left > 0 && (open == 0 || chance(rng_, 50));
            if (begin) {
                // Begin, instruction and separator go in as one group, so no other marker can land
                // between them, and nested fields fall in the result part.
                add(s, {token("F"), I::Text{"PAGE", {}}, I::FieldSeparator{}});
                ++open, --left;
            } else {
                add(s, {I::FieldEnd{}});
                --open;
            }
        }
    }

    void bookmarks(int count) {
        for (int i = 1; i <= count; ++i) {
            // Both spots may be the same. The start is queued first and has the lower seq, so it
            // still ends up in front of its end.
            auto [a, b] = ordered(spot(), spot());
            auto id = static_cast<std::uint32_t>(i);
            add(a, {I::BookmarkStart{id, "b" + std::to_string(id)}});
            add(b, {I::BookmarkEnd{id}});
        }
    }

    void comments(int count, tm::Document& doc) {
        for (int i = 1; i <= count; ++i) {
            std::string id = "c" + std::to_string(i);
            std::optional<std::string> parent;
            // A parent is picked among the earlier comments, so it exists already and replies
            // can't form a loop.
            if (i > 1 && chance(rng_, 50)) parent = "c" + std::to_string(pick(rng_, 1, i - 1));
            doc.comments[id] = comment(parent);
            auto [a, b] = ordered(spot(), spot());
            add(a, {I::CommentStart{id}});
            add(b, {I::CommentEnd{id}, I::CommentRef{id, {}}});
        }
    }

    // One link and up to two nested changes inside single paragraphs.
    void paragraph_ranges(int revision_id) {
        // Both ends of a range come from the same paragraph p, so neither links nor changes cross
        // a paragraph border. A paragraph with changes uses up two ids.
        for (std::size_t p = 0; p < paras_.size(); ++p) {
            if (chance(rng_, 40)) {
                auto [a, b] = ordered(spot_in(p), spot_in(p));
                add(a, {I::LinkStart{{tm::LinkTarget::Kind::Url, "https://example.org/"}, ""}});
                add(b, {I::LinkEnd{}});
            }
            if (chance(rng_, 40)) {
                // Sorting the four spots gives outer start, inner start, inner end, outer end,
                // which is proper nesting. Equal spots keep that order through seq, so the calls
                // below must stay in this sequence.
                std::vector<Spot> s{spot_in(p), spot_in(p), spot_in(p), spot_in(p)};
                std::sort(s.begin(), s.end());
                auto outer = revision(tm::RevisionKind::Insert, revision_id++);
                auto inner = revision(tm::RevisionKind::Delete, revision_id++);
                add(s[0], {I::RevisionStart{outer}});
                add(s[1], {I::RevisionStart{inner}});
                add(s[2], {I::RevisionEnd{inner.kind, inner.id}});
                add(s[3], {I::RevisionEnd{outer.kind, outer.id}});
            }
        }
    }

    void apply() {
        // Working backwards keeps the planned indexes valid. With groups at 1 and 3, inserting
        // three items at 1 first would shift the other place to 6.
        std::sort(plan_.begin(), plan_.end(),
                  [](const Insertion& x, const Insertion& y) { return std::tie(x.at, x.seq) > std::tie(y.at, y.seq); });
        for (auto& ins : plan_) {
            auto& list = *paras_[ins.at.para];
            list.insert(list.begin() + static_cast<std::ptrdiff_t>(ins.at.index), ins.items.begin(), ins.items.end());
        }
        plan_.clear();
    }

  private:
    static tm::Revision revision(tm::RevisionKind kind, int id) {
        return tm::Revision{kind, std::to_string(id), "ann", std::nullopt, std::nullopt};
    }
    // The upper bound is the size itself, so an empty paragraph still offers spot 0.
    Spot spot_in(std::size_t p) { return {p, pick(rng_, 0, paras_[p]->size())}; }
    // There must be at least one paragraph, or size() - 1 would wrap around.
    Spot spot() { return spot_in(pick(rng_, 0, paras_.size() - 1)); }
    static std::pair<Spot, Spot> ordered(Spot a, Spot b) { return a <= b ? std::pair{a, b} : std::pair{b, a}; }
    void add(Spot at, std::vector<tm::Inline> items) { plan_.push_back({at, seq_++, std::move(items)}); }

    Rng& rng_;
    std::vector<std::vector<tm::Inline>*> paras_;
    std::vector<Insertion> plan_;
    std::size_t seq_ = 0;
};

inline std::vector<tm::Block> words_paragraphs(Rng& rng, int count) {
    // The last two words bring in characters of two and four UTF-8 bytes, so that counting bytes
    // instead of characters shows up. The range 0 to 6 below must match the length of this list.
    static const char* words[] = {"lorem ", "ipsum ", "dolor ", "sit ", "amet ", "ёж ", "😀 "};
    std::vector<tm::Block> out;
    for (int i = 0; i < count; ++i) {
        tm::Paragraph p;
        // Zero words are possible and give an empty paragraph.
        for (auto n = pick(rng, 0, 4); n > 0; --n) p.inlines.push_back(I::Text{words[pick(rng, 0, 6)], {}});
        out.emplace_back(std::move(p));
    }
    return out;
}

// Table cells are entered where the table stands, so the list follows the order of the story. The
// pointers hold only while the blocks stay in place.
inline void story_paragraphs(std::vector<tm::Block>& list, std::vector<std::vector<tm::Inline>*>& out) {
    for (auto& b : list) {
        if (auto* p = b.paragraph()) {
            out.push_back(&p->inlines);
            continue;
        }
        for (auto& row : b.table()->rows)
            for (auto& cell : row.cells) story_paragraphs(cell.blocks, out);
    }
}

inline tm::Document seeded_document(Rng& rng) {
    tm::Document doc;
    for (auto s = pick(rng, 1, 3); s > 0; --s) {
        tm::Section section;
        section.blocks = words_paragraphs(rng, static_cast<int>(pick(rng, 1, 6)));
        if (chance(rng, 50)) {
            tm::Table t;
            t.rows.resize(pick(rng, 1, 2));
            for (auto& row : t.rows) {
                row.cells.resize(pick(rng, 1, 2));
                for (auto& cell : row.cells) cell.blocks = words_paragraphs(rng, static_cast<int>(pick(rng, 1, 2)));
            }
            auto at = pick(rng, 0, section.blocks.size());
            section.blocks.insert(section.blocks.begin() + static_cast<std::ptrdiff_t>(at), tm::Block(std::move(t)));
        }
        doc.sections.push_back(std::move(section));
    }
    doc.sections[0].headers.default_page = words_paragraphs(rng, 2);

    std::vector<std::vector<tm::Inline>*> body;
    // All sections go into one list, so fields, bookmarks and comments can span sections and table
    // cells.
    for (auto& s : doc.sections) story_paragraphs(s.blocks, body);
    Seeder seed(rng, body);
    seed.fields(static_cast<int>(pick(rng, 0, 4)));
    seed.bookmarks(static_cast<int>(pick(rng, 0, 4)));
    seed.comments(static_cast<int>(pick(rng, 0, 4)), doc);
    seed.paragraph_ranges(1);
    seed.apply();

    std::vector<std::vector<tm::Inline>*> header;
    story_paragraphs(*doc.sections[0].headers.default_page, header);
    // The header has a Seeder of its own, so no range runs between it and the body.
    Seeder in_header(rng, header);
    in_header.fields(1);
    in_header.bookmarks(1);
    // Body ids stay below 100: at most 3 sections with 6 paragraphs and 8 in table cells make 42
    // paragraphs, which use up to 84 ids.
    in_header.paragraph_ranges(100);
    in_header.apply();
    // Edits merge neighbouring runs of equal properties; start from that form so
    // an undo can be compared with the document as it was.
    for (auto* list : body) units::normalize(*list);
    for (auto* list : header) units::normalize(*list);
    return doc;
}

// The text of every story, markers and comment references left out.
inline std::string all_text(const tm::Document& doc) {
    std::string out;
    auto add = [&](const path::Root& root) {
        for (const auto& p : path::paragraphs_of(doc, root)) {
            const auto& inl = (*path::paragraph(doc, p))->inlines;
            // The line break per paragraph makes text that moved across a paragraph border show as
            // a difference.
            out += units::text_of(inl, 0, units::inlines_len(inl)) + "\n";
        }
    };
    for (std::uint64_t s = 0; s < doc.sections.size(); ++s) add(path::Body{s});
    add(path::Header{0, path::HeaderFooterSlot::Default});
    return out;
}

}  // namespace tavrinel_edit::testing
