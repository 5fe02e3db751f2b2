// The preview column of the Recent and Pinned pages through the headless driver.
#include <gtest/gtest.h>

#include "main/hub_window.h"
#include "tavrinel-hub/model/preview.h"
#include "workers.h"

namespace hub_test {
namespace TAVRINEL_FILE_LOCAL {

using tavrinel_raster::pixmap::Pixmap;
using tavrinel_raster::pixmap::Rgba;

// The column of a 1440-wide window: the preview box starts at 1172, 236 by 226 from y 110.
constexpr std::uint32_t BX = 1172, BW = 236, BOX_TOP = 110;

// The fixed time and size matter beyond display, as Column::show builds the cache key from them.
recents::Recent doc(std::string path, std::uint8_t kind = 0, bool exists = true) {
    return recents::Recent{.path = std::move(path), .app = kind, .opened = FIXED_CLOCK, .size = 10, .exists = exists};
}

Pixmap red(std::uint32_t w, std::uint32_t h) {
    // One factor is widened before multiplying, so the byte count is not worked out in 32 bits.
    // Each pixel is four bytes, red first and alpha last. The loop sets those two to 255 and
    // leaves green and blue at 0.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(w) * h * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 4) bytes[i] = bytes[i + 3] = 255;
    return *Pixmap::from_vec(std::move(bytes), w, h);
}

// Holds a window open on the Recent page with a preview cache that the test fills by hand. The
// rows go in after the window is built but before the first frame, so that frame already sees
// them.
struct Column {
    Driven d;
    explicit Column(std::vector<recents::Recent> rows, double width = 1440)
        : d(width, 900, 1, [](app::App& a) {
              a.page = app::Page::Recent;
              // No worker: the cache answers at once and the test sets what it holds.
              a.previews = std::make_unique<preview::Cache>(std::nullopt);
          }) {
        d.recents->rows = std::move(rows);
        d.driver->frame();
    }
    // Puts a ready answer in the cache for the first row and draws again. The key is the row's
    // path, kind, time and size, so changing any of them afterwards would leave this answer under
    // a key that no longer matches. The list must not be empty, as front() is taken unchecked.
    void show(preview::Preview p) {
        const auto& e = d.recents->rows.front();
        d.app().previews->cache({e.path, e.app, e.opened, e.size}, std::nullopt, std::move(p), 0, 1);
        d.driver->frame();
    }
    Rgba at(std::uint32_t x, std::uint32_t y) const { return *d.driver->host().canvas()->pixel(x, y); }
    // Wide limits instead of pure red, so that slight blending from scaling the picture does not
    // fail the check.
    bool is_red(std::uint32_t x, std::uint32_t y) const {
        const Rgba p = at(x, y);
        return p[0] > 200 && p[1] < 60 && p[2] < 60;
    }
    // Any pixel in the rows [y0, y1) of the box's text band that differs from the card.
    bool inked(std::uint32_t y0, std::uint32_t y1) const {
        // The ground is sampled anew for each row at x 1174, left of the text band from 1180 to
        // 1400. A line running the full width of the box therefore matches its own ground and is
        // not taken for ink.
        for (std::uint32_t y = y0; y < y1; ++y) {
            const Rgba ground = at(BX + 2, y);
            for (std::uint32_t x = BX + 8; x < BX + BW - 8; ++x)
                if (at(x, y) != ground) return true;
        }
        return false;
    }
    // Gives the name of the first preview node, or nothing when the column is empty, so the tests
    // can check for both with one call.
    std::optional<std::string> access() const {
        for (const auto& n : d.driver->nodes())
            if (n.name.starts_with("Предпросмотр:")) return n.name;
        return std::nullopt;
    }
};

TEST(PreviewColumn, PicturesFitTheBox) {
    struct Row {
        std::uint32_t w, h;
        std::vector<std::pair<std::uint32_t, std::uint32_t>> red, clear;
    };
    // The box is 236 by 226. A 400 × 100 picture scales by 0.59 to 236 × 59, so 57 below the top
    // is red and 70 is clear. A 100 × 400 one scales to 56.5 × 226 and, centred, covers about 90
    // to 146 across, so 118 is red while 10 and 226 are clear.
    const Row rows[] = {
        // Wider than tall: the box's width, at its top.
        {400, 100, {{BX + 1, BOX_TOP + 1}, {BX + BW - 2, BOX_TOP + 57}}, {{BX + 118, BOX_TOP + 70}}},
        // Taller than wide: 226 high, centred.
        {100, 400, {{BX + 118, BOX_TOP + 1}, {BX + 118, BOX_TOP + 224}}, {{BX + 10, BOX_TOP + 100}, {BX + 226, 200}}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.w) + "x" + std::to_string(r.h));
        Column c({doc("/d/a.docx")});
        c.show(preview::Page{red(r.w, r.h), 3});
        for (auto [x, y] : r.red) EXPECT_TRUE(c.is_red(x, y)) << x << "," << y;
        for (auto [x, y] : r.clear) EXPECT_FALSE(c.is_red(x, y)) << x << "," << y;
        EXPECT_EQ(c.access(), "Предпросмотр: a.docx, первая страница из 3");
        EXPECT_FALSE(c.d.has("3 стр.")) << "the caption is drawn, not a node";
    }
}

TEST(PreviewColumn, NumericCellsLookLikeNumbers) {
    struct Row {
        std::string text;
        bool numeric;
    };
    // At least one digit is needed, since a lone sign or percent mark fails. Spaces, the no-break
    // space, a comma or point, a minus, a percent mark and currency signs may stand beside the
    // digits, but a letter such as in "A1" or "12 шт" may not.
    const Row rows[] = {
        {"1 234,50 ₽", true}, {"1\u00A0234", true}, {"-12%", true}, {"$5.00", true}, {"€ 3", true},
        {"-", false},           {"%", false},         {"A1", false},  {"", false},     {"12 шт", false},
    };
    for (const Row& r : rows) EXPECT_EQ(preview::looks_numeric(r.text), r.numeric) << r.text;
}

TEST(PreviewColumn, SheetWithoutRowsDrawsTheBoxAndItsColumnLines) {
    Column c({doc("/d/a.xlsx", 1)});
    c.show(preview::Grid{"Лист1", {}});
    EXPECT_EQ(c.access(), "Предпросмотр: a.xlsx, лист «Лист1»");
    // The box's width divides into 5.5 units, which fits one column of 1.5 and four of 1. A unit
    // is about 42.9, so the lines checked fall 64 and 193 pixels from the left edge, after the
    // fraction is cut off.
    const float u = BW / 5.5f;
    const Rgba white{255, 255, 255, 255}, line{0xD8, 0xDC, 0xE2, 255};
    EXPECT_EQ(c.at(BX + 5, 200), white);
    EXPECT_EQ(c.at(BX + static_cast<std::uint32_t>(1.5f * u) + 0, 200), line);
    EXPECT_EQ(c.at(BX + static_cast<std::uint32_t>(4.5f * u) + 0, 300), line);
    // No row: no line across the box.
    for (std::uint32_t y = BOX_TOP; y < BOX_TOP + 226; ++y) ASSERT_EQ(c.at(BX + 5, y), white) << y;
}

TEST(PreviewColumn, SheetRowsShareTheBoxHeight) {
    Column c({doc("/d/a.xlsx", 1)});
    preview::Grid g{"Итоги", {}};
    // Two filled rows split the 226 of height into 113 each. The line takes the last pixel of its
    // row, hence 112 and 225 below the top, while 60 is inside the first row and must stay free of
    // it.
    g.cells[0] = {"Статья", "1 234,50 ₽", "", "", ""};
    g.cells[1] = {"Итого", "-", "", "", ""};
    c.show(g);
    // Two rows of 113: a line under each.
    const Rgba line{0xD8, 0xDC, 0xE2, 255};
    EXPECT_EQ(c.at(BX + 2, BOX_TOP + 112), line);
    EXPECT_EQ(c.at(BX + 2, BOX_TOP + 225), line);
    EXPECT_NE(c.at(BX + 2, BOX_TOP + 60), line);
}

TEST(PreviewColumn, MessagesKeepTheMiddle) {
    using Band = std::pair<std::uint32_t, std::uint32_t>;
    struct Row {
        std::string text;
        std::vector<Band> ink, clear;
    };
    // A line of text is 18 high, and the box's middle is 110 + 113 = 223. Three lines take 54,
    // which gives 196 to 250. The ink bands are tested one by one, so a message that wrapped to
    // two lines would fail even if it were centred.
    const Row rows[] = {
        // One line: the band 214 to 232 around the middle 223.
        {"Готовится", {{214, 232}}, {{BOX_TOP, 212}, {234, BOX_TOP + 226}}},
        // Three lines: 196 to 250, the same middle.
        {"Очень длинное сообщение о том, почему предпросмотр этого файла сейчас нельзя подготовить и показать",
         {{197, 213}, {215, 231}, {233, 249}},
         {{BOX_TOP, 194}, {252, BOX_TOP + 226}}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        Column c({doc("/d/a.docx")});
        c.show(preview::Message{r.text});
        EXPECT_EQ(c.access(), "Предпросмотр: a.docx — " + r.text);
        for (auto [from, to] : r.ink) EXPECT_TRUE(c.inked(from, to)) << from;
        for (auto [from, to] : r.clear) EXPECT_FALSE(c.inked(from, to)) << from;
    }
}

TEST(PreviewColumn, DeletedFileEmptiesTheColumn) {
    Column c({doc("/d/gone.docx", 0, false)});
    EXPECT_FALSE(c.access());
    // A point inside the box must look the same as one far below it at the same x, so not even an
    // empty box is drawn. No request may be waiting for the missing file either.
    EXPECT_EQ(c.at(1200, 200), c.at(1200, 700));
    EXPECT_FALSE(c.d.app().previews->pending());
}

TEST(PreviewColumn, SelectedFileDeletedMeanwhileEmptiesTheColumn) {
    Column c({doc("/d/a.docx"), doc("/d/b.docx")});
    c.show(preview::Page{red(100, 140), 2});
    ASSERT_EQ(c.access(), "Предпросмотр: a.docx, первая страница из 2");
    // The file vanishes after its preview was shown, and its answer is still in the cache. The
    // column must go empty on the next frame and not fall through to b.docx, which still exists.
    c.d.recents->rows[0].exists = false;
    c.d.driver->frame();
    EXPECT_FALSE(c.access());
    EXPECT_FALSE(c.is_red(BX + 118, BOX_TOP + 100));
    EXPECT_FALSE(c.d.app().previews->pending());
}

TEST(PreviewColumn, AChangedRecentListDropsTheShownPreview) {
    Column c({doc("/d/a.docx")});
    c.show(preview::Message{"Готово"});
    EXPECT_EQ(c.access(), "Предпросмотр: a.docx — Готово");
    // With this flag up, the next frame drops the cached answer even though the row itself is
    // unchanged, because the file behind it may have new content.
    c.d.recents->changed = true;
    c.d.driver->frame();
    // Asked again: no worker here, so the cache says so.
    EXPECT_EQ(c.access(), "Предпросмотр: a.docx — Обработчик предпросмотра недоступен");
}

TEST(PreviewColumn, NarrowingCancelsThePendingRequest) {
    Driven d(1440, 900, 1, [](app::App& a) {
        a.page = app::Page::Recent;
        // This cache has a real worker, started in its "sleep" mode, so the request is still
        // pending when the window narrows.
        a.previews = std::make_unique<preview::Cache>(worker("sleep"));
    });
    d.recents->rows = {doc("/d/a.docx")};
    d.driver->frame();
    ASSERT_TRUE(d.app().previews->pending());
    EXPECT_EQ(d.rect_of("Предпросмотр: a.docx — Готовится предпросмотр…")->x, 1160);
    // Read before the resize so that the two can be compared. At 1179 the column is gone, and the
    // request must be cancelled with it: nothing pending, and a higher generation than before.
    const auto generation = d.app().previews->generation();
    d.driver->host().resize(1179, 900);
    d.driver->frame();
    EXPECT_FALSE(d.app().previews->pending());
    EXPECT_GT(d.app().previews->generation(), generation);
    EXPECT_FALSE(d.has("Предпросмотр: a.docx — Готовится предпросмотр…"));
}

}  // namespace TAVRINEL_FILE_LOCAL
}  // namespace hub_test
