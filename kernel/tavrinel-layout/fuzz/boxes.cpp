// Random paragraphs and tables through paragraph boxes, flat block lists,
// headers and footers and table rows. Every piece's text map must cover its
// text in order without gaps.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "random_blocks.h"
#include "tavrinel-layout/boxes/para_boxes.h"
#include "tavrinel-layout/context/flat_blocks.h"
#include "tavrinel-layout/pages/chrome.h"
#include "tavrinel-layout/tables/table_layout.h"

namespace {

namespace model = tavrinel_text_model;
using namespace tavrinel_layout::document;
using namespace fuzz_blocks;

// Walks the segments with a running end: each range is half open and has to start exactly where
// the last one stopped, so 0–3 and 3–7 pass over a text of size 7, while 0–3 and 4–7 abort. Items
// other than text maps are skipped, and an empty range is let through.
void check_segments(const std::vector<PageItem>& items) {
    for (const PageItem& item : items) {
        const auto* map = std::get_if<TextMap>(&item);
        if (!map) continue;
        std::size_t at = 0;
        for (const TextSeg& s : map->source->segments) {
            if (s.range.first != at || s.range.second < s.range.first) std::abort();
            at = s.range.second;
        }
        // Catches a map that stops short; one with no segments passes only for an empty text.
        if (at != map->source->text->size()) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 4096) return 0;
    const auto& built = tavrinel_layout::font::shared_store();
    if (!built) std::abort();
    Bytes in{data, size};
    model::Document doc;
    model::numbering::Level level;
    level.text = "%1.";
    level.suffix = static_cast<model::numbering::Suffix>(in.u8() % 3);
    doc.numbering.abstracts[0].levels[0] = level;
    // The only number defined is 1, and only level 0 is filled in. The generator draws numbers 0
    // to 2 and levels 0 to 9, so many references find no definition.
    doc.numbering.nums[1] = model::numbering::Num{0, {}, {}, std::nullopt};
    doc.settings.split_page_break_and_paragraph_mark = in.u8() & 1;
    doc.settings.do_not_use_html_auto_spacing = in.u8() & 1;
    model::Section section;
    section.blocks = blocks(in, 0);
    doc.footnotes["1"] = blocks(in, 0);
    doc.footnotes["2"] = {model::Paragraph{}};
    doc.endnotes["1"] = {};
    const std::vector<model::Block> header = blocks(in, 0);
    doc.sections.push_back(std::move(section));
    Ctx ctx(doc, *built, tavrinel_layout::toc_style_context::TocStyleContext::build(doc));
    const Length width = in.length();
    // The section was moved into the document above, so the body is read back from there.
    const auto& body = doc.sections[0].blocks;
    std::vector<ParaBox> boxes;
    for (std::size_t i = 0; i < body.size(); ++i) {
        if (const auto* p = body[i].paragraph()) {
            para_boxes(boxes, ctx, *p, width, i % 2, true, nullptr, nullptr);
            if (boxes.empty()) std::abort();
            for (const ParaBox& b : boxes)
                for (const LineBox& l : b.lines) check_segments(l.items);
        } else {
            for (const RowBox& r : table_rows(ctx, *body[i].table(), width, 0)) check_segments(row_items(r));
        }
    }
    // Lays out the same body again through the context the loop has already used, so state left
    // behind by a box or a table would reach this call.
    check_segments(flat_blocks(ctx, body, width).items);
    const ChromeItems chrome = chrome_items(ctx, header, doc.sections[0].props, in.u8() & 1);
    check_segments(chrome.front);
    // All the calls share ctx, so whatever they set there has to be undone: by now no table style
    // may remain and no note may be current.
    if (!ctx.table_styles.get().empty() || ctx.current_note != 0) std::abort();
    return 0;
}
