/*
 * Builds the sheets of widget pictures: each sheet is a list of cells, and a cell pairs a draw
 * function with an optional script of input. The builders place their cells by hand in unscaled
 * units, and the lookups find a sheet or one cell in it by a name that also carries the look.
 * compose runs every cell in a harness of its own and copies the result into the sheet's canvas,
 * so widget ids may repeat between cells and input never reaches a neighbour. The draw functions
 * outlive the builders, so they capture copies or shared pointers, and they answer with a short
 * text of what the widgets reported.
 */
#include "sheets.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "tavrinel-ui/scroll_column.h"

namespace ui_test {

using namespace tavrinel_ui::widgets;
using tavrinel_ui::menu::MenuItem;
using tavrinel_ui::menu::MenuOutcome;
using tavrinel_ui::menu::MenuState;
using tavrinel_ui::text::Weight;

namespace {

// Hovered, Pressed and Focused are brought about by input through script_for. Selected is passed
// to the widget as an argument, so it needs no script, like Plain.
enum class State { Plain, Hovered, Pressed, Selected, Focused };

// Puts a hit into words: a hit on "b" that is clicked and focused gives "b clicked focused". With
// nothing to report the id is dropped as well, so that joined can leave the part out.
std::string said(std::string_view id, const Hit& hit) {
    std::string out;
    if (hit.clicked) out += " clicked";
    if (hit.double_clicked) out += " double";
    if (hit.context_menu) out += " context";
    if (hit.focused) out += " focused";
    return out.empty() ? "" : std::string(id) + out;
}

std::string said(const MenuOutcome& o) {
    switch (o.kind) {
        case MenuOutcome::Kind::Chosen:
            return "menu chosen " + std::to_string(o.index);
        case MenuOutcome::Kind::Dismissed:
            return "menu dismissed";
        // Any other outcome, such as a menu that just stays open, says nothing.
        default:
            return "";
    }
}

// Adds the separator between two non-empty parts alone, so calls can be chained from an empty
// start without a stray "; ".
std::string joined(std::string a, const std::string& b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    return a + "; " + b;
}

// Turns a state into input for run_cell, with x and y in the cell's own coordinates. Focused
// ignores the point and presses Tab once, which suits cells whose widget comes first in the focus
// order. An empty function means no input and no second frame.
std::function<void(Harness&)> script_for(State s, float x, float y) {
    switch (s) {
        case State::Hovered:
            return [=](Harness& h) { h.move(x, y); };
        case State::Pressed:
            // The press is not followed by a release, so the second frame shows the button held
            // down.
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

Sheet buttons() {
    const ButtonStyle styles[] = {ButtonStyle::Plain, ButtonStyle::Icon, ButtonStyle::Primary, ButtonStyle::Outlined};
    const State states[] = {State::Plain, State::Hovered, State::Pressed, State::Selected, State::Focused};
    // Runs parallel to states: both are indexed by t, so an entry added to one needs its partner
    // in the other.
    const char* state_names[] = {"plain", "hovered", "pressed", "selected", "focused"};
    Sheet sheet{"buttons", 650, 160, {}};
    // A row for each style and a column for each state: 5 cells of 130 fill the width of 650, and
    // 4 of 40 the height of 160.
    for (int s = 0; s < 4; ++s)
        for (int t = 0; t < 5; ++t) {
            const ButtonStyle style = styles[s];
            const bool selected = states[t] == State::Selected;
            sheet.cells.push_back({std::string("style") + std::to_string(s) + "-" + state_names[t], 130, 40,
                                   [=](Ui& ui) {
                                       // (65, 20) is the middle of the cell. The script points
                                       // there too, and it falls inside the wider rectangle of the
                                       // other styles, so one script serves all four.
                                       if (style == ButtonStyle::Icon)
                                           return said("b",
                                                       ui.icon_button(Id::of("b"), 65, 20, 28, "bold", 16, selected));
                                       return said("b", ui.button(Id::of("b"), {10, 8, 110, 24}, "Сохранить",
                                                                  s == 0 ? "" : "save", 16, style, selected));
                                   },
                                   script_for(states[t], 65, 20), t * 130.0f, s * 40.0f});
        }
    return sheet;
}

Sheet ribbon() {
    // Bands from the top: large buttons to 80, two rows of small ones to 140, combos to 174, and
    // two rows of zoom controls to 234. A taller cell in one band means moving those below it.
    Sheet sheet{"ribbon", 540, 234, {}};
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
        // Copied out of the local array, which is gone by the time the cell is drawn; the closure
        // below captures this copy by value.
        const Large l = large[i];
        sheet.cells.push_back(
            {std::string("large") + std::to_string(i), 90, 80,
             [=](Ui& ui) {
                 return said(
                     "l",
                     ui.large_button(Id::of("l"), 6, 4, 72, l.label, l.icon, l.dropdown, l.selected, l.active).hit);
             },
             script_for(l.state, 30, 40), i * 90.0f, 0});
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
        // Four cells to a row. The row number relies on integer division before the
        // multiplication: cell 5 lands at x = 130 and y = 80 + 30 = 110.
        sheet.cells.push_back({std::string("small") + std::to_string(i), 130, 30,
                               [=](Ui& ui) {
                                   return said("s", ui.small_button_enabled(Id::of("s"), 4, 4, s.label, s.icon,
                                                                            s.dropdown, s.selected, s.enabled)
                                                        .hit);
                               },
                               script_for(s.state, 20, 15), (i % 4) * 130.0f, 80 + (i / 4) * 30.0f});
    }
    // The open look is asked for by a flag rather than by a click, so that cell needs no script.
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
        sheet.cells.push_back({std::string("combo") + std::to_string(i), 130, 34,
                               [=](Ui& ui) {
                                   return said("c", ui.combo(Id::of("c"), {6, 5, 118, 24}, c.text, Family::Ui, c.open));
                               },
                               script_for(c.state, 40, 17), i * 130.0f, 140});
    }
    const float zooms[] = {0.25f, 1, 1.25f, 5};
    for (std::size_t i = 0; i < std::size(zooms); ++i) {
        // Each cell keeps its own zoom, changed as a program would.
        auto zoom = std::make_shared<float>(zooms[i]);
        // The pointer is shared because the closure cannot change what it holds by value, and
        // because copies of the cell should go on from the same zoom.
        sheet.cells.push_back({std::string("zoom") + std::to_string(i),
                               260,
                               30,
                               [zoom](Ui& ui) {
                                   const ZoomChange c = ui.zoom_control(Id::of("zoom"), 250, 15, *zoom);
                                   // No change gives an empty answer, so a caller can tell an idle
                                   // frame from one that moved the zoom.
                                   if (!c.changed) return std::string();
                                   *zoom = c.zoom;
                                   return "zoom " + zoom_text(c.zoom);
                               },
                               {},
                               (i % 2) * 260.0f,
                               174 + (i / 2) * 30.0f});
    }
    return sheet;
}

// Shared by the code that opens a menu and the code that draws it, which must see the same items.
// Being at namespace scope it needs no capture, but it is filled during static initialisation, so
// sheets() should not be called from another file's static initialiser.
const std::vector<MenuItem> menu_items = {
    {"Вырезать", "Ctrl+X", true},     {"Копировать", "Ctrl+C", true},
    {"Вставить", "Ctrl+V", false},    MenuItem::line(),
    {"Выделить всё", "Ctrl+A", true}, MenuItem::line(),
    {"Параметры абзаца…", "", true},
};

// A menu opened at (ax, ay) over a button, in a cell of 300 by 280. The menu state is made here,
// once, and shared by the frames and by copies of the cell; input in one frame therefore carries
// on into the next.
Cell menu_cell(std::string name, float ax, float ay, bool keyboard, std::function<void(Harness&)> script, float x,
               float y) {
    auto state = std::make_shared<MenuState>(MenuState::open(ax, ay, keyboard, menu_items));
    return Cell{std::move(name),
                300,
                280,
                [state](Ui& ui) {
                    // The button is drawn first so that the menu lies over it, and its hit is
                    // reported too, which shows whether input went through the menu to what is
                    // beneath.
                    const Hit under =
                        ui.button(Id::of("under"), {10, 10, 90, 24}, "Под меню", "", 16, ButtonStyle::Outlined, false);
                    return joined(said("under", under), said(ui.menu(Id::of("menu"), *state, menu_items)));
                },
                std::move(script),
                x,
                y};
}

Sheet menus() {
    // Three by two cells of 300 by 280. The last four menus are opened within 4 units of a corner
    // of their cell, where the placement has to cope with the edges.
    return Sheet{"menus",
                 900,
                 560,
                 {
                     menu_cell(
                         "keyboard", 20, 20, true, [](Harness& h) { h.key(key::Down); }, 0, 0),
                     menu_cell(
                         "pointer", 20, 20, false, [](Harness& h) { h.move(60, 20 + 6 + 30 + 15); }, 300, 0),
                     menu_cell("top-right", 296, 4, false, {}, 600, 0),
                     menu_cell("bottom-left", 2, 278, false, {}, 0, 280),
                     menu_cell("bottom-right", 299, 279, true, {}, 300, 280),
                     menu_cell("top-left", 0, 0, false, {}, 600, 280),
                 }};
}

Sheet panels() {
    // Side panels take the top 180, style cards and toggles share the band from 180 to 256, and
    // the document tabs fill three rows of 40 below that.
    Sheet sheet{"panels", 780, 380, {}};
    // Static because the draw functions look at these names through a span long after this
    // function has returned.
    static constexpr std::string_view tabs[] = {"Заголовки", "Страницы", "Результаты"};
    struct Panel {
        const char* name;
        bool tabs, right;
        std::size_t active;
        State state;
        float px, py;
    } panels[] = {
        {"plain", false, false, 0, State::Plain, 0, 0},
        {"tabs", true, true, 1, State::Plain, 0, 0},
        {"tab-hovered", true, false, 0, State::Hovered, 140, 50},
    };
    for (std::size_t i = 0; i < std::size(panels); ++i) {
        const Panel p = panels[i];
        sheet.cells.push_back({std::string("panel-") + p.name, 260, 180,
                               [=](Ui& ui) {
                                   const SidePanel out = ui.side_panel(Id::of("pane"), {4, 4, 252, 172}, "Навигация",
                                                                       p.tabs ? std::span<const std::string_view>(tabs)
                                                                              : std::span<const std::string_view>(),
                                                                       p.active, p.right);
                                   // Tints the body rectangle that the panel hands back, so that
                                   // the room left for content can be seen in the picture.
                                   ui.painter.fill_rect(out.body, ui.color(slot::hover));
                                   std::string said_now = out.closed ? "closed" : "";
                                   // A clicked tab replaces "closed", so at most one of the two is
                                   // reported.
                                   if (out.clicked_tab) said_now = "tab " + std::to_string(*out.clicked_tab);
                                   return said_now;
                               },
                               script_for(p.state, p.px, p.py), i * 260.0f, 0});
    }
    struct Card {
        const char* name;
        const char* sample;
        float size;
        bool selected;
        State state;
    } cards[] = {
        {"Обычный", "АаБбВв", 13, false, State::Plain},
        {"Заголовок 1", "АаБбВв", 18, true, State::Plain},
        {"Цитата с очень длинным названием", "Длинный образец текста", 13, false, State::Hovered},
    };
    for (std::size_t i = 0; i < std::size(cards); ++i) {
        const Card k = cards[i];
        sheet.cells.push_back(
            {std::string("card") + std::to_string(i), 130, 76,
             [=](Ui& ui) {
                 // The sample's weight follows the selection here, in the caller; the card gets
                 // the finished style as well as the selected flag.
                 const TextStyle sample{k.size, k.selected ? Weight::SemiBold : Weight::Regular, Family::Document};
                 return said("card", ui.style_card(Id::of("card"), {6, 6, 118, 64}, k.name, k.sample, sample,
                                                   ui.color(slot::text), k.selected));
             },
             script_for(k.state, 60, 38), i * 130.0f, 180});
    }
    struct Toggle {
        const char* label;
        const char* icon;
        bool checked;
        // An empty swatch differs from any colour, black included, so it is optional rather than a
        // special value.
        std::optional<Color> swatch;
        State state;
    } toggles[] = {
        {"Ж", "", false, std::nullopt, State::Plain},
        {"", "bold", true, std::nullopt, State::Plain},
        {"", "italic", false, std::nullopt, State::Hovered},
        {"", "highlighter", false, Color{242, 165, 65, 255}, State::Plain},
        {"", "underline", true, Color{201, 42, 42, 255}, State::Plain},
        {"Аа", "", false, std::nullopt, State::Focused},
    };
    for (std::size_t i = 0; i < std::size(toggles); ++i) {
        const Toggle t = toggles[i];
        sheet.cells.push_back(
            {std::string("toggle") + std::to_string(i), 65, 38,
             [=](Ui& ui) {
                 return said("t",
                             ui.toggle(Id::of("t"), 8, 7, t.label, t.icon, TextStyle{13}, t.checked, t.swatch).hit);
             },
             script_for(t.state, 18, 19), 390 + (i % 6) * 65.0f, 180});
    }
    struct Tab {
        const char* title;
        float w;
        bool active, modified;
        State state;
        // Measured from the tab's left edge, not the cell's: 145 in a tab 160 wide points 15 short
        // of its right end. The script adds the 5 by which the tab is set into the cell.
        float px;
    } doc_tabs[] = {
        {"Отчёт.docx", 160, true, false, State::Plain, 0},
        {"Отчёт.docx", 160, false, false, State::Plain, 0},
        {"Письмо", 160, false, true, State::Hovered, 60},
        {"Письмо", 160, true, true, State::Hovered, 145},
        {"Годовой отчёт о деятельности предприятия за 2026 год.docx", 200, true, true, State::Plain, 0},
        {"Узкая", 40, false, false, State::Plain, 0},
        {"Узкая", 40, true, false, State::Plain, 0},
        {"Вкладка", 120, false, false, State::Focused, 0},
    };
    for (std::size_t i = 0; i < std::size(doc_tabs); ++i) {
        const Tab t = doc_tabs[i];
        sheet.cells.push_back(
            {std::string("doc-tab") + std::to_string(i), 210, 40,
             [=](Ui& ui) {
                 const DocTab out = ui.doc_tab(Id::of("doc"), {5, 5, t.w, 30}, t.title, t.active, t.modified);
                 // The tab and its close part are reported apart, so an answer shows which of the
                 // two took the input.
                 return joined(said("tab", out.tab), said("close", out.close));
             },
             script_for(t.state, 5 + t.px, 20), (i % 3) * 210.0f, 256 + (i / 3) * 40.0f});
    }
    return sheet;
}

// A column of ten buttons in a room of four and a half (and one of three): its bar, scrolled
// by the wheel, lit under the pointer, and following the keyboard's focus.
Sheet columns() {
    Sheet sheet{"columns", 880, 170, {}};
    struct Column {
        const char* name;
        int buttons;
        // Input given after the first frame. The "top" script moves to (400, 400), outside the
        // cell of 176 by 160, so the pointer lights nothing.
        std::function<void(Harness&)> script;
    } columns[] = {
        {"top", 10, [](Harness& h) { h.move(400, 400); }},
        {"wheel", 10,
         [](Harness& h) {
             h.move(6, 80);  // beside the buttons: no hover a frame late
             h.wheel(0, 120);
         }},
        {"bar-hovered", 10, [](Harness& h) { h.move(167, 20); }},
        {"focused", 10,
         [](Harness& h) {
             // Without scrolling, the seventh button spans 210 to 238 down the content while the
             // room is 152 high, so focus there has to bring the column along.
             for (int i = 0; i < 7; ++i) h.key(key::Tab);
         }},
        {"short", 3, [](Harness& h) { h.move(100, 80); }},
    };
    for (std::size_t i = 0; i < std::size(columns); ++i) {
        const Column c = columns[i];
        // The offset must last from the first frame to the second, so the column lives outside the
        // draw function; a fresh one for each cell keeps their scrolling apart.
        auto state = std::make_shared<tavrinel_ui::scroll_column::ScrollColumn>();
        sheet.cells.push_back(
            {std::string("column-") + c.name, 176, 160,
             [=](Ui& ui) {
                 const Rect room{4, 4, 168, 152};
                 ui.painter.stroke_rrect({3.5f, 3.5f, 169, 153}, 0, 1, ui.color(slot::border));
                 // begin returns the top of the content with the scrolling applied, so the buttons
                 // simply follow from it. Ten of them make 6 + 10 x 34 = 346, which leaves 346 -
                 // 152 = 194 to scroll; three make 108 and fit.
                 float y = state->begin(ui, Id::of("column"), room) + 6;
                 std::string answered;
                 for (int b = 0; b < c.buttons; ++b) {
                     const std::string label = "Пункт " + std::to_string(b + 1);
                     answered = joined(answered, said(label, ui.button(Id::of("item").with(b), {10, y, 140, 28}, label,
                                                                       {}, 0, ButtonStyle::Outlined, false)));
                     y += 34;
                 }
                 // Comes after the last button, because y is now the bottom of the content, from
                 // which the column knows its height.
                 state->end(ui, y);
                 // The offset is reported even at 0, so this cell's answer is never empty.
                 return joined(answered, "offset " + std::to_string(std::lround(state->offset)));
             },
             c.script, i * 176.0f, 5});
    }
    return sheet;
}

}  // namespace

// Builds everything anew on each call, so menus, zooms and scroll offsets start from their first
// state and nothing carries over from an earlier run.
std::vector<Sheet> sheets() {
    return {buttons(), ribbon(), menus(), panels(), columns()};
}

// Moves the match out of the temporary list, which lives until the loop ends. An unknown stem
// gives nullopt.
std::optional<Sheet> sheet_named(const std::string& stem) {
    for (Sheet& s : sheets())
        if (s.stem == stem) return std::move(s);
    return std::nullopt;
}

// Reads "stem-look" or "stem-look/cell". "buttons-dark/style2-hovered" splits at the slash, then
// "buttons-dark" at its dash, giving the sheet "buttons", the dark look and the cell
// "style2-hovered". An unknown part gives nullopt.
std::optional<Frame> frame_named(const std::string& name) {
    const std::size_t slash = name.find('/');
    const std::string frame = name.substr(0, slash);
    // Searched in the part before the slash alone, since cell names contain dashes too; the last
    // dash is taken, so a stem could hold one.
    const std::size_t dash = frame.rfind('-');
    if (dash == std::string::npos) return std::nullopt;
    Frame f;
    const std::string look = frame.substr(dash + 1);
    if (look == "light")
        f.look = Look::Light;
    else if (look == "dark")
        f.look = Look::Dark;
    else if (look == "contrast")
        f.look = Look::HighContrast;
    else
        return std::nullopt;
    auto sheet = sheet_named(frame.substr(0, dash));
    if (!sheet) return std::nullopt;
    f.sheet = std::move(*sheet);
    // No slash means the whole sheet, and the cell stays empty to say so.
    if (slash == std::string::npos) return f;
    for (const Cell& c : f.sheet.cells)
        if (c.name == name.substr(slash + 1)) f.cell = c;
    if (!f.cell) return std::nullopt;
    return f;
}

// The words must match those that frame_named accepts, or a name built from them could not be read
// back.
const char* look_name(Look l) {
    return l == Look::Light ? "light" : l == Look::Dark ? "dark" : "contrast";
}

// Tells apart the scales 1, 2 and 1.5; whatever is not exactly 1 or 2 takes the last name.
std::string scale_name(float s) {
    return s == 1 ? "1" : s == 2 ? "2" : "1.5";
}

// Draws a cell to its final picture, left in the harness's canvas. The text that the cell's draw
// function returns is not used here.
void run_cell(Harness& h, const Cell& cell) {
    const auto draw = [&](Ui& ui) {
        cell.draw(ui);
        // After the cell, so that the ring lies over the widgets.
        ui.focus_ring();
    };
    // The first frame puts the widgets in place, so that the script's pointer and keys have
    // something to act on; the second shows the effect. A cell without a script is finished after
    // one.
    h.frame(draw);
    if (cell.script) {
        cell.script(h);
        h.frame(draw);
    }
}

// Draws the sheet at a scale and look. Node lines are appended to nodes and glyph counts added to
// *missing, neither being reset, so the caller clears them or sums over several sheets; missing
// may be null.
Pixmap compose(const Sheet& sheet, float scale, Look look, std::string& nodes, std::uint64_t* missing) {
    Harness base(sheet.w, sheet.h, scale, look);
    // An empty frame, so that the gaps between cells show the harness's own background.
    base.frame([](Ui&) {});
    Pixmap& out = base.canvas;
    for (const Cell& cell : sheet.cells) {
        Harness h(cell.w, cell.h, scale, look);
        run_cell(h, cell);
        // Positions are scaled and then rounded to whole pixels: 455 at a scale of 1.5 is 682.5
        // and becomes 683.
        const auto ox = static_cast<std::uint32_t>(std::round(cell.x * scale)),
                   oy = static_cast<std::uint32_t>(std::round(cell.y * scale));
        for (std::uint32_t row = 0; row < h.canvas.height() && oy + row < out.height(); ++row) {
            // Cuts the cell off at the sheet's right edge, as the loop condition does at the
            // bottom. The subtraction is unsigned, so a cell has to start within the sheet.
            const std::uint32_t n = std::min(h.canvas.width(), out.width() - ox);
            // Rows are copied one by one because the two canvases differ in width. Pixels are
            // replaced, not blended, so where cells overlap the later one wins.
            std::memcpy(out.data_mut().data() + (std::size_t{oy + row} * out.width() + ox) * 4,
                        h.canvas.data().data() + std::size_t{row} * h.canvas.width() * 4, std::size_t{n} * 4);
        }
        // The cell's name leads each line, because ids repeat from cell to cell and would not tell
        // the nodes apart.
        for (const auto& node : h.nodes()) nodes += cell.name + "\t" + node_line(node) + "\n";
        if (missing != nullptr) *missing += h.missing_glyphs;
    }
    // out is a reference, so returning it would copy the whole image; moving the canvas out avoids
    // that, and base is not used again.
    return std::move(base.canvas);
}

}  // namespace ui_test
