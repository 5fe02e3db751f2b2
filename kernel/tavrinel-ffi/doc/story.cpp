// The story of a page, the story the user is editing, and the page setup,
// headers, footers, page numbers and tables of the caret's section.
#include "tavrinel-ffi/doc/story.h"

#include <algorithm>
#include <array>
#include <utility>
#include <variant>

#include "tavrinel-ffi/doc/caret.h"
#include "tavrinel-ffi/doc/frame.h"

namespace tavrinel_ffi::edit::story {

namespace {

constexpr std::array<std::pair<std::uint32_t, path::HeaderFooterSlot>, 3> SLOTS{{
    {0, path::HeaderFooterSlot::Default},
    {1, path::HeaderFooterSlot::First},
    {2, path::HeaderFooterSlot::Even},
}};

// The section and slot of a header (or footer) root.
template <class Chrome>
std::optional<PageStory> chrome_of(const path::Root& root) {
    if (const auto* c = std::get_if<Chrome>(&root)) return PageStory{c->section, c->slot};
    return std::nullopt;
}

bool carries_body(const TavrinelDoc& doc, std::size_t page, std::uint64_t section) {
    return find_line(doc, page, [&](const Line&, const path::ParaPath& key) {
               const auto* body = std::get_if<path::Body>(&key.container.root);
               return body && body->section == section;
           }) != nullptr;
}

}  // namespace

std::optional<path::HeaderFooterSlot> slot_of(std::uint32_t kind) {
    for (const auto& [k, slot] : SLOTS)
        if (k == kind) return slot;
    return std::nullopt;
}

std::uint32_t kind_of(path::HeaderFooterSlot slot) {
    for (const auto& [k, s] : SLOTS)
        if (s == slot) return k;
    return 0;
}

std::optional<PageStory> page_story(const TavrinelDoc& doc, std::size_t page, bool footer) {
    if (page >= doc.pages().size()) return std::nullopt;
    std::optional<PageStory> shown;
    std::optional<std::uint64_t> body;
    for_each_line(doc, page, [&](const Line&, const path::ParaPath& key) {
        const path::Root& root = key.container.root;
        if (!shown) shown = footer ? chrome_of<path::Footer>(root) : chrome_of<path::Header>(root);
        if (const auto* b = std::get_if<path::Body>(&root); b && !body) body = b->section;
    });
    if (shown) return shown;
    if (!body) return std::nullopt;
    const auto& sections = doc.editor.doc.sections;
    if (*body >= sections.size()) return std::nullopt;
    bool first = true;
    for (std::size_t earlier = 0; earlier < page && first; ++earlier)
        if (carries_body(doc, earlier, *body)) first = false;
    const auto& section = sections[*body];
    if (first && section.title_page) return PageStory{*body, path::HeaderFooterSlot::First};
    // An odd index is a page with an even number, counting from 1.
    if (page % 2 == 1 && (section.headers.even_page || section.footers.even_page))
        return PageStory{*body, path::HeaderFooterSlot::Even};
    return PageStory{*body, path::HeaderFooterSlot::Default};
}

std::uint64_t caret_section(const TavrinelDoc& doc) {
    const path::Root& root = doc.editor.selection.focus.para.container.root;
    if (const auto* b = std::get_if<path::Body>(&root)) return b->section;
    if (const auto* h = std::get_if<path::Header>(&root)) return h->section;
    if (const auto* f = std::get_if<path::Footer>(&root)) return f->section;
    return 0;
}

}  // namespace tavrinel_ffi::edit::story

namespace {

namespace doc = tavrinel_ffi::doc;
namespace render = tavrinel_ffi::render;
namespace path = tavrinel_edit::path;

constexpr char BAD_STORY_TEXT[] = "неверный режим / invalid story";

bool in_chrome(const path::Root& root) {
    return std::holds_alternative<path::Header>(root) || std::holds_alternative<path::Footer>(root);
}

}  // namespace

extern "C" uint8_t tavrinel_doc_story(const TavrinelDoc* doc) noexcept {
    return doc::doc_value<std::uint8_t>(doc, 0, [](TavrinelDoc& d) { return d.story; });
}

extern "C" int tavrinel_doc_set_story(TavrinelDoc* doc, uint32_t story) noexcept {
    return doc::doc_call(doc, [&](TavrinelDoc& d) {
        if (story > 1) {
            render::fail(BAD_STORY_TEXT);
            return render::BAD_ARGUMENT;
        }
        d.story = static_cast<std::uint8_t>(story);
        if (story == 0 && in_chrome(d.editor.selection.focus.para.container.root))
            if (auto left = d.editor.leave_story(); !left) return doc::editor_failure(left.error(), false);
        return render::OK;
    });
}
