// The styles pane: the cards' sizes, which card is marked for the caret's
// style, and applying a card by click read back from the saved file.
#include <gtest/gtest.h>

#include "../files.h"
#include "tavrinel-write/app/panels/styles.h"

namespace write_test {
namespace TAVRINEL_FILE_LOCAL {

namespace sp = tavrinel_write::app::styles_pane;
using tavrinel_ui::geom::Rect;
using tavrinel_ui::ui::Id;

// Looks the card up in the nodes of the frame drawn last, so a frame must have run first. The
// result is empty when no node carries the id for index `i`.
std::optional<tavrinel_ui::ui::AccessNode> card(const Window& w, std::size_t i) {
    for (const auto& n : w.h.nodes())
        if (n.id == Id::of("style-card").with(i)) return n;
    return std::nullopt;
}

TEST(StylesPane, CardSizes) {
    Window w(1280, 800);
    w.frame();
    // The two taller cards, at index 2 and 5, push down everything below them, so the expected top
    // is summed up card by card instead of being a multiple of the index.
    const float heights[] = {30, 30, 31, 30, 30, 34, 30, 30, 30, 30};
    float top = 163 + 46;
    for (std::size_t i = 0; i < 10; ++i) {
        const auto c = card(w, i);
        ASSERT_TRUE(c) << i;
        // The left edge is 1280 - 300 + 12 = 992, and 992 + 276 = 1268 leaves 12 free at the
        // window's right side.
        EXPECT_EQ(c->rect, (Rect{1280 - 300 + 12, top, 276, heights[i]})) << i;
        EXPECT_EQ(c->name, sp::CARDS[i].name);
        top += heights[i] + 2;
    }
    // The last step added a gap that no card follows, so 2 is taken off again: heights of 305 and
    // nine gaps of 2 make 323.
    EXPECT_EQ(top - 2 - (163 + 46), 323);
}

// The caret's style wins over the picked card: with 7 picked, "Заголовок 2" still marks 3. The
// pick counts only when there is no caret style, and a caret style that has no card marks nothing.
TEST(StylesPane, MarkedCard) {
    const struct {
        std::optional<std::string_view> caret;
        std::uint64_t picked;
        std::optional<std::size_t> marked;
    } cases[] = {
        {"Заголовок 2", 7, 3},
        {std::nullopt, 7, 7},
        {"Выделенная цитата", 7, std::nullopt},
        {std::nullopt, 0, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(sp::marked(c.caret, c.picked), c.marked);
}

TEST(StylesPane, ClickWithoutTabOnlyMarks) {
    Window w(1280, 800);
    w.frame();
    const auto quote = card(w, 7);
    ASSERT_TRUE(quote);
    w.h.click(quote->rect.x + 20, quote->rect.y + 10);
    w.frame();
    EXPECT_EQ(w.app.picked_style, 7u);
    EXPECT_FALSE(w.app.edit.last_error);
    EXPECT_TRUE(w.app.docs.empty());
}

TEST(StylesPane, CardsApplyTheirStyles) {
    Window w(1280, 800);
    w.app.new_doc();
    type_into(w.app, "Абзац");
    w.frame();
    // The card marked follows the caret's paragraph once a style is applied.
    const std::pair<std::size_t, const char*> picks[] = {{2, "Heading 1"}, {3, "Heading 2"}, {5, "Title"},
                                                         {7, "Quote"},     {9, "Caption"},   {0, "Normal"}};
    const fs::path dir = test_dir();
    std::vector<fs::path> files;
    std::vector<std::string> want;
    // Each pick restyles the same paragraph, so every saved file holds one state of it. "Normal"
    // comes last, when the paragraph is a "Caption", so it has to be applied to show up.
    for (const auto& [i, name] : picks) {
        const auto c = card(w, i);
        ASSERT_TRUE(c);
        w.h.click(c->rect.x + 20, c->rect.y + 10);
        w.frame();
        w.frame();
        EXPECT_FALSE(w.app.edit.last_error) << name << ": " << w.app.edit.last_error.value_or("");
        EXPECT_EQ(w.app.caret_style_ru(), sp::CARDS[i].name);
        const fs::path file = dir / (std::to_string(i) + ".docx");
        auto guard = w.app.docs[0].document->lock();
        ASSERT_TRUE(guard);
        ASSERT_TRUE((*guard)->save_docx(file));
        files.push_back(file);
        want.push_back(name);
    }
    // Python prints one style name per file in the order of the arguments, so `got` and `want`
    // match by position.
    const auto got = python_lines(
        "import sys, docx\nfor f in sys.argv[1:]: print(docx.Document(f).paragraphs[0].style.name)\n", files, dir);
    EXPECT_EQ(got, want);
}

}  // namespace TAVRINEL_FILE_LOCAL
}  // namespace write_test
