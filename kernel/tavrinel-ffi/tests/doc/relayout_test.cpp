// After every step, whatever it changed and however much of the earlier
// layout the relayout kept, a handle's pages, outline, lines, paragraph keys
// and first pages are those of a new handle made from the same document, and
// the pages its kept bands give are the pixels of that handle's pages drawn whole.
#include <gtest/gtest.h>

#include "doc/documents.h"
#include "layout_corpus.h"
#include "random_commands.h"
#include "tavrinel-ffi/doc/caret.h"
#include "tavrinel-ffi/doc/frame.h"
#include "tavrinel-layout/font.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace doc_test;
namespace doc = tavrinel_ffi::doc;
namespace edit = tavrinel_ffi::edit;
using tavrinel_edit::testing::RandomCommands;
using tavrinel_edit::testing::Rng;

#define REQUIRE_FONTS() TAVRINEL_REQUIRE_REFERENCE(have_bundle(), "the font bundle (tools/fonts)")

// The caret box the Part's walk from the first page finds.
std::optional<edit::CaretBox> walked_box(const TavrinelDoc& d, const path::Pos& pos) {
    for (std::size_t page = 0; page < d.pages().size(); ++page)
        for (const auto& item : d.pages()[page].items) {
            const auto* line = std::get_if<edit::Line>(&item);
            if (!line) continue;
            const auto byte = edit::pos_to_byte(d, *line, pos);
            if (!byte) continue;
            const auto [from, to] = line->range;
            const bool end = to == line->source->text->size() && !edit::ends_in_line_break(*line) && *byte >= to;
            if ((from <= *byte && *byte < to) || end || (from == to && *byte == from))
                return edit::CaretBox{page, edit::x_of(*line, *byte), line->y.emu, line->caret_height.emu};
        }
    return std::nullopt;
}

bool same(const std::optional<edit::CaretBox>& a, const std::optional<edit::CaretBox>& b) {
    if (a.has_value() != b.has_value()) return false;
    return !a || (a->page == b->page && a->x == b->x && a->y == b->y && a->height == b->height);
}

// One step: mostly the editor's commands, run as the interface runs them, then undo and redo.
std::string step(TavrinelDoc& d, Rng& rng, RandomCommands& commands) {
    const auto roll = tavrinel_edit::testing::pick(rng, 0, 99);
    std::uint8_t changed = 0;
    if (roll < 12) return tavrinel_doc_undo(&d, &changed) == 0 ? "undo" : "undo failed: " + last_error();
    if (roll < 20) return tavrinel_doc_redo(&d, &changed) == 0 ? "redo" : "redo failed: " + last_error();
    const doc::StepMark before = doc::mark(d);
    tavrinel_edit::Result<bool> result = false;
    std::string what = commands.run(d.editor, result);
    if (!d.relayout(doc::recorded_since(d, before))) what += " (layout failed: " + last_error() + ")";
    return what;
}

struct Size {
    std::uint32_t width, height;
};

Size pixels_of(TavrinelDoc* d, std::uint32_t page, float zoom) {
    std::int64_t w = 0, h = 0;
    EXPECT_EQ(tavrinel_doc_page_size(d, page, &w, &h), 0);
    return {static_cast<std::uint32_t>(static_cast<float>(w) * zoom / 12700.0f),
            static_cast<std::uint32_t>(static_cast<float>(h) * zoom / 12700.0f)};
}

std::vector<std::uint8_t> through_handle(TavrinelDoc* d, std::uint32_t page, float zoom) {
    const Size s = pixels_of(d, page, zoom);
    std::vector<std::uint8_t> out(std::size_t{s.width} * s.height * 4);
    EXPECT_EQ(tavrinel_doc_render_page(d, page, zoom, out.data(), s.width * 4, s.width, s.height), 0) << last_error();
    return out;
}

// The page drawn whole, with the same glyph images a handle draws with.
std::vector<std::uint8_t> whole(TavrinelDoc& d, std::uint32_t page, float zoom) {
    const Size s = pixels_of(&d, page, zoom);
    std::vector<std::uint8_t> out(std::size_t{s.width} * s.height * 4);
    tavrinel_render::raster::draw_page(*tavrinel_layout::font::shared_store(), d.editor.doc.media, d.media_generation,
                                       d.pages().at(page), zoom * 72.0f, d.render_cache,
                                       {{out.data(), out.size()}, s.width, s.height});
    return out;
}

// Each band a render draws is kept, so the count grows by the bands drawn.
std::uint64_t kept_bands(const TavrinelDoc& d) {
    return d.render_tiles.kept();
}

// Seeded steps on corpus documents: after each, the handle's layout dumps as a
// fresh handle's made from its document, and `check` gets both.
template <class Check>
void seeded_steps(unsigned seeds, int steps, Check&& check) {
    for (unsigned seed = 1; seed <= seeds; ++seed) {
        layout_corpus::Corpus corpus(seed);
        Doc d = make(corpus.document(2, 3, 4));
        ASSERT_TRUE(d.get()) << last_error();
        Rng rng(seed);
        RandomCommands commands(rng);
        for (int n = 0; n < steps; ++n) {
            const std::string what = step(*d, rng, commands);
            Doc fresh = make(d->editor.doc);
            const std::string at = "seed " + std::to_string(seed) + ", step " + std::to_string(n) + " (" + what + ")";
            ASSERT_EQ(difference(dump(*d), dump(*fresh)), "") << at;
            check(*d, *fresh, n, at);
            if (::testing::Test::HasFatalFailure()) return;
        }
    }
}

TEST(DocRelayout, SeededEditsEqualAFreshHandle) {
    REQUIRE_FONTS();
    seeded_steps(8, 250, [](TavrinelDoc& d, TavrinelDoc&, int, const std::string& at) {
        const path::Pos& caret = d.editor.selection.focus;
        ASSERT_TRUE(same(edit::caret_box(d, caret), walked_box(d, caret)))
            << at << ": the caret at " << pos_text(caret);
    });
}

// Typing, Enter, Backspace, undo and redo far into a long document lay out
// again from the page they are on, not from the first.
TEST(DocRelayout, AKeystrokeRelaysOutFromItsPage) {
    REQUIRE_FONTS();
    std::vector<tm::Block> blocks;
    for (int i = 0; i < 100; ++i)
        blocks.push_back(
            tm::Block(para("Paragraph " + std::to_string(i) + " of words that fill a line or two of the page.")));
    Doc d = make(document_of(std::move(blocks)));
    const std::uint32_t pages = tavrinel_doc_page_count(d.get());
    ASSERT_GE(pages, 4u);
    ASSERT_EQ(tavrinel_doc_select_para(d.get(), 90, 5, 5), 0);
    std::uint8_t changed = 0;
    const std::pair<const char*, std::function<int()>> steps[] = {
        {"typing", [&] { return type(d.get(), "x"); }},
        {"Enter", [&] { return tavrinel_doc_key(d.get(), 3, 0); }},
        {"Backspace joining", [&] { return tavrinel_doc_key(d.get(), 1, 0); }},
        {"Backspace", [&] { return tavrinel_doc_key(d.get(), 1, 0); }},
        {"undo", [&] { return tavrinel_doc_undo(d.get(), &changed); }},
        {"redo", [&] { return tavrinel_doc_redo(d.get(), &changed); }},
    };
    for (const auto& [name, run] : steps) {
        ASSERT_EQ(run(), 0) << name << ": " << last_error();
        EXPECT_GE(d->layout.kept.relaid_from, pages - 2) << name;
        Doc fresh = make(d->editor.doc);
        ASSERT_EQ(difference(dump(*d), dump(*fresh)), "") << name;
    }
}

TEST(DocTiles, SeededEditsRenderAsAFreshHandleDrawnWhole) {
    REQUIRE_FONTS();
    // A zoom whose bands cut lines anywhere, and one near the window's.
    const float zooms[] = {1.0f, 1.37f};
    seeded_steps(3, 60, [&](TavrinelDoc& d, TavrinelDoc& fresh, int n, const std::string& at) {
        const float zoom = zooms[n % 2];
        for (std::uint32_t page = 0; page < tavrinel_doc_page_count(&d); ++page)
            ASSERT_TRUE(through_handle(&d, page, zoom) == whole(fresh, page, zoom))
                << at << ", page " << page << " at " << zoom;
    });
}

// A keystroke at the start of a long document lays out its first page or two
// again and draws a band or two of the page it is on.
TEST(DocTiles, AKeystrokeAtTheStartRedrawsBandsOfOnePage) {
    REQUIRE_FONTS();
    std::vector<tm::Block> blocks;
    for (int i = 0; i < 300; ++i)
        blocks.push_back(
            tm::Block(para("Paragraph " + std::to_string(i) + " of words that fill a line or two of the page.")));
    Doc d = make(document_of(std::move(blocks)));
    const std::uint32_t pages = tavrinel_doc_page_count(d.get());
    ASSERT_GE(pages, 10u);
    for (std::uint32_t page = 0; page < pages; ++page) through_handle(d.get(), page, 1.0f);
    ASSERT_EQ(tavrinel_doc_select_para(d.get(), 0, 0, 0), 0);
    const struct {
        const char* name;
        std::function<int()> run;
    } steps[] = {
        {"typing", [&] { return type(d.get(), "x"); }},
        {"typing a word", [&] { return type(d.get(), "word "); }},
        {"Backspace", [&] { return tavrinel_doc_key(d.get(), 1, 0); }},
    };
    for (const auto& s : steps) {
        ASSERT_EQ(s.run(), 0) << s.name << ": " << last_error();
        const auto& kept = d->layout.kept;
        EXPECT_LE(kept.relaid_to - kept.relaid_from, 2u) << s.name;
        EXPECT_EQ(kept.relaid_from, 0u) << s.name;
        const std::uint64_t before = kept_bands(*d);
        const std::size_t held = d->render_tiles.size();
        const auto pixels = through_handle(d.get(), 0, 1.0f);
        EXPECT_LE(kept_bands(*d) - before, 2u) << s.name;
        // The bands the edit replaced are let go: the page keeps as many.
        EXPECT_EQ(d->render_tiles.size(), held) << s.name;
        Doc fresh = make(d->editor.doc);
        EXPECT_TRUE(pixels == whole(*fresh, 0, 1.0f)) << s.name;
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
