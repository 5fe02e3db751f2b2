// The late dialogs: their order, where they stand among the modal kinds, and
// every pair open at once, the upper one alone taking clicks and keys.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "frame_harness.h"
#include "tavrinel-vizaza/app/late_dialogs.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace frame_test;
namespace vz = tavrinel_vizaza::app;

// One row pairs a late dialog's name with the call that opens it. The tests use the same index for
// slots() and vz::late_dialogs(), so a row's position matters as much as its name: a new late
// dialog needs its row here at the same height in the stack.
struct Slot {
    const char* name;
    std::function<void(vz::App&)> open;
};

// Bottom to top, each with what opens it.
const std::vector<Slot>& slots() {
    static const std::vector<Slot> table = {
        {"ячейки / cells", [](vz::App& a) { a.open_cells_dialog(true); }},
        {"расширенный фильтр / advanced filter", [](vz::App& a) { a.open_adv_filter(); }},
        {"специальные возможности / accessibility", [](vz::App& a) { a.open_accessibility(); }},
        {"орфография / spelling",
         [](vz::App& a) {
             // A finished walk: no worker is asked.
             a.spell_dialog.emplace();
             a.spell_dialog->message = "Проверка правописания завершена";
             a.spell_dialog->stamp = a.spell_stamp();
         }},
        {"поиск решения / solver", [](vz::App& a) { a.open_solver(); }},
        {"сравнение книг / workbook comparison", [](vz::App& a) { a.compare_report.emplace(); }},
        {"циклическая ссылка / circular reference", [](vz::App& a) { a.new_cycle = true; }},
        {"параметры / options", [](vz::App& a) { a.open_options(); }},
        {"очистка данных / clean data", [](vz::App& a) { a.open_clean_data(); }},
        {"сумма прописью / amount in words", [](vz::App& a) { a.open_propis(); }},
        {"цвет / colour", [](vz::App& a) { a.open_color_dialog(true); }},
        {"предупреждение о сортировке / sort warning",
         [](vz::App& a) {
             // The range covers the first two rows of the first column, cells that late_app() has
             // filled. The warning is set up as plain state, without running a sort.
             a.sort_warn = {tavrinel_vizaza::grid::Range::make(0, 0, 1, 0), 0, true, true};
         }},
    };
    return table;
}

// Fills three rows by two columns of the first sheet with r * 2 + c + 1, so the rows hold 1 2, 3 4
// and 5 6. The dialogs then open over cells with contents instead of an empty sheet.
App late_app() {
    App a = blank_app();
    for (std::uint32_t r = 0; r < 3; ++r)
        for (std::uint32_t c = 0; c < 2; ++c) EXPECT_TRUE(a.book.set_input(0, r, c, std::to_string(r * 2 + c + 1)));
    return a;
}

// Returns a reference into the app's own table and no copy, because the tests compare its address
// with the pointer from topmost_late(). The index is not checked; callers stay below
// slots().size().
const vz::LateDialog& late(std::size_t i) {
    return vz::late_dialogs()[i];
}

TEST(LateDialogs, TheOrderFromBottomToTop) {
    const auto table = vz::late_dialogs();
    // Fatal on purpose: the loop below indexes slots() with positions of the app's table, so
    // unequal sizes would read past the end.
    ASSERT_EQ(table.size(), slots().size());
    for (std::size_t i = 0; i < table.size(); ++i) EXPECT_EQ(table[i].kind.name, slots()[i].name) << "slot " << i + 1;
    // Gives a name's position, or table.size() if it is absent. An absent solver would pass the
    // first comparison below but fail the second, as the size is not less than a position.
    const auto at = [&](std::string_view name) {
        return std::ranges::find(table, name, [](const vz::LateDialog& d) { return d.kind.name; }) - table.begin();
    };
    EXPECT_GT(at("поиск решения / solver"), at("орфография / spelling"));
    EXPECT_LT(at("поиск решения / solver"), at("сравнение книг / workbook comparison"));
}

TEST(LateDialogs, TheModalKindsHoldThemOnceTopFirst) {
    const auto kinds = vz::modal_kinds();
    const auto table = vz::late_dialogs();
    // The kinds run top first while the late table runs bottom first, so the search starts from
    // the table's last entry, the topmost late dialog.
    const auto first = std::ranges::find(kinds, table.back().kind.name, &vz::ModalKind::name);
    ASSERT_NE(first, kinds.end());
    ASSERT_LE(static_cast<std::size_t>(kinds.end() - first), kinds.size());
    for (std::size_t i = 0; i < table.size(); ++i) {
        // Checks the bound before first[i] is read, in case the late dialogs' block starts too
        // near the end of the kinds.
        ASSERT_LT(static_cast<std::size_t>(first - kinds.begin()) + i, kinds.size());
        // Mirrored indexes: with twelve entries, i = 0 meets table[11] and i = 11 meets table[0].
        EXPECT_EQ(first[static_cast<std::ptrdiff_t>(i)].name, table[table.size() - 1 - i].kind.name);
    }
    for (const auto& d : table)
        EXPECT_EQ(std::ranges::count(kinds, d.kind.name, &vz::ModalKind::name), 1) << d.kind.name;
}

// The name of the button that closes the dialog, of those it has.
std::optional<tavrinel_ui::ui::AccessNode> dismiss(const Window& w) {
    // The order is a preference: a dialog with both "Отмена" and "ОК" is left by cancelling, and
    // "ОК" serves only one that has neither of the other two. The nodes come from a drawn frame,
    // so the dialog must have been drawn before this is called.
    for (const char* name : {"Отмена", "Закрыть", "ОК"})
        if (auto n = node_named(w, name)) return n;
    return std::nullopt;
}

// Clicks the node's centre. The first frame takes the click and the second shows what it changed,
// so a caller can look at the state and the nodes right after.
void click_at(Window& w, const tavrinel_ui::ui::AccessNode& n) {
    w.click(n.rect.x + n.rect.w / 2, n.rect.y + n.rect.h / 2);
    w.frame();
    w.frame();
}

TEST(LateDialogs, EachAloneClosesByItsButtonAndByEscape) {
    for (std::size_t i = 0; i < slots().size(); ++i) {
        const auto& kind = late(i).kind;
        // Both ways out start from a new window, so the second does not depend on what the first
        // left behind.
        for (const bool by_key : {false, true}) {
            Window w(late_app(), 1000, 700);
            w.frame();
            slots()[i].open(w.app);
            ASSERT_TRUE(kind.open(w.app)) << kind.name;
            // Compares addresses: the app must point at the entry of its own table, not at an
            // equal one.
            EXPECT_EQ(vz::topmost_late(w.app), &late(i));
            EXPECT_EQ(vz::topmost_modal(w.app)->name, kind.name);
            // The dialog has to be drawn before its button can be found or Escape can be its own.
            w.frame();
            w.frame();
            if (by_key) {
                w.key(key::Escape);
                w.frame();
                w.frame();
            } else {
                const auto button = dismiss(w);
                ASSERT_TRUE(button) << kind.name;
                click_at(w, *button);
            }
            EXPECT_FALSE(kind.open(w.app)) << kind.name << (by_key ? ", Escape" : ", its button");
        }
    }
}

// The canvas inside a rectangle, row by row, less its corners: a node as
// large as its panel has the panel's rounded corners, where the layers
// under it show through.
std::vector<std::uint32_t> pixels(const Window& w, const tavrinel_ui::geom::Rect& r) {
    // Only pixels inside the 1000 by 700 window are read, and the corner squares are 10 pixels
    // wide. A node of 100 by 40 lying fully inside gives 4000 - 4 * 100 = 3600 values. Two windows
    // asked for the same rectangle give lists of equal length, so comparing the vectors compares
    // pixel with pixel.
    constexpr float CORNER = 10;
    std::vector<std::uint32_t> out;
    for (float y = std::max(0.f, r.y); y < r.y + r.h && y < 700; ++y)
        for (float x = std::max(0.f, r.x); x < r.x + r.w && x < 1000; ++x) {
            const bool corner =
                (x < r.x + CORNER || x >= r.x + r.w - CORNER) && (y < r.y + CORNER || y >= r.y + r.h - CORNER);
            if (!corner) out.push_back(w.pixel(x, y));
        }
    return out;
}

TEST(LateDialogs, OfEveryPairTheUpperIsDrawnOverTheLowerAndTakesTheInput) {
    const std::size_t n = slots().size();
    // The upper index starts one past the lower, so each pair comes once and no dialog is paired
    // with itself: twelve dialogs give 66 pairs.
    for (std::size_t lower = 0; lower < n; ++lower)
        for (std::size_t upper = lower + 1; upper < n; ++upper) {
            const auto& below = late(lower).kind;
            const auto& above = late(upper).kind;
            const std::string pair = std::string(below.name) + " under " + std::string(above.name);
            // The upper one alone, as it looks.
            Window alone(late_app(), 1000, 700);
            alone.frame();
            slots()[upper].open(alone.app);
            // As many frames as the pair gets after its upper dialog opens, so both pictures are
            // taken at the same stage.
            for (int f = 0; f < 3; ++f) alone.frame();
            const auto shown = alone.ia.access_nodes();

            Window w(late_app(), 1000, 700);
            w.frame();
            slots()[lower].open(w.app);
            w.frame();
            w.frame();
            // Found while the lower dialog is still on top; once it is covered, its button can no
            // longer be looked up by name.
            const auto lower_button = dismiss(w);
            ASSERT_TRUE(lower_button) << pair;
            slots()[upper].open(w.app);
            // Opening the upper dialog must leave the lower one's state in place, or the rest of
            // this pass would test a single dialog.
            ASSERT_TRUE(below.open(w.app) && above.open(w.app)) << pair;
            EXPECT_EQ(vz::topmost_late(w.app), &late(upper)) << pair;
            EXPECT_EQ(vz::topmost_modal(w.app)->name, above.name) << pair;
            for (int f = 0; f < 3; ++f) w.frame();
            for (const auto& node : shown)
                if (node.rect.w > 0 && node.rect.h > 0)
                    EXPECT_EQ(pixels(w, node.rect), pixels(alone, node.rect)) << pair << ": " << node.name;
            // A click where the lower one's button lies does not reach it.
            click_at(w, *lower_button);
            EXPECT_TRUE(below.open(w.app)) << pair << ": the click reached the lower dialog";
            // The click may have landed on a button of the upper dialog and closed it. Escape is
            // tried on the upper one only if it is still there, since otherwise the key would go
            // to the lower.
            if (above.open(w.app)) {
                w.key(key::Escape);
                w.frame();
                w.frame();
                EXPECT_FALSE(above.open(w.app)) << pair << ": Escape is the upper one's";
                EXPECT_TRUE(below.open(w.app)) << pair << ": Escape reached the lower dialog";
            }
            // Then the lower one has the input again.
            w.key(key::Escape);
            w.frame();
            w.frame();
            EXPECT_FALSE(below.open(w.app)) << pair;
        }
}

TEST(LateDialogs, UnderTheColourDialogTheOptionsGetNoClicks) {
    Window w(late_app(), 1000, 700);
    w.frame();
    w.app.open_options();
    w.frame();
    w.frame();
    // The rectangle is kept from the frame where the options are on top and serves for every click
    // of this test, covered or not.
    const auto more = node_named(w, "Больше листов");
    ASSERT_TRUE(more);
    const std::uint32_t count = w.app.options_dialog->new_sheet_count;
    // The first click lands where the last frame had the options' button,
    // the second where the colour dialog's layer lies.
    w.app.open_color_dialog(true);
    for (int i = 0; i < 2; ++i) {
        click_at(w, *more);
        // Fatal, because the next line reads through the optional.
        ASSERT_TRUE(w.app.options_dialog);
        EXPECT_EQ(w.app.options_dialog->new_sheet_count, count) << "click " << i + 1;
    }
    EXPECT_FALSE(node_named(w, "Больше листов")) << "the colour dialog covers the options";
    w.key(key::Escape);
    w.frame();
    w.frame();
    EXPECT_FALSE(w.app.color_dialog);
    ASSERT_TRUE(w.app.options_dialog);
    // The same spot now counts one sheet more, which shows that the two earlier clicks were aimed
    // at the button and were stopped by the colour dialog.
    click_at(w, *more);
    EXPECT_EQ(w.app.options_dialog->new_sheet_count, count + 1);
}

}  // namespace TAVRINEL_FILE_LOCAL
