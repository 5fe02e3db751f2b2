// The open ribbon pop-up in frames of the window: every drawn kind lists its
// rows, a click on a row runs that row's command and closes it, placement
// near the edges, the outside-press and opener rules, Escape, and the rows
// that show the current size, face and drawing mode.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/frame_harness.h"
#include "app/styling/popup_clicks.h"
#include "tavrinel-vizaza/app/ribbon/menu_rows.h"
#include "tavrinel-vizaza/app/styling/popup_frame.h"
#include "tavrinel-vizaza/app/styling/popup_menus.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace frame_test;
namespace cmd = app::cmd;
namespace format = app::format;
using app::Cmd;
using format::Menu;
using format::MenuKind;
using tavrinel_ui::ui::Id;
using tavrinel_ui::ui::Role;

// Opens ribbon pop-ups in a 1200 × 800 window and checks what they list, what a click runs, where
// they are placed and what closes them. `opened` writes the kind and a made-up opener into the app
// and draws a frame, after which rows are read from the accessibility nodes. A clicked choice has
// to clear `ribbon_popup` and leave its command in `last_run`. The tables of cases build a new
// window per case, because a click or a press changes the state that the next case would start
// from.
constexpr float WIDTH = 1200, HEIGHT = 800;
constexpr app::Box OPENER{300, 100, 40, 22};

Menu of(MenuKind k) {
    return Menu{k, 0, 0};
}

// The window with a pop-up open under a control at `at`, after one frame.
Window opened(MenuKind kind, app::Box at = OPENER, App state = frame_app()) {
    Window w(std::move(state), WIDTH, HEIGHT);
    // The paste and fill options stay open only while their button shows.
    const grid::Range block = grid::Range::make(2, 2, 3, 3);
    // The marks are set before the first frame, so their buttons are already there when the
    // options pop-up is opened. They carry the current `edit_revision`, which ties them to the
    // sheet as it stands.
    if (kind == MenuKind::PasteOptions) w.app.paste_mark = app::PasteMark{block, 0, w.app.edit_revision};
    if (kind == MenuKind::FillOptions || kind == MenuKind::FillOptionsDates)
        w.app.fill_mark = app::FillMark{block, grid::Range::make(2, 2, 2, 3), 0, w.app.edit_revision};
    w.frame();
    // The pop-up and its opener are set together after a first frame, and the second frame lays
    // them out. Both must name the same menu.
    w.app.ribbon_popup = of(kind);
    w.app.popup_opener = App::PopupOpener{of(kind), {Id::of("test-opener"), "Открыть", at}};
    w.frame();
    return w;
}

// Walks the numeric values below `MENU_KINDS` and keeps those that `drawn_here` accepts, so a
// newly drawn kind joins the tests without a list to update here.
std::vector<MenuKind> drawn_kinds() {
    std::vector<MenuKind> out;
    for (std::uint8_t k = 0; k < format::MENU_KINDS; ++k)
        if (format::drawn_here(static_cast<MenuKind>(k))) out.push_back(static_cast<MenuKind>(k));
    return out;
}

TEST(PopupFrame, StaticMenusListTheirRowsAndRunEach) {
    for (const MenuKind kind : drawn_kinds()) {
        const auto rows = app::menu_rows(kind);
        // Kinds without a fixed table of rows, such as the colour grids, give an empty list here
        // and have their choices checked in the next test.
        if (rows.empty()) continue;
        const std::string name(format::menu_name(kind));
        {
            const Window w = opened(kind);
            std::vector<std::string> labels;
            for (const auto& r : rows) labels.emplace_back(r.label);
            EXPECT_EQ(menu_items(w), labels) << name;
        }
        for (const auto& row : rows) {
            // A click closes the pop-up and may change the sheet, so every row gets its own
            // window.
            Window w = opened(kind);
            // Taken after the pop-up is open and just before the click, so the later comparison
            // shows that a command ran because of the click and not while the window was being set
            // up.
            const std::uint64_t before = w.app.command_count;
            click_item(w, row.label);
            EXPECT_FALSE(w.app.ribbon_popup) << name << " " << row.label;
            ASSERT_TRUE(w.app.last_run) << name << " " << row.label;
            EXPECT_TRUE(Cmd::eq(*w.app.last_run, row.command))
                << name << " " << row.label << " ran " << w.app.last_run->name();
            EXPECT_GT(w.app.command_count, before);
        }
    }
}

TEST(PopupFrame, DrawnPopupsListTheirChoices) {
    std::vector<std::string> colour_names;
    for (std::uint32_t c : format::theme_colors()) colour_names.emplace_back(format::hex_name(c).data());
    for (const auto& c : format::standard_colors()) colour_names.emplace_back(c.name);
    // Builds the expected list for a colour pop-up in drawing order: the first row, which differs
    // between text and fill, then the theme swatches by hex name, the standard ones by their own
    // names, and the row for more colours. There are no recent colours in it, as the default state
    // has none.
    const auto colours = [&](std::string first) {
        std::vector<std::string> out{std::move(first)};
        out.insert(out.end(), colour_names.begin(), colour_names.end());
        out.emplace_back("Другие цвета…");
        return out;
    };
    // The borders pop-up joins two tables: the presets come first and the drawing modes follow,
    // with no gap in the list of items.
    std::vector<std::string> borders;
    for (const auto& b : format::border_rows()) borders.emplace_back(b.label);
    for (const auto& b : format::border_draw_rows()) borders.emplace_back(b);
    std::vector<std::string> sizes;
    for (const auto s : format::font_sizes()) sizes.push_back(std::to_string(s));
    const std::vector<std::string> faces(format::font_names().begin(), format::font_names().end());
    struct Case {
        MenuKind kind;
        std::vector<std::string> items;
    } cases[] = {
        {MenuKind::TextColor, colours("Авто")},
        {MenuKind::FillColor, colours("Нет заливки")},
        {MenuKind::Borders, borders},
        {MenuKind::FontSize, sizes},
        {MenuKind::FontName, faces},
    };
    for (const Case& c : cases) {
        const Window w = opened(c.kind);
        EXPECT_EQ(menu_items(w), c.items) << format::menu_name(c.kind);
        // The opener stays in the keyboard order over the pop-up's block.
        EXPECT_TRUE(node_named(w, "Открыть")) << format::menu_name(c.kind);
    }
}

// The number in a command is not always the row's position. The double bottom border is the last
// preset row, index 8, yet runs `Borders{4}`, its preset code. Font sizes are sent in whole
// points, font faces as an index into the list, and the colour dialog gets 0 for text and 1 for
// fill.
TEST(PopupFrame, ChoicesRunTheirCommands) {
    struct Case {
        MenuKind kind;
        std::string_view item;
        Cmd command;
    } cases[] = {
        {MenuKind::TextColor, "Авто", cmd::FontColor{std::nullopt}},
        {MenuKind::TextColor, "#4472C4", cmd::FontColor{0x4472C4}},
        {MenuKind::TextColor, "#DAE3F3", cmd::FontColor{0xDAE3F3}},
        {MenuKind::FillColor, "Нет заливки", cmd::FillColor{std::nullopt}},
        {MenuKind::FillColor, "Фиолетовый", cmd::FillColor{0x7030A0}},
        {MenuKind::FillColor, "Другие цвета…", cmd::OpenColorDialog{1}},
        {MenuKind::TextColor, "Другие цвета…", cmd::OpenColorDialog{0}},
        {MenuKind::Borders, "Двойная нижняя граница", cmd::Borders{4}},
        {MenuKind::Borders, "Нет границы", cmd::Borders{8}},
        {MenuKind::Borders, "Стереть границу", cmd::BorderDraw{2}},
        {MenuKind::FontSize, "72", cmd::FontSize{72}},
        {MenuKind::FontSize, "8", cmd::FontSize{8}},
        {MenuKind::FontName, "Consolas", cmd::FontFamily{4}},
        {MenuKind::FontName, "Calibri", cmd::FontFamily{0}},
    };
    for (const Case& c : cases) {
        Window w = opened(c.kind);
        click_item(w, c.item);
        EXPECT_FALSE(w.app.ribbon_popup) << c.item;
        // Stops the test here if nothing ran, since the next line dereferences `last_run`.
        ASSERT_TRUE(w.app.last_run) << c.item;
        EXPECT_TRUE(Cmd::eq(*w.app.last_run, c.command)) << c.item << " ran " << w.app.last_run->name();
    }
}

TEST(PopupFrame, RecentColoursMoveTheMoreRow) {
    for (const bool recent : {false, true}) {
        App a = frame_app();
        // The recent colours are put in the state before the window is built, so they are there
        // when the pop-up is first laid out.
        if (recent) a.recent_colors = {0x123456, 0xABCDEF};
        const Window w = opened(MenuKind::FillColor, OPENER, std::move(a));
        const auto first = item_rect(w, "Нет заливки");
        const auto more = item_rect(w, "Другие цвета…");
        ASSERT_TRUE(first && more);
        const float top = first->y - 8;  // the first row sits 8 px into the pop-up
        // Recent colours push the last row down by 46 px, from 230 to 276. That is the same amount
        // by which the pop-up itself grows, from 264 to 310.
        EXPECT_EQ(more->y - top, recent ? 276 : 230);
        // Recent colours are named by their hex value, and both must be absent when the list is
        // empty.
        EXPECT_EQ(item_rect(w, "#123456").has_value(), recent);
        EXPECT_EQ(item_rect(w, "#ABCDEF").has_value(), recent);
    }
}

// The pop-up goes 2 px under its opener (100 + 22 + 2 = 124) and keeps 8 px from the window's
// edges. At the right edge x becomes 1200 − 240 − 8 = 952. At the bottom y becomes 800 − 100 − 8 =
// 692, which lets the pop-up cover the opener at 760 instead of moving above it.
TEST(PopupFrame, PlacedUnderTheOpenerWithinTheWindow) {
    // The paper-size menu: 240 × 100, its first row 4 px in and 8 px down.
    struct Case {
        const char* what;
        app::Box opener;
        float x, y;
    } cases[] = {
        {"under the opener", {300, 100, 40, 22}, 300, 124},
        {"near the right edge", {1180, 100, 20, 22}, WIDTH - 240 - 8, 124},
        {"near the left edge", {2, 100, 20, 22}, 8, 124},
        {"near the bottom edge", {300, 760, 40, 22}, 300, HEIGHT - 100 - 8},
    };
    for (const Case& c : cases) {
        const Window w = opened(MenuKind::PaperSize, c.opener);
        const auto first = item_rect(w, "A4 (210 × 297 мм)");
        ASSERT_TRUE(first) << c.what;
        EXPECT_EQ(first->x - 4, c.x) << c.what;
        EXPECT_EQ(first->y - 8, c.y) << c.what;
    }
}

TEST(PopupFrame, PressesOutsideCloseAndOnTheOpenerDoNot) {
    struct Case {
        const char* what;
        float x, y;
        bool stays;
    } cases[] = {
        {"on the opener", OPENER.x + 5, OPENER.y + 5, true},
        {"inside, between rows", 310, 124 + 2, true},
        {"on the grid", 700, 500, false},
        {"just right of the pop-up", 300 + 240 + 1, 150, false},
    };
    // The pop-up spans 300 to 540 across and starts at 124, with its first row at 132. So (310,
    // 126) is in the padding above the rows and keeps it open, while x = 541 is 1 px past the
    // right edge and closes it.
    for (const Case& c : cases) {
        Window w = opened(MenuKind::PaperSize);
        w.press(c.x, c.y);
        w.frame();
        EXPECT_EQ(w.app.ribbon_popup.has_value(), c.stays) << c.what;
        // The opener has to be cleared along with the pop-up, so that no stale anchor stays
        // behind.
        EXPECT_EQ(w.app.popup_opener.has_value(), c.stays) << c.what;
    }
}

TEST(PopupFrame, EscapeClosesIt) {
    Window w = opened(MenuKind::MergeMenu);
    w.key(key::Escape);
    // Rows are read from the last frame's nodes, so a frame must follow the key before the list
    // can be empty.
    w.frame();
    EXPECT_FALSE(w.app.ribbon_popup);
    EXPECT_TRUE(menu_items(w).empty());
}

TEST(PopupFrame, ADialogOpenedMeanwhileClosesIt) {
    for (const Cmd& opens : {Cmd(cmd::OpenColorDialog{0}), Cmd(cmd::CustomLists{}), Cmd(cmd::GoTo{})}) {
        Window w = opened(MenuKind::MergeMenu);
        app::Requests req;
        // The command is run straight on the app, as if it came from elsewhere than the pop-up's
        // rows. A click on a row would close the pop-up anyway and prove nothing about the dialog.
        w.app.run(opens, req);
        // Checked first, because a pop-up that closes without a dialog being open would not show
        // the rule under test.
        ASSERT_TRUE(w.app.modal_open()) << opens.name();
        w.frame();
        EXPECT_FALSE(w.app.ribbon_popup) << opens.name();
        EXPECT_TRUE(menu_items(w).empty()) << opens.name();
    }
}

TEST(PopupFrame, GalleriesAreLeftToTheirOwnCode) {
    // The filter pop-up is the one kind listed. Here the expectations are reversed: the frame
    // offers no rows for it, and a press at (700, 500), which closes the paper-size menu, leaves
    // it open.
    for (const MenuKind kind : {MenuKind::AutoFilter}) {
        Window w = opened(kind);
        EXPECT_TRUE(menu_items(w).empty()) << format::menu_name(kind);
        w.press(700, 500);
        w.frame();
        EXPECT_TRUE(w.app.ribbon_popup) << format::menu_name(kind);
    }
}

// The fill under the left end of a row: whether it shows the current value.
bool marked(const Window& w, std::string_view item) {
    const auto r = item_rect(w, item);
    // An item that is not listed counts as unmarked.
    if (!r) return false;
    // Rows sit 4 px inside the panel, whose own fill shows left of them.
    return w.pixel(r->x + 3, r->y + r->h / 2) != w.pixel(r->x - 2, r->y + r->h / 2);
}

TEST(PopupFrame, RowsShowTheCurrentValue) {
    using Style = app::CellStyle;
    // Wraps a style change as a setter for the table below and expects `restyle` to return a false
    // value. `change` is captured by copy because the returned lambda outlives this call, and a
    // reference would dangle.
    const auto restyled = [](std::function<void(Style&)> change) {
        return [change](App& a) { EXPECT_FALSE(a.restyle(change)); };
    };
    // Sizes are in hundredths of a point, so 1050 is 10.5. An empty `marked` list means that no
    // row may be highlighted, as for a size or face that the menu does not offer.
    struct Case {
        const char* what;
        MenuKind kind;
        std::function<void(App&)> set;
        std::vector<std::string> marked;
    } cases[] = {
        {"no size is 11", MenuKind::FontSize, [](App&) {}, {"11"}},
        {"size 10.5 is none", MenuKind::FontSize, restyled([](Style& s) { s.size = 1050; }), {}},
        {"size 36", MenuKind::FontSize, restyled([](Style& s) { s.size = 3600; }), {"36"}},
        {"no face is Calibri", MenuKind::FontName, [](App&) {}, {"Calibri"}},
        {"Courier New", MenuKind::FontName, restyled([](Style& s) { s.font = "Courier New"; }), {"Courier New"}},
        {"an unlisted face", MenuKind::FontName, restyled([](Style& s) { s.font = "Verdana"; }), {}},
        {"drawing grid", MenuKind::Borders, [](App& a) { a.border_draw_mode = 1; }, {"Нарисовать сетку границы"}},
        {"drawing off", MenuKind::Borders, [](App&) {}, {}},
    };
    for (const Case& c : cases) {
        App a = frame_app();
        // The change is made before the window is built, so the first drawing of the pop-up must
        // already show it.
        c.set(a);
        const Window w = opened(c.kind, OPENER, std::move(a));
        std::vector<std::string> got;
        // Goes through all listed rows and collects the highlighted ones, so a second row marked
        // by mistake fails the case as surely as a missing mark.
        for (const auto& name : menu_items(w))
            if (marked(w, name)) got.push_back(name);
        EXPECT_EQ(got, c.marked) << c.what;
    }
}

TEST(PopupFrame, TheNumberFormatButtonsMenuFormatsTheCell) {
    Window w(frame_app(), 1440, HEIGHT);
    w.frame();
    w.frame();
    // Points into the app's list of ribbon targets, which the frames above have filled. The
    // button's box is copied out before the click, so the later checks do not go through this
    // pointer after more frames have run.
    const App::RibbonTarget* opener = nullptr;
    for (const auto& t : w.app.ribbon_targets)
        if (t.name == "Формат числа: меню") opener = &t;
    ASSERT_TRUE(opener);
    const auto at = opener->rect;
    // Unlike the tests above, this one opens the pop-up through its real ribbon button, so the
    // opener and its box come from the ribbon and not from `opened`.
    w.click(at.x + at.width / 2, at.y + at.height / 2);
    w.frame();
    ASSERT_TRUE(w.app.ribbon_popup);
    const auto first = item_rect(w, "Общий");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->y - 8, at.y + at.height + 2);  // 2 px under the button
    w.wait(1000);
    click_item(w, "Процентный");
    EXPECT_FALSE(w.app.ribbon_popup);
    const auto cell = w.app.active_cell();
    // Reads the format from the book for the active cell, which shows that the choice reached the
    // sheet.
    EXPECT_EQ(w.app.book.format(w.app.active_sheet, cell.row, cell.col), "0%");
}

}  // namespace TAVRINEL_FILE_LOCAL
