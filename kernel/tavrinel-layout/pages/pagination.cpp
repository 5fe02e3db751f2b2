/*
 * Lays a whole document out into pages, and after an edit lays out again only the pages it can
 * affect. A pass opens the sections in turn, places their blocks in one Flow, ends with the
 * endnotes, and adds headers and footers last, when the page count is known; it is repeated when
 * the body shows a count that proved wrong. A kept layout also holds checkpoints, the state before
 * the first block started on a page. A relayout resumes from a checkpoint ahead of the edit and
 * stops when its state matches a later one; splice then joins the untouched pages of the earlier
 * layout to the new ones.
 */
#include "tavrinel-layout/pages/pagination.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <optional>

#include "tavrinel-layout/context/flat_blocks.h"
#include "tavrinel-layout/context/toc_style_context.h"
#include "tavrinel-layout/pages/chrome.h"
#include "tavrinel-layout/pages/placement.h"

namespace tavrinel_layout::document {

namespace {

using tavrinel_text_model::Section;
using tavrinel_text_model::SectionStart;

Length L(std::int64_t v) {
    return Length{v};
}

std::int64_t story_height(const Ctx& ctx, const std::vector<Block>* story, Length width) {
    return story ? layout_cell_blocks(ctx, *story, width, 0).height.emu : 0;
}

// The header and footer bands of a section's first page and of its others.
void measure_bands(const Ctx& ctx, const Section& s, Flow& flow) {
    // Measuring lays the stories out with the pass's own context. Without putting the numbering
    // and page_count_shown back, list numbers in the body would shift, and a page count shown only
    // in a header would pass for one in the body.
    const auto saved = ctx.numberer.get();
    const bool shown = ctx.page_count_shown;
    const auto& p = s.props;
    const Length w = L(p.page_width.emu - p.margin_right.emu - p.margin_left.emu - p.gutter.emu);
    auto ptr = [](const std::optional<std::vector<Block>>& v) { return v ? &*v : nullptr; };
    for (int record = 0; record < 2; ++record) {
        // Record 0 is the section's first page and record 1 its other pages, the same indices
        // new_page picks from. Without a title page both measure the default stories.
        const bool title_first = record == 0 && s.title_page;
        const std::int64_t hh =
            story_height(ctx, title_first ? ptr(s.headers.first_page) : ptr(s.headers.default_page), w);
        const std::vector<Block>* footer = title_first ? ptr(s.footers.first_page) : ptr(s.footers.default_page);
        std::int64_t fh = 0;
        if (footer) {
            fh = story_height(ctx, footer, w);
        } else {
            // An absent footer among present ones still keeps a line's room at the foot.
            const bool other = title_first ? (s.footers.default_page || s.footers.even_page)
                                           : (s.footers.first_page || s.footers.even_page);
            if (other) {
                const std::vector<Block> empty{Block(tavrinel_text_model::Paragraph{})};
                fh = story_height(ctx, &empty, w);
            }
        }
        // A header without height leaves 0 here, so new_page falls back to the top margin.
        flow.bands[record] = {L(hh > 0 ? p.header_distance.emu + hh : 0), L(fh)};
    }
    ctx.numberer.set(saved);
    ctx.page_count_shown = shown;
}

void open_section(Flow& flow, std::size_t index, const Section& s) {
    const auto& props = s.props;
    flow.section = index;
    if (index > 0 && flow.page && props.start == SectionStart::Continuous) {
        // Balancing must come before close_region, which draws separators down to the final depth,
        // and before the new props, as it works with the old section's columns.
        if (flow.cols() >= 2 && !flow.units.empty() && flow.band_exclusions.empty() && flow.wrap_exclusions.empty())
            flow.balance_columns();
        flow.close_region();
        // The page is already open at its size, so the new section's own page size is set aside.
        const Length width = flow.props.page_width, height = flow.props.page_height;
        flow.props = props;
        flow.props.page_width = width, flow.props.page_height = height;
        flow.props.start = SectionStart::Continuous;
        flow.column = 0;
        // The new region starts below the deepest column of the old one. section_started stays
        // true, so the next page opened counts as a later page of this section: no title page and
        // no restart of the number.
        flow.column_top = flow.y = flow.max_bottom = std::max(flow.max_bottom, flow.y);
        flow.region_closed = false;
        flow.units.clear();
        return;
    }
    // Only possible when the new section's column count leaves a column to the right; otherwise
    // the section falls through to a new page.
    if (index > 0 && flow.page && props.start == SectionStart::NextColumn &&
        flow.column + 1 < std::max<std::uint16_t>(props.columns, 1)) {
        // Set first, because advance_column checks the new section's column count before it steps
        // right.
        flow.props = props;
        flow.advance_column();
        flow.column_break = true;
        return;
    }
    if (index > 0 && flow.page) {
        // Closed while the old props still stand, since the separators are placed from the old
        // columns.
        flow.close_region();
        flow.props = props;
        flow.section_started = false;
        flow.new_page();
        // Counts the pages filed, without the one just opened. With 2 filed the open page is the
        // third, so an even-page start opens one more and begins on the fourth. Position in the
        // document decides, not the number shown.
        const bool even = flow.pages.size() % 2 == 0;
        if ((props.start == SectionStart::EvenPage && even) || (props.start == SectionStart::OddPage && !even))
            flow.new_page();
        flow.moved = false;
        return;
    }
    flow.props = props;
    flow.section_started = false;
    flow.new_page();
}

void place_endnotes(const Ctx& ctx, Flow& flow) {
    const std::vector<std::string> order = ctx.endnote_order.get();
    if (order.empty()) return;
    flow.region = static_cast<std::uint8_t>(RegionKind::Endnotes);
    flow.y = L(flow.y.emu + flow.pending_space.emu);
    flow.pending_space = L(0);
    // Footnotes waiting for this page's foot have not been drawn yet, so their room and their
    // separator's are held back.
    const std::int64_t reserve = flow.notes.empty() ? 0 : flow.note_separator.emu + flow.notes_height.emu;
    // Endnotes move to the next column or page when not even their separator fits.
    if (!flow.page || flow.y.emu + flow.note_separator.emu > flow.foot().emu - reserve) flow.advance_column();
    flow.emit_clipped(flow.separator_items, flow.column_x(flow.column), flow.y, false, L(0));
    flow.y = L(flow.y.emu + flow.note_separator.emu);
    flow.at_column_top = false;
    const std::uint32_t outer = ctx.current_note;
    for (std::size_t n = 0; n < order.size(); ++n) {
        ctx.current_note = static_cast<std::uint32_t>(n + 1);
        // An id without a note is skipped but still uses up its number, so the notes after it keep
        // theirs.
        if (auto it = ctx.endnotes.find(order[n]); it != ctx.endnotes.end()) place_blocks(ctx, flow, it->second);
    }
    ctx.current_note = outer;
    flow.region = BODY_REGION;
}

const std::vector<Block>* chrome_story(const tavrinel_text_model::HeaderFooterSet& set, bool first, bool title_page,
                                       std::uint32_t number) {
    // A title page without a story of its own stays bare and does not fall back to the default
    // one, whereas an even page without an even story does. Even means the shown number, not the
    // position in the document.
    if (first && title_page) return set.first_page ? &*set.first_page : nullptr;
    if (number % 2 == 0 && set.even_page) return &*set.even_page;
    return set.default_page ? &*set.default_page : nullptr;
}

// The number each page shows: counted on, or restarted where a section asks.
std::vector<std::uint32_t> page_numbers(const tavrinel_text_model::Document& doc,
                                        const std::vector<PageStart>& starts) {
    std::vector<std::uint32_t> out;
    std::uint32_t number = 0;
    for (const PageStart& start : starts) {
        // Follows the same rule as Flow::new_page. Two pages in a first section and two in a
        // second that restarts at 5 give 1, 2, 5, 6. A start whose section is not in the document
        // repeats the last number.
        if (start.section < doc.sections.size()) {
            const auto& props = doc.sections[start.section].props;
            number = props.page_number_start && start.first ? *props.page_number_start : number + 1;
        }
        out.push_back(number);
    }
    return out;
}

// Headers and footers of pages [from, to); numbering still counts from the first page.
void headers_and_footers(const Ctx& ctx, const tavrinel_text_model::Document& doc, std::vector<Page>& pages,
                         const std::vector<PageStart>& starts, std::size_t from, std::size_t to) {
    // Header and footer stories share the numbering with the body, so it is put back for whoever
    // goes on with this context; page_count_shown likewise goes on speaking for the body alone.
    const auto saved = ctx.numberer.get();
    const bool shown = ctx.page_count_shown;
    // The count is that of the whole vector even when only a few pages are done, so `pages` must
    // already have its final length.
    ctx.page_count = static_cast<std::uint32_t>(pages.size());
    const std::vector<std::uint32_t> numbers = page_numbers(doc, starts);
    for (std::size_t i = from; i < to && i < pages.size() && i < starts.size(); ++i) {
        if (starts[i].section >= doc.sections.size()) continue;
        const Section& s = doc.sections[starts[i].section];
        ctx.page_number = numbers[i];
        ctx.page_number_format =
            s.props.page_number_format.value_or(tavrinel_text_model::numbering::NumFormat::Decimal);
        for (const bool footer : {false, true}) {
            const auto& set = footer ? s.footers : s.headers;
            const std::vector<Block>* story = chrome_story(set, starts[i].first, s.title_page, numbers[i]);
            if (!story) continue;
            ChromeItems items = chrome_items(ctx, *story, s.props, footer);
            place_headers_footers(pages[i], std::move(items.behind), std::move(items.front),
                                  footer ? RegionKind::Footer : RegionKind::Header);
        }
    }
    ctx.numberer.set(saved);
    ctx.page_count_shown = shown;
}

// Takes a finished page's headers and footers away again.
void strip_chrome(Page& page) {
    auto chrome = [](const Region& r) { return r.kind == RegionKind::Header || r.kind == RegionKind::Footer; };
    std::vector<PageItem> kept;
    std::vector<Region> regions;
    std::size_t r = 0;
    // One sweep over items and regions together, which relies on the regions being in order and
    // not overlapping. With a header at 0, body at 1 and 2, a footnote at 3 and a footer at 4,
    // items 1 to 3 remain and the footnote region becomes [2, 3).
    for (std::size_t i = 0; i < page.items.size(); ++i) {
        while (r < page.regions.size() && page.regions[r].end <= i) ++r;
        const bool inside = r < page.regions.size() && page.regions[r].start <= i;
        if (inside && chrome(page.regions[r])) continue;
        // A surviving region opens at its first item and grows by one with each item kept, so its
        // range already counts in the new indices.
        if (inside && (regions.empty() || page.regions[r].start == i))
            regions.push_back({kept.size(), kept.size(), page.regions[r].kind});
        if (inside) regions.back().end = kept.size() + 1;
        kept.push_back(std::move(page.items[i]));
    }
    page.items = std::move(kept);
    page.regions = std::move(regions);
}

void start_flow(const Ctx& ctx, const tavrinel_text_model::Document& doc, Flow& flow) {
    std::int64_t band = DEFAULT_NOTE_SEPARATOR;
    if (doc.footnote_separator) {
        const auto& p = doc.sections.empty() ? tavrinel_text_model::SectionProps{} : doc.sections.front().props;
        const Length w0 = doc.sections.empty()
                              ? L(5486400)
                              : L(p.page_width.emu - p.margin_left.emu - p.margin_right.emu - p.gutter.emu);
        // Only the height of the document's separator is used, measured at the first section's
        // text width; one without height leaves the default band.
        const std::int64_t h = flat_blocks(ctx, *doc.footnote_separator, w0).height.emu;
        if (h > 0) band = h;
    }
    flow.note_separator = L(band);
    flow.page_color = doc.settings.page_color;
    flow.page_picture = doc.settings.page_picture;
    // A thin rule centred in the band: a band of 100000 puts it (100000 - 6350) / 2 = 46825 down.
    flow.separator_items = {Rect{L(0), L(div_round(band - 6350, 2)), L(1828800), L(6350), 0}};
}

// Called before each top-level block with its section and index there.
using SectionHook = std::function<bool(std::size_t section, std::size_t index)>;

// The sections from blocks[index] of `section` on; with `resumed` that section
// is already open. False when the hook stopped the pass.
bool place_sections(const Ctx& ctx, const tavrinel_text_model::Document& doc, Flow& flow, std::size_t section,
                    std::size_t index, bool resumed, const SectionHook& hook) {
    for (std::size_t i = section; i < doc.sections.size(); ++i) {
        const Section& s = doc.sections[i];
        // A resumed section has its bands, props and position in the restored flow already;
        // opening it again would start a new region or page.
        if (!resumed || i != section) {
            measure_bands(ctx, s, flow);
            open_section(flow, i, s);
        }
        BlockHook before;
        if (hook) before = [&](std::size_t b) { return hook(i, b); };
        // The starting index belongs to the first section only; later ones start at their first
        // block.
        if (!place_blocks_from(ctx, flow, s.blocks, i == section ? index : 0, before)) return false;
    }
    return true;
}

// Endnotes and the last page; headers and footers are left to the caller.
void finish_flow(const Ctx& ctx, Flow& flow) {
    // Endnotes come first because they can still open pages and may add to the notes waiting at
    // the foot, which flush_notes then draws on the last page.
    place_endnotes(ctx, flow);
    flow.close_region();
    flow.flush_notes();
    if (flow.page) flow.pages.push_back(std::move(*flow.page));
    flow.page.reset();
    // A document without sections opens no page, yet the result has at least one page and a
    // matching page start.
    if (flow.pages.empty()) {
        flow.pages.push_back(flow.blank_page());
        flow.page_starts.push_back({0, true});
    }
}

// A body showing the page count is laid out again with the count the pass
// before made. The count's digits can move a line and with it the count, so
// the passes stop after this many even when it still swings.
static constexpr int MAX_COUNT_PASSES = 3;

// True when the pass that made `flow` stands; else `count` is the one to try next.
bool count_stands(const Ctx& ctx, const Flow& flow, std::uint32_t& count, int pass) {
    const auto made = static_cast<std::uint32_t>(flow.pages.size());
    // The first pass assumes 1 page. If it makes 12 the second assumes 12, and stands if it makes
    // 12 again. A body that never shows the count stands at once.
    if (!ctx.page_count_shown || made == count || pass >= MAX_COUNT_PASSES) return true;
    count = made;
    return false;
}

std::vector<std::size_t> section_offsets(const tavrinel_text_model::Document& doc) {
    std::vector<std::size_t> out;
    std::size_t n = 0;
    // One entry per section plus the total: sections of 3, 0 and 2 blocks give 0, 3, 3, 5. The
    // extra entry lets offsets[s + 1] end any section.
    for (const Section& s : doc.sections) out.push_back(n), n += s.blocks.size();
    out.push_back(n);
    return out;
}

// Keeps the state at the first block started on each page.
void record(const Ctx& ctx, Flow& flow, std::vector<std::unique_ptr<Checkpoint>>& out, std::size_t flat,
            std::size_t section) {
    // The number of filed pages identifies the open page, so later blocks on the same page add
    // nothing, and a page on which no block starts gets no checkpoint. It must run before the
    // block is placed, as the state saved is the one to resume from.
    if (!flow.page || (!out.empty() && out.back()->pages == flow.pages.size())) return;
    out.push_back(std::make_unique<Checkpoint>(Checkpoint{flat, section, flow.pages.size(), flow.page_starts.size(),
                                                          flow.outline.size(), flow_state(flow), PassState::of(ctx)}));
}

// The first block whose placement can depend on blocks[first]: the one before
// it (borders and spacing look at the next paragraph) and the keep-with-next
// chain ending there, whose measure reaches it.
std::size_t affected_from(const Ctx& ctx, const tavrinel_text_model::Document& doc, std::size_t first) {
    if (first == 0) return 0;
    std::vector<const Block*> before;
    for (const Section& s : doc.sections)
        for (const Block& b : s.blocks) {
            if (before.size() >= first) break;
            before.push_back(&b);
        }
    // `first` may lie past the last block when blocks were removed at the end.
    std::size_t start = std::min(first, before.size());
    if (start > 0) --start;
    // With first 10, blocks 7 and 8 kept with the next and 6 not, the walk goes from 9 to 7. The
    // bound keeps a long chain from pulling the restart ever further back.
    while (start > 0 && first - start <= MAX_KEEP_CHAIN + 1) {
        const Paragraph* p = before[start - 1]->paragraph();
        if (!p) break;
        const ResolvedPara rp = ctx.resolve_para_with(p->style, nullptr, *p);
        // Neighbouring paragraphs with an equal frame are laid out as one group, so a restart must
        // not fall inside one.
        if (!rp.keep_next && !rp.frame) break;
        --start;
    }
    return start;
}

// Declared ahead because shapes hold blocks, and blocks hold paragraphs and table cells that lead
// back here.
std::uint32_t field_starts(const std::vector<Block>& blocks);

std::uint32_t field_starts(const tavrinel_text_model::Paragraph& p) {
    std::uint32_t n = 0;
    for (const tavrinel_text_model::Inline& item : p.inlines) {
        if (item.as<tavrinel_text_model::Inline::FieldStart>()) ++n;
        // Text inside a shape counts towards the paragraph that holds the shape.
        if (const auto* shape = item.as<tavrinel_text_model::Inline::Shape>()) n += field_starts(shape->shape->blocks);
    }
    return n;
}

std::uint32_t field_starts(const Block& block) {
    if (const Paragraph* p = block.paragraph()) return field_starts(*p);
    std::uint32_t n = 0;
    // A block that is not a paragraph is taken to be a table, with no null check.
    for (const auto& row : block.table()->rows)
        for (const auto& cell : row.cells) n += field_starts(cell.blocks);
    return n;
}

std::uint32_t field_starts(const std::vector<Block>& blocks) {
    std::uint32_t n = 0;
    for (const Block& b : blocks) n += field_starts(b);
    return n;
}

// The caches a pass uses: its own, or an earlier pass's lent to it.
struct Caches {
    paragraph::LayoutCache* layouts = nullptr;
    TableCache* tables = nullptr;
};

std::function<void(std::size_t)>& block_hook() {
    // One hook for the whole process, empty until a test sets it; at_block then does nothing.
    static std::function<void(std::size_t)> hook;
    return hook;
}

void at_block(std::size_t flat) {
    if (block_hook()) block_hook()(flat);
}

// Headers and footers of a whole pass, and what a relayout after it needs.
void finish_kept(const Ctx& ctx, const tavrinel_text_model::Document& doc, Flow& flow, KeptLayout& out) {
    // Needs the pages and page starts still in the flow, so it comes before they are moved out.
    headers_and_footers(ctx, doc, flow.pages, flow.page_starts, 0, flow.pages.size());
    out.laid.outline = std::move(flow.outline);
    out.laid.pages = std::move(flow.pages);
    out.page_starts = std::move(flow.page_starts);
    out.numbers = page_numbers(doc, out.page_starts);
    out.sections = doc.sections.size();
    // relaid_from keeps its default; the whole range up to the last page is marked as laid out in
    // this pass.
    out.relaid_to = out.laid.pages.size();
    for (const Section& s : doc.sections)
        for (const Block& b : s.blocks) out.field_starts.push_back(field_starts(b));
    for (const std::uint32_t n : out.field_starts) out.body_field_starts += n;
    out.toc = ctx.toc;
}

// A whole pass; with lent caches the result owns none (the lender keeps them).
// The paragraph layouts kept are those nearest the focus block.
KeptLayout full_kept(const font::FontStore& fonts, const tavrinel_text_model::Document& doc, Caches lent = {},
                     std::size_t focus = 0) {
    const std::vector<std::size_t> offsets = section_offsets(doc);
    KeptLayout out;
    // `lent` is a copy, so it can be pointed at new caches that `out` owns. With both lent, `out`
    // owns none, and splice later hands it the lender's.
    if (!lent.layouts) out.layouts = std::make_unique<paragraph::LayoutCache>(), lent.layouts = out.layouts.get();
    if (!lent.tables) out.tables = std::make_unique<TableCache>(), lent.tables = out.tables.get();
    lent.layouts->begin_full_pass();
    lent.layouts->focus_on(focus);
    lent.tables->begin_full_pass();
    std::uint32_t count = 1;
    for (int pass = 1;; ++pass) {
        // A fresh context per pass: list numbers, the order of notes and page_count_shown must not
        // carry over from a pass that was thrown away.
        const Ctx ctx(doc, fonts, toc_style_context::TocStyleContext::build(doc));
        ctx.page_count = count;
        ctx.layouts = lent.layouts;
        ctx.tables = lent.tables;
        // Checkpoints of a rejected pass were taken under another page count.
        out.checkpoints.clear();
        Flow flow;
        lent.layouts->at_block(0);
        start_flow(ctx, doc, flow);
        place_sections(ctx, doc, flow, 0, 0, false, [&](std::size_t s, std::size_t i) {
            at_block(offsets[s] + i);
            // The cache is told the flat index, counted across sections, as are the focus and the
            // edit range.
            lent.layouts->at_block(offsets[s] + i);
            record(ctx, flow, out.checkpoints, offsets[s] + i, s);
            return true;
        });
        finish_flow(ctx, flow);
        if (!count_stands(ctx, flow, count, pass)) continue;
        out.body_shows_count = ctx.page_count_shown;
        out.body_count = count;
        // Headers and footers stand on every page, so near any focus.
        lent.layouts->at_block(focus);
        finish_kept(ctx, doc, flow, out);
        // The passes of both caches end only after the headers and footers, which are laid out
        // through them too.
        lent.layouts->end_full_pass();
        lent.tables->end_full_pass();
        return out;
    }
}

Relaid whole(KeptLayout fresh) {
    Relaid out;
    // `taken` and `kept_before` stay unset, so splice uses the fresh pages and checkpoints alone
    // and takes over just the caches.
    out.fresh = std::move(fresh);
    return out;
}

// The field starts per top-level block after the edit, and how many the body holds.
std::pair<std::vector<std::uint32_t>, std::size_t> field_marks(const tavrinel_text_model::Document& doc,
                                                               const KeptLayout& previous, const BlockEdit& edit) {
    // Only the edited blocks are counted again. Marks 1, 0, 2, 0 with blocks 1 and 2 replaced by
    // one block holding a single field become 1, 1, 0, and the total goes from 3 to 3 - 2 + 1 = 2.
    // The caller has to check the edit's range first, as the old marks are indexed without a test.
    std::vector<std::uint32_t> marks(previous.field_starts.begin(),
                                     previous.field_starts.begin() + std::ptrdiff_t(edit.first));
    std::size_t removed = 0, added = 0;
    for (std::size_t b = edit.first; b < edit.before_end; ++b) removed += previous.field_starts[b];
    std::size_t flat = 0;
    for (const Section& s : doc.sections) {
        // Sections wholly before the edit are passed over; in the one where it begins, counting
        // starts at the edit's offset within the section.
        if (flat + s.blocks.size() > edit.first)
            for (std::size_t b = flat < edit.first ? edit.first - flat : 0;
                 b < s.blocks.size() && flat + b < edit.after_end; ++b) {
                marks.push_back(field_starts(s.blocks[b]));
                added += marks.back();
            }
        flat += s.blocks.size();
        if (flat >= edit.after_end) break;
    }
    marks.insert(marks.end(), previous.field_starts.begin() + std::ptrdiff_t(edit.before_end),
                 previous.field_starts.end());
    return {std::move(marks), previous.body_field_starts - removed + added};
}

}  // namespace

Laidout layout_document_with_outline(const font::FontStore& fonts, const tavrinel_text_model::Document& doc) {
    std::uint32_t count = 1;
    for (int pass = 1;; ++pass) {
        const Ctx ctx(doc, fonts, toc_style_context::TocStyleContext::build(doc));
        ctx.page_count = count;
        Flow flow;
        start_flow(ctx, doc, flow);
        // The empty hook means no checkpoints; this path also lends no caches, as nothing is kept
        // for a relayout.
        place_sections(ctx, doc, flow, 0, 0, false, {});
        finish_flow(ctx, flow);
        if (!count_stands(ctx, flow, count, pass)) continue;
        headers_and_footers(ctx, doc, flow.pages, flow.page_starts, 0, flow.pages.size());
        Laidout out;
        out.outline = std::move(flow.outline);
        out.pages = std::move(flow.pages);
        return out;
    }
}

KeptLayout layout_document_kept(const font::FontStore& fonts, const tavrinel_text_model::Document& doc) {
    return full_kept(fonts, doc);
}

namespace {

// Whether no page shows its own number or the count: one section without
// headers, footers or notes, and no field in the body. Then the earlier
// pages after an edit that added or took pages are the same pages, moved.
bool no_chrome(const Section& s) {
    const auto none = [](const tavrinel_text_model::HeaderFooterSet& set) {
        return !set.default_page && !set.first_page && !set.even_page;
    };
    return none(s.headers) && none(s.footers);
}

// Both the old and the new body must be free of fields, as kept pages were laid out with the old
// one.
bool pages_may_move(const tavrinel_text_model::Document& doc, const KeptLayout& previous, std::size_t body_marks) {
    if (doc.sections.size() != 1 || body_marks != 0 || previous.body_field_starts != 0 || previous.body_shows_count ||
        !doc.footnotes.empty() || !doc.endnotes.empty())
        return false;
    return no_chrome(doc.sections[0]);
}

}  // namespace

Relaid relayout_aside(const font::FontStore& fonts, const tavrinel_text_model::Document& doc,
                      const KeptLayout& previous, const BlockEdit& edit) {
    const std::vector<std::size_t> offsets = section_offsets(doc);
    const std::size_t blocks = offsets.back();
    const Caches lent{previous.layouts.get(), previous.tables.get()};
    // The edit replaces old blocks [first, before_end) with new ones [first, after_end), so as
    // many blocks must follow it before as after. If the ranges do not agree, or a cache is
    // missing, nothing can be matched up and the whole document is laid out.
    if ((edit.first == 0 && !edit.opening_kept) || edit.before_end < edit.first || edit.after_end < edit.first ||
        edit.before_end > previous.field_starts.size() || edit.after_end > blocks ||
        previous.field_starts.size() - edit.before_end != blocks - edit.after_end || !lent.layouts || !lent.tables)
        return whole(full_kept(fonts, doc, lent, edit.first));
    auto [marks, body_marks] = field_marks(doc, previous, edit);
    // With no field before or after the edit the table-of-contents context cannot have changed,
    // which saves building it from the whole document.
    const bool same_toc = previous.body_field_starts == 0 && body_marks == 0;
    const Ctx ctx(doc, fonts, same_toc ? previous.toc : toc_style_context::TocStyleContext::build(doc));
    // Kept table rows were laid out under the earlier table-of-contents styles.
    if (!same_toc) lent.tables->begin_full_pass(), lent.tables->end_full_pass();
    ctx.layouts = lent.layouts;
    ctx.tables = lent.tables;
    // The kept pages were laid out under this count, so the new ones use it too; whether it still
    // holds is tested at the end.
    ctx.page_count = previous.body_count;
    lent.layouts->focus_on(edit.first);
    const std::size_t start = affected_from(ctx, doc, edit.first);
    // The last page start at or before the first affected block.
    const auto& old_points = previous.checkpoints;
    auto at = std::upper_bound(old_points.begin(), old_points.end(), start,
                               [](std::size_t b, const std::unique_ptr<Checkpoint>& c) { return b < c->block; });
    // At the first block the first section's opening itself may have changed.
    if (at == old_points.begin()) return whole(full_kept(fonts, doc, lent, edit.first));
    --at;
    const std::size_t restart = static_cast<std::size_t>(at - old_points.begin());
    const Checkpoint& from = **at;
    // The checkpoint has to fit both the earlier layout and the new sections before its counts are
    // used as indices.
    if (from.pages > previous.laid.pages.size() || from.page_starts > previous.page_starts.size() ||
        from.outline > previous.laid.outline.size() || from.section >= doc.sections.size() ||
        from.block < offsets[from.section] || from.block >= offsets[from.section + 1])
        return whole(full_kept(fonts, doc, lent, edit.first));
    // Where a block after the edit has moved: two blocks replaced by one give -1, so new index 9
    // was 10.
    const std::ptrdiff_t block_shift =
        static_cast<std::ptrdiff_t>(edit.after_end) - static_cast<std::ptrdiff_t>(edit.before_end);
    const std::ptrdiff_t section_shift =
        static_cast<std::ptrdiff_t>(doc.sections.size()) - static_cast<std::ptrdiff_t>(previous.sections);

    // The earlier pages before the restart stand in as empty places until `splice`.
    Relaid out;
    Flow flow = from.flow;
    // Empty pages keep pages.size() right, on which page parity, checkpoints and the first-page
    // test in new_page depend. `taken` pairs the new index with the earlier one.
    flow.pages.resize(from.pages);
    for (std::size_t p = 0; p < from.pages; ++p) out.taken.push_back({p, p});
    flow.page_starts.assign(previous.page_starts.begin(),
                            previous.page_starts.begin() + std::ptrdiff_t(from.page_starts));
    flow.outline.assign(previous.laid.outline.begin(), previous.laid.outline.begin() + std::ptrdiff_t(from.outline));
    // List numbering and the rest of the pass state go back to the restart block; otherwise the
    // blocks placed again would be numbered from the start.
    from.pass.restore(ctx);
    lent.layouts->at_block(from.block);

    KeptLayout& fresh = out.fresh;
    fresh.sections = doc.sections.size();
    fresh.field_starts = std::move(marks);
    fresh.body_field_starts = body_marks;
    // Only the checkpoints before the restart are kept, since the hook's first call records the
    // restart point itself again.
    out.kept_before = restart;
    std::optional<std::size_t> met;  // index into the earlier checkpoints
    const bool may_move = pages_may_move(doc, previous, body_marks);
    const bool ended = place_sections(
        ctx, doc, flow, from.section, from.block - offsets[from.section], true, [&](std::size_t s, std::size_t i) {
            const std::size_t flat = offsets[s] + i;
            at_block(flat);
            lent.layouts->at_block(flat);
            // Past the edit and the block after it, whose layout still looks back at the edit's last block.
            if (flat > edit.after_end) {
                const auto old_flat = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(flat) - block_shift);
                auto it =
                    std::lower_bound(old_points.begin() + std::ptrdiff_t(restart) + 1, old_points.end(), old_flat,
                                     [](const std::unique_ptr<Checkpoint>& c, std::size_t b) { return c->block < b; });
                if (it != old_points.end() && (*it)->block == old_flat) {
                    const Checkpoint& c = **it;
                    // How many pages later the same block now starts: 8 pages filed now against 7
                    // then gives 1.
                    const std::ptrdiff_t shift =
                        static_cast<std::ptrdiff_t>(flow.pages.size()) - static_cast<std::ptrdiff_t>(c.pages);
                    const auto moved = [&](std::size_t v) {
                        return static_cast<std::size_t>(static_cast<std::ptrdiff_t>(v) + shift);
                    };
                    // Compared as they would stand unmoved; put back at once.
                    PassState now = PassState::of(ctx);
                    // The page numbers are the one expected difference when pages have moved, so
                    // they are taken back by the shift for the comparison. flow.number is restored
                    // straight after because the pass may go on with it.
                    now.page_number = static_cast<std::uint32_t>(std::int64_t{now.page_number} - shift);
                    flow.number = static_cast<std::uint32_t>(std::int64_t{flow.number} - shift);
                    // Pages may move only when none of them shows a number or count. Without that,
                    // a meeting needs the block on the same page as before.
                    const bool same = (shift == 0 || may_move) && moved(c.page_starts) == flow.page_starts.size() &&
                                      c.pass == now && same_flow(c.flow, flow, section_shift);
                    flow.number = static_cast<std::uint32_t>(std::int64_t{flow.number} + shift);
                    if (same) {
                        met = static_cast<std::size_t>(it - old_points.begin());
                        out.page_shift = shift;
                        // Stops the pass before this block is placed or recorded; the earlier
                        // pass's content and checkpoint stand from here.
                        return false;
                    }
                }
            }
            record(ctx, flow, fresh.checkpoints, flat, s);
            return true;
        });

    lent.layouts->at_block(edit.first);
    const std::size_t old_count = previous.laid.pages.size();
    // A page of the earlier pass that needs its headers anew is copied, so the earlier pass stays whole.
    auto unchromed = [&](std::size_t p, std::size_t old_p) {
        // The pair is removed so that splice does not move the earlier page over this copy,
        // headers and all.
        std::erase_if(out.taken, [&](const std::pair<std::size_t, std::size_t>& t) { return t.first == p; });
        flow.pages[p] = previous.laid.pages[old_p].clone();
        strip_chrome(flow.pages[p]);
    };
    if (!ended && met) {
        // From here on the earlier pass's pages, outline and page starts stand as they were.
        const Checkpoint& meeting = *old_points[*met];
        // The page open at the meeting is not filed: the earlier page at meeting.pages takes its
        // place. With 8 pages filed now, meeting.pages 7 and 12 earlier pages, the new pages 8 to
        // 12 are the earlier 7 to 11.
        const std::size_t relaid_to = flow.pages.size(), relaid_outline = flow.outline.size();
        for (std::size_t p = meeting.pages; p < old_count; ++p) {
            out.taken.push_back({flow.pages.size(), p});
            flow.pages.emplace_back();
        }
        for (std::size_t p = meeting.page_starts; p < previous.page_starts.size(); ++p) {
            PageStart ps = previous.page_starts[p];
            ps.section = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(ps.section) + section_shift);
            flow.page_starts.push_back(ps);
        }
        // Outline entries name their page, so those taken over move along with the pages.
        for (std::size_t o = meeting.outline; o < previous.laid.outline.size(); ++o) {
            flow.outline.push_back(previous.laid.outline[o]);
            flow.outline.back().page =
                static_cast<std::uint32_t>(std::int64_t{flow.outline.back().page} + out.page_shift);
        }
        out.kept_from = *met;
        out.block_shift = block_shift;
        // Counts the outline entries gained or lost before the meeting, for the checkpoints that
        // store a position in the outline.
        out.outline_shift = static_cast<std::ptrdiff_t>(relaid_outline) - static_cast<std::ptrdiff_t>(meeting.outline);
        out.section_shift = section_shift;
        headers_and_footers(ctx, doc, flow.pages, flow.page_starts, from.pages, relaid_to);
        fresh.relaid_from = from.pages, fresh.relaid_to = relaid_to;
        // A page kept whose number changed (a section restarting the count before it) gets its headers anew.
        fresh.numbers = page_numbers(doc, flow.page_starts);
        // The page count needs no such check: the total changes here only when pages_may_move
        // held, and then no page has a header or footer.
        for (std::size_t p = relaid_to; p < flow.pages.size(); ++p) {
            const std::size_t old_p = p - relaid_to + meeting.pages;
            if (p < previous.numbers.size() && previous.numbers[p] == fresh.numbers[p]) continue;
            unchromed(p, old_p);
            headers_and_footers(ctx, doc, flow.pages, flow.page_starts, p, p + 1);
            // The relaid range is one stretch, so it reaches to the last page redone and may
            // include kept pages in between.
            fresh.relaid_to = p + 1;
        }
    } else {
        // No meeting, so everything from the restart to the end was placed anew, and only the
        // pages before it can still come from the earlier pass.
        finish_flow(ctx, flow);
        std::size_t chrome_from = from.pages;
        // The page count shows in headers and footers of the pages kept too;
        // without any, those pages stand as they were.
        if (flow.pages.size() != old_count && !std::ranges::all_of(doc.sections, no_chrome)) {
            for (std::size_t p = 0; p < from.pages; ++p) unchromed(p, p);
            chrome_from = 0;
        }
        // Starts at the first page without headers: from.pages, or 0 when the kept ones were just
        // stripped.
        headers_and_footers(ctx, doc, flow.pages, flow.page_starts, chrome_from, flow.pages.size());
        fresh.relaid_from = chrome_from, fresh.relaid_to = flow.pages.size();
        fresh.numbers = page_numbers(doc, flow.page_starts);
    }
    fresh.laid.outline = std::move(flow.outline);
    fresh.laid.pages = std::move(flow.pages);
    fresh.page_starts = std::move(flow.page_starts);
    // The kept pages and the new ones show the count the body was laid out with.
    fresh.body_shows_count = previous.body_shows_count || ctx.page_count_shown;
    fresh.body_count = previous.body_count;
    // The body shows a count that no longer matches the pages made, which a partial pass cannot
    // mend, so the passes start over on the whole document.
    if (fresh.body_shows_count && fresh.laid.pages.size() != fresh.body_count)
        return whole(full_kept(fonts, doc, lent, edit.first));
    fresh.toc = ctx.toc;
    lent.layouts->end_partial_pass();
    lent.tables->end_partial_pass();
    return out;
}

KeptLayout splice(KeptLayout& previous, Relaid relaid) {
    KeptLayout out = std::move(relaid.fresh);
    // `relaid` must come from this same `previous`, as its pairs are indices into the earlier
    // pages. The pages are moved out, not copied.
    for (const auto& [to, from] : relaid.taken) out.laid.pages[to] = std::move(previous.laid.pages[from]);
    // Unset after a whole layout, whose own checkpoints are then complete.
    if (relaid.kept_before) {
        auto& old_points = previous.checkpoints;
        std::vector<std::unique_ptr<Checkpoint>> points;
        points.reserve(*relaid.kept_before + out.checkpoints.size() +
                       (relaid.kept_from ? old_points.size() - *relaid.kept_from : 0));
        // The order is kept, new, kept again, so the block indices stay ascending, as the binary
        // searches in relayout_aside require.
        for (std::size_t i = 0; i < *relaid.kept_before; ++i) points.push_back(std::move(old_points[i]));
        for (auto& c : out.checkpoints) points.push_back(std::move(c));
        if (relaid.kept_from)
            for (std::size_t i = *relaid.kept_from; i < old_points.size(); ++i) {
                Checkpoint& c = *old_points[i];
                // Every count stored in a kept checkpoint moves by its own shift, so that the next
                // relayout can resume from it as if this pass had recorded it.
                c.block = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(c.block) + relaid.block_shift);
                c.outline = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(c.outline) + relaid.outline_shift);
                c.section = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(c.section) + relaid.section_shift);
                c.pages = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(c.pages) + relaid.page_shift);
                c.page_starts =
                    static_cast<std::size_t>(static_cast<std::ptrdiff_t>(c.page_starts) + relaid.page_shift);
                // The same correction the comparison at the meeting made, now for good: only the
                // page numbers differed there.
                c.flow.number = static_cast<std::uint32_t>(std::int64_t{c.flow.number} + relaid.page_shift);
                c.pass.page_number = static_cast<std::uint32_t>(std::int64_t{c.pass.page_number} + relaid.page_shift);
                c.flow.section = c.section;
                points.push_back(std::move(old_points[i]));
            }
        out.checkpoints = std::move(points);
    }
    // Caches made by the fresh layout win; otherwise the lent ones change owner here, before
    // `previous` is emptied.
    if (!out.layouts) out.layouts = std::move(previous.layouts);
    if (!out.tables) out.tables = std::move(previous.tables);
    previous = KeptLayout{};
    return out;
}

KeptLayout relayout_document(const font::FontStore& fonts, const tavrinel_text_model::Document& doc,
                             KeptLayout previous, const BlockEdit& edit) {
    // Reads `previous` without moving its pages, so only the splice below uses it up.
    Relaid relaid = relayout_aside(fonts, doc, previous, edit);
    return splice(previous, std::move(relaid));
}

namespace testing {
void set_block_hook(std::function<void(std::size_t block)> hook) {
    // An empty function switches the hook off again.
    block_hook() = std::move(hook);
}
}  // namespace testing

}  // namespace tavrinel_layout::document
