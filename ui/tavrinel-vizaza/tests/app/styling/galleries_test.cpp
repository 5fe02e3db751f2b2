// The gallery pop-ups in frames of the window: the conditional-format menu
// and its submenus, the colour-scale and data-bar tiles, and the named cell
// styles, each row or tile clicked as a user clicks it.
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "app/frame_harness.h"
#include "app/styling/popup_clicks.h"
#include "tavrinel-vizaza/app/cond/gallery.h"
#include "tavrinel-vizaza/app/styling/cell_styles.h"
#include "tavrinel-vizaza/app/styling/galleries.h"
#include "tavrinel-vizaza/app/styling/popup_menus.h"
#include "tavrinel-vizaza/bridge/edits.h"
#include "tavrinel-vizaza/model/cond_menu.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace frame_test;
namespace cmd = app::cmd;
namespace format = app::format;
namespace cond = tavrinel_vizaza::cond;
namespace gallery = tavrinel_vizaza::cond_gallery;
using app::Cmd;
using format::Menu;
using format::MenuKind;
using tavrinel_ui::ui::Id;
using tavrinel_ui::ui::Role;

// Sets a gallery pop-up on the app, clicks its rows or tiles in drawn frames, and checks the
// rules, styles, edits or dialogs that result. `opened` writes the menu and its opener into the
// state instead of clicking a ribbon button. Rows are then found through the accessibility nodes
// of the last frame, so a frame has to run after a pop-up is set and before its items are looked
// up. Colours are read back as pixels of that same frame.
constexpr app::Box OPENER{300, 100, 40, 22};

// Selects the block from (0, 0) to (3, 1) before the window takes the state, so a clicked tile or
// style has cells to work on. One frame runs without the pop-up and a second one draws it.
// `ribbon_popup` and `popup_opener` get the same menu, and the opener's box is what the pop-up is
// placed under.
Window opened(Menu menu, App state = frame_app()) {
    select(state, 0, 0, 3, 1);
    Window w(std::move(state));
    w.frame();
    w.app.ribbon_popup = menu;
    w.app.popup_opener = App::PopupOpener{menu, {Id::of("test-opener"), "Открыть", OPENER}};
    w.frame();
    return w;
}

// Gives an empty string when there is no notice, so a comparison or a failure message can use it
// without first checking that a notice exists.
std::string notice(const App& a) {
    return a.notice ? a.notice->text : std::string();
}

// A row ending in ▸ replaces the open menu with another `Menu` value, and for the three plain
// submenus the second field (0, 1 or 2) tells them apart. "Больше…" has no menu to open: it must
// close the pop-up and raise the dialog, which the empty optional in its case stands for.
TEST(Galleries, CondMenuRowsOpenTheirPopupAtTheSameAnchorOrRun) {
    std::vector<std::string> labels;
    for (const auto& r : cond::menu_rows()) labels.emplace_back(r.label);
    {
        const Window w = opened({MenuKind::ConditionalFormat, 0, 0});
        EXPECT_EQ(menu_items(w), labels);
    }
    const struct {
        std::string_view row;
        std::optional<Menu> opens;
    } cases[] = {
        {"Цветовые шкалы ▸", Menu{MenuKind::ColorScales, 0, 0}},
        {"Гистограммы ▸", Menu{MenuKind::DataBars, 0, 0}},
        {"Первые и последние значения ▸", Menu{MenuKind::CondSubmenu, 0, 0}},
        {"Наборы значков ▸", Menu{MenuKind::CondSubmenu, 1, 0}},
        {"Дата ▸", Menu{MenuKind::CondSubmenu, 2, 0}},
        {"Больше…", std::nullopt},
    };
    for (const auto& c : cases) {
        Window w = opened({MenuKind::ConditionalFormat, 0, 0});
        // Read before the click, because once the menu is replaced its first row can no longer be
        // looked up.
        const float left = item_rect(w, labels[0])->x;
        click_item(w, c.row);
        if (!c.opens) {
            EXPECT_FALSE(w.app.ribbon_popup) << c.row;
            ASSERT_TRUE(w.app.cond_dialog) << c.row;
            EXPECT_EQ(w.app.cond_dialog->sub_kind, cond::SUB_GREATER);
            continue;
        }
        ASSERT_TRUE(w.app.ribbon_popup) << c.row;
        EXPECT_EQ(*w.app.ribbon_popup, *c.opens) << c.row;
        w.frame();  // the repaint the replacement asked for
        // Drawn under the same opener: its left edge is the menu's.
        const auto shown = menu_items(w);
        ASSERT_FALSE(shown.empty()) << c.row;
        // Both sides work back to a left edge from an item's inset. Menu and submenu rows start 4
        // px in and tiles 8 px in, so with the edge at 300 a submenu row is at 304, a tile at 308
        // and the old menu's row at 304, and both sides give 300.
        EXPECT_EQ(item_rect(w, shown[0])->x - (c.opens->kind == MenuKind::CondSubmenu ? 4 : 8), left - 4) << c.row;
    }
}

TEST(Galleries, APressOutsideClosesThem) {
    // One kind per pass, with submenu 0 standing for the conditional submenus. The point (900,
    // 600) lies far from the opener at (300, 100), and the press has no release after it: the
    // press by itself must close the pop-up.
    for (const MenuKind kind : {MenuKind::ConditionalFormat, MenuKind::CondSubmenu, MenuKind::ColorScales,
                                MenuKind::DataBars, MenuKind::CellStyles}) {
        Window w = opened({kind, 0, 0});
        EXPECT_FALSE(menu_items(w).empty()) << format::menu_name(kind);
        w.press(900, 600);
        w.frame();
        EXPECT_FALSE(w.app.ribbon_popup) << format::menu_name(kind);
        // The rule list may not exist yet, so emptiness is tested before the first entry is
        // indexed. Either way the press must not have added a rule.
        EXPECT_TRUE(w.app.cond_rules.empty() || w.app.cond_rules[0].empty());
    }
}

TEST(Galleries, CondMenuActionsCloseAndAddTheirRule) {
    const struct {
        std::string_view row;
        std::size_t rules;
    } cases[] = {
        {"Повторяющиеся значения", 1},
        {"Уникальные значения", 1},
        {"Удалить правила со всего листа", 0},
    };
    // A new window per row keeps the counts independent: a count of 1 is the rule added by this
    // one click, not a leftover from the case before.
    for (const auto& c : cases) {
        Window w = opened({MenuKind::ConditionalFormat, 0, 0});
        click_item(w, c.row);
        EXPECT_FALSE(w.app.ribbon_popup) << c.row;
        EXPECT_EQ(w.app.cond_rules[0].size(), c.rules) << c.row;
    }
    Window w = opened({MenuKind::ConditionalFormat, 0, 0});
    click_item(w, "Управление правилами…");
    EXPECT_FALSE(w.app.ribbon_popup);
    EXPECT_TRUE(w.app.cond_manager);
}

TEST(Galleries, SubmenusListTheirItemsAndTheirHeightFollows) {
    // The expected labels come from `cond_sub_items`, so the number of rows may differ between
    // submenus and the height check below follows it.
    for (std::uint8_t sub = 0; sub < 3; ++sub) {
        Window w = opened({MenuKind::CondSubmenu, sub, 0});
        std::vector<std::string> labels;
        for (const auto& [label, action] : cond::cond_sub_items(sub)) labels.push_back(label);
        EXPECT_EQ(menu_items(w), labels) << int(sub);
        // The pop-up's height is rebuilt from its outer rows. With four items the first starts at
        // 8 and the last ends at 8 + 4 × 28 = 120, and the 8 px below bring it to 128, which is 28
        // × 4 + 16.
        const auto first = item_rect(w, labels.front());
        const auto last = item_rect(w, labels.back());
        // Rows of 28 from 8 px in, and 8 px below the last.
        EXPECT_EQ(last->y + last->h - (first->y - 8) + 8, 28.f * labels.size() + 16) << int(sub);
        // The last row is the one clicked, and its action is read first because it decides the
        // outcome to expect: an action tagged `TAG_OPEN_DIALOG` must open the dialog, while any
        // other must add exactly one rule.
        const std::size_t pick = labels.size() - 1;
        const auto action = cond::cond_sub_items(sub)[pick].second;
        click_item(w, labels[pick]);
        EXPECT_FALSE(w.app.ribbon_popup);
        if (action.tag == cond::TAG_OPEN_DIALOG)
            EXPECT_TRUE(w.app.cond_dialog);
        else
            EXPECT_EQ(w.app.cond_rules[0].size(), 1u) << int(sub);
    }
}

TEST(Galleries, IconSetRowsShowTheirIconsBeforeTheLabel) {
    Window w = opened({MenuKind::CondSubmenu, 1, 0});
    const auto first = item_rect(w, cond::cond_sub_items(1)[0].first);
    ASSERT_TRUE(first);
    // Steps back over the 4 px row inset to the pop-up's own left edge, since the icon offsets
    // below are counted from there.
    const float x = first->x - 4;
    // "3Arrows": three squares from 14 px in, 16 px apart, over the row's
    // plain background.
    const float top = first->y + 7;
    // The reference colour is taken 6 px from the row's right end and at the same height as the
    // icon samples, so both come from one row and differ only where an icon is drawn.
    const std::uint32_t plain = w.pixel(first->x + first->w - 6, top + 7);
    // The samples fall at 21, 37 and 53 px from the pop-up's edge, 7 px into each square. The
    // check after the loop reads 63 px, 1 px past where a fourth square would begin, so a set
    // drawn with four icons would fail.
    for (int k = 0; k < 3; ++k) EXPECT_NE(w.pixel(x + 14 + 16 * k + 7, top + 7), plain) << k;
    EXPECT_EQ(w.pixel(x + 14 + 16 * 3 + 1, top + 7), plain);  // the gap before the label
    click_item(w, cond::cond_sub_items(1)[6].first);          // "5Arrows"
    ASSERT_EQ(w.app.cond_rules[0].size(), 1u);
    // `std::get` throws if the rule holds another kind, so this line checks that the rule is an
    // icon set as well as which set it names.
    EXPECT_EQ(std::get<cond::IconSet>(w.app.cond_rules[0][0].kind.v).name, "5Arrows");
}

// The cases take the first and last colour scale and the last data bar, so an index that is off by
// one at either end of the scales shows up. The expected command carries the tile's index within
// its own gallery.
TEST(Galleries, TilesRunTheGalleryCommands) {
    const struct {
        MenuKind kind;
        std::string name;
        Cmd command;
    } cases[] = {
        {MenuKind::ColorScales, "Цветовая шкала: " + std::string(gallery::SCALES[0].label), cmd::CondGallery{0}},
        {MenuKind::ColorScales, "Цветовая шкала: " + std::string(gallery::SCALES[11].label), cmd::CondGallery{11}},
        {MenuKind::DataBars, "Гистограмма: " + std::string(gallery::BARS[5].label), cmd::DataBar{5}},
    };
    for (const auto& c : cases) {
        Window w = opened({c.kind, 0, 0});
        // Counting the tiles first ties the indices to the galleries' sizes: 11 is the last of 12
        // scales and 5 the last of 6 bars.
        EXPECT_EQ(menu_items(w).size(), c.kind == MenuKind::ColorScales ? 12u : 6u);
        click_item(w, c.name);
        EXPECT_FALSE(w.app.ribbon_popup) << c.name;
        ASSERT_TRUE(w.app.last_run) << c.name;
        EXPECT_TRUE(Cmd::eq(*w.app.last_run, c.command)) << c.name;
        ASSERT_EQ(w.app.cond_rules[0].size(), 1u) << c.name;
        // Besides its scale or bar, a rule made from a tile carries the fill of the entry at index
        // 2 in `LOOKS`.
        EXPECT_EQ(w.app.cond_rules[0][0].fill, cond::LOOKS[2].fill);
    }
}

TEST(Galleries, TilePlacesAndPreviewColours) {
    const struct {
        bool scales;
        std::size_t tile;
        float x, y;
    } places[] = {{true, 0, 8, 8},      {true, 3, 164, 8},  {true, 4, 8, 60},
                  {true, 11, 164, 112}, {false, 2, 112, 8}, {false, 3, 8, 60}};
    // Tiles of 44 px with 8 px between them repeat every 52 px, four to a row for scales and three
    // for bars. Scale 11 is in column 3 of row 2, so x = 8 + 3 × 52 = 164 and y = 8 + 2 × 52 =
    // 112. Bar 3 already starts the second row at (8, 60). The origin (100, 200) is added to both.
    for (const auto& p : places) {
        const auto r = app::cond_view::gallery_tile(100, 200, p.scales, p.tile);
        EXPECT_EQ(r.x, 100 + p.x);
        EXPECT_EQ(r.y, 200 + p.y);
        EXPECT_EQ(r.w, 44);
        EXPECT_EQ(r.h, 44);
    }
    // Scale 6 ("Белый — красный"): highest on top, the mean in the middle.
    Window w = opened({MenuKind::ColorScales, 0, 0});
    const auto tile = item_rect(w, "Цветовая шкала: " + std::string(gallery::SCALES[6].label));
    ASSERT_TRUE(tile);
    const auto& row = gallery::SCALES[6];
    // A pixel keeps its colour in the upper 24 bits, so the shift drops the low byte before
    // comparing with an RGB value. The three samples lie 5, 16 and 27 px below a 6 px inset, one
    // in each stripe.
    EXPECT_EQ(w.pixel(tile->x + 20, tile->y + 6 + 5) >> 8, row.highest);
    EXPECT_EQ(w.pixel(tile->x + 20, tile->y + 6 + 16) >> 8, gallery::middle_stripe(row));
    EXPECT_EQ(w.pixel(tile->x + 20, tile->y + 6 + 27) >> 8, row.lowest);
    Window b = opened({MenuKind::DataBars, 0, 0});
    const auto bar = item_rect(b, "Гистограмма: " + std::string(gallery::BARS[1].label));
    ASSERT_TRUE(bar);
    // Both samples are taken 20 px from where the bars begin. The top bar still covers that point,
    // while the middle one has ended at 17.6 px and leaves white.
    EXPECT_EQ(b.pixel(bar->x + 6 + 20, bar->y + 6 + 5) >> 8, gallery::BARS[1].color);
    EXPECT_EQ(b.pixel(bar->x + 6 + 20, bar->y + 6 + 15) >> 8, 0xFFFFFFu);  // the middle bar is 17.6 wide
}

TEST(Galleries, AnOverLargeSelectionOutsideTheDataIsRefused) {
    Window w = opened({MenuKind::DataBars, 0, 0});
    // Replaces the selection made by `opened` with columns 100 to 110 over the full height of the
    // sheet, whose last row has index 1,048,575. The pop-up is already drawn, so the tile can
    // still be found and clicked.
    select(w.app, 0, 100, 1'048'575, 110);
    click_item(w, "Гистограмма: " + std::string(gallery::BARS[0].label));
    EXPECT_EQ(notice(w.app), "Выделите ячейки с данными");
    // The refusal must leave the rule list as it was, not just show a notice.
    EXPECT_TRUE(w.app.cond_rules[0].empty());
}

TEST(Galleries, CellStylesPreviewAndApply) {
    Window w = opened({MenuKind::CellStyles, 0, 0});
    std::vector<std::string> names;
    // The names are compared in table order, which matters because the command that a tile runs
    // carries its position in that table.
    for (const auto n : app::cell_styles::NAMES) names.push_back("Стиль: " + std::string(n));
    EXPECT_EQ(menu_items(w), names);
    const auto good = item_rect(w, "Стиль: Хороший");
    ASSERT_TRUE(good);
    // Read 4 px in from the tile's top-right corner, so that the style's fill is compared and not
    // its sample text. The shift leaves the RGB part of the pixel.
    EXPECT_EQ(w.pixel(good->x + good->w - 4, good->y + 4) >> 8, 0xC6EFCEu);
    const auto normal = item_rect(w, "Стиль: Обычный");
    EXPECT_EQ(w.pixel(normal->x + normal->w - 4, normal->y + 4) >> 8, 0xFFFFFFu);
    // Sizes are in hundredths of a point, and zero gives the text size of 11 points: 11.05 × 13 /
    // 11 is about 13.06, the value expected for 1300.
    EXPECT_FLOAT_EQ(format::cell_style_text_px(0), 11.05f);
    EXPECT_NEAR(format::cell_style_text_px(1300), 13.06f, 0.005f);
    // With four tiles to a row, index 5 is the second tile of the second row: one step of 124 px
    // right of the 8 px inset, which is 132, and 48 px down.
    const format::PopupRect box{0, 0, 506, 130};
    EXPECT_EQ(format::cell_style_rect(box, 5).x, 8 + 124);
    EXPECT_EQ(format::cell_style_rect(box, 5).y, 48);
    click_item(w, "Стиль: Плохой");
    EXPECT_FALSE(w.app.ribbon_popup);
    ASSERT_TRUE(w.app.last_run);
    EXPECT_TRUE(Cmd::eq(*w.app.last_run, cmd::ApplyCellStyle{3}));
    // Cell (0, 0) is the top-left of the block that `opened` selected. Reading it back from the
    // book shows that the command changed the cell, beyond having been recorded in `last_run`.
    const auto s = book::cell_style(w.app.book, 0, 0, 0);
    EXPECT_EQ(s.fill, 0xFFC7CEu);
    EXPECT_EQ(s.color, 0x9C0006u);
}

TEST(Galleries, SymbolsTypeAtTheCaret) {
    Window w = opened({MenuKind::Symbols, 0, 0});
    const auto shown = menu_items(w);
    ASSERT_EQ(shown.size(), 32u);
    EXPECT_EQ(shown.front(), "Символ: рубль");
    EXPECT_EQ(shown.back(), "Символ: кавычка-ёлочка закрывающая");
    const auto ruble = item_rect(w, "Символ: рубль");
    const auto second_row = item_rect(w, "Символ: приблизительно равно");
    ASSERT_TRUE(ruble && second_row);
    // The approximately-equal sign sits two columns right of the ruble and one row down, so this
    // pair of checks fixes the 36 px step in both directions.
    EXPECT_EQ(second_row->x - ruble->x, 36 * 2);
    EXPECT_EQ(second_row->y - ruble->y, 36);
    // Into a new edit of the cursor's cell, then at the caret of that edit.
    click_item(w, "Символ: рубль");
    EXPECT_FALSE(w.app.ribbon_popup);
    ASSERT_TRUE(w.app.cell_editor);
    EXPECT_EQ(w.app.cell_editor->text, "₽");
    // Puts the caret between the two digits, so that inserting can be told from the other
    // outcomes: appending would give "12±" and replacing would give "±". The pop-up is set by hand
    // here because `opened` would build a new window and lose the running edit.
    w.app.cell_editor->text = "12";
    w.app.cell_editor->caret = 1;
    w.app.ribbon_popup = Menu{MenuKind::Symbols, 0, 0};
    w.app.popup_opener = App::PopupOpener{*w.app.ribbon_popup, {Id::of("test-opener"), "Открыть", OPENER}};
    w.frame();
    click_item(w, "Символ: плюс-минус");
    ASSERT_TRUE(w.app.cell_editor);
    EXPECT_EQ(w.app.cell_editor->text, "1±2");
}

TEST(Galleries, TableStylesAndTheirToggles) {
    Window w = opened({MenuKind::TableStyles, 0, 0});
    // The first half depends on the cursor being outside any table, since that decides which rows
    // are offered.
    ASSERT_FALSE(w.app.table_at_cursor());
    // Without a table only the eight styles can be chosen.
    const auto shown = menu_items(w);
    ASSERT_EQ(shown.size(), 8u);
    EXPECT_EQ(shown.front(), "Стиль таблицы: Синий, средний");
    EXPECT_EQ(shown.back(), "Стиль таблицы: Синий, тёмный");
    w.press(0, 0);  // nothing of the inert rows reacts; a press outside closes
    w.release(0, 0);
    w.frame();
    // The press outside closed the pop-up, so it has to be set again, opener included, before a
    // style can be clicked.
    w.app.ribbon_popup = Menu{MenuKind::TableStyles, 0, 0};
    w.app.popup_opener = App::PopupOpener{*w.app.ribbon_popup, {Id::of("test-opener"), "Открыть", OPENER}};
    w.frame();
    click_item(w, "Стиль таблицы: Зелёный, средний");
    EXPECT_FALSE(w.app.ribbon_popup);
    const auto table = w.app.table_at_cursor();
    ASSERT_TRUE(table) << notice(w.app);
    EXPECT_EQ(table->style, "TableStyleMedium7");
    // A notice is allowed after the table is made, as long as it is not an error.
    EXPECT_FALSE(w.app.notice && w.app.notice->error) << notice(w.app);
    // With the table: its style marked, the toggles live.
    w.app.ribbon_popup = Menu{MenuKind::TableStyles, 0, 0};
    w.app.popup_opener = App::PopupOpener{*w.app.ribbon_popup, {Id::of("test-opener"), "Открыть", OPENER}};
    w.frame();
    // The toggle's label names what a click will do, not the present state, so the row to look for
    // depends on whether the stripes are on now.
    const std::string stripes = table->row_stripes ? "Полосы строк: выключить" : "Полосы строк: включить";
    ASSERT_TRUE(item_rect(w, stripes)) << stripes;
    EXPECT_TRUE(item_rect(w, "Преобразовать в диапазон"));
    const auto marked = item_rect(w, "Стиль таблицы: Зелёный, средний");
    // Compares a point 3 px inside the chosen style's tile with one 6 px to its left, in the space
    // outside the tile. They differ only if something is drawn on the tile there.
    EXPECT_NE(w.pixel(marked->x + 3, marked->y + 3), w.pixel(marked->x - 6, marked->y + 3));
    click_item(w, stripes);
    EXPECT_EQ(notice(w.app), "Полосы строк переключены");
    // Looks the table up again and compares it with the one found before the click, so the change
    // must be in the app's state as well as in the notice.
    EXPECT_NE(w.app.table_at_cursor()->row_stripes, table->row_stripes);
}

}  // namespace TAVRINEL_FILE_LOCAL
