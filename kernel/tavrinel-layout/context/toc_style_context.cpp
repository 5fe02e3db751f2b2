/*
 * Finds the inlines that lie in the result of a table-of-contents field and removes the character
 * style from properties used there. build gathers the document's stories and index_story records,
 * for each paragraph touched, the half-open ranges of its inline indexes inside such a result;
 * props then looks them up. Paragraphs are keyed by address, so the document must not move or
 * change its block lists while the context is in use.
 */
#include "tavrinel-layout/context/toc_style_context.h"

#include <algorithm>
#include <string_view>

#include "tavrinel-base/ascii.h"
#include "tavrinel-text-model/document.h"

namespace tavrinel_layout::toc_style_context {

namespace {

using tavrinel_text_model::Inline;

bool ascii_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

// Compares the first word of the field code without regard to case: " toc \o" matches, "tocx" does
// not.
bool is_toc(const Inline::FieldStart& start) {
    if (start.odf) return false;
    std::string_view code = start.code;
    std::size_t at = 0;
    while (at < code.size() && ascii_space(code[at])) ++at;
    std::size_t end = at;
    while (end < code.size() && !ascii_space(code[end])) ++end;
    return tavrinel_base::ascii::equal_fold(code.substr(at, end - at), "toc");
}

// A field whose end has not been met; result_start has meaning only once separated is true.
struct Open {
    bool separated = false;
    std::size_t result_start = 0;
    bool toc = false;
};

}  // namespace

// Cell paragraphs join the surrounding story, so a field may run across cells. Text in a shape is
// indexed at once as a story of its own, which keeps its field marks from pairing with those
// outside.
void TocStyleContext::paragraphs(const std::vector<Block>& blocks, std::vector<const Paragraph*>& out) {
    for (const Block& block : blocks) {
        if (const Paragraph* p = block.paragraph()) {
            out.push_back(p);
            for (const Inline& item : p->inlines)
                if (const auto* shape = item.as<Inline::Shape>(); shape && !shape->shape->blocks.empty())
                    story_of(shape->shape->blocks);
        } else if (const auto* table = block.table()) {
            for (const auto& row : table->rows)
                for (const auto& cell : row.cells) paragraphs(cell.blocks, out);
        }
    }
}

void TocStyleContext::story_of(const std::vector<Block>& blocks) {
    std::vector<const Paragraph*> story;
    paragraphs(blocks, story);
    index_story(story);
}

void TocStyleContext::index_story(const std::vector<const Paragraph*>& story) {
    std::vector<Range> found;
    std::vector<Open> open;
    std::size_t number = 0;
    for (const Paragraph* p : story) {
        for (const Inline& item : p->inlines) {
            if (const auto* start = item.as<Inline::FieldStart>()) {
                open.push_back({false, 0, is_toc(*start)});
            } else if (item.as<Inline::FieldSeparator>()) {
                // Only the first separator of the innermost open field counts. The result starts
                // at the inline after it.
                if (!open.empty() && !open.back().separated) open.back() = {true, number + 1, open.back().toc};
            } else if (item.as<Inline::FieldEnd>()) {
                if (!open.empty()) {
                    // Copied before the pop, which would end the life of a reference. With the
                    // separator at 5 and the end at 9 the range is 6 to 9, the end mark excluded;
                    // an end at 6 leaves an empty result and no range.
                    const Open top = open.back();
                    open.pop_back();
                    if (top.toc && top.separated && top.result_start < number)
                        found.emplace_back(top.result_start, number);
                }
            }
            ++number;
        }
    }
    if (found.empty()) return;
    // An inner field closes before its outer one, so ranges are found out of order; merging needs
    // them sorted by start.
    std::ranges::sort(found);
    std::vector<Range> merged;
    for (const Range& r : found) {
        if (!merged.empty() && r.first <= merged.back().second)
            merged.back().second = std::max(merged.back().second, r.second);
        else
            merged.push_back(r);
    }
    std::size_t p_start = 0;
    for (const Paragraph* p : story) {
        // Counts inlines exactly as the first pass did, so story numbers can be cut at paragraph
        // edges. For range 6 to 9, a paragraph holding 4 to 8 gets 2 to 4 and the next gets 0 to
        // 1.
        const std::size_t p_end = p_start + p->inlines.size();
        std::vector<Range> local;
        for (const Range& r : merged) {
            const std::size_t s = std::max(r.first, p_start), e = std::min(r.second, p_end);
            if (s < e) local.emplace_back(s - p_start, e - p_start);
        }
        if (!local.empty()) map_[p] = std::move(local);
        p_start = p_end;
    }
}

TocStyleContext TocStyleContext::build(const tavrinel_text_model::Document& doc) {
    TocStyleContext toc;
    std::vector<const Paragraph*> bodies;
    for (const auto& section : doc.sections) {
        toc.paragraphs(section.blocks, bodies);
        for (const auto* set : {&section.headers, &section.footers})
            for (const auto* story : {&set->default_page, &set->first_page, &set->even_page})
                if (*story) toc.story_of(**story);
    }
    // Indexed once after the loop, so that a field begun in one section can end in a later one.
    toc.index_story(bodies);
    for (const auto& [id, blocks] : doc.footnotes) toc.story_of(blocks);
    for (const auto& [id, blocks] : doc.endnotes) toc.story_of(blocks);
    if (doc.footnote_separator) toc.story_of(*doc.footnote_separator);
    return toc;
}

const std::vector<TocStyleContext::Range>* TocStyleContext::ranges(const Paragraph& paragraph) const {
    const auto it = map_.find(&paragraph);
    return it == map_.end() ? nullptr : &it->second;
}

TocProps TocStyleContext::props(const Paragraph& paragraph, std::size_t inline_index, const CharProps& given) const {
    // Without a style there is nothing to remove; the properties are copied only when the inline
    // proves to be inside a range.
    if (!given.style || map_.empty()) return TocProps::borrowed(given);
    const auto* list = ranges(paragraph);
    if (!list) return TocProps::borrowed(given);
    const bool inside =
        std::ranges::any_of(*list, [&](const Range& r) { return r.first <= inline_index && inline_index < r.second; });
    if (!inside) return TocProps::borrowed(given);
    CharProps copy = given;
    copy.style.reset();
    return TocProps::copied(std::move(copy));
}

}  // namespace tavrinel_layout::toc_style_context
