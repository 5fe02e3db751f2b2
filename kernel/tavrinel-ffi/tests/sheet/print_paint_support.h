/*
 * Runs a sheet through pagination and painting and turns what was painted into plain values that a
 * test can compare. prepared() cuts the pages with the book's own setup, and render() hands that
 * result to render_prepared for the same sheet. boxes() and texts() then read one page's items,
 * converting lengths with pt() and keeping the order of painting. Pagination and painting
 * dereference fonts() unchecked, so tests that use them belong in the Painted fixture.
 */
#pragma once
// Printed pages for the tests: a sheet paginated and painted, its items read
// back in points, glyph runs as the texts they show.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <variant>
#include <vector>

#include "book_support.h"
#include "tavrinel-ffi/sheet/handle.h"
#include "tavrinel-ffi/sheet/sheet_print/pagination.h"
#include "tavrinel-ffi/sheet/sheet_print/paint.h"

namespace paint_test {

namespace sp = tavrinel_ffi::sheet::print;
namespace ld = tavrinel_layout::document;

inline const tavrinel_layout::font::FontStore* fonts() {
    static const bool named = [] {
        ::setenv("QUOBRIX_FONTS_DIR", TAVRINEL_FONTS_BUILD_DIR, 0);
        return true;
    }();
    const auto& store = tavrinel_layout::font::shared_store();
    return named && store ? &*store : nullptr;
}

// An inch has 914,400 EMU and 72 points, hence 12,700 EMU to the point.
inline double pt(tavrinel_core::units::Length l) {
    return static_cast<double>(l.emu) / 12'700;
}

struct Box {
    double x, y, w, h;
    std::uint32_t color;
};

struct Text {
    std::string text;
    double left = 0, right = 0, baseline = 0, size = 0;
    std::uint32_t color = 0;
    tavrinel_layout::font::FontId font = 0;
};

// Without a colour all rectangles are returned. Tests about what covers what rely on the order of
// the result.
inline std::vector<Box> boxes(const ld::Page& page, std::optional<std::uint32_t> color = std::nullopt) {
    std::vector<Box> out;
    for (const auto& item : page.items)
        if (const auto* r = std::get_if<ld::Rect>(&item))
            if (!color || r->color == *color)
                out.push_back({pt(r->x), pt(r->y), pt(r->width), pt(r->height), r->color});
    return out;
}

// One entry per glyph run: the bytes its glyphs stand for, in order.
inline std::vector<Text> texts(const ld::Page& page) {
    std::vector<Text> out;
    for (const auto& item : page.items) {
        const auto* g = std::get_if<ld::Glyphs>(&item);
        if (!g || g->glyphs.empty()) continue;
        Text t;
        // No real cluster starts at the largest size_t, so the first glyph's bytes are always
        // added.
        std::pair<std::size_t, std::size_t> last{~std::size_t{0}, 0};
        for (const auto& glyph : g->glyphs) {
            // Several glyphs can stand for one cluster; its bytes are taken once, at the first of
            // them.
            if (glyph.cluster != last)
                t.text += g->text->substr(glyph.cluster.first, glyph.cluster.second - glyph.cluster.first);
            last = glyph.cluster;
        }
        t.left = pt(g->glyphs.front().x);
        // Where the last glyph starts, not where it ends.
        t.right = pt(g->glyphs.back().x);
        t.baseline = pt(g->baseline);
        t.size = pt(g->size);
        t.color = g->color;
        t.font = g->font;
        out.push_back(std::move(t));
    }
    return out;
}

// The "|" after each run lets a search such as "B|" match only at the end of a run.
inline std::string joined(const ld::Page& page) {
    std::string out;
    for (const auto& t : texts(page)) out += t.text + "|";
    return out;
}

inline sp::Prepared prepared(const TavrinelBook* b, std::uint32_t sheet = 0) {
    auto p = sp::prepare(*b, sheet, *fonts(), std::nullopt, false, {}, {});
    EXPECT_TRUE(p) << (p ? "" : p.error());
    // A failed cut is recorded by the EXPECT and goes on as an empty result, which paints no
    // pages.
    return p ? std::move(*p) : sp::Prepared{};
}

inline std::vector<ld::Page> render(const TavrinelBook* b, std::uint32_t sheet = 0) {
    const auto p = prepared(b, sheet);
    // With the flag false the page number is ignored and the whole set is painted.
    return sp::render_prepared(*b, sheet, *fonts(), p, false, 0);
}

class Painted : public ::testing::Test {
  protected:
    void SetUp() override {
        if (fonts() == nullptr) GTEST_SKIP() << "no font bundle";
    }
};

// The ASSERT ends only this function; the test that called it carries on.
inline void put(TavrinelBook* b, std::uint32_t row, std::uint32_t col, const char* input, std::uint32_t sheet = 0) {
    ASSERT_EQ(tavrinel_book_set_input(b, sheet, row, col, input), 0) << tavrinel_last_error();
}

}  // namespace paint_test
