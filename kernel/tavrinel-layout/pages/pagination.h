#pragma once
// The whole document as pages: one pass over the sections, the endnotes
// after the last, then headers and footers with their page numbers.
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "tavrinel-layout/context/toc_style_context.h"
#include "tavrinel-layout/document.h"
#include "tavrinel-layout/font.h"
#include "tavrinel-layout/layout_cache.h"
#include "tavrinel-layout/pages/checkpoint.h"
#include "tavrinel-layout/tables/table_cache.h"
#include "tavrinel-text-model/document.h"

namespace tavrinel_layout::document {

// Band of the footnote separator when the document has no story of its own (12 pt).
inline constexpr std::int64_t DEFAULT_NOTE_SEPARATOR = 152400;

struct Laidout {
    std::vector<Page> pages;  // never empty
    std::vector<OutlineItem> outline;
};

Laidout layout_document_with_outline(const font::FontStore& fonts, const tavrinel_text_model::Document& doc);

// A pass kept for relayout: the pages with the state at the first block of each page.
struct KeptLayout {
    Laidout laid;
    std::vector<std::unique_ptr<Checkpoint>> checkpoints;  // by block
    std::vector<PageStart> page_starts;                    // one per page
    std::vector<std::uint32_t> numbers;                    // each page's number, as its header and footer show it
    std::size_t sections = 0;
    // Field starts per top-level block; while the body has none, no body
    // paragraph lies in a table of contents and `toc` stands for the next pass.
    std::vector<std::uint32_t> field_starts;
    std::size_t body_field_starts = 0;
    toc_style_context::TocStyleContext toc;
    // Whether the body shows the page count, and the count it was laid out
    // with; a relayout that changes the count then lays out everything again.
    bool body_shows_count = false;
    std::uint32_t body_count = 1;
    // The pages this pass made anew; the others are the earlier pass's, unchanged.
    std::size_t relaid_from = 0, relaid_to = 0;
    // The paragraph layouts of this pass, for the next.
    std::unique_ptr<paragraph::LayoutCache> layouts;
    std::unique_ptr<TableCache> tables;
};

// The top-level blocks [first, before_end) of the kept layout's document,
// counted over all sections in order, are now [first, after_end). Everything
// outside is unchanged, and so are styles, numbering, notes, settings and the
// properties and stories of every section (a section whose own properties or
// stories changed counts as changed from its first block; anything else: a
// full pass, `first` = 0). Unchanged blocks are the same objects, edited in place.
struct BlockEdit {
    std::size_t first = 0, before_end = 0, after_end = 0;
    // With `first` 0: only blocks changed, not the opening of the first
    // section, so the pass may start again at the first page's start.
    bool opening_kept = false;
};

KeptLayout layout_document_kept(const font::FontStore& fonts, const tavrinel_text_model::Document& doc);

// Lays out again from the page holding the first block the edit can affect and
// stops at the first page whose start state equals the earlier pass's there,
// reusing the pages after it; the pages and outline equal a full pass.
KeptLayout relayout_document(const font::FontStore& fonts, const tavrinel_text_model::Document& doc,
                             KeptLayout previous, const BlockEdit& edit);

// The same relayout built aside: `fresh` holds the new pages in place and
// empty pages where the earlier pass's are taken, and the earlier pass is not
// touched (its caches are lent and used; a `fresh` without caches takes them over), so whatever the pass throws leaves
// it whole. `splice` then moves the earlier pages in; it allocates, nothing else.
struct Relaid {
    KeptLayout fresh;
    std::vector<std::pair<std::size_t, std::size_t>> taken;  // (page of `fresh`, page of the earlier pass)
    // Earlier checkpoints [0, kept_before) come first and [kept_from, end) last,
    // moved by the shifts; without `kept_before`, `fresh` has all of them.
    std::optional<std::size_t> kept_before, kept_from;
    std::ptrdiff_t block_shift = 0, outline_shift = 0, section_shift = 0;
    // Pages the edit added (or took, below 0) before the kept ones; not 0 only
    // where no page shows its number (one section, no headers, footers,
    // notes or body fields).
    std::ptrdiff_t page_shift = 0;
};

Relaid relayout_aside(const font::FontStore& fonts, const tavrinel_text_model::Document& doc,
                      const KeptLayout& previous, const BlockEdit& edit);
// Leaves `previous` empty.
KeptLayout splice(KeptLayout& previous, Relaid relaid);

namespace testing {
// Called with each top-level block a kept or relaid pass places, so a test can throw mid-pass.
void set_block_hook(std::function<void(std::size_t block)> hook);
}  // namespace testing

}  // namespace tavrinel_layout::document
