// Whole frames of every widget family against the committed reference
// images and their accessibility snapshots, in the three looks at scales 1,
// 1.5 and 2. Each cell of a sheet is its own harness, brought into its state
// (hovered, pressed, focused, open …) by scripted input as a shell feeds it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "harness.h"
#include "reference_images.h"

namespace {

using namespace ui_test;
using namespace tavrinel_ui::widgets;
using tavrinel_ui::menu::MenuItem;
using tavrinel_ui::menu::MenuState;

enum class State { Plain, Hovered, Pressed, Selected, Focused };

struct Cell {
    std::string name;
    float w, h;
    std::function<void(Ui&)> draw;
    std::function<void(Harness&)> script;  // between the first frame and the shown one
};

// Runs the cell, then copies its canvas into the sheet at (x, y) logical.
void place(Pixmap& sheet, std::string& nodes, const Cell& cell, float x, float y, float scale, Look look) {
    Harness h(cell.w, cell.h, scale, look);
    const auto draw = [&](Ui& ui) {
        cell.draw(ui);
        ui.focus_ring();
    };
    h.frame(draw);
    if (cell.script) {
        cell.script(h);
        h.frame(draw);
    }
    const auto ox = static_cast<std::uint32_t>(std::round(x * scale)),
               oy = static_cast<std::uint32_t>(std::round(y * scale));
    for (std::uint32_t row = 0; row < h.canvas.height() && oy + row < sheet.height(); ++row) {
        const std::uint32_t n = std::min(h.canvas.width(), sheet.width() - ox);
        std::memcpy(sheet.data_mut().data() + (std::size_t{oy + row} * sheet.width() + ox) * 4,
                    h.canvas.data().data() + std::size_t{row} * h.canvas.width() * 4, std::size_t{n} * 4);
    }
    for (const auto& node : h.nodes()) nodes += cell.name + "\t" + node_line(node) + "\n";
}

std::function<void(Harness&)> script_for(State s, float x, float y) {
    switch (s) {
        case State::Hovered:
            return [=](Harness& h) { h.move(x, y); };
        case State::Pressed:
            return [=](Harness& h) {
                h.move(x, y);
                h.press(x, y);
            };
        case State::Focused:
            return [](Harness& h) { h.key(key::Tab); };
        default:
            return {};
    }
}

const char* look_name(Look l) {
    return l == Look::Light ? "light" : l == Look::Dark ? "dark" : "contrast";
}
std::string scale_name(float s) {
    return s == 1 ? "1" : s == 2 ? "2" : "1.5";
}

void check_sheet(const std::string& stem, float w, float h,
                 const std::vector<std::pair<Cell, std::pair<float, float>>>& cells) {
    for (Look look : {Look::Light, Look::Dark, Look::HighContrast})
        for (float scale : {1.0f, 1.5f, 2.0f}) {
            Harness base(w, h, scale, look);
            base.frame([](Ui&) {});
            Pixmap& sheet = base.canvas;
            std::string nodes;
            for (const auto& [cell, at] : cells) place(sheet, nodes, cell, at.first, at.second, scale, look);
            const std::string name = stem + "-" + look_name(look) + "-" + scale_name(scale);
            check_reference(sheet, name);
            check_text_reference(nodes, name);
        }
}

TEST(Frames, Buttons) {
    const ButtonStyle styles[] = {ButtonStyle::Plain, ButtonStyle::Icon, ButtonStyle::Primary, ButtonStyle::Outlined};
    const State states[] = {State::Plain, State::Hovered, State::Pressed, State::Selected, State::Focused};
    const char* state_names[] = {"plain", "hovered", "pressed", "selected", "focused"};
    std::vector<std::pair<Cell, std::pair<float, float>>> cells;
    for (int s = 0; s < 4; ++s)
        for (int t = 0; t < 5; ++t) {
            const ButtonStyle style = styles[s];
            const bool selected = states[t] == State::Selected;
            Cell c{std::string("style") + std::to_string(s) + "-" + state_names[t], 130, 40,
                   [=](Ui& ui) {
                       if (style == ButtonStyle::Icon)
                           ui.icon_button(Id::of("b"), 65, 20, 28, "bold", 16, selected);
                       else
                           ui.button(Id::of("b"), {10, 8, 110, 24}, "Сохранить", s == 0 ? "" : "save", 16, style,
                                     selected);
                   },
                   script_for(states[t], 65, 20)};
            cells.push_back({c, {t * 130.0f, s * 40.0f}});
        }
    check_sheet("buttons", 650, 160, cells);
}

TEST(Frames, Ribbon) {
    std::vector<std::pair<Cell, std::pair<float, float>>> cells;
    struct Large {
        const char* label;
        const char* icon;
        bool dropdown, selected, active;
        State state;
    } large[] = {
        {"Вставить", "paste", false, false, false, State::Plain},
        {"Формат по образцу", "format-painter", false, false, false, State::Plain},
        {"Таблица", "table", true, false, false, State::Plain},
        {"Перекрёстная ссылка", "link", true, false, false, State::Hovered},
        {"Рецензия", "track-changes", false, true, false, State::Plain},
        {"Линейка", "ruler", false, false, true, State::Focused},
    };
    for (std::size_t i = 0; i < std::size(large); ++i) {
        const Large l = large[i];
        cells.push_back({Cell{std::string("large") + std::to_string(i), 90, 80,
                              [=](Ui& ui) {
                                  ui.large_button(Id::of("l"), 6, 4, 72, l.label, l.icon, l.dropdown, l.selected,
                                                  l.active);
                              },
                              script_for(l.state, 30, 40)},
                         {i * 90.0f, 0}});
    }
    struct Small {
        const char* label;
        const char* icon;
        bool dropdown, selected, enabled;
        State state;
    } small[] = {
        {"Копировать", "copy", false, false, true, State::Plain},
        {"Шрифт", "", true, false, true, State::Plain},
        {"Полужирный", "bold", false, true, true, State::Plain},
        {"Вырезать", "cut", false, false, false, State::Plain},
        {"Вставить", "paste", true, true, false, State::Plain},
        {"Отменить", "undo", false, false, true, State::Hovered},
        {"Вернуть", "redo", false, false, false, State::Hovered},
    };
    for (std::size_t i = 0; i < std::size(small); ++i) {
        const Small s = small[i];
        cells.push_back({Cell{std::string("small") + std::to_string(i), 130, 30,
                              [=](Ui& ui) {
                                  ui.small_button_enabled(Id::of("s"), 4, 4, s.label, s.icon, s.dropdown, s.selected,
                                                          s.enabled);
                              },
                              script_for(s.state, 20, 15)},
                         {(i % 4) * 130.0f, 80 + (i / 4) * 30.0f}});
    }
    struct Combo {
        const char* text;
        bool open;
        State state;
    } combos[] = {{"Обычный", false, State::Plain},
                  {"Заголовок 1", false, State::Hovered},
                  {"Обычный", true, State::Plain},
                  {"Очень длинное название стиля абзаца", false, State::Plain}};
    for (std::size_t i = 0; i < std::size(combos); ++i) {
        const Combo c = combos[i];
        cells.push_back({Cell{std::string("combo") + std::to_string(i), 130, 34,
                              [=](Ui& ui) {
                                  ui.combo(Id::of("c"), {6, 5, 118, 24}, c.text, Family::Ui, c.open);
                              },
                              script_for(c.state, 40, 17)},
                         {i * 130.0f, 140}});
    }
    const float zooms[] = {0.25f, 1, 1.25f, 5};
    for (std::size_t i = 0; i < std::size(zooms); ++i) {
        const float z = zooms[i];
        cells.push_back({Cell{std::string("zoom") + std::to_string(i),
                              260,
                              30,
                              [=](Ui& ui) { ui.zoom_control(Id::of("zoom"), 250, 15, z); },
                              {}},
                         {(i % 2) * 260.0f, 174 + (i / 2) * 30.0f}});
    }
    check_sheet("ribbon", 540, 234, cells);
}

const std::vector<MenuItem> menu_items = {
    {"Вырезать", "Ctrl+X", true},     {"Копировать", "Ctrl+C", true},
    {"Вставить", "Ctrl+V", false},    MenuItem::line(),
    {"Выделить всё", "Ctrl+A", true}, MenuItem::line(),
    {"Параметры абзаца…", "", true},
};

Cell menu_cell(std::string name, float ax, float ay, bool keyboard, std::function<void(Harness&)> script) {
    auto state = std::make_shared<MenuState>(MenuState::open(ax, ay, keyboard, menu_items));
    return Cell{std::move(name), 300, 280,
                [state](Ui& ui) {
                    ui.button(Id::of("under"), {10, 10, 90, 24}, "Под меню", "", 16, ButtonStyle::Outlined, false);
                    ui.menu(Id::of("menu"), *state, menu_items);
                },
                std::move(script)};
}

TEST(Frames, Menus) {
    std::vector<std::pair<Cell, std::pair<float, float>>> cells = {
        {menu_cell("keyboard", 20, 20, true, [](Harness& h) { h.key(key::Down); }), {0, 0}},
        {menu_cell("pointer", 20, 20, false, [](Harness& h) { h.move(60, 20 + 6 + 30 + 15); }), {300, 0}},
        {menu_cell("top-right", 296, 4, false, {}), {600, 0}},
        {menu_cell("bottom-left", 2, 278, false, {}), {0, 280}},
        {menu_cell("bottom-right", 299, 279, true, {}), {300, 280}},
        {menu_cell("top-left", 0, 0, false, {}), {600, 280}},
    };
    check_sheet("menus", 900, 560, cells);
}

// Caches (shaping, glyph coverage, icons, clip masks) never change a pixel.
TEST(Frames, ThousandFramesLater) {
    const auto draw = [](Ui& ui) {
        ui.push_clip({0, 0, 400, 200});
        ui.button(Id::of("b"), {10, 10, 110, 24}, "Сохранить", "save", 16, ButtonStyle::Outlined, false);
        ui.large_button(Id::of("l"), 130, 4, 72, "Формат по образцу", "format-painter", true, false, false);
        ui.small_button(Id::of("s"), 220, 10, "Копировать", "copy", false, false);
        ui.combo(Id::of("c"), {10, 90, 118, 24}, "Очень длинное название", Family::Ui, false);
        ui.zoom_control(Id::of("z"), 390, 160, 1.25f);
        ui.pop_clip();
        ui.focus_ring();
    };
    Harness fresh(400, 200, 1.5f), worn(400, 200, 1.5f);
    fresh.frame(draw);
    for (int i = 0; i < 1000; ++i) {
        worn.move(static_cast<float>(i % 400), static_cast<float>(i % 200));
        if (i % 97 == 0) worn.key(key::Tab);
        worn.frame(draw);
    }
    worn.leave();
    worn.press(399, 199);  // removes focus
    worn.release(399, 199);
    worn.frame(draw);
    EXPECT_TRUE(std::equal(fresh.canvas.data().begin(), fresh.canvas.data().end(), worn.canvas.data().begin()));
}

}  // namespace
