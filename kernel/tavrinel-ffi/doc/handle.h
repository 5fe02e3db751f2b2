#pragma once
// The text-document handle: an editor with its document, the document laid
// out into pages (with each page's text lines, the paragraph keys and where
// each paragraph first appears), the saved-file cell and the render caches.
// The layout always answers one edit revision: it is replaced whole, built
// aside first, so a failed or panicking layout leaves the earlier one as it was.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tavrinel-edit/editor.h"
#include "tavrinel-ffi/doc/change.h"
#include "tavrinel-ffi/doc/keys.h"
#include "tavrinel-ffi/doc/lines.h"
#include "tavrinel-ffi/doc/page_map.h"
#include "tavrinel-ffi/files/saved_file.h"
#include "tavrinel-ffi/runtime/handles.h"
#include "tavrinel-ffi/tavrinel.h"
#include "tavrinel-layout/pages/pagination.h"
#include "tavrinel-render/raster.h"
#include "tavrinel-render/tiles.h"

namespace tavrinel_ffi::doc {

// What a layout of one revision is made of; replaced together.
struct Layout {
    tavrinel_layout::document::KeptLayout kept;
    // Per page; a page laid out anew has its lines made when they are first
    // asked for, so typing never waits for lines no one reads.
    std::vector<std::optional<PageText>> lines;
    edit::ParaKeys keys;
    FirstPages first_pages;  // of the paragraphs the pages lay out
    // Of the paragraphs the lines show: the lines' paragraph numbers are 0, 1,
    // 2, … in the order paragraphs first appear over all pages, so a
    // paragraph going on over a page break keeps its number.
    FirstPages line_order;
    std::vector<std::size_t> section_blocks;  // each section's block count when laid out

    const std::vector<tavrinel_layout::document::Page>& pages() const { return kept.laid.pages; }
    // The text lines of a page that exists.
    const PageText& text(std::size_t page);
    std::uint32_t paragraph_number(std::uintptr_t paragraph);
};

// The image cache's budget: 1 GiB of decoded pixels, four bytes each.
inline constexpr std::uint64_t IMAGE_BUDGET_PIXELS = (std::uint64_t{1} << 30) / 4;

inline constexpr char FONTS_TEXT[] = "шрифты / fonts: ";

}  // namespace tavrinel_ffi::doc

struct TavrinelDoc : tavrinel_ffi::handles::Handle {
    static constexpr auto KIND = tavrinel_ffi::handles::Kind::TextDocument;

    explicit TavrinelDoc(tavrinel_edit::editor::Editor e);

    tavrinel_edit::editor::Editor editor;
    std::string import_notice;
    tavrinel_ffi::doc::Layout layout;
    tavrinel_ffi::saved_file::SavedFile version;
    std::uint64_t laid_out_revision = 0;
    // Page rendering takes this lock for the caches, so two renders never share them.
    std::mutex render_lock;
    tavrinel_render::raster::GlyphCache render_cache;
    // The bands of rendered pages, so an edit redraws only the bands it reaches.
    tavrinel_render::tiles::TileCache render_tiles;
    bool text_template = false;
    std::uint8_t story = 0;  // 1 while a header or footer is being edited
    // Advanced whenever the media table may have changed, for the picture cache.
    std::uint64_t media_generation = 1;

    const std::vector<tavrinel_layout::document::Page>& pages() const { return layout.pages(); }

    // Brings the layout up to the editor's revision; `change` says what the one
    // step since the last layout did (a whole pass when it is not known). On
    // failure the message is recorded and the earlier layout stays.
    bool relayout(const tavrinel_ffi::doc::Change& change = tavrinel_ffi::doc::Change::whole());
    // Installs a whole new editor, laid out before anything of the handle changes.
    bool commit_editor(tavrinel_edit::editor::Editor next);
};

namespace tavrinel_ffi::render {
using ::TavrinelDoc;

// A new handle around the document, laid out once; -1 when the fonts are unavailable.
std::expected<std::unique_ptr<TavrinelDoc>, int> make_doc(tavrinel_text_model::Document document);
// Hands the handle to the caller: from now on the registry knows it.
TavrinelDoc* publish(std::unique_ptr<TavrinelDoc> doc);
}  // namespace tavrinel_ffi::render

namespace tavrinel_ffi::doc::testing {
// Runs at `where` ("step" before an editor step, "layout" before a new layout
// is swapped in) of every call on a document, so a test can throw there.
void set_panic_hook(std::function<void(std::string_view where)> hook);
void hook(std::string_view where);
}  // namespace tavrinel_ffi::doc::testing
