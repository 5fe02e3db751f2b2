#pragma once
// What a pagination pass carries from one top-level block to the next, kept
// at the first block placed on each page so that a later pass can start
// there instead of at the document's first page, and compared so that it
// can stop where its state meets the earlier pass again.
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "tavrinel-layout/context/layout_context.h"
#include "tavrinel-layout/pages/flow.h"

namespace tavrinel_layout::document {

// The counters and note lists the context carries through the body.
struct PassState {
    tavrinel_text_model::numbering::Numberer numberer;
    std::unordered_map<std::string, std::uint32_t> footnote_numbers;
    std::vector<std::string> endnote_order;
    std::uint32_t footnote_counter = 0;
    std::uint32_t page_number = 1;
    NumFormat page_number_format = NumFormat::Decimal;
    bool operator==(const PassState&) const = default;

    static PassState of(const Ctx& ctx);
    void restore(const Ctx& ctx) const;
};

struct Checkpoint {
    std::size_t block = 0;    // over the blocks of all sections in order
    std::size_t section = 0;  // the block's own section
    std::size_t pages = 0;    // filed before the page being filled
    std::size_t page_starts = 0, outline = 0;
    Flow flow;  // without its filed pages, page starts and outline
    PassState pass;
};

// The flow without the lists only ever appended to.
Flow flow_state(Flow& flow);

// Equal states, the sections of `b` numbered `section_shift` higher than those of `a`.
bool same_flow(const Flow& a, const Flow& b, std::ptrdiff_t section_shift);
bool same_page(const Page& a, const Page& b);

}  // namespace tavrinel_layout::document
