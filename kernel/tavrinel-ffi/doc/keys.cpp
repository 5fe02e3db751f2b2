#include "tavrinel-ffi/doc/keys.h"

#include <iterator>
#include <variant>

namespace tavrinel_ffi::edit {

namespace tm = tavrinel_text_model;

namespace {

void add_slots(std::vector<path::Root>& out, const tm::HeaderFooterSet& set, std::uint64_t section, bool footer) {
    const std::pair<const std::optional<std::vector<tm::Block>>*, path::HeaderFooterSlot> slots[] = {
        {&set.default_page, path::HeaderFooterSlot::Default},
        {&set.first_page, path::HeaderFooterSlot::First},
        {&set.even_page, path::HeaderFooterSlot::Even},
    };
    for (const auto& [blocks, slot] : slots) {
        if (!blocks->has_value()) continue;
        if (footer)
            out.push_back(path::Footer{section, slot});
        else
            out.push_back(path::Header{section, slot});
    }
}

void walk(const std::vector<tm::Block>& blocks, const path::ContainerPath& here,
          std::unordered_map<std::uintptr_t, path::ParaPath>& out) {
    for (std::uint64_t i = 0; i < blocks.size(); ++i) {
        if (const tm::Paragraph* p = blocks[i].paragraph()) {
            out.emplace(identity(*p), here.para(i));
            continue;
        }
        const tm::Table& table = *blocks[i].table();
        for (std::uint64_t r = 0; r < table.rows.size(); ++r)
            for (std::uint64_t c = 0; c < table.rows[r].cells.size(); ++c)
                walk(table.rows[r].cells[c].blocks, here.cell(i, r, c), out);
    }
}

}  // namespace

std::vector<path::Root> roots_of(const tm::Document& doc) {
    std::vector<path::Root> out;
    for (std::uint64_t s = 0; s < doc.sections.size(); ++s) {
        out.push_back(path::Body{s});
        add_slots(out, doc.sections[s].headers, s, false);
        add_slots(out, doc.sections[s].footers, s, true);
    }
    for (const auto& [id, blocks] : doc.footnotes) out.push_back(path::Footnote{id});
    for (const auto& [id, blocks] : doc.endnotes) out.push_back(path::Endnote{id});
    return out;
}

ParaKeys paragraph_keys(const tm::Document& doc) {
    ParaKeys keys;
    std::size_t paragraphs = 0;
    for (const tm::Section& s : doc.sections) paragraphs += s.blocks.size();
    keys.paths_.reserve(paragraphs + paragraphs / 4);
    for (const path::Root& root : roots_of(doc)) {
        auto blocks = path::root_blocks(doc, root);
        if (blocks) walk(**blocks, path::ContainerPath{root, {}}, keys.paths_);
    }
    return keys;
}

std::int32_t story_kind(const path::Root& root) {
    // By the root's alternative: body, header, footer, footnote, endnote.
    static constexpr std::int32_t KINDS[] = {1, 2, 3, 4, 4};
    static_assert(std::size(KINDS) == std::variant_size_v<path::Root>);
    return KINDS[root.index()];
}

}  // namespace tavrinel_ffi::edit
