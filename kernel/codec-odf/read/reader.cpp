/*
 * Walks the block elements of an ODF text body and turns them into sections of model blocks.
 * read_body asks master_page_of whether a top-level element begins a new section, then hands the
 * element to add_blocks. There paragraphs, tables and lists go to their own readers, while wrapper
 * elements pass through add_child_blocks and their children come back one level deeper. The styles
 * must be loaded before the walk, since master pages are found through them.
 */
#include "codec-odf/read/reader.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "tavrinel-base/try.h"

namespace codec_odf::read {

using tavrinel_text_model::Inline;
using tavrinel_xml::Element;
using tavrinel_xml::Node;

namespace {

constexpr std::string_view TOO_DEEP = "слишком глубокая структура ODT";
constexpr std::string_view OUT_OF_ELEMENTS = "превышен предел элементов импортируемого документа";

}  // namespace

std::uint64_t element_budget(std::uint64_t unpacked_bytes) {
    // The two meet at 1,600,000 bytes: a smaller input gets the floor of 200,000 units, while
    // 8,000,000 bytes earn 1,000,000.
    return std::max(ELEMENT_BUDGET, unpacked_bytes / BYTES_PER_UNIT);
}

Reader::Reader(const tavrinel_archive::zip::ZipArchive& package, std::uint64_t budget)
    : package(&package), budget(budget) {}

void Reader::warn(std::string text) {
    // A set keeps each text once, so a style missing from a thousand paragraphs gives one notice.
    warnings.insert(std::move(text));
}

std::expected<void, OdtError> Reader::spend(std::uint64_t units) {
    // Compared before subtracting, as the unsigned budget would otherwise wrap round to a huge
    // number. Spending the exact remainder succeeds and leaves zero.
    if (budget < units) return std::unexpected(bad(std::string(OUT_OF_ELEMENTS)));
    budget -= units;
    return {};
}

std::expected<std::optional<std::vector<const Element*>>, OdtError> Reader::named_chain(styles::Origin origin,
                                                                                        std::string_view family,
                                                                                        std::string_view name) {
    if (!styles.find(origin, family, name)) {
        warn("Стиль " + std::string(family) + "/" + std::string(name) +
             " не найден; использовано оформление по умолчанию.");
        return std::nullopt;
    }
    TAVRINEL_LET(chain, styles.lineage(origin, family, name));
    return std::optional(std::move(chain));
}

// The master page a body block starts: a paragraph's or a table's style
// names it, and a list starts the page its first paragraph starts.
std::expected<std::optional<std::string_view>, OdtError> Reader::master_page_of(const Element& element,
                                                                                std::size_t depth) {
    if (depth > MAX_DEPTH) return std::unexpected(bad(std::string(TOO_DEEP)));
    const bool paragraph = element.name == "text:p" || element.name == "text:h";
    if (element.name == "text:list") {
        const Element* item = element.child("text:list-item");
        if (!item) item = element.child("text:list-header");
        if (!item) return std::nullopt;
        // Returns in its first round: only the first child element decides, and a nested list
        // there is followed one level deeper.
        for (const Element& child : item->elements()) return master_page_of(child, depth + 1);
        return std::nullopt;
    }
    if (!paragraph && element.name != "table:table") return std::nullopt;
    auto name = element.attr(paragraph ? "text:style-name" : "table:style-name");
    if (!name) return std::nullopt;
    // A table style defined nowhere starts no page.
    if (!paragraph && !styles.find(styles::CONTENT_PART, "table", *name)) return std::nullopt;
    TAVRINEL_LET(chain, named_chain(styles::CONTENT_PART, paragraph ? "paragraph" : "table", *name));
    if (!chain) return std::nullopt;
    // The chain runs root first, so going backwards lets the named style win over its ancestors.
    // An empty name counts as unset and the search goes on to the parent.
    for (auto at = chain->rbegin(); at != chain->rend(); ++at) {
        auto page = (*at)->attr("style:master-page-name");
        if (page && !page->empty()) return page;
    }
    return std::nullopt;
}

std::expected<void, OdtError> Reader::read_body(const std::vector<Node>& children) {
    std::optional<std::string> master = styles.first_master_page;
    TAVRINEL_LET(current, section(master));
    // section() leaves these two in members that its next call overwrites, so they are copied to
    // stay paired with `current`.
    std::optional<std::uint32_t> color = section_color;
    std::optional<tavrinel_text_model::PagePicture> picture = section_picture;
    bool colored_apart = false;
    // The first section pushed decides the document's page colour and picture. `current` is moved
    // from here, so it must be set anew before more blocks go in.
    auto push = [&] {
        if (doc.sections.empty()) {
            doc.settings.page_color = color;
            doc.settings.page_picture = picture;
        } else if (color != doc.settings.page_color && !colored_apart) {
            colored_apart = true;
            warn("Цвет страницы в разделах, отличный от цвета первого раздела, не перенесён.");
        }
        doc.sections.push_back(std::move(current));
    };
    for (const Node& node : children) {
        const Element* element = node.element();
        if (!element) continue;
        TAVRINEL_LET(found, master_page_of(*element, 0));
        // A block that names no master page, or the one in force, stays in the current section.
        // With a first master page A and blocks naming B, nothing and C, the empty section for A
        // is dropped, B takes two blocks and C one.
        if (found && (!master || *master != *found)) {
            if (!current.blocks.empty()) push();
            master = std::string(*found);
            TAVRINEL_TRY_SET(current, section(master));
            color = section_color;
            picture = section_picture;
        }
        TAVRINEL_TRY(add_blocks(*element, styles::CONTENT_PART, 0, std::nullopt, current.blocks));
    }
    // Unconditional, so even a body without blocks yields one section with the page setup.
    push();
    return {};
}

std::expected<std::vector<Block>, OdtError> Reader::blocks(const Element& element, styles::Origin origin,
                                                           std::size_t depth, Membership membership) {
    std::vector<Block> out;
    TAVRINEL_TRY(add_blocks(element, origin, depth, membership, out));
    return out;
}

void Reader::split_paragraph(std::vector<Split> found, std::vector<Block>& out) {
    // The inlines are moved out first, so the ranges stay valid while `out` grows. With five
    // inlines and splits at 2 and 4, the first paragraph keeps 0 and 1, the next takes 2 and 3,
    // the last takes 4. `found` must not be empty and its positions must ascend within the list.
    std::vector<Inline> all = std::exchange(out.back().paragraph()->inlines, {});
    auto from = [&](std::size_t at) { return std::make_move_iterator(all.begin() + static_cast<std::ptrdiff_t>(at)); };
    out.back().paragraph()->inlines.assign(from(0), from(found.front().at));
    for (std::size_t k = 0; k < found.size(); ++k) {
        Paragraph next = std::move(found[k].shell);
        next.inlines.assign(from(found[k].at), from(k + 1 < found.size() ? found[k + 1].at : all.size()));
        out.emplace_back(std::move(next));
    }
}

// Blocks are appended to the story they end up in, and a paragraph is read in
// the place it keeps: a paragraph is about a kilobyte, and a table cell holds
// one of them in the common case.
std::expected<void, OdtError> Reader::add_blocks(const Element& element, styles::Origin origin, std::size_t depth,
                                                 Membership membership, std::vector<Block>& out) {
    if (depth > MAX_DEPTH) return std::unexpected(bad(std::string(TOO_DEEP)));
    std::string_view name = element.name;
    if (name == "text:p" || name == "text:h") {
        TAVRINEL_TRY(spend());
        // `p` refers into `out`, so nothing may be appended to `out` until the paragraph is read;
        // the splits are therefore only collected during the read and applied afterwards.
        Paragraph& p = *out.emplace_back().paragraph();
        // Saved and put back around the read, so a paragraph read inside this one gathers splits
        // of its own. The restore comes before the error check and so holds on failure too.
        const auto* outer_target = std::exchange(split_target, &p.inlines);
        auto outer_splits = std::exchange(splits, {});
        auto read = read_paragraph(element, origin, depth, membership, p);
        split_target = outer_target;
        auto found = std::exchange(splits, std::move(outer_splits));
        if (!read || found.empty()) return read;
        split_paragraph(std::move(found), out);
        return {};
    }
    if (name == "table:table") {
        TAVRINEL_TRY(spend());
        TAVRINEL_LET(t, table(element, origin, depth));
        out.emplace_back(std::move(t));
        return {};
    }
    if (name == "text:list") {
        Enclosing enclosing;
        if (membership) enclosing = {membership->level, membership->num_id};
        TAVRINEL_LET(got, list(element, origin, depth, enclosing));
        std::move(got.begin(), got.end(), std::back_inserter(out));
        return {};
    }
    if (name == "text:section") {
        if (element.attr("text:style-name")) warn("Оформление непрерывного раздела ODT пока не перенесено.");
        return add_child_blocks(element, origin, depth, std::nullopt, out);
    }
    if (name == "text:table-of-content" || name == "text:alphabetical-index" || name == "text:bibliography") {
        warn("Указатель загружен как текущий текст без автоматического обновления.");
        // Only the index body is read; anything beside it is passed over, and an index without a
        // body adds nothing.
        if (const Element* body = element.child("text:index-body"))
            return add_child_blocks(*body, origin, depth, std::nullopt, out);
        return {};
    }
    if (name == "text:sequence-decls" || name == "text:variable-decls" || name == "text:user-field-decls" ||
        name == "text:dde-connection-decls") {
        warn("Определения полей не перенесены: " + std::string(name));
        return {};
    }
    // No notice for these: the change regions are loaded apart by load_changes, and a soft page
    // break carries no content.
    if (name == "text:tracked-changes" || name == "text:soft-page-break") return {};
    warn("Неподдержанный блок: " + std::string(name));
    return add_child_blocks(element, origin, depth, std::nullopt, out);
}

std::expected<std::vector<Block>, OdtError> Reader::child_blocks(const Element& element, styles::Origin origin,
                                                                 std::size_t depth, Membership membership) {
    std::vector<Block> out;
    TAVRINEL_TRY(add_child_blocks(element, origin, depth, membership, out));
    return out;
}

std::expected<void, OdtError> Reader::add_child_blocks(const Element& element, styles::Origin origin, std::size_t depth,
                                                       Membership membership, std::vector<Block>& out) {
    if (depth > MAX_DEPTH) return std::unexpected(bad(std::string(TOO_DEEP)));
    for (const Element& child : element.elements()) TAVRINEL_TRY(add_blocks(child, origin, depth + 1, membership, out));
    return {};
}

}  // namespace codec_odf::read
