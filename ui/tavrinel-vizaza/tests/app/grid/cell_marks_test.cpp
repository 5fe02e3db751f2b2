// Note markers and cards, the total row's and the list rule's drop-downs,
// links by Ctrl+click and the active cell's tip, through whole frames over
// the overlay workbook.
#include <gtest/gtest.h>

#include <cstdio>

#include "app/frame_harness.h"
#include "tavrinel-vizaza/app/grid/cell_marks.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace frame_test;
namespace cm = tavrinel_vizaza::app::cell_marks;
namespace vz = tavrinel_vizaza::app;
using tavrinel_ui::geom::Rect;

// Runs whole frames over the overlay workbook and checks what the grid adds to cells: note cards,
// drop-down buttons and menus, link tips and link clicks. Marks owns the window; its helpers
// select or hover a cell and draw two frames, and tests then look the result up among the
// accessible nodes, in pixels, or in the app's state. Cells are zero-based row and column pairs,
// so {1, 1} is B2. Keys wait in a queue until the next frame, so the state is read after a frame
// and not straight after a key.
struct Marks {
    Window w{app_over("overlay.xlsx"), 1000, 700};
    Marks() { w.frame(); }
    App& app() { return w.app; }
    std::optional<tavrinel_ui::ui::AccessNode> node(std::string_view name) {
        // Cards and tips are named by their title, a newline and their text, so "Автор" finds
        // "Автор\nПроверить итог". Requiring the newline keeps a longer title that merely begins
        // the same from matching.
        for (const auto& n : w.ia.access_nodes())
            if (n.name == name || n.name.starts_with(std::string(name) + "\n")) return n;
        return std::nullopt;
    }
    std::size_t count_starting(std::string_view prefix) {
        std::size_t n = 0;
        for (const auto& a : w.ia.access_nodes()) n += a.name.starts_with(prefix);
        return n;
    }
    void select(std::uint32_t row, std::uint32_t col) {
        // Anchor and cursor are set together, which makes the selection one single cell. Writing
        // them directly leaves the pointer where it was, so no hover is caused.
        app().anchor = app().cursor = {row, col};
        w.frame();
        w.frame();
    }
    void hover(std::uint32_t row, std::uint32_t col) {
        // A cell out of view has no rectangle. ASSERT_TRUE then fails the test but returns from
        // this helper only, and the caller goes on.
        const auto r = app().cell_rect(row, col);
        ASSERT_TRUE(r);
        w.move(r->x + r->width / 2, r->y + r->height / 2);
        w.frame();
        w.frame();
    }
};

TEST(NoteMarks, RedMarkerInTheCornerOnlyInView) {
    Marks m;
    const auto b2 = *m.app().cell_rect(1, 1);
    const auto red = 0xd13438ffu;
    // The first point is 3 px in from the right edge and just under the top, inside the marker;
    // the second is 8 px down and already outside it, which bounds the marker's size.
    EXPECT_EQ(m.w.pixel(b2.x + b2.width - 3, b2.y + 1.5f), red);
    EXPECT_NE(m.w.pixel(b2.x + b2.width - 3, b2.y + 8), red);
    // D30 lies below the window: no marker and, hovered where it would be, no card.
    EXPECT_FALSE(m.app().cell_rect(29, 3));
    m.app().show_all_notes = true;
    m.w.frame();
    // With all notes on, B2's card is the one counted; the note in D30 adds nothing because its
    // cell is out of view.
    EXPECT_EQ(m.count_starting("Автор\n"), 1u);
}

TEST(NoteMarks, HoverShowsOneCardUnlessAnythingElseIsGoingOn) {
    struct Row {
        const char* state;
        std::function<void(App&)> set;
        // Cards expected for B2's note. With all notes pinned the hovered cell must still give one
        // card and not a second copy.
        std::size_t cards;
        bool veiled = false;  // a drawn dialog covers the marker
    } rows[] = {
        {"plain", [](App&) {}, 1},
        {"all notes on", [](App& a) { a.show_all_notes = true; }, 1},
        {"editing",
         [](App& a) {
             // The editor is on row 9, column 9, far from the hovered B2, so the card has to give
             // way to editing anywhere in the sheet.
             a.cell_editor = tavrinel_vizaza::edit::Editor::typed({0, 9, 9}, "x");
         },
         0},
        {"dragging", [](App& a) { a.grid_drag.kind = 3; }, 0},
        {"modal open", [](App& a) { a.history_dialog.emplace(); }, 0, true},
    };
    for (const Row& r : rows) {
        Marks m;
        // The state is set before the pointer moves, so it already holds in the first frame that
        // sees the hover.
        r.set(m.app());
        m.hover(1, 1);
        EXPECT_EQ(m.count_starting("Автор\nПроверить итог"), r.cards) << r.state;
        const auto b2 = *m.app().cell_rect(1, 1);
        // Left of where a pinned card's line starts, 2 px inside the corner.
        if (!r.veiled) EXPECT_EQ(m.w.pixel(b2.x + b2.width - 5, b2.y + 1.5f), 0xd13438ffu) << r.state;
    }
}

// A note card stays inside the window: right of its cell where it fits,
// else left of it, and up from the bottom edge.
TEST(NoteMarks, CardsStayInsideTheWindow) {
    const Rect window{0, 0, 1280, 800};
    struct Case {
        const char* what;
        vz::Box cell;
        float h;
        // The card goes 8 px right of the cell: 100 + 64 + 8 = 172. At 1200 it would end at 1512,
        // past 1280, so it goes left: 1200 - 8 - 240 = 952. Where that is negative too, 150 - 248,
        // it stops at 4. At the bottom y is 800 - 60 - 4 = 736, and a card taller than the window
        // starts at 4.
        Rect want;
    } cases[] = {
        {"room on the right", {100, 100, 64, 20}, 60, {172, 100, 240, 60}},
        {"at the right edge", {1200, 100, 64, 20}, 60, {952, 100, 240, 60}},
        {"left edge close too", {150, 100, 1000, 20}, 60, {4, 100, 240, 60}},
        {"at the bottom", {100, 780, 64, 20}, 60, {172, 736, 240, 60}},
        {"taller than the window", {100, 100, 64, 20}, 900, {172, 4, 240, 900}},
        {"both edges", {1200, 790, 64, 10}, 100, {952, 696, 240, 100}},
    };
    for (const Case& c : cases) EXPECT_EQ(cm::note_place(c.cell, 240, c.h, window), c.want) << c.what;
}

TEST(TotalRow, ButtonOnlyInTheTotalRow) {
    // Row index 4 is the total row and columns 6 and 7 belong to the table. The false cases are
    // the row above, a row further up and the column just right of the table.
    struct Row {
        std::uint32_t row, col;
        bool button;
    } rows[] = {{4, 6, true}, {4, 7, true}, {3, 7, false}, {1, 6, false}, {4, 8, false}};
    for (const Row& r : rows) {
        Marks m;
        m.select(r.row, r.col);
        EXPECT_EQ(m.node("Функция итога").has_value(), r.button) << r.row << "," << r.col;
    }
}

TEST(TotalRow, ChoosingAFunctionIsOneStepAndUndoes) {
    Marks m;
    m.select(4, 7);
    const auto b = *m.node("Функция итога");
    m.w.click(b.rect.x + 5, b.rect.y + 5);
    m.w.frame();
    ASSERT_TRUE(m.app().total_menu);
    // Counted with the menu already open, so the one step expected below comes from the choice
    // alone.
    const std::size_t steps = m.app().undo.size();
    // "Максимум" is the sixth entry.
    for (int i = 0; i < 6; ++i) m.w.key(key::Down);
    // Six presses reach the sixth entry, so the first one lands on the first entry: this menu
    // opens with nothing highlighted. The sixth entry reads back as 5.
    m.w.key(key::Enter);
    m.w.frame();
    EXPECT_FALSE(m.app().total_menu);
    std::int32_t fn = -1;
    ASSERT_EQ(tavrinel_book_table_total_fn(m.app().book.handle(), 0, 1, &fn), 0);
    EXPECT_EQ(fn, 5);
    EXPECT_EQ(m.app().undo.size(), steps + 1);
    ASSERT_TRUE(m.app().undo_step());
    ASSERT_EQ(tavrinel_book_table_total_fn(m.app().book.handle(), 0, 1, &fn), 0);
    EXPECT_NE(fn, 5);
}

TEST(TotalRow, AFailingSnapshotLeavesTheTableAndSaysSo) {
    Marks m;
    m.select(4, 7);
    std::int32_t before = -1;
    ASSERT_EQ(tavrinel_book_table_total_fn(m.app().book.handle(), 0, 1, &before), 0);
    const auto b = *m.node("Функция итога");
    m.w.click(b.rect.x + 5, b.rect.y + 5);
    m.w.frame();
    // Replaced only after the menu has opened, so the failure strikes when the choice is applied.
    tavrinel_vizaza::book::kernel().snapshot = [](const TavrinelBook*) noexcept -> TavrinelBookSnapshot* {
        return nullptr;
    };
    m.w.key(key::Down);
    m.w.key(key::Down);
    m.w.key(key::Enter);
    m.w.frame();
    // Put back before the next ASSERT, because a failing ASSERT returns at once and would leave
    // the stub in place for whatever runs next.
    tavrinel_vizaza::book::kernel().snapshot = &tavrinel_book_snapshot;
    std::int32_t after = -1;
    ASSERT_EQ(tavrinel_book_table_total_fn(m.app().book.handle(), 0, 1, &after), 0);
    EXPECT_EQ(after, before);
    ASSERT_TRUE(m.app().notice);
    EXPECT_TRUE(m.app().notice->text.starts_with("Не удалось запомнить книгу для отмены"));
}

TEST(ListRule, AltDownOpensOnTheFirstItemAndAChoiceIsSaved) {
    Marks m;
    m.select(1, 4);
    ASSERT_TRUE(m.node("Список значений"));
    m.w.key(key::Down, alt);
    m.w.frame();
    ASSERT_TRUE(m.app().validation_menu);
    EXPECT_EQ(m.app().validation_menu->highlight, std::optional<std::size_t>{0});
    // The list opens with its first item highlighted, so a single press moves on to the second,
    // "Нет".
    m.w.key(key::Down);
    m.w.key(key::Enter);
    m.w.frame();
    EXPECT_FALSE(m.app().validation_menu);
    EXPECT_EQ(m.app().book.input(0, 1, 4), "Нет");
    // The checks on the workbook in memory come first and need no Python; only reading the saved
    // file back does.
    TAVRINEL_REQUIRE_REFERENCE(have_openpyxl(), "python3-openpyxl");
    const auto file = scratch(".xlsx");
    ASSERT_TRUE(m.app().book.save_xlsx(file.string()));
    std::string out;
    const std::string cmd =
        "/usr/bin/python3 -c \"import openpyxl,sys; print(openpyxl.load_workbook(sys.argv[1]).active['E2'].value)\" " +
        file.string();
    // If the command cannot be started, out stays empty and the comparison below fails. The
    // newline expected there is the one print adds.
    if (FILE* p = ::popen(cmd.c_str(), "r")) {
        char buf[256];
        while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
        ::pclose(p);
    }
    EXPECT_EQ(out, "Нет\n");
}

TEST(ListRule, AltDownElsewhereStaysInTheQueue) {
    Marks m;
    m.select(1, 5);
    EXPECT_FALSE(m.node("Список значений"));
    // Empties the queue so that the count taken below is of the Alt+Down alone.
    m.w.ia.keys.clear();
    m.w.key(key::Down, alt);
    // What the regions after the cell marks still find in the queue.
    std::size_t left = 0;
    vz::Plan plan;
    // Five default entries put the probe in sixth place. When its turn comes it notes how many
    // keys the earlier regions have left; plan and left must outlive the frame that calls it.
    plan.regions.resize(5);
    plan.regions.push_back(
        {6, "probe", "test", true, [&](App&, vz::Pass& p) { left = p.ui.interaction.keys.size(); }, {}});
    m.w.frame(plan);
    EXPECT_FALSE(m.app().validation_menu);
    // One key left means nobody took Alt+Down on a cell without a list, so a later region can
    // still act on it.
    EXPECT_EQ(left, 1u);
}

TEST(ListRule, NoButtonWhileEditing) {
    Marks m;
    m.select(1, 4);
    // The cell is the one whose button other tests do find, so its absence here is due to the
    // editor.
    m.app().cell_editor = tavrinel_vizaza::edit::Editor::typed({0, 1, 4}, "Д");
    m.w.frame();
    EXPECT_FALSE(m.node("Список значений"));
}

TEST(CellTip, TitleIsTheLinksPlaceOrAddress) {
    struct Row {
        std::uint32_t row, col;
        std::optional<std::string> title;
    } rows[] = {
        {1, 2, "https://example.org/"},
        {2, 2, "'Лист1'!A50"},  // the file's "#" is not shown
        {5, 5, std::nullopt},
    };
    for (const Row& r : rows) {
        Marks m;
        // Asked for directly first, then looked for on screen after selecting the cell, so both
        // the wording and its display are checked.
        const auto tip = cm::tip_for(m.app(), r.row, r.col);
        ASSERT_EQ(tip.has_value(), r.title.has_value()) << r.row;
        if (!tip) continue;
        EXPECT_EQ(tip->title, *r.title);
        EXPECT_EQ(tip->message, cm::LINK_TIP_TEXT);
        m.select(r.row, r.col);
        EXPECT_TRUE(m.node(*r.title + "\n" + std::string(cm::LINK_TIP_TEXT)));
    }
}

TEST(Links, CtrlClickFollowsOnlyWhatItMay) {
    struct Row {
        const char* target;
        const char* location;
        std::optional<std::string> opened;
        // Whether the refusal notice must appear. Where it is false, another notice or none is
        // accepted.
        bool refused;
        // A web or mail link leaves the selection on C2, and so does a refused one. A place in the
        // workbook opens nothing and moves it instead: A50 is {49, 0}.
        vz::Cell lands;
    } rows[] = {
        {"https://example.org/", "", "https://example.org/", false, {1, 2}},
        {"mailto:a@b.c", "", "mailto:a@b.c", false, {1, 2}},
        {"file:///etc/passwd", "", std::nullopt, true, {1, 2}},
        {"javascript:alert(1)", "", std::nullopt, true, {1, 2}},
        {"https://a\x01.b/", "", std::nullopt, true, {1, 2}},
        {"", "'Лист1'!A50", std::nullopt, false, {49, 0}},
    };
    for (const Row& r : rows) {
        Marks m;
        // The link is written into C2 for each row, so the cases do not depend on what the file
        // has there.
        ASSERT_TRUE(m.app().book.set_hyperlink(0, 1, 2, r.target, r.location));
        const auto c2 = *m.app().cell_rect(1, 2);
        m.w.ia.mods = ctrl;
        m.w.click(c2.x + 5, c2.y + 5);
        // Following a link shows up as a request returned by the frame, so the test can compare
        // the address without a browser. Ctrl has to stay down until this frame has run.
        const auto req = m.w.frame();
        m.w.ia.mods = {};
        EXPECT_EQ(req.open_url, r.opened) << r.target;
        EXPECT_EQ(m.app().notice && m.app().notice->text == cm::LINK_REFUSED_TEXT, r.refused) << r.target;
        EXPECT_EQ(m.app().anchor, r.lands) << r.target;
    }
    // A 64 KiB address is refused too, and nothing breaks.
    Marks m;
    // Eight characters of scheme and 65,536 more, under a scheme that is otherwise accepted, so
    // the length is what gets it refused.
    ASSERT_TRUE(m.app().book.set_hyperlink(0, 1, 2, "https://" + std::string(65'536, 'a'), ""));
    const auto c2 = *m.app().cell_rect(1, 2);
    m.w.ia.mods = ctrl;
    m.w.click(c2.x + 5, c2.y + 5);
    const auto req = m.w.frame();
    EXPECT_FALSE(req.open_url);
}

TEST(NoteMarks, AHugeNoteDrawsACardOfBoundedSize) {
    Marks m;
    std::string text;
    // Each line takes 13 bytes in UTF-8, so the size limit ends the loop after 2,462 lines, well
    // before the count of 5000.
    for (int i = 0; i < 5000 && text.size() < 32'000; ++i) text += "строка\n";
    ASSERT_TRUE(m.app().set_note(1, 1, vz::NoteText{text, "Автор"}) == std::nullopt);
    m.hover(1, 1);
    const auto card = m.node("Автор");
    ASSERT_TRUE(card);
    // The bound depends on CARD_LINES and not on the note's length.
    EXPECT_LE(card->rect.h, 16 * cm::CARD_LINES + 34);
}

}  // namespace TAVRINEL_FILE_LOCAL
