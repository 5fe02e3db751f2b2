// The one modal routine, driven by a dialog of the test's own: its backdrop
// and panel, its buttons and keys, its fields and its list.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <vector>

#include "frame_harness.h"
#include "tavrinel-vizaza/app/modal.h"
#include "tavrinel-vizaza/app/panels/context.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace frame_test;
namespace vz = tavrinel_vizaza::app;
namespace fs = std::filesystem;
using tavrinel_ui::geom::Rect;
using tavrinel_ui::textfield::LineEdit;
using tavrinel_ui::ui::Id;

// The state the modal routine works on. The tests never write focus: Tab and clicks change it
// through modal_step(). It counts fields in the order they are laid out, 0 for name and 1 for
// value.
struct Dialog {
    LineEdit name;
    LineEdit value;
    std::size_t focus = 0;
    std::size_t first = 0;  // first visible list row
};

// Ten rows with four in view make 10 - 4 = 6 the largest first row.
constexpr std::size_t LIST_ROWS = 10, LIST_VISIBLE = 4;

// A window whose region 16 hosts the test dialog.
struct Host {
    // The dialog is open while this holds a value; closing empties it, which the tests read with
    // has_value(). The callbacks built below capture this, so a Host must stay where it was
    // constructed: a copy's plan would still act on the original.
    std::optional<Dialog> dialog = Dialog{};
    vz::ModalLook look{.title = "Проверка", .width = 320, .height = 220};
    // Counts the confirmations that succeeded. A refused one returns before the increment.
    int confirmed = 0;
    std::optional<std::string> refuse;  // the confirming action's error
    // Overwritten whenever the plan's shortcuts run, so it tells of the latest such frame.
    bool modal_seen_by_shortcuts = false;
    vz::Plan plan;

    Host() {
        // Regions are indexed from zero, so index 15 is region 16.
        auto& r = plan.regions[15];
        // Runs in each frame of the plan. It hands over the optional itself, not the value inside,
        // so that the routine can close the dialog, and it reads look anew, so a test may change
        // the look between two frames.
        r.step = [this](vz::App& app, vz::Pass& pass) {
            vz::modal_step(
                app, pass, dialog, Id::of("test.dialog"), look,
                [](Dialog& d, vz::ModalKit& kit) {
                    // Positions are offsets from the panel's corner, so the contents follow the
                    // panel when the window's size changes. The order of the two field() calls
                    // sets the focus numbers.
                    const Rect p = kit.panel;
                    kit.field("Имя:", d.name, {p.x + 20, p.y + 40, 200, 30});
                    kit.field("Значение:", d.value, {p.x + 20, p.y + 80, 200, 30});
                    // Takes d.first by reference and moves it with the wheel; the other two
                    // numbers set how far it may go.
                    kit.list_scroll(d.first, LIST_ROWS, LIST_VISIBLE, {p.x + 230, p.y + 40, 70, 100});
                },
                [this](Dialog&) -> std::optional<std::string> {
                    // A returned text means failure: the dialog stays open and the text becomes
                    // the app's notice. Returning nullopt lets the dialog close.
                    if (refuse) return refuse;
                    ++confirmed;
                    return std::nullopt;
                });
        };
        // Tells the app whether this region is modal just now. It has to follow the optional, or
        // keys would stay blocked after the dialog has closed.
        r.modal = [this](const vz::App&) { return dialog.has_value(); };
        // Handles no key, just records what the pass says about a modal at the moment the
        // shortcuts get their turn.
        plan.shortcuts = [this](vz::App&, vz::Pass& pass) { modal_seen_by_shortcuts = pass.modal; };
    }
};

// Works out where the panel lies, so clicks can be aimed at it. The canvas size is divided by the
// scale because layout and pointer use unscaled units. For a window of 800 by 600 the default look
// gives x = 240, y = 190, width 320 and height 220.
Rect panel_of(const Window& w, const Host& h) {
    return vz::modal_panel(
        {0, 0, static_cast<float>(w.canvas.width()) / w.scale, static_cast<float>(w.canvas.height()) / w.scale},
        h.look.width, h.look.height);
}

TEST(Modal, PanelIsCentredInWholePixels) {
    // The halves are rounded up: (801 - 320) / 2 = 240.5 becomes 241 and (601 - 220) / 2 = 190.5
    // becomes 191. A fractional origin would blur the panel's edges.
    EXPECT_EQ(vz::modal_panel({0, 0, 801, 601}, 320, 220), (Rect{241, 191, 320, 220}));
    // A panel larger than its window is neither shrunk nor pushed inside: (100 - 320) / 2 = -110,
    // so it hangs over equally on both sides.
    EXPECT_EQ(vz::modal_panel({0, 0, 100, 100}, 320, 220), (Rect{-110, -60, 320, 220}));
}

TEST(Modal, AClickOutsideThePanelChangesNothing) {
    Host h;
    Window w(blank_app(), 800, 600);
    w.frame(h.plan);
    // The panel spans 240 to 560 across and 190 to 410 down, so this point lies on the backdrop to
    // its lower left.
    w.click(60, 560);
    w.frame(h.plan);
    EXPECT_TRUE(h.dialog);
    EXPECT_EQ(h.confirmed, 0);
    // The backdrop belongs to the dialog and lies on top here, which is why the click does not
    // move the cell cursor below.
    EXPECT_EQ(w.ia.top_at(60, 560), Id::of("test.dialog"));
    EXPECT_EQ(w.app.cursor, (vz::Cell{0, 0}));
}

// Each case gives its clicks and keys to a single frame, which also settles which wins when both
// come together: the key. Escape with a click on "ОК" confirms nothing, and Enter with a click on
// "Отмена" confirms once.
TEST(Modal, ButtonsAndKeys) {
    struct Case {
        const char* does;
        bool click_ok, click_cancel;
        std::vector<std::uint32_t> keys;
        bool open_after;
        int confirmed;
    } cases[] = {
        {"click on ОК", true, false, {}, false, 1},
        {"click on Отмена", false, true, {}, false, 0},
        {"Enter", false, false, {key::Enter}, false, 1},
        {"Escape", false, false, {key::Escape}, false, 0},
        {"Escape with a click on ОК", true, false, {key::Escape}, false, 0},
        {"Enter with a click on Отмена", false, true, {key::Enter}, false, 1},
        {"other keys", false, false, {key::F1, key::Down, key::function_key(9)}, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.does);
        Host h;
        Window w(blank_app(), 800, 600);
        // The buttons must have been laid out by one frame before a click can hit them.
        w.frame(h.plan);
        const Rect p = panel_of(w, h);
        // For this window the point on "ОК" is x = 240 + 320 - 20 - 48 = 492, y = 190 + 220 - 50 +
        // 16 = 376. "Отмена" stands to its left in the same row and is hit at x = 388.
        const float ok_x = p.x + p.w - 20 - 48, row_y = p.y + p.h - 50 + 16;
        if (c.click_ok) w.click(ok_x, row_y);
        if (c.click_cancel) w.click(ok_x - 104, row_y);
        for (auto k : c.keys) w.key(k);
        w.frame(h.plan);
        EXPECT_EQ(h.dialog.has_value(), c.open_after);
        EXPECT_EQ(h.confirmed, c.confirmed);
        // Nothing reached the grid under the dialog.
        EXPECT_FALSE(w.app.notice);
    }
}

TEST(Modal, AFailingActionKeepsTheDialogAndWhatWasTyped) {
    Host h;
    h.refuse = "Неверное имя / bad name";
    Window w(blank_app(), 800, 600);
    w.frame(h.plan);
    // Text and Enter arrive in the same frame. The letters must be in the field before the action
    // runs, and must survive its refusal.
    w.type("abc");
    w.key(key::Enter);
    w.frame(h.plan);
    // Fatal, since the next line reads a field of the dialog that must still be open.
    ASSERT_TRUE(h.dialog);
    EXPECT_EQ(h.dialog->name.text, "abc");
    ASSERT_TRUE(w.app.notice);
    EXPECT_EQ(w.app.notice->text, *h.refuse);
    EXPECT_TRUE(w.app.notice->error);
}

TEST(Modal, TypedAndPastedText) {
    // A paste is cut at its first line break, so three lines leave "один" and a leading line feed
    // leaves nothing. Control characters are dropped one by one, and a letter among them stays.
    // The literal in that case is split in two because a hexadecimal escape would take the
    // following "a" as one more digit.
    struct Case {
        const char* input;
        std::string typed;
        std::optional<std::string> pasted;
        std::string field;
    } cases[] = {
        {"plain", "Итог", {}, "Итог"},
        {"control characters only", "\x01\x1b\x7f\xc2\x85\xc2\x9f", {}, ""},
        {"control characters with a letter",
         "\x01"
         "a",
         {},
         "a"},
        {"three pasted lines", "", "один\r\nдва\nтри", "один"},
        {"one pasted line", "", "целиком", "целиком"},
        {"pasted line feed first", "", "\nпосле", ""},
    };
    for (const auto& c : cases) {
        Host h;
        Window w(blank_app(), 800, 600);
        w.frame(h.plan);
        w.type(c.typed);
        if (c.pasted) w.paste(*c.pasted);
        w.frame(h.plan);
        ASSERT_TRUE(h.dialog);
        EXPECT_EQ(h.dialog->name.text, c.field) << c.input;
        // The dialog must use up both the typed text and the clipboard; whatever remained could
        // still be taken by another part of the frame.
        EXPECT_TRUE(w.ia.text.empty());
        EXPECT_FALSE(w.ia.clipboard);
    }
}

TEST(Modal, WhileOpenTheShortcutsAndTheRoutingTakeNoKey) {
    Host h;
    Window w(blank_app(), 800, 600);
    w.frame(h.plan);
    w.key(key::function_key(9));
    w.key(key::function_key(8));
    w.key(key::Down);
    w.key(key::AltTap);
    // One frame gets the four keys together. The checks below look at the separate places where
    // they could have left a trace: the notice, the selection mode, the key tips and the cell
    // editor.
    w.frame(h.plan);
    EXPECT_TRUE(h.modal_seen_by_shortcuts);
    EXPECT_FALSE(w.app.notice);
    EXPECT_EQ(w.app.selection_mode, 0);
    EXPECT_EQ(w.app.keytip_level, vz::KEYTIPS_OFF);
    EXPECT_FALSE(w.app.cell_editor);
}

TEST(Modal, TabWrapsAmongTheFieldsAndAClickGivesTheFocus) {
    Host h;
    Window w(blank_app(), 800, 600);
    w.frame(h.plan);
    // Focus starts at 0 and there are two fields, so Tab goes 1, 0, 1: past the last field it
    // returns to the first.
    const std::size_t want[] = {1, 0, 1};
    for (std::size_t expected : want) {
        w.key(key::Tab);
        w.frame(h.plan);
        EXPECT_EQ(h.dialog->focus, expected);
    }
    // Shift+Tab goes forward too unless the dialog says otherwise.
    w.key(key::Tab, shift);
    w.frame(h.plan);
    EXPECT_EQ(h.dialog->focus, 0u);
    // Takes effect in the next frame, as the step reads the look each time. Going back from field
    // 0 wraps to the last field, 1.
    h.look.shift_tab_back = true;
    w.key(key::Tab, shift);
    w.frame(h.plan);
    EXPECT_EQ(h.dialog->focus, 1u);
    const Rect p = panel_of(w, h);
    // With the panel at 240, 190 the click is at 280, 245, inside the name field, which covers 260
    // to 460 across and 230 to 260 down.
    w.click(p.x + 40, p.y + 55);
    w.frame(h.plan);
    EXPECT_EQ(h.dialog->focus, 0u);
    // The click must move the typing as well as the focus number: the letter has to arrive in the
    // name field.
    w.type("x");
    w.frame(h.plan);
    EXPECT_EQ(h.dialog->name.text, "x");
}

TEST(Modal, FieldsAreEditNodesNamedWithoutTheirColon) {
    Host h;
    // Filled before the first frame, so the node's value must come from the dialog's own state.
    h.dialog->value.insert("42");
    Window w(blank_app(), 800, 600);
    w.frame(h.plan);
    w.frame(h.plan);
    // Collected in the order of the tree, so the comparison also fixes the order in which the
    // fields are announced. The labels were given with a colon, the expected names have none.
    std::vector<std::pair<std::string, std::string>> edits;
    bool title = false;
    for (const auto& n : w.ia.access_nodes()) {
        if (n.role == tavrinel_ui::ui::Role::Edit) edits.emplace_back(n.name, n.value);
        if (n.role == tavrinel_ui::ui::Role::Text && n.name == "Проверка") title = true;
    }
    EXPECT_EQ(edits, (std::vector<std::pair<std::string, std::string>>{{"Имя", ""}, {"Значение", "42"}}));
    EXPECT_TRUE(title);
}

// After insert() the caret stands behind the last letter, so Backspace alone turns "abcde" into
// "abcd". Two steps left put it between c and d, where Backspace removes the c: "abde". Home and
// one step right put it before the b, which Delete removes: "acde".
TEST(Modal, FieldKeysEditAtTheCaret) {
    struct Case {
        std::vector<std::uint32_t> keys;
        std::string text;
    } cases[] = {
        {{key::Backspace}, "abcd"},
        {{key::Home, key::Delete}, "bcde"},
        {{key::Left, key::Left, key::Backspace}, "abde"},
        {{key::Home, key::Right, key::Delete}, "acde"},
        {{key::Home, key::End, key::Backspace}, "abcd"},
    };
    for (const auto& c : cases) {
        Host h;
        h.dialog->name.insert("abcde");
        Window w(blank_app(), 800, 600);
        w.frame(h.plan);
        // The keys of a case go into one frame, so they must be applied one after another in the
        // order given.
        for (auto k : c.keys) w.key(k);
        w.frame(h.plan);
        EXPECT_EQ(h.dialog->name.text, c.text);
    }
}

TEST(Modal, ListScrollsOneRowPerWheelStepAndKeepsItsLastPageFull) {
    Host h;
    Window w(blank_app(), 800, 600);
    w.frame(h.plan);
    const Rect p = panel_of(w, h);
    // The wheel acts on what lies under the pointer. With the panel at 240, 190 this point is 490,
    // 250, inside the list's area of 470 to 540 by 230 to 330.
    w.move(p.x + 250, p.y + 60);
    // Eight steps, but the first row stops at 6, where rows 6 to 9 fill the four places.
    const std::size_t want[] = {1, 2, 3, 4, 5, 6, 6, 6};
    for (std::size_t expected : want) {
        w.wheel(40);  // towards the user: down the list
        w.frame(h.plan);
        EXPECT_EQ(h.dialog->first, expected);
    }
    w.wheel(-40);
    w.frame(h.plan);
    // One step back leads from 6 to 5 at once: the steps made beyond the end were dropped, not
    // stored up.
    EXPECT_EQ(h.dialog->first, 5u);
    // Outside the list the wheel does nothing.
    w.move(p.x + 30, p.y + 150);
    // The pointer is now at 270, 340, still over the panel but left of the list and below it.
    w.wheel(40);
    w.frame(h.plan);
    EXPECT_EQ(h.dialog->first, 5u);
}

// The drawn window beside its committed reference, compared byte for byte
// as PNG (one encoder, so equal pixels give equal files). Set
// TAVRINEL_WRITE_REFERENCES=1 to remake them.
void check_reference(const Window& w, const std::string& name) {
    const auto bytes = w.canvas.encode_png();
    const fs::path file = fs::path(TAVRINEL_TEST_DATA) / "frame" / (name + ".png");
    // Only the value "1" switches to writing. This branch returns before any comparison, so such a
    // run renews the images and proves nothing about them.
    if (const char* write = std::getenv("TAVRINEL_WRITE_REFERENCES"); write && std::string(write) == "1") {
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return;
    }
    std::ifstream in(file, std::ios::binary);
    // A fatal failure leaves just this function. The calling test goes on with its next image.
    ASSERT_TRUE(in) << file;
    // The extra parentheses around the first iterator keep the line from being read as the
    // declaration of a function.
    const std::vector<std::uint8_t> want((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (want != bytes) {
        // The image that was drawn goes into the working directory and not beside the reference,
        // so a failing run leaves the reference as it was.
        const fs::path actual = fs::current_path() / (name + ".actual.png");
        std::ofstream(actual, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        ADD_FAILURE() << name << " differs from its reference; drawn: " << actual;
    }
}

TEST(Modal, ReferenceImagesOfTheDimsOfEachKind) {
    struct Case {
        const char* name;
        std::uint8_t dim;
        bool shadow;
        Look look;
        float scale;
    } cases[] = {
        {"modal-light", 0x40, true, Look::Light, 1},       {"modal-dim30", 0x30, true, Look::Light, 1},
        {"modal-dim60-flat", 0x60, false, Look::Light, 1}, {"modal-undimmed", 0, false, Look::Light, 1},
        {"modal-dark", 0x40, true, Look::Dark, 1},         {"modal-light-2x", 0x40, true, Look::Light, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Host h;
        // The look is set before the first frame. The cases vary the dim, the shadow, the light or
        // dark look and the scale; a dim of 0 leaves the window behind undimmed.
        h.look.dim = c.dim;
        h.look.shadow = c.shadow;
        h.dialog->value.insert("42");
        Window w(blank_app(), 480, 320, c.scale, c.look);
        w.frame(h.plan);
        // The picture is taken from the second frame, so that nothing the first one still had to
        // settle shows up in it.
        w.frame(h.plan);
        check_reference(w, c.name);
    }
}

// Every modal the app core opens takes the keys typed at it: a file name and
// Enter after Ctrl+S once overwrote a cell under a dialog not drawn yet. A
// drawn dialog answers Escape (its Enter confirms its own action); one not
// drawn says so and closes on Enter.
TEST(Modal, KeysTypedAtEveryModalLeaveTheCellsAsTheyWere) {
    // Rows are found by name, so their order is free, but each name must match its kind letter for
    // letter. Some dialogs need a state in which they can open, and their openers prepare it; the
    // others are called directly or set as plain state.
    const std::vector<std::pair<std::string_view, std::function<void(vz::App&)>>> openers = {
        {"контекстное меню / context menu", [](vz::App& a) { a.open_ctx(vz::CTX_CELLS, 0, std::nullopt, 100, 100); }},
        {"всплывающая группа ленты / ribbon group pop-up", [](vz::App& a) { a.open_popup = 0; }},
        {"предупреждение о сортировке / sort warning",
         [](vz::App& a) {
             a.sort_warn = {tavrinel_vizaza::grid::Range::make(0, 0, 1, 0), 0, true, true};
         }},
        {"параметры / options", [](vz::App& a) { a.open_options(); }},
        {"сортировка / sort", [](vz::App& a) { (void)a.open_sort_dialog(); }},
        {"размер / size", [](vz::App& a) { a.open_size_dialog(true); }},
        {"специальная вставка / paste special",
         [](vz::App& a) {
             // Something must have been copied before this dialog is opened, so the opener first
             // puts a text on the app's own clipboard.
             a.clip = tavrinel_vizaza::app::shared_clip({.text = "5"});
             a.open_paste_special();
         }},
        {"формат ячеек / format cells", [](vz::App& a) { a.open_format_dialog(); }},
        {"цвет / colour", [](vz::App& a) { a.open_color_dialog(true); }},
        {"сумма прописью / amount in words", [](vz::App& a) { a.open_propis(); }},
        {"ячейки / cells", [](vz::App& a) { a.open_cells_dialog(true); }},
        {"промежуточные итоги / subtotals",
         [](vz::App& a) {
             // Built by hand over two rows and five columns, with one check for each of the five
             // columns.
             a.subtotals_dialog.emplace();
             a.subtotals_dialog->region = tavrinel_vizaza::grid::Range::make(0, 0, 1, 4);
             a.subtotals_dialog->checks.assign(5, false);
         }},
        {"консолидация / consolidate", [](vz::App& a) { a.open_consolidate(); }},
        {"очистка данных / clean data", [](vz::App& a) { a.open_clean_data(); }},
        {"текст по столбцам / text to columns", [](vz::App& a) { (void)a.open_text_columns(); }},
        {"сравнение книг / workbook comparison", [](vz::App& a) { a.compare_report.emplace(); }},
        {"вычисление формулы / evaluate formula",
         [](vz::App& a) {
             // The cursor goes to row 0, column 2, where the test has put the formula "=A1*3":
             // this dialog needs a formula to evaluate.
             a.cursor = a.anchor = {0, 2};
             (void)a.open_eval_dialog();
         }},
        {"проверка ошибок / error check",
         [](vz::App& a) {
             // A finished result with a single finding, at the first cell, and 0 as the position
             // within the list of findings.
             a.error_check_state = vz::error_check::ErrorCheck{{{0, 0, vz::error_check::NumberAsText{}}}, 0};
         }},
        {"колонтитулы / header and footer", [](vz::App& a) { a.open_hf_dialog(0); }},
        {"области печати / print ranges", [](vz::App& a) { a.open_print_ranges_dialog(); }},
        {"окно файлов / file dialog", [](vz::App& a) { a.save_as_dialog(); }},
        {"версии файла / version history", [](vz::App& a) { a.history_dialog.emplace(); }},
        {"проверка данных / data validation", [](vz::App& a) { a.open_validation_dialog(); }},
        {"ссылка / link", [](vz::App& a) { a.open_link_dialog(); }},
        {"примечание / note", [](vz::App& a) { a.open_note_editor(); }},
        {"защита / protection", [](vz::App& a) { (void)a.open_protect_sheet(); }},
        {"диапазоны / protected ranges", [](vz::App& a) { a.open_protect_ranges(); }},
        {"переход / go to", [](vz::App& a) { a.open_goto(); }},
        {"переход к листу / go to sheet", [](vz::App& a) { a.open_sheet_list(); }},
        {"выделить группу ячеек / go to special", [](vz::App& a) { a.go_to_special.emplace(); }},
        {"масштаб / zoom", [](vz::App& a) { a.open_zoom_dialog(); }},
        {"поиск решения / solver", [](vz::App& a) { a.open_solver(); }},
        {"орфография / spelling", [](vz::App& a) { a.open_spelling(); }},
        {"подбор параметра / goal seek", [](vz::App& a) { a.open_goal_seek(); }},
        {"таблица данных / data table",
         [](vz::App& a) {
             a.cursor = {1, 1};
             (void)a.open_data_table();
         }},
        {"пользовательский автофильтр / custom filter", [](vz::App& a) { a.open_custom_filter(0, false); }},
        {"расширенный фильтр / advanced filter", [](vz::App& a) { a.open_adv_filter(); }},
        {"новое правило / new formatting rule", [](vz::App& a) { (void)a.run_cond_menu(0, 0); }},
        {"диспетчер правил / rules manager", [](vz::App& a) { a.open_cond_manager(); }},
        {"списки / custom lists", [](vz::App& a) { a.open_custom_lists(); }},
        {"прогрессия / series", [](vz::App& a) { a.open_series(); }},
        {"статистика книги / workbook statistics", [](vz::App& a) { a.open_workbook_stats(); }},
        {"мастер функций / function wizard", [](vz::App& a) { a.open_fn_wizard(); }},
        {"сохранение / save guard", [](vz::App& a) { a.save_guard = tavrinel_vizaza::app::save_guard::SaveGuard{}; }},
        {"сведения о файле / file information", [](vz::App& a) { a.open_file_info(); }},
        {"несохранённые изменения / unsaved changes", [](vz::App& a) { a.close_warning = true; }},
        {"циклическая ссылка / circular reference", [](vz::App& a) { a.new_cycle = true; }},
        {"специальные возможности / accessibility", [](vz::App& a) { a.open_accessibility(); }},
        {"совместимость / compatibility", [](vz::App& a) { a.compat_notice = true; }},
        {"импорт текста / text import", [](vz::App& a) { a.import_dialog.emplace(); }},
        {"книга не открылась / import failure", [](vz::App& a) { a.import_failure.emplace(); }},
        {"представление «Файл» / file view", [](vz::App& a) { a.file_view = true; }},
    };
    // The size check notices an opener left over for a kind that is gone; the lookup in the loop
    // names a kind that has no opener yet. A new modal kind therefore fails here until it gets its
    // row.
    ASSERT_EQ(openers.size(), vz::modal_kinds().size());
    // The contents of the first row, columns 0 to 4. The empty string is skipped when the cells
    // are filled, but is compared at the end, so text landing in that cell is noticed too.
    const char* inputs[] = {"1", "два", "=A1*3", "", "5"};
    for (const vz::ModalKind& kind : vz::modal_kinds()) {
        const auto opener =
            std::find_if(openers.begin(), openers.end(), [&](const auto& o) { return o.first == kind.name; });
        ASSERT_NE(opener, openers.end()) << kind.name;
        Window w(blank_app(), 1200, 800);
        for (std::uint32_t c = 0; c < std::size(inputs); ++c)
            if (*inputs[c]) ASSERT_TRUE(w.app.book.set_input(0, 0, c, inputs[c]));
        // The window is drawn once before the dialog opens, so the grid has had its turn and could
        // take keys if the modal let them through.
        w.frame();
        opener->second(w.app);
        // Several openers discard their result, so this is where one that could not open its
        // dialog shows up.
        ASSERT_TRUE(kind.open(w.app)) << kind.name;
        // Addresses are compared, so the loop variable has to stay a reference into the app's
        // table. A copy would never be equal.
        ASSERT_EQ(vz::topmost_modal(w.app), &kind) << kind.name;
        w.frame();
        // The typing comes after a single frame with the dialog open. For some kinds the text goes
        // into a field, for others nowhere; in both cases the cells must not get it.
        w.type("trial.xlsx");
        w.frame();
        w.key(key::Escape);
        w.frame();
        w.frame();
        for (std::uint32_t c = 0; c < std::size(inputs); ++c)
            EXPECT_EQ(w.app.book.input(0, 0, c), inputs[c]) << kind.name << ", column " << c;
        // The cell below the first one is outside the inputs and must have stayed empty.
        EXPECT_EQ(w.app.book.input(0, 1, 0), "") << kind.name;
        EXPECT_FALSE(w.app.cell_editor) << kind.name;
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
