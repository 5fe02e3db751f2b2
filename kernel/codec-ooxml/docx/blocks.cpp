/*
 * Turns the children of a story container into model blocks and, in the body, into sections.
 * read_blocks calls walk, which goes through wrapper elements recursively and hands each paragraph
 * to read_paragraph. Range markers standing between blocks wait in ctx.pending until the next
 * paragraph puts them ahead of its own inlines, or until read_blocks appends the leftovers to the
 * last paragraph. The Ctx therefore carries state from one container to the next.
 */
#include "codec-ooxml/docx/blocks.h"

#include "codec-ooxml/docx/inlines.h"
#include "codec-ooxml/docx/para_props.h"
#include "codec-ooxml/docx/sections.h"
#include "codec-ooxml/docx/table.h"
#include "codec-ooxml/xml/numbers.h"

#include <utility>

namespace codec_ooxml::docx {

using namespace tavrinel_text_model;

namespace {

constexpr std::string_view SUPPORTED_REQUIRES[] = {"v",   "wps", "wpg", "wpc",  "wpi",
                                                   "w14", "w15", "a14", "wp14", "w16se"};

// Every piece between white space must be in the list: "wps w14" passes, "wps x1" does not. An
// empty value has no piece to fail on, so it passes.
bool accepted(std::string_view requires_) {
    size_t pos = 0;
    while (pos < requires_.size()) {
        while (pos < requires_.size() &&
               (requires_[pos] == ' ' || requires_[pos] == '\t' || requires_[pos] == '\r' || requires_[pos] == '\n'))
            ++pos;
        size_t end = pos;
        while (end < requires_.size() &&
               !(requires_[end] == ' ' || requires_[end] == '\t' || requires_[end] == '\r' || requires_[end] == '\n'))
            ++end;
        if (end > pos) {
            const std::string_view piece = requires_.substr(pos, end - pos);
            bool known = false;
            for (std::string_view s : SUPPORTED_REQUIRES) known = known || s == piece;
            if (!known) return false;
        }
        pos = end;
    }
    return true;
}

// The properties describe the blocks gathered so far, the paragraph carrying them included, so
// these move out and the list starts empty for the next section. One entry goes to `sections` and
// one to ctx.sect_refs, in step.
void close_section(const tavrinel_xml::Element& sect_pr, Ctx& ctx, std::vector<Block>& out,
                   std::vector<Section>& sections) {
    Section s;
    s.props = section_props(sect_pr.children);
    s.blocks = std::move(out);
    out.clear();
    sections.push_back(std::move(s));
    ctx.sect_refs.push_back(sect_refs(sect_pr.children));
}

void walk(const tavrinel_xml::Element& container, Ctx& ctx, std::vector<Block>& out, std::vector<Section>& sections,
          bool section_aware) {
    for (const auto& child : container.elements()) {
        const std::string_view name = child.name;
        if (name == "w:p") {
            auto [block, sect_pr] = read_paragraph(child, ctx);
            out.push_back(std::move(block));
            if (section_aware && sect_pr) close_section(*sect_pr, ctx, out, sections);
        } else if (name == "w:tbl") {
            out.emplace_back(read_table(child, ctx));
        } else if (name == "w:sdt") {
            if (const auto* content = child.child("w:sdtContent")) walk(*content, ctx, out, sections, section_aware);
        } else if (name == "w:ins" || name == "w:moveTo" || name == "w:customXml") {
            walk(child, ctx, out, sections, section_aware);
        } else if (name == "w:sectPr") {
            // Closes nothing here: the element is copied for later, and a later one replaces it.
            if (section_aware) ctx.final_sect_pr = child;
        } else if (name == "w:altChunk") {
            const auto id = child.attr("r:id");
            if (!id || ctx.chunks.empty()) continue;
            // Copied, not moved, so that a second reference to the same chunk finds its blocks
            // too.
            if (const auto found = ctx.chunks.find(std::string(*id)); found != ctx.chunks.end())
                for (const Block& b : found->second) out.push_back(b);
        } else if (name == "w:bookmarkStart" || name == "w:bookmarkEnd" || name == "w:commentRangeStart" ||
                   name == "w:commentRangeEnd") {
            if (append_range_marker(child, ctx.pending)) ctx.shared->observations.start(child);
        } else if (name == "mc:AlternateContent") {
            if (const auto* branch = alternate_branch(child)) walk(*branch, ctx, out, sections, section_aware);
        }
    }
}

}  // namespace

Paragraph* last_paragraph(std::vector<Block>& blocks) {
    // Goes backwards; a table without a paragraph in any cell gives way to the block before it.
    // What is not a paragraph is taken as a table, so a further kind of block would need its own
    // case.
    for (auto it = blocks.rbegin(); it != blocks.rend(); ++it) {
        if (Paragraph* p = it->paragraph()) return p;
        Table* t = it->table();
        for (auto row = t->rows.rbegin(); row != t->rows.rend(); ++row)
            for (auto cell = row->cells.rbegin(); cell != row->cells.rend(); ++cell)
                if (Paragraph* p = last_paragraph(cell->blocks)) return p;
    }
    return nullptr;
}

void read_blocks(const tavrinel_xml::Element& container, Ctx& ctx, std::vector<Block>& out,
                 std::vector<Section>& sections, bool section_aware) {
    // The size of the list alone cannot tell old markers from new. If two wait on entry, a
    // paragraph takes them and one more follows, the size is 1, less than the 2 before, yet that
    // one was met here; the changed counter shows it.
    const uint64_t takes_before = ctx.pending_takes;
    size_t waiting_before = ctx.pending.size();
    walk(container, ctx, out, sections, section_aware);
    // After a paragraph took the markers, all that wait were met here.
    if (ctx.pending_takes != takes_before) waiting_before = 0;
    if (ctx.pending.size() <= waiting_before) return;
    // Markers met in this container close it; those that came in from before
    // it (a marker ahead of a table) keep waiting for its first paragraph.
    Paragraph* last = last_paragraph(out);
    // When the last paragraph closed a section, `out` is empty and its blocks are already in
    // `sections`.
    if (!last && section_aware && !sections.empty()) last = last_paragraph(sections.back().blocks);
    // Without a paragraph the markers stay in ctx.pending for whatever is read next.
    if (!last) return;
    for (size_t i = waiting_before; i < ctx.pending.size(); ++i) last->inlines.push_back(std::move(ctx.pending[i]));
    ctx.pending.resize(waiting_before);
}

bool append_range_marker(const tavrinel_xml::Element& e, std::vector<Inline>& out) {
    // Built where it is kept: a marker moved through a temporary costs more
    // than reading it, and a carrier file has thousands.
    const auto id = e.attr("w:id");
    if (!id) return false;
    if (e.name == "w:commentRangeStart") {
        out.emplace_back(Inline::CommentStart{std::string(*id)});
        return true;
    }
    if (e.name == "w:commentRangeEnd") {
        out.emplace_back(Inline::CommentEnd{std::string(*id)});
        return true;
    }
    // Comment ids stay text, but a bookmark id must read as a 32-bit number or the marker is
    // dropped.
    const auto number = numbers::unsigned_decimal<uint32_t>(*id);
    if (!number) return false;
    if (e.name == "w:bookmarkEnd") {
        out.emplace_back(Inline::BookmarkEnd{*number});
        return true;
    }
    if (e.name != "w:bookmarkStart") return false;
    const auto name = e.attr("w:name");
    if (!name) return false;
    out.emplace_back(Inline::BookmarkStart{*number, std::string(*name)});
    return true;
}

const tavrinel_xml::Element* alternate_branch(const tavrinel_xml::Element& alternate) {
    // The first accepted choice in file order wins, and one without the attribute counts as
    // accepted. The result is null if there is no fallback either.
    for (const auto& choice : alternate.children_named("mc:Choice"))
        if (accepted(choice.attr("Requires").value_or(""))) return &choice;
    return alternate.child("mc:Fallback");
}

std::pair<Block, const tavrinel_xml::Element*> read_paragraph(const tavrinel_xml::Element& p, Ctx& ctx) {
    Paragraph para;
    const tavrinel_xml::Element* sect_pr = nullptr;
    if (const auto* ppr = p.child("w:pPr")) {
        ParaPropsRead r = para_props(ppr->children, ctx.shared->logical_alignment);
        para.props = std::move(r.props);
        para.mark = std::move(r.mark);
        para.style = std::move(r.style);
        sect_pr = r.sect_pr;
    }
    // Taken before the inlines are read, so that the markers stand first and a paragraph inside a
    // shape cannot take them. The counter rises even when nothing waited.
    para.inlines = std::move(ctx.pending);
    ctx.pending.clear();
    ++ctx.pending_takes;
    // A paragraph in a shape among the inlines reads its own and then
    // leaves the outer one's as it found them.
    const auto* outer = std::exchange(ctx.paragraph, &p);
    const bool outer_starts = std::exchange(ctx.paragraph_starts, false);
    read_inlines(p, ctx, para.inlines);
    const bool starts = ctx.paragraph_starts;
    ctx.paragraph = outer;
    ctx.paragraph_starts = outer_starts;
    // After the inlines, while the paragraph's children are still at hand.
    if (starts) ctx.shared->observations.record_paragraph(p);
    return {Block(std::move(para)), sect_pr};
}

}  // namespace codec_ooxml::docx
