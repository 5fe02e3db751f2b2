/*
 * Draws the contents of the gallery pop-ups and turns a click into a GalleryChoice. gallery builds
 * a short-lived Gallery, runs the one method that fits the menu kind and hands back its choice;
 * the function library is passed on to function_library. Drawing and hit-testing happen in the
 * same pass, so a tile's rectangle serves both. A choice can carry a menu to open in place of this
 * one, a conditional-format action, a command, or a function to run on App, and it stays empty
 * when nothing is clicked.
 */
#include "tavrinel-vizaza/app/styling/galleries.h"

#include <algorithm>
#include <array>
#include <string>

#include "tavrinel-vizaza/app/cond/gallery.h"
#include "tavrinel-vizaza/app/cond/icons.h"
#include "tavrinel-vizaza/app/grid/format.h"
#include "tavrinel-vizaza/app/styling/cell_styles.h"
#include "tavrinel-vizaza/app/styling/function_library.h"
#include "tavrinel-vizaza/model/data_tools.h"

namespace tavrinel_vizaza::app::format {

namespace {

using tavrinel_platform::Role;
using tavrinel_ui::geom::Rect;
using tavrinel_ui::text::Family;
using tavrinel_ui::text::TextStyle;
using tavrinel_ui::text::Weight;
using tavrinel_ui::ui::Cursor;
using tavrinel_ui::ui::Id;

constexpr TextStyle LABEL{12, Weight::Regular};
// Icons are 14 px wide and start 16 px apart, which leaves 2 px between them.
constexpr float ICON = 14, ICON_STEP = 16;
// An icon set's name starts with its icon count; three to five.
constexpr std::size_t MIN_ICONS = 3, MAX_ICONS = 5;
// The cell-style names preview at the grid's 11.05 px of an 11 pt font.
constexpr float DEFAULT_TEXT_PX = 11.05f;
// Scales points so that 11 pt comes out at exactly DEFAULT_TEXT_PX.
constexpr float POINT_PX = 11.05f / 11;
// A style without a text colour previews in the grid's default ink.
constexpr std::uint32_t DEFAULT_INK = 0x202020;

// A swatch's preview: five bands of 6.6 px, 7.6 px apart.
constexpr float BAND_H = 6.6f, BAND_STEP = 7.6f;

// A table action's answer as the notice: its text, and whether it failed.
void tell(App& app, std::expected<std::string, std::string> said) {
    if (said)
        app.say(std::move(*said), false);
    else
        app.say(std::move(said.error()), true);
}

// The glyph is what gets drawn and typed; the name is what the tile is announced as.
struct Symbol {
    std::string_view glyph;
    std::string_view name;
};
// The order sets the layout, eight to a row, and a symbol's place is also part of its tile's id.
constexpr std::array<Symbol, 32> SYMBOLS{{
    {"₽", "рубль"},
    {"€", "евро"},
    {"$", "доллар"},
    {"%", "процент"},
    {"‰", "промилле"},
    {"№", "знак номера"},
    {"°", "градус"},
    {"±", "плюс-минус"},
    {"×", "умножение"},
    {"÷", "деление"},
    {"≈", "приблизительно равно"},
    {"≠", "не равно"},
    {"≤", "меньше или равно"},
    {"≥", "больше или равно"},
    {"√", "квадратный корень"},
    {"∑", "сумма"},
    {"Δ", "дельта"},
    {"∞", "бесконечность"},
    {"½", "одна вторая"},
    {"¼", "одна четвёртая"},
    {"¾", "три четвёртых"},
    {"²", "в квадрате"},
    {"³", "в кубе"},
    {"•", "маркер"},
    {"↑", "стрелка вверх"},
    {"↓", "стрелка вниз"},
    {"→", "стрелка вправо"},
    {"←", "стрелка влево"},
    {"✓", "галочка"},
    {"✗", "крестик"},
    {"«", "кавычка-ёлочка открывающая"},
    {"»", "кавычка-ёлочка закрывающая"},
}};

Rect rect(const PopupRect& r) {
    return {r.x, r.y, r.width, r.height};
}

// A leading 4 gives 4, a leading 9 is held to 5, and an empty name or one without a leading digit
// gives 3.
std::size_t icon_count(std::string_view name) {
    if (name.empty() || name[0] < '0' || name[0] > '9') return MIN_ICONS;
    return std::clamp<std::size_t>(static_cast<std::size_t>(name[0] - '0'), MIN_ICONS, MAX_ICONS);
}

// State for drawing one pop-up in one pass. It holds references to the caller's app, pass and
// menu, so it must not outlive the gallery call; only choice leaves it.
struct Gallery {
    App& app;
    Pass& pass;
    const Menu& menu;
    PopupRect box;
    GalleryChoice choice;

    tavrinel_ui::widgets::Ui& ui() { return pass.ui; }

    // Registers menu row i for hits, paints its hover background and reports a click. Callers draw
    // the row's label or icons afterwards, otherwise the background would cover them.
    bool row(std::size_t i, std::string_view name) {
        auto& ia = ui().interaction;
        const Rect r = rect(menu_row_rect(box, i));
        // The menu kind is part of the id, so row 2 of one menu is not mistaken for row 2 of the
        // menu that replaces it.
        const Id id = Id::of("vz-popup").with(static_cast<long long>(menu.kind)).with(static_cast<long long>(i));
        const auto h = ia.hit_focusable(id, r, Cursor::Hand);
        ia.name(id, name);
        ia.set_role(id, Role::MenuItem);
        if (h.hovered) ui().painter.fill_rrect(r, 4, ui().color(colour::hover_soft));
        return h.clicked;
    }

    // Draws the text from x to the row's right edge; an x beyond that edge gives a width of 0
    // instead of a negative one.
    void label(float x, std::size_t i, std::string_view text) {
        const Rect r = rect(menu_row_rect(box, i));
        ui().painter.text_left({x, r.y, std::max(0.0f, r.x + r.w - x), r.h}, text, LABEL, ui().color(colour::text));
    }

    // The gallery rows open the gallery, the submenu rows their submenu, in
    // place of the menu; the others run.
    void cond_menu() {
        const auto& rows = cond::menu_rows();
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const bool clicked = row(i, rows[i].label);
            label(box.x + 16, i, rows[i].label);
            if (!clicked) continue;
            const auto a = rows[i].action;
            // For a submenu row the payload becomes the new menu's sub, which cond_submenu then
            // uses to fetch its items.
            if (a.tag == cond::TAG_COLOR_SCALE)
                choice.replace = Menu{MenuKind::ColorScales, 0, 0};
            else if (a.tag == cond::TAG_DATA_BAR)
                choice.replace = Menu{MenuKind::DataBars, 0, 0};
            else if (a.tag == cond::TAG_SUBMENU)
                choice.replace = Menu{MenuKind::CondSubmenu, a.payload, 0};
            else
                choice.action = a;
        }
    }

    void cond_submenu() {
        const auto items = cond::cond_sub_items(menu.sub);
        for (std::size_t i = 0; i < items.size(); ++i) {
            const auto& [text, action] = items[i];
            if (row(i, text)) choice.action = action;
            // The payload indexes ICON_ROWS, so a value out of range falls back to a plain text
            // row instead of reading past the end.
            if (action.tag != cond::TAG_ICON_SET || action.payload >= cond::ICON_ROWS.size()) {
                label(box.x + 16, i, text);
                continue;
            }
            const std::string_view set = cond::ICON_ROWS[action.payload].name;
            const std::size_t count = icon_count(set);
            const float top = rect(menu_row_rect(box, i)).y + 7;
            // Draws the icons from the highest index down: a set of three shows 2, 1, 0 from left
            // to right.
            for (std::size_t k = 0; k < count; ++k)
                cond::draw_icon(ui().painter, {box.x + 14 + ICON_STEP * static_cast<float>(k), top, ICON, ICON}, set,
                                static_cast<std::uint8_t>(count - 1 - k));
            // The text moves right with the icon count. For three icons the last ends at 60 and
            // the text starts at 66, both measured from the pop-up's left edge.
            label(box.x + 18 + ICON_STEP * static_cast<float>(count), i, text);
        }
    }

    // Draws either the colour scales or the data bars. The kind of command comes from what the
    // pick reports, not from the flag, and a pick with neither command leaves the choice
    // untouched.
    void tiles(bool scales) {
        const auto pick = cond_view::cond_gallery(ui(), box.x, box.y, scales);
        if (pick.command == cond_gallery::CMD_SCALE)
            choice.command = cmd::CondGallery{static_cast<std::uint8_t>(pick.index)};
        else if (pick.command == cond_gallery::CMD_BAR)
            choice.command = cmd::DataBar{static_cast<std::uint8_t>(pick.index)};
    }

    void table_styles() {
        auto& ia = ui().interaction;
        auto& p = ui().painter;
        p.text_left({box.x + 12, box.y + 6, box.width - 24, 22}, "Стили таблиц", TextStyle{11, Weight::SemiBold},
                    ui().color(colour::text_muted));
        const auto table = app.table_at_cursor();
        for (std::size_t k = 0; k < TABLE_GALLERY.size(); ++k) {
            // Four tiles to a row: tile 5 falls in column 1 of row 1, at x + 86 and y + 90.
            const Rect r{box.x + 10 + 76 * static_cast<float>(k % 4), box.y + 30 + 60 * static_cast<float>(k / 4), 70,
                         54};
            const Id id = Id::of("vz-table-style").with(static_cast<long long>(k));
            const auto h = ia.hit_focusable(id, r, Cursor::Hand);
            ia.name(id, "Стиль таблицы: " + std::string(TABLE_GALLERY[k].label));
            ia.set_role(id, Role::MenuItem);
            // The tile of the current table's style keeps its accent even under the pointer,
            // because this test comes before the hover one.
            if (table && table->style == TABLE_GALLERY[k].style)
                p.fill_rrect(r, 4, ui().color(colour::accent_soft));
            else if (h.hovered)
                p.fill_rrect(r, 4, ui().color(colour::hover_soft));
            const auto look = tables::table_look(TABLE_GALLERY[k].style);
            // A small picture of a table: the header fill, then banded and white rows in turn.
            const std::uint32_t bands[] = {look.header_fill, look.band_fill, 0xFFFFFF, look.band_fill, 0xFFFFFF};
            for (std::size_t b = 0; b < 5; ++b)
                p.fill_rect({r.x + 8, r.y + 8 + BAND_STEP * static_cast<float>(b), 54, BAND_H},
                            cond::painter_color(bands[b]));
            p.stroke_rrect({r.x + 8, r.y + 8, 54, 38}, 0, 1, ui().color(colour::border));
            // The work is stored and not run here, so the table does not change while the pop-up
            // is being drawn. The style is captured by value because this Gallery is gone by the
            // time the choice is used.
            if (h.clicked) choice.act = [style = TABLE_GALLERY[k].style](App& a) { tell(a, a.format_as_table(style)); };
        }
        // Two rows of tiles end at 144 px, above this divider at 156; a third row would reach 204
        // and run into the toggles.
        p.fill_rect({box.x + 8, box.y + 156, box.width - 16, 1}, ui().color(colour::border));
        // A toggle's label names what the click will do, so it offers to switch off what is now
        // on. The order must match the tests on i below.
        const std::string_view labels[] = {
            table && table->row_stripes ? "Полосы строк: выключить" : "Полосы строк: включить",
            table && table->totals_row ? "Строка итогов: выключить" : "Строка итогов: включить",
            "Преобразовать в диапазон",
        };
        for (std::size_t i = 0; i < 3; ++i) {
            const Rect r{box.x + 4, box.y + 162 + MENU_ROW * static_cast<float>(i), box.width - 8, MENU_ROW};
            const TextStyle style{12, Weight::Regular};
            // Without a table the toggles are inert.
            if (!table) {
                p.text_left({box.x + 16, r.y, r.w - 12, r.h}, labels[i], style, ui().color(colour::text_muted));
                continue;
            }
            const Id id = Id::of("vz-table-toggle").with(static_cast<long long>(i));
            const auto h = ia.hit_focusable(id, r, Cursor::Hand);
            ia.name(id, labels[i]);
            ia.set_role(id, Role::MenuItem);
            if (h.hovered) p.fill_rrect(r, 4, ui().color(colour::hover_soft));
            p.text_left({box.x + 16, r.y, r.w - 12, r.h}, labels[i], style, ui().color(colour::text));
            if (!h.clicked) continue;
            if (i == 0)
                choice.act = [](App& a) {
                    // This call returns an optional error and no success text, so it cannot go
                    // through tell and supplies its own notice.
                    if (auto failed = a.toggle_table_stripes())
                        a.say(std::move(*failed), true);
                    else
                        a.say(std::string(STRIPES_SWITCHED_TEXT), false);
                };
            else if (i == 1)
                choice.act = [](App& a) { tell(a, a.toggle_table_totals()); };
            else
                choice.act = [](App& a) { tell(a, a.convert_table_to_range()); };
        }
    }

    void symbols() {
        auto& ia = ui().interaction;
        auto& p = ui().painter;
        for (std::size_t k = 0; k < SYMBOLS.size(); ++k) {
            // Tiles of 34 px are placed 36 px apart: symbol 10 falls in column 2 of row 1, at x +
            // 80 and y + 44.
            const Rect r{box.x + 8 + 36 * static_cast<float>(k % 8), box.y + 8 + 36 * static_cast<float>(k / 8), 34,
                         34};
            const Id id = Id::of("vz-symbol").with(static_cast<long long>(k));
            const auto h = ia.hit_focusable(id, r, Cursor::Hand);
            ia.name(id, "Символ: " + std::string(SYMBOLS[k].name));
            ia.set_role(id, Role::MenuItem);
            if (h.hovered) p.fill_rrect(r, 4, ui().color(colour::hover_soft));
            p.stroke_rrect(r, 4, 1, ui().color(colour::border));
            p.text_center(r, SYMBOLS[k].glyph, TextStyle{15, Weight::Regular}, ui().color(colour::text));
            // The glyph is a view of a string literal, so it stays valid after the pop-up is gone.
            if (h.clicked) choice.command = cmd::TypeText{SYMBOLS[k].glyph};
        }
    }

    // Each tile previews its style by applying it to a blank cell style. The same k picks the
    // name, the style, the rectangle and the command, so these must share one order.
    void cell_styles_gallery() {
        auto& ia = ui().interaction;
        auto& p = ui().painter;
        for (std::size_t k = 0; k < cell_styles::NAMES.size(); ++k) {
            book::CellStyle style;
            cell_styles::apply_cell_style(k, style);
            const Rect r = rect(cell_style_rect(box, k));
            const Id id = Id::of("vz-cell-style").with(static_cast<long long>(k));
            const auto h = ia.hit_focusable(id, r, Cursor::Hand);
            const std::string name(cell_styles::NAMES[k]);
            ia.name(id, "Стиль: " + name);
            ia.set_role(id, Role::MenuItem);
            // The layers go from back to front: fill, borders, name, outline. A style without a
            // fill previews on white.
            p.fill_rect(r, cond::painter_color(style.fill.value_or(0xFFFFFF)));
            draw_borders(p, r.x, r.y, r.w, r.h, style, ui().theme);
            const TextStyle font{cell_style_text_px(style.size),
                                 style.bold ? Weight::SemiBold : Weight::Regular,
                                 mono_font(style.font) ? Family::Mono : Family::Ui,
                                 style.italic,
                                 style.underline,
                                 style.strike};
            // A style with a large font can make its name wider or taller than the tile, so the
            // text is clipped to it.
            ui().push_clip(r);
            p.text_left({r.x + 6, r.y, r.w - 6, r.h}, name, font,
                        cond::painter_color(style.color.value_or(DEFAULT_INK)));
            ui().pop_clip();
            // Hover changes only the outline, since a hover fill would hide the colours being
            // previewed.
            p.stroke_rrect(r, 0, 1, ui().color(h.hovered ? colour::accent : colour::border));
            if (h.clicked) choice.command = cmd::ApplyCellStyle{k};
        }
    }
};

}  // namespace

// Lists the same eight kinds that gallery handles below. A kind added to one switch must be added
// to the other, or its pop-up is either not recognised as a gallery or comes out empty.
bool is_gallery(MenuKind kind) {
    switch (kind) {
        case MenuKind::ConditionalFormat:
        case MenuKind::CondSubmenu:
        case MenuKind::ColorScales:
        case MenuKind::DataBars:
        case MenuKind::CellStyles:
        case MenuKind::Symbols:
        case MenuKind::TableStyles:
        case MenuKind::FunctionLibrary:
            return true;
        default:
            return false;
    }
}

// Tiles of 118 by 34 px stand four to a row with 6 px gaps: style 5 is placed at x + 132 and y +
// 48.
PopupRect cell_style_rect(const PopupRect& popup, std::size_t k) {
    return {popup.x + 8 + 124 * static_cast<float>(k % 4), popup.y + 8 + 40 * static_cast<float>(k / 4), 118, 34};
}

// Takes hundredths of a point: 1100 gives 11.05 px and 1400 about 14.06 px. Zero stands for no
// size of its own and gives the default.
float cell_style_text_px(std::uint32_t hundredths) {
    if (hundredths == 0) return DEFAULT_TEXT_PX;
    return static_cast<float>(hundredths) / 100 * POINT_PX;
}

GalleryChoice gallery(App& app, Pass& pass, const Menu& menu, const PopupRect& box) {
    Gallery g{app, pass, menu, box, {}};
    switch (menu.kind) {
        case MenuKind::ConditionalFormat:
            g.cond_menu();
            break;
        case MenuKind::CondSubmenu:
            g.cond_submenu();
            break;
        case MenuKind::ColorScales:
            g.tiles(true);
            break;
        case MenuKind::DataBars:
            g.tiles(false);
            break;
        case MenuKind::CellStyles:
            g.cell_styles_gallery();
            break;
        case MenuKind::Symbols:
            g.symbols();
            break;
        case MenuKind::TableStyles:
            g.table_styles();
            break;
        case MenuKind::FunctionLibrary:
            // The only branch that bypasses the Gallery methods: the returned optional becomes the
            // command directly and is empty when no function was clicked.
            g.choice.command = function_library(app, pass, menu, box);
            break;
        default:
            break;
    }
    // The explicit move is needed because a member of a local object is not moved implicitly on
    // return; without it the choice would be copied.
    return std::move(g.choice);
}

}  // namespace tavrinel_vizaza::app::format
