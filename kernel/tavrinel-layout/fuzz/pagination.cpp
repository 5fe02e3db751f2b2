// Random documents paginated whole: sections of every start kind and column
// count, frames, keep chains, notes, headers and footers. Every pass must end
// with at least one page whose regions stay in item order without overlap,
// and every page must give its text lines.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "random_blocks.h"
#include "tavrinel-layout/pages/pagination.h"
#include "tavrinel-layout/text_lines.h"

namespace {

namespace model = tavrinel_text_model;
using namespace tavrinel_layout::document;
using namespace fuzz_blocks;

// Adds what the block generator leaves out: frames and the keep rules.
void flow_rules(Bytes& in, std::vector<model::Block>& blocks) {
    // Tables take no byte here and the paragraphs inside their cells are not reached; only the
    // top-level list is changed.
    for (model::Block& b : blocks) {
        model::Paragraph* p = b.paragraph();
        if (!p) continue;
        // Once the input is used up this reads 0, which leaves the paragraph as it was generated.
        const std::uint8_t f = in.u8();
        if (f & 1) p->props.keep_next = true;
        if (f & 2) p->props.keep_lines = true;
        if (f & 4) p->props.widow_control = false;
        if (f & 8) p->props.contextual_spacing = true;
        // The comma sequences the two reads, so the first byte is the space before: 40 gives (40 −
        // 32) × 57150 = 457200 EMU, half an inch, and a byte below 32 gives a negative space.
        if (f & 16) p->props.space_before = in.length(), p->props.space_after = in.length();
        if (f & 32) {
            model::styles::Frame frame;
            if (in.u8() & 1) frame.width = in.length();
            if (in.u8() & 1)
                frame.height =
                    model::styles::FrameHeight{static_cast<model::styles::FrameHeight::Kind>(in.u8() % 2), in.length()};
            frame.rel_x = static_cast<model::styles::AnchorRel>(in.u8() % 6);
            frame.rel_y = static_cast<model::styles::AnchorRel>(in.u8() % 6);
            frame.x = in.length(), frame.y = in.length();
            frame.wrap = static_cast<model::Wrap>(in.u8() % 4);
            frame.h_space = in.length(), frame.v_space = in.length();
            p->props.frame = frame;
        }
    }
}

// Every field is read from the shared cursor in a fixed order, so adding or moving a read changes
// what the later bytes of an existing input mean.
model::Section section(Bytes& in) {
    model::Section s;
    s.props.start = static_cast<model::SectionStart>(in.u8() % 5);
    s.props.columns = in.u8() % 4;
    s.props.column_separator = in.u8() & 1;
    // Input that ended before this test reads as 0, which enters the branch: the height becomes 0
    // and both margins (0 − 32) × 57150, minus two inches. Otherwise heights run from 0 to 15
    // inches.
    if (in.u8() % 4 == 0) {
        s.props.page_height = Length{(in.u8() % 16) * 914400};
        s.props.margin_top = in.length(), s.props.margin_bottom = in.length();
    }
    if (in.u8() & 1) s.props.page_number_start = in.u8();
    s.title_page = in.u8() & 1;
    s.blocks = blocks(in, 0);
    flow_rules(in, s.blocks);
    if (in.u8() & 1) s.headers.default_page = blocks(in, 0);
    if (in.u8() & 1) s.footers.default_page = blocks(in, 0);
    if (in.u8() & 1) s.footers.even_page = blocks(in, 0);
    return s;
}

// Regions are half-open ranges into the page's items. Gaps and empty regions are allowed, overlaps
// are not: 0–4 then 6–9 passes, 0–4 then 3–9 aborts. The lines are then built only to see that the
// call gets through; their content is not compared.
void check(const Page& page) {
    std::size_t end = 0;
    for (const Region& r : page.regions) {
        if (r.start < end || r.end < r.start || r.end > page.items.size()) std::abort();
        end = r.end;
    }
    (void)tavrinel_layout::text_lines::page_lines(page);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 4096) return 0;
    const auto& built = tavrinel_layout::font::shared_store();
    if (!built) std::abort();
    Bytes in{data, size};
    model::Document doc;
    doc.settings.compat_mode = in.u8() % 16;
    // At most three sections. A count of zero, or no bytes left, gives a document without
    // sections, which must still yield a page below.
    for (int n = in.u8() % 4; n > 0 && !in.done(); --n) doc.sections.push_back(section(in));
    doc.footnotes["1"] = blocks(in, 0);
    doc.endnotes["2"] = blocks(in, 0);
    if (in.u8() & 1) doc.footnote_separator = blocks(in, 0);
    const Laidout out = layout_document_with_outline(*built, doc);
    if (out.pages.empty()) std::abort();
    for (const Page& page : out.pages) check(page);
    return 0;
}
