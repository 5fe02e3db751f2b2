#include "tavrinel-layout/pages/pagination.h"

#include <algorithm>

#include "tavrinel-layout/boxes/flat_blocks.h"
#include "tavrinel-layout/context/toc_style_context.h"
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
    const auto saved = ctx.numberer.get();
    const auto& p = s.props;
    const Length w = L(p.page_width.emu - p.margin_right.emu - p.margin_left.emu - p.gutter.emu);
    auto ptr = [](const std::optional<std::vector<Block>>& v) { return v ? &*v : nullptr; };
    for (int record = 0; record < 2; ++record) {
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
        flow.bands[record] = {L(hh > 0 ? p.header_distance.emu + hh : 0), L(fh)};
    }
    ctx.numberer.set(saved);
}

void open_section(Flow& flow, std::size_t index, const Section& s) {
    const auto& props = s.props;
    flow.section = index;
    if (index > 0 && flow.page && props.start == SectionStart::Continuous) {
        if (flow.cols() >= 2 && !flow.units.empty() && flow.band_exclusions.empty() && flow.wrap_exclusions.empty())
            flow.balance_columns();
        flow.close_region();
        const Length width = flow.props.page_width, height = flow.props.page_height;
        flow.props = props;
        flow.props.page_width = width, flow.props.page_height = height;
        flow.props.start = SectionStart::Continuous;
        flow.column = 0;
        flow.column_top = flow.y = flow.max_bottom = std::max(flow.max_bottom, flow.y);
        flow.region_closed = false;
        flow.units.clear();
        return;
    }
    if (index > 0 && flow.page && props.start == SectionStart::NextColumn &&
        flow.column + 1 < std::max<std::uint16_t>(props.columns, 1)) {
        flow.props = props;
        flow.advance_column();
        flow.column_break = true;
        return;
    }
    if (index > 0 && flow.page) {
        flow.close_region();
        flow.props = props;
        flow.section_started = false;
        flow.new_page();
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
    const std::int64_t reserve = flow.notes.empty() ? 0 : flow.note_separator.emu + flow.notes_height.emu;
    if (!flow.page || flow.y.emu + flow.note_separator.emu > flow.foot().emu - reserve) flow.advance_column();
    flow.emit_clipped(flow.separator_items, flow.column_x(flow.column), flow.y, false, L(0));
    flow.y = L(flow.y.emu + flow.note_separator.emu);
    flow.at_column_top = false;
    const std::uint32_t outer = ctx.current_note;
    for (std::size_t n = 0; n < order.size(); ++n) {
        ctx.current_note = static_cast<std::uint32_t>(n + 1);
        if (auto it = ctx.endnotes.find(order[n]); it != ctx.endnotes.end()) place_blocks(ctx, flow, it->second);
    }
    ctx.current_note = outer;
    flow.region = BODY_REGION;
}

const std::vector<Block>* chrome_story(const tavrinel_text_model::HeaderFooterSet& set, bool first, bool title_page,
                                       std::uint32_t number) {
    if (first && title_page) return set.first_page ? &*set.first_page : nullptr;
    if (number % 2 == 0 && set.even_page) return &*set.even_page;
    return set.default_page ? &*set.default_page : nullptr;
}

void headers_and_footers(const Ctx& ctx, const tavrinel_text_model::Document& doc, std::vector<Page>& pages,
                         const std::vector<PageStart>& starts) {
    const auto saved = ctx.numberer.get();
    std::uint32_t number = 0;
    ctx.page_count = static_cast<std::uint32_t>(pages.size());
    for (std::size_t i = 0; i < pages.size() && i < starts.size(); ++i) {
        if (starts[i].section >= doc.sections.size()) continue;
        const Section& s = doc.sections[starts[i].section];
        number = s.props.page_number_start && starts[i].first ? *s.props.page_number_start : number + 1;
        ctx.page_number = number;
        ctx.page_number_format =
            s.props.page_number_format.value_or(tavrinel_text_model::numbering::NumFormat::Decimal);
        for (const bool footer : {false, true}) {
            const auto& set = footer ? s.footers : s.headers;
            const std::vector<Block>* story = chrome_story(set, starts[i].first, s.title_page, number);
            if (!story) continue;
            ChromeItems items = chrome_items(ctx, *story, s.props, footer);
            place_headers_footers(pages[i], std::move(items.behind), std::move(items.front),
                                  footer ? RegionKind::Footer : RegionKind::Header);
        }
    }
    ctx.numberer.set(saved);
}

}  // namespace

Laidout layout_document_with_outline(const font::FontStore& fonts, const tavrinel_text_model::Document& doc) {
    const Ctx ctx(doc, fonts, toc_style_context::TocStyleContext::build(doc));

    Flow flow;
    std::int64_t band = DEFAULT_NOTE_SEPARATOR;
    if (doc.footnote_separator) {
        const auto& p = doc.sections.empty() ? tavrinel_text_model::SectionProps{} : doc.sections.front().props;
        const Length w0 = doc.sections.empty()
                              ? L(5486400)
                              : L(p.page_width.emu - p.margin_left.emu - p.margin_right.emu - p.gutter.emu);
        const std::int64_t h = flat_blocks(ctx, *doc.footnote_separator, w0).height.emu;
        if (h > 0) band = h;
    }
    flow.note_separator = L(band);
    flow.separator_items = {Rect{L(0), L(div_round(band - 6350, 2)), L(1828800), L(6350), 0}};

    for (std::size_t i = 0; i < doc.sections.size(); ++i) {
        const Section& s = doc.sections[i];
        measure_bands(ctx, s, flow);
        open_section(flow, i, s);
        place_blocks(ctx, flow, s.blocks);
    }
    place_endnotes(ctx, flow);

    Laidout out;
    out.outline = std::move(flow.outline);
    flow.close_region();
    flow.flush_notes();
    if (flow.page) flow.pages.push_back(std::move(*flow.page));
    if (flow.pages.empty()) {
        flow.pages.push_back(Page{{}, {}, flow.props.page_width, flow.props.page_height});
        flow.page_starts.push_back({0, true});
    }
    headers_and_footers(ctx, doc, flow.pages, flow.page_starts);
    out.pages = std::move(flow.pages);
    return out;
}

}  // namespace tavrinel_layout::document
