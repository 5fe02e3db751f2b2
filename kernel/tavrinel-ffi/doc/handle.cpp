#include "tavrinel-ffi/doc/handle.h"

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
using Taken = std::vector<std::pair<std::size_t, std::size_t>>;

const tavrinel_layout::font::FontStore* fonts_or_fail() {
    const auto& store = tavrinel_layout::font::shared_store();
    if (store) return &*store;
    tavrinel_ffi::render::fail(std::string(doc::FONTS_TEXT) + store.error().display());
    return nullptr;
}

// The lines of every page not taken over from the earlier layout.
std::vector<doc::PageText> fresh_lines(const std::vector<ld::Page>& pages, const Taken& taken) {
    std::vector<bool> kept(pages.size(), false);
    for (const auto& [now, before] : taken)
        if (now < pages.size()) kept[now] = true;
    std::vector<doc::PageText> out(pages.size());
    for (std::size_t p = 0; p < pages.size(); ++p)
        if (!kept[p]) out[p] = doc::page_text(pages[p]);
    return out;
}

}  // namespace

TavrinelDoc::TavrinelDoc(tavrinel_edit::editor::Editor e) : Handle(KIND), editor(std::move(e)) {
    render_cache.images = tavrinel_render::media::ImageCache::with_budget(doc::IMAGE_BUDGET_PIXELS);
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
    std::vector<doc::PageText> lines = fresh_lines(relaid.fresh.laid.pages, taken);
    std::optional<tavrinel_ffi::edit::ParaKeys> keys;
    if (!step || change.structure || layout.keys.empty()) keys = tavrinel_ffi::edit::paragraph_keys(editor.doc);
    doc::testing::hook("layout");

    layout.kept = ld::splice(layout.kept, std::move(relaid));
    for (const auto& [now, before] : taken)
        if (now < lines.size() && before < layout.lines.size()) lines[now] = std::move(layout.lines[before]);
    layout.lines = std::move(lines);
    layout.first_pages.update(pages(), taken);
    if (keys) layout.keys = std::move(*keys);
    layout.numbers.reset();
    layout.section_blocks = doc::section_sizes(editor.doc);
    if (!step || change.media) ++media_generation;
    laid_out_revision = editor.revision;
    return true;
}

bool TavrinelDoc::commit_editor(tavrinel_edit::editor::Editor next) {
    const tavrinel_layout::font::FontStore* store = fonts_or_fail();
    if (!store) return false;
    ld::KeptLayout kept = ld::layout_document_kept(*store, next.doc);
    std::vector<doc::PageText> lines = fresh_lines(kept.laid.pages, {});
    tavrinel_ffi::edit::ParaKeys keys = tavrinel_ffi::edit::paragraph_keys(next.doc);
    doc::testing::hook("layout");

    editor = std::move(next);
    layout.kept = std::move(kept);
    layout.lines = std::move(lines);
    layout.first_pages.update(pages(), {});
    layout.keys = std::move(keys);
    layout.numbers.reset();
    layout.section_blocks = doc::section_sizes(editor.doc);
    ++media_generation;
    laid_out_revision = editor.revision;
    return true;
}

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
