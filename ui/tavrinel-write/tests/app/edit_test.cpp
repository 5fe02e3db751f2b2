// Edit transactions: one lock and one call, the outcome kept, the refresh
// after it and the caret scrolled into view.
#include <gtest/gtest.h>

#include "window.h"

namespace write_test {
namespace TAVRINEL_FILE_LOCAL {

using tavrinel_write::app::Action;
using tavrinel_write::kernel::KernelDoc;

constexpr float S = 96.0f / 72.0f;  // pixels per point at zoom 1

float caret_y_pt(App& app, std::size_t tab) {
    auto guard = app.docs[tab].document->lock();
    const auto caret = (*guard)->caret_rect();
    EXPECT_TRUE(caret);
    return caret ? static_cast<float>(caret->y) / 12700.0f : 0;
}

TEST(EditTransactions, NoTabLeavesTheLastErrorAlone) {
    Window w;
    w.app.edit.last_error = "прежняя";
    w.app.apply([](KernelDoc& d) { return d.toggle(1); }, 5);
    w.h.key('b', ui_test::ctrl);
    w.frame();
    EXPECT_EQ(w.app.edit.last_error, "прежняя");
    EXPECT_EQ(w.app.edit.last_edit_time, 0u);
}

TEST(EditTransactions, UnchangedRevisionNeitherMarksNorRereads) {
    Window w;
    w.app.new_doc();
    auto& d = w.app.docs[0];
    d.page_paragraphs = {{}, {}, {}};  // a marker the refresh would replace
    w.app.apply([](KernelDoc& k) { return k.undo(); }, 77);
    EXPECT_FALSE(d.modified);
    EXPECT_EQ(d.page_paragraphs.size(), 3u);
    EXPECT_EQ(w.app.edit.last_edit_time, 77u);
    EXPECT_FALSE(w.app.edit.last_error);
}

TEST(EditTransactions, CaretMovesNeverMarkTypingDoes) {
    Window w;
    w.app.new_doc();
    for (const std::uint32_t code : {1u, 2u, 5u, 6u, 7u, 8u, 11u, 12u}) {
        w.app.apply([&](KernelDoc& k) { return k.move(code, code % 2 == 0); }, 1);
        EXPECT_FALSE(w.app.docs[0].modified) << code;
    }
    w.app.apply([](KernelDoc& k) { return k.select_all(); }, 1);
    EXPECT_FALSE(w.app.docs[0].modified);
    w.app.apply([](KernelDoc& k) { return k.insert_text("я"); }, 2);
    EXPECT_TRUE(w.app.docs[0].modified);
    EXPECT_EQ(w.app.docs[0].page_paragraphs.at(0).at(0).text, "я");
}

TEST(EditTransactions, CaretScrollsIntoViewWithAMargin) {
    struct Case {
        float caret_from_top;  // caret top below the canvas top before the refresh
        float moved;           // how far the view scrolls (negative: up)
    };
    const Case cases[] = {
        {3, -5},   // 3 px below the top: up until 8 px below
        {8, 0},    // at the margin: fully visible
        {200, 0},  // in the middle
        {-40, -48},
    };
    for (const auto& c : cases) {
        Window w;
        w.app.new_doc();
        w.app.canvas_rect = {0, 163, 1000, 400};
        const float y = caret_y_pt(w.app, 0) * S;
        auto& d = w.app.docs[0];
        d.scroll_y = 24 + y - c.caret_from_top;
        const float before = d.scroll_y;
        w.app.apply([](KernelDoc& k) { return k.move(7, false); }, 1);
        EXPECT_NEAR(d.scroll_y - before, c.moved, 0.01f) << c.caret_from_top;
    }
    // Below the bottom: down until 8 px above it.
    Window w;
    w.app.new_doc();
    w.app.canvas_rect = {0, 163, 1000, 50};
    w.app.docs[0].scroll_y = 0;
    w.app.apply([](KernelDoc& k) { return k.move(7, false); }, 1);
    const float top = 163 + 24 + caret_y_pt(w.app, 0) * S - w.app.docs[0].scroll_y;
    auto guard = w.app.docs[0].document->lock();
    const float h = static_cast<float>((*guard)->caret_rect()->height) / 12700.0f * S;
    EXPECT_NEAR(top + h, 163 + 50 - 8, 0.01f);
}

// Text typed before the first frame has laid the canvas out (a scene's, a
// start-up edit) leaves the view where it is: there is no view to keep the
// caret in yet, and scrolling against an empty one hid the text.
TEST(EditTransactions, NoCanvasYetNeverScrolls) {
    const tavrinel_ui::geom::Rect canvases[] = {{0, 0, 0, 0}, {0, 163, 1000, 0}, {0, 163, 0, 400}};
    for (const auto& canvas : canvases) {
        Window w;
        w.app.new_doc();
        w.app.canvas_rect = canvas;
        w.app.apply([](KernelDoc& k) { return k.insert_text("Привет! Это новый документ."); }, 1);
        EXPECT_EQ(w.app.docs[0].scroll_y, 0) << canvas.w << "x" << canvas.h;
        EXPECT_EQ(w.app.docs[0].scroll_x, 0) << canvas.w << "x" << canvas.h;
    }
}

TEST(EditTransactions, AnInactiveTabNeverScrolls) {
    Window w;
    w.app.new_doc();
    w.app.new_doc();
    w.app.canvas_rect = {0, 163, 1000, 400};
    w.app.docs[0].scroll_y = 500;
    w.app.after_edit(0, 1);
    EXPECT_EQ(w.app.docs[0].scroll_y, 500);
    w.app.active = 0;
    w.app.after_edit(0, 1);
    EXPECT_LT(w.app.docs[0].scroll_y, 500);
}

// A canvas narrower than the page, beside the panes: the caret at a long
// line's end brings the right margin's side into view, at its start the
// left side again; a page that fits never scrolls sideways.
TEST(EditTransactions, TheCaretKeepsThePageSideItIsOnInView) {
    struct Case {
        float canvas_w;
        std::uint32_t move;  // 8 line end, 7 line start
        bool scrolled;
    };
    // Back at the start the view moves only as far as the caret needs.
    const Case cases[] = {{500, 8, true}, {500, 7, true}, {1200, 8, false}};
    for (const Case& c : cases) {
        Window w;
        w.app.new_doc();
        w.app.canvas_rect = {240, 163, c.canvas_w, 600};
        w.app.apply(
            [](KernelDoc& k) {
                return k.insert_text(
                    "Правое поле страницы видно у края строки, и дальше, и дальше, и дальше, "
                    "и дальше, и дальше, и дальше, и дальше, и дальше");
            },
            1);
        // The first line's end lies at the right margin, its start at the left.
        w.app.apply([](KernelDoc& k) { return k.move(11, false); }, 1);
        w.app.apply([](KernelDoc& k) { return k.move(8, false); }, 1);
        if (c.move == 7) w.app.apply([](KernelDoc& k) { return k.move(7, false); }, 1);
        const auto& d = w.app.docs[0];
        float x = 0;
        {
            auto guard = w.app.docs[0].document->lock();
            x = static_cast<float>((*guard)->caret_rect()->x) / 12700.0f * S;
        }
        const auto r = w.app.canvas_rect;
        const float caret = r.x + std::max((r.w - d.page_w * S) * 0.5f, 24.0f) - d.scroll_x + x;
        EXPECT_EQ(d.scroll_x > 0, c.scrolled) << c.canvas_w << " " << c.move;
        EXPECT_GE(caret, r.x + 8 - 0.01f) << c.canvas_w << " " << c.move;
        EXPECT_LE(caret, r.x + r.w - 8 + 0.01f) << c.canvas_w << " " << c.move;
    }
}

TEST(EditTransactions, SelectionContainsItsLeftEdgeNotItsRight) {
    Window w;
    w.app.new_doc();
    w.app.canvas_rect = {240, 163, 740, 600};
    w.app.apply([](KernelDoc& k) { return k.insert_text("Выделенный текст"); }, 1);
    w.app.apply([](KernelDoc& k) { return k.select_all(); }, 1);
    kernel::SelectionRect r;
    {
        auto guard = w.app.docs[0].document->lock();
        const auto rects = (*guard)->selection(0);
        ASSERT_FALSE(rects.empty());
        r = rects[0];
    }
    const auto& d = w.app.docs[0];
    const auto c = w.app.canvas_rect;
    const float k = S / 12700.0f;
    const float left = c.x + std::max((c.w - d.page_w * S) * 0.5f, 24.0f) - d.scroll_x;
    const float top = c.y + 24 - d.scroll_y;
    const float x0 = left + static_cast<float>(r.x) * k, x1 = left + static_cast<float>(r.x + r.width) * k;
    const float ym = top + static_cast<float>(r.y + r.height / 2) * k;
    EXPECT_TRUE(w.app.selection_contains(0, x0, ym));
    EXPECT_FALSE(w.app.selection_contains(0, x1, ym));
    EXPECT_TRUE(w.app.selection_contains(0, (x0 + x1) / 2, ym));
    EXPECT_FALSE(w.app.selection_contains(0, x0 - 1, ym));
    EXPECT_FALSE(w.app.selection_contains(0, 5, 5));
}

TEST(EditTransactions, SelectedText) {
    Window w;
    EXPECT_FALSE(w.app.selected_text());
    w.app.new_doc();
    EXPECT_FALSE(w.app.selected_text());
    w.app.apply([](KernelDoc& k) { return k.insert_text("два слова"); }, 1);
    w.app.apply([](KernelDoc& k) { return k.select_all(); }, 1);
    EXPECT_EQ(w.app.selected_text(), "два слова");
}

TEST(EditTransactions, PoisonedLockChangesNothingAndOtherTabsEdit) {
    Window w;
    w.app.new_doc();
    w.app.new_doc();
    w.app.apply([](KernelDoc& k) { return k.insert_text("второй"); }, 1);
    w.app.active = 0;
    w.app.apply([](KernelDoc& k) { return k.insert_text("первый"); }, 1);
    {
        auto guard = w.app.docs[0].document->lock();
        guard->poison();
    }
    const auto revision = w.app.docs[0].revision;
    struct Step {
        const char* name;
        std::function<void()> run;
    };
    const Step steps[] = {
        {"typing", [&] { w.app.apply([](KernelDoc& k) { return k.insert_text("x"); }, 2); }},
        {"page break", [&] { w.app.act(Action{Action::PageBreak}); }},
        // The size picked on the grid: Enter inserts one cell.
        {"table",
         [&] {
             w.app.act(Action{Action::InsertTable});
             w.h.key(tavrinel_platform::key::Enter);
             w.frame();
         }},
        {"footnote", [&] { w.app.act(Action{Action::Footnote}); }},
        {"select", [&] { w.app.act(Action{Action::Select}); }},
    };
    for (const auto& s : steps) {
        w.app.edit.last_error.reset();
        s.run();
        EXPECT_EQ(w.app.edit.last_error, "poisoned lock: another task failed inside") << s.name;
        EXPECT_EQ(w.app.docs[0].revision, revision) << s.name;
    }
    // Copy reads nothing from a poisoned document; the frame goes on.
    w.app.act(Action{Action::Copy});
    EXPECT_FALSE(w.app.edit_clipboard_out);
    w.h.type("не дойдёт");
    w.frame();
    EXPECT_EQ(w.app.undo_redo_labels(), (std::pair<std::optional<std::string>, std::optional<std::string>>{}));
    // The other tab still edits.
    w.app.active = 1;
    w.app.apply([](KernelDoc& k) { return k.insert_text(" дальше"); }, 3);
    EXPECT_FALSE(w.app.edit.last_error);
    EXPECT_EQ(joined(w.app, 1), "второй дальше");
    w.app.close_doc(0, w.renderer);
    EXPECT_EQ(w.app.docs.size(), 1u);
}

TEST(EditTransactions, RefusedEditKeepsTheKernelMessage) {
    Window w;
    w.app.new_doc();
    // A list level outside a list is refused by the kernel.
    w.app.apply([](KernelDoc& k) { return k.select_para(999, 0, 0); }, 1);
    ASSERT_TRUE(w.app.edit.last_error);
    EXPECT_FALSE(w.app.edit.last_error->empty());
    w.app.apply([](KernelDoc& k) { return k.insert_text("ок"); }, 1);
    EXPECT_FALSE(w.app.edit.last_error);
}

TEST(EditTransactions, ClipboardActions) {
    Window w;
    w.app.new_doc();
    w.app.act(Action{Action::Cut});
    EXPECT_FALSE(w.app.edit_clipboard_out);
    EXPECT_FALSE(w.app.docs[0].modified);
    w.app.apply([](KernelDoc& k) { return k.insert_text("вырезать"); }, 1);
    w.app.act(Action{Action::Select});
    w.app.act(Action{Action::Copy});
    EXPECT_EQ(w.app.edit_clipboard_out, "вырезать");
    EXPECT_EQ(w.frame().clipboard, "вырезать");
    EXPECT_FALSE(w.app.edit_clipboard_out);
    w.app.act(Action{Action::Cut});
    EXPECT_EQ(w.app.edit_clipboard_out, "вырезать");
    EXPECT_EQ(joined(w.app, 0), "");
    w.app.act(Action{Action::Paste});
    EXPECT_TRUE(w.frame().read_clipboard);
    EXPECT_FALSE(w.frame().read_clipboard);
}

TEST(EditTransactions, ItemLists) {
    const auto opts = tavrinel_write::app::edit::save_options("Отчёт");
    EXPECT_EQ(opts.title, "Сохранить документ как");
    EXPECT_EQ(opts.letter, "W");
    EXPECT_EQ(opts.suggested, "Отчёт");
    ASSERT_EQ(opts.types.size(), 2u);
    EXPECT_EQ(opts.types[0].extension, "kzx");
    EXPECT_EQ(opts.types[1].name, "Word (.docx)");
    const auto plain = tavrinel_write::app::edit::doc_menu_items(false);
    const auto list = tavrinel_write::app::edit::doc_menu_items(true);
    ASSERT_EQ(plain.size(), 7u);
    ASSERT_EQ(list.size(), 8u);
    EXPECT_EQ(plain[0].shortcut, "Ctrl+X");
    EXPECT_TRUE(plain[3].label.empty());
    EXPECT_EQ(plain[6].label, "Абзац…");
    EXPECT_EQ(list[7].label, "Начать заново с 1");
}

}  // namespace TAVRINEL_FILE_LOCAL
}  // namespace write_test
