#include "tavrinel-ffi/doc/handle.h"

#include <algorithm>
#include <utility>

#include "tavrinel-ffi/runtime/render.h"
#include "tavrinel-layout/font.h"

namespace tavrinel_ffi::doc::testing {

namespace {
std::function<void(std::string_view)>& panic_hook() {
    static std::function<void(std::string_view)> hook;
    return hook;
}
}  // namespace

void set_panic_hook(std::function<void(std::string_view where)> hook) {
    panic_hook() = std::move(hook);
}

void hook(std::string_view where) {
    if (panic_hook()) panic_hook()(where);
}

}  // namespace tavrinel_ffi::doc::testing

namespace {

namespace ld = tavrinel_layout::document;
namespace doc = tavrinel_ffi::doc;
using doc::Taken;

const tavrinel_layout::font::FontStore* fonts_or_fail() {
    const auto& store = tavrinel_layout::font::shared_store();
    if (store) return &*store;
    tavrinel_ffi::render::fail(std::string(doc::FONTS_TEXT) + store.error().display());
    return nullptr;
}

// The pages not taken over from the earlier layout, in order.
std::vector<std::size_t> fresh_pages(std::size_t count, const Taken& taken) {
    std::vector<bool> kept(count, false);
    for (const auto& [now, before] : taken)
        if (now < count) kept[now] = true;
    std::vector<std::size_t> out;
    for (std::size_t p = 0; p < count; ++p)
        if (!kept[p]) out.push_back(p);
    return out;
}

// The paragraphs each page lays out, for the caret's first pages.
doc::FirstPages::Keys layout_keys(const std::vector<ld::Page>& pages) {
    return [&pages](std::size_t page, const std::function<void(std::uintptr_t)>& add) {
        for (const ld::PageItem& item : pages[page].items)
            if (const auto* map = std::get_if<ld::TextMap>(&item); map && map->source) add(map->source->paragraph);
    };
}

// Whether every page taken over stays where it was: then only the fresh
// pages' entries change, in place.
bool in_place(const Taken& taken, std::size_t before, std::size_t after) {
    return before == after &&
           std::all_of(taken.begin(), taken.end(), [](const auto& t) { return t.first == t.second; });
}

// The lines of every page: to be made anew for the fresh pages, the others' moved from before.
void replace_lines(std::vector<std::optional<doc::PageText>>& lines, std::size_t count, const Taken& taken,
                   const std::vector<std::size_t>& fresh) {
    if (!in_place(taken, lines.size(), count)) {
        std::vector<std::optional<doc::PageText>> all(count);
        for (const auto& [now, before] : taken)
            if (now < count && before < lines.size()) all[now] = std::move(lines[before]);
        lines = std::move(all);
    }
    for (const std::size_t p : fresh) lines[p].reset();
}

}  // namespace

TavrinelDoc::TavrinelDoc(tavrinel_edit::editor::Editor e) : Handle(KIND), editor(std::move(e)) {
    render_cache.images = tavrinel_render::media::ImageCache::with_budget(doc::IMAGE_BUDGET_PIXELS);
    // Repainted pages draw their glyphs from images kept for the process.
    render_cache.share_glyph_images(tavrinel_raster::glyph_images::shared_store());
}

bool TavrinelDoc::relayout(const doc::Change& change) {
    if (laid_out_revision == editor.revision && !pages().empty()) return true;
    const tavrinel_layout::font::FontStore* store = fonts_or_fail();
    if (!store) return false;
    // Only the one step the change describes may lie between the layouts.
    const bool step = !change.whole_pass() && laid_out_revision + 1 == editor.revision && !pages().empty();
    // Everything is built aside; the handle changes only once all of it stands.
    ld::Relaid relaid = ld::relayout_aside(*store, editor.doc, layout.kept, step ? change.blocks : ld::BlockEdit{});
    const Taken taken = relaid.taken;
    const std::vector<std::size_t> fresh = fresh_pages(relaid.fresh.laid.pages.size(), taken);
    // Keys made anew are made aside; keys that follow the step change only below, in place.
    const bool follow = step && change.structure && change.keys && !layout.keys.empty();
    std::optional<tavrinel_ffi::edit::ParaKeys> keys;
    if (!step || (change.structure && !follow) || layout.keys.empty()) keys.emplace().rebuild(editor.doc);
    doc::testing::hook("layout");

    layout.kept = ld::splice(layout.kept, std::move(relaid));
    replace_lines(layout.lines, pages().size(), taken, fresh);
    layout.first_pages.update(pages().size(), taken, fresh);
    layout.first_pages.settle(layout_keys(pages()));
    layout.line_order.update(pages().size(), taken, fresh);
    if (keys) layout.keys = std::move(*keys);
    if (follow)
        layout.keys.refresh(editor.doc, change.keys->shifts, change.keys->first, change.keys->end, change.keys->chrome);
    layout.section_blocks = doc::section_sizes(editor.doc);
    if (!step || change.media) ++media_generation;
    laid_out_revision = editor.revision;
    return true;
}

bool TavrinelDoc::commit_editor(tavrinel_edit::editor::Editor next) {
    const tavrinel_layout::font::FontStore* store = fonts_or_fail();
    if (!store) return false;
    ld::KeptLayout kept = ld::layout_document_kept(*store, next.doc);
    const std::vector<std::size_t> fresh = fresh_pages(kept.laid.pages.size(), {});
    tavrinel_ffi::edit::ParaKeys keys;
    keys.rebuild(next.doc);
    doc::testing::hook("layout");

    editor = std::move(next);
    layout.kept = std::move(kept);
    layout.lines.assign(pages().size(), std::nullopt);
    layout.first_pages.update(pages().size(), {}, fresh);
    layout.first_pages.settle(layout_keys(pages()));
    layout.line_order.update(pages().size(), {}, fresh);
    layout.keys = std::move(keys);
    layout.section_blocks = doc::section_sizes(editor.doc);
    ++media_generation;
    laid_out_revision = editor.revision;
    return true;
}

namespace tavrinel_ffi::doc {

const PageText& Layout::text(std::size_t page) {
    std::optional<PageText>& text = lines.at(page);
    if (!text) text = page_text(pages().at(page));
    return *text;
}

std::uint32_t Layout::paragraph_number(std::uintptr_t paragraph) {
    line_order.settle([this](std::size_t page, const std::function<void(std::uintptr_t)>& add) {
        for (const std::uintptr_t key : text(page).paragraphs) add(key);
    });
    return line_order.number(paragraph).value_or(0);
}

}  // namespace tavrinel_ffi::doc

namespace tavrinel_ffi::render {

std::expected<std::unique_ptr<TavrinelDoc>, int> make_doc(tavrinel_text_model::Document document) {
    auto handle = std::make_unique<TavrinelDoc>(tavrinel_edit::editor::Editor(std::move(document)));
    // One ahead, so the first layout cannot be skipped.
    handle->laid_out_revision = handle->editor.revision + 1;
    if (!handle->relayout()) return std::unexpected(IO_FAILED);
    return handle;
}

TavrinelDoc* publish(std::unique_ptr<TavrinelDoc> doc) {
    TavrinelDoc* raw = doc.release();
    handles::add(raw, raw);
    return raw;
}

}  // namespace tavrinel_ffi::render
