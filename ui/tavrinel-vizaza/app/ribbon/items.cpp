/*
 * Draws the controls of one ribbon group from the command table, runs what is clicked and decides
 * which controls look pressed. items() finds the group and passes each item to a Drawer, whose
 * methods return the x where the next item starts. Each drawn control is also appended to
 * app.ribbon_targets, and the order there matters, because the merge button's arrow is placed from
 * the record just before it. Clicks go through press(), which settles the pop-up state before the
 * command runs. checked() reads the pressed state from the app on each call, so the drawing keeps
 * no state of its own between frames.
 */
#include <algorithm>
#include <cmath>

#include "tavrinel-vizaza/app/ribbon/ribbon.h"
#include "tavrinel-vizaza/app/ribbon/table.h"

namespace tavrinel_vizaza::app::ribbon {

namespace {

using tavrinel_ui::color::Color;
using tavrinel_ui::geom::Rect;
using tavrinel_ui::text::TextStyle;
using tavrinel_ui::text::Weight;
using tavrinel_ui::ui::Cursor;
using tavrinel_ui::ui::Hit;
using tavrinel_ui::widgets::Ui;

// The three rows of small controls within a group.
constexpr float ROW_STEP = 24;
// Together with the step this puts the rows 2, 26 and 50 below the top of the group.
constexpr float ROW_TOP = 2;
constexpr float LARGE_HEIGHT = 64;
constexpr float FONT_GROUP_WIDTH = 232;

// The id is made of positions in the table, so it is the same in each frame, but moving an item in
// the table gives it another id.
Id item_id(std::size_t tab, std::size_t group, std::size_t item) {
    return Id::of("vz-ribbon")
        .with(static_cast<long long>(tab))
        .with(static_cast<long long>(group))
        .with(static_cast<long long>(item));
}

// The fixed groups' controls are numbered within their group.
Id fixed_id(Kind kind, std::size_t control) {
    // Any kind other than Font and Alignment gets the number key. The id holds neither tab nor
    // group, so two groups of the same kind drawn in one frame would share their ids.
    const char* key = kind == Kind::Font        ? "vz-ribbon-font"
                      : kind == Kind::Alignment ? "vz-ribbon-align"
                                                : "vz-ribbon-number";
    return Id::of(key).with(static_cast<long long>(control));
}

// Lives for one call of items() and works through references, so app and pass must outlast it.
struct Drawer {
    App& app;
    Pass& pass;
    Ui& ui;

    // Records where a control was drawn and under what name. The list is only appended to here;
    // emptying it is left to the caller.
    void target(Id id, std::string name, const Rect& r) {
        app.ribbon_targets.push_back({id, std::move(name), {r.x, r.y, r.w, r.h}});
    }

    // True when the command opens the pop-up that is showing now; a command of any other type
    // gives false.
    bool open(const Cmd& command) const {
        const auto* m = std::get_if<cmd::RibbonMenu>(&command);
        return m && app.ribbon_popup && *app.ribbon_popup == m->menu;
    }

    // A pop-up opener shows its pop-up, or closes it when it is open; the
    // pop-up is placed under the control that opened it.
    void press(const Cmd& command, Id id, const std::string& name, const Rect& r) {
        if (const auto* m = std::get_if<cmd::RibbonMenu>(&command)) {
            // Runs before the opener is set, because its result decides whether there is an opener
            // to record or one to clear.
            format::open_or_close(app.ribbon_popup, m->menu);
            if (app.ribbon_popup)
                app.popup_opener = App::PopupOpener{m->menu, {id, name, {r.x, r.y, r.w, r.h}}};
            else
                app.popup_opener.reset();
        }
        // The command is run in both cases, for pop-up openers too.
        app.run(command, pass.requests);
    }

    // Pins the format painter. If no brush is active yet it is started first; brush_keep is then
    // set on the running brush.
    void painter_double_click() {
        if (!app.brush) {
            app.run(cmd::FormatPainter{}, pass.requests);
            if (!app.brush) return;  // its own notice says why
        }
        app.brush_keep = true;
        app.say(std::string(PAINTER_PINNED), false);
    }

    // Draws a large button and returns the x for the next item, 4 past its right edge.
    float large(const Item& item, Id id, float x, float top) {
        const bool popup = item.kind == Kind::Menu || item.kind == Kind::Split;
        // A split button's own command is not a pop-up, so it is compared with current_menu, which
        // items() must have set for this item. A menu button is judged by its command.
        const bool is_open = item.kind == Kind::Split ? app.ribbon_popup == current_menu : open(item.command);
        const bool on = is_open || (item.kind == Kind::Large && checked(app, item.command));
        const auto s = ui.large_button(id, x, top, LARGE_HEIGHT, item.label, item.glyph.empty() ? item.icon : "", popup,
                                       on, false);
        const Rect r{x, top, s.width, LARGE_HEIGHT};
        large_glyph(ui, r, item.label, item.glyph, ui.color(colour::brand));
        std::string name(item.label);
        if (item.kind == Kind::Menu) name += MENU_SUFFIX;
        ui.interaction.name(id, name);
        target(id, name, r);
        // The lower part of a split button is a control of its own with its own id and target. It
        // starts at 35.2 and is 28.8 high, which ends exactly at the button's 64.
        if (item.kind == Kind::Split) {
            const Id arrow = id.with(1);
            const Rect part{x, top + 35.2f, s.width, 28.8f};
            const Hit a = ui.interaction.hit_focusable(arrow, part, Cursor::Hand);
            const std::string arrow_name = std::string(item.label) + std::string(OPTIONS_SUFFIX);
            ui.interaction.name(arrow, arrow_name);
            target(arrow, arrow_name, part);
            if (a.hovered || s.hit.hovered)
                ui.painter.fill_rect({x + 4, top + 35.2f, s.width - 8, 1}, ui.color(colour::border));
            // The arrow opens the item's pop-up, while a click on the button itself runs the
            // item's command.
            if (a.clicked) press(cmd::RibbonMenu{current_menu}, arrow, arrow_name, part);
        }
        if (s.hit.clicked) press(item.command, id, name, r);
        return x + s.width + 4;
    }

    format::Menu current_menu{};  // the pop-up of the item being drawn

    // Stacks small buttons 24 apart. The column is as wide as its widest button, and the next item
    // starts 4 past that.
    float column(const Item& item, Id id, float x, float top) {
        float widest = 0;
        for (std::size_t i = 0; i < item.controls.size(); ++i) {
            const Control& c = item.controls[i];
            const bool menu = std::holds_alternative<cmd::RibbonMenu>(c.command);
            const Id bid = id.with(static_cast<long long>(i));
            const float y = top + ROW_TOP + ROW_STEP * static_cast<float>(i);
            const bool on = menu ? open(c.command) : checked(app, c.command);
            const auto s = ui.small_button(bid, x, y, c.label, c.icon, menu, on);
            std::string name(c.label);
            if (menu) name += MENU_SUFFIX;
            ui.interaction.name(bid, name);
            target(bid, name, {x, y, s.width, 22});
            widest = std::max(widest, s.width);
            // Tested before the plain click, so that a double click on the format painter does not
            // also run its command through press().
            if (std::holds_alternative<cmd::FormatPainter>(c.command) && s.hit.double_clicked)
                painter_double_click();
            else if (s.hit.clicked)
                press(c.command, bid, name, {x, y, s.width, 22});
        }
        return x + widest + 4;
    }

    // Paints the face of a square or arrow control. The first match wins: an icon, then the small
    // arrow, the two font size signs, any other glyph, and last the drawn vertical alignment box.
    // An arrow without an icon stays blank.
    void glyph_or_icon(const Control& c, const Rect& r, bool on) {
        const Color ink = ui.color(on ? colour::brand : colour::text_secondary);
        if (!c.icon.empty() && c.face != Face::Arrow) {
            ui.painter.icon(c.icon, r.x + r.w / 2, r.y + r.h / 2, 16, ink);
        } else if (c.face == Face::Arrow) {
            if (!c.icon.empty()) ui.painter.icon(c.icon, r.x + r.w / 2, r.y + r.h / 2, 10, ink);
        } else if (c.glyph == "A+" || c.glyph == "A−") {
            // The letter is larger for growing, 14 against 11.5, and the sign is set a little
            // higher beside it.
            const bool grow = c.glyph == "A+";
            ui.painter.text(r.x + 6, r.y + 3, "A", {grow ? 14.0f : 11.5f, Weight::Regular}, ink);
            ui.painter.text(r.x + 16, r.y + 1, grow ? "+" : "−", {9, Weight::Regular}, ink);
        } else if (!c.glyph.empty()) {
            const TextStyle style{c.glyph == "S" ? 14.0f : 11.0f, c.glyph == "S" ? Weight::SemiBold : Weight::Regular};
            ui.painter.text_center(r, c.glyph, style, ink);
        } else if (const auto* v = std::get_if<cmd::AlignVertical>(&c.command)) {
            // A box with two short bars at its top, middle or bottom.
            const Rect b{r.x + (r.w - 14) / 2, r.y + 4, 14, 14};
            ui.painter.stroke_rrect(b, 2, 1, ink);
            // Alignment 1 puts the bars at the top, 2 in the middle and any other value at the
            // bottom. The second bar lies 2 below the first.
            const float at = v->alignment == 1 ? b.y + 3 : v->alignment == 2 ? b.y + 6 : b.y + 9;
            ui.painter.fill_rect({b.x + 3, at, 8, 1}, ink);
            ui.painter.fill_rect({b.x + 3, at + 2, 6, 1}, ink);
        }
    }

    // Draws a font, alignment or number group. The controls do not flow: each one stands at its
    // own offset and row from the table, and the group's width is worked out separately.
    float fixed_group(const Item& item, float x, float top) {
        float right = x;
        if (item.kind == Kind::Font) right = x + FONT_GROUP_WIDTH;
        const float wrap_w = ui.small_button_width("Перенести текст", false, false);
        const float merge_w = ui.small_button_width("Объединить и в центр", false, true);
        // The width is the larger of two rows: the wrap button, taken as at least 56, plus 90, or
        // the merge button. With a wrap button of 130 and a merge button of 170 that is 220.
        if (item.kind == Kind::Alignment) right = x + std::max(std::max(wrap_w, 56.0f) + 90, merge_w);
        if (item.kind == Kind::Number)
            right = x + std::max({ui.small_button_width("Формат числа", false, true), 102.0f, 104.0f});
        for (std::size_t i = 0; i < item.controls.size(); ++i) {
            const Control& c = item.controls[i];
            const Id id = fixed_id(item.kind, i);
            const float y = top + ROW_TOP + ROW_STEP * c.row;
            const float cx = x + c.dx;
            const bool menu = std::holds_alternative<cmd::RibbonMenu>(c.command);
            const bool on = menu ? open(c.command) : checked(app, c.command);
            std::string name(c.label);
            Hit h;
            Rect r{cx, y, c.width, 22};
            switch (c.face) {
                case Face::Combo: {
                    // The label decides what is shown: "Шрифт" gives the font name, and any other
                    // combo gives the font size.
                    const std::string shown =
                        c.label == "Шрифт" ? std::string(font_name_text(app)) : font_size_text(app.active_style.size);
                    h = ui.combo(id, r, shown, tavrinel_ui::text::Family::Ui, on);
                    name += " " + shown;
                    break;
                }
                case Face::Small: {
                    const auto s = ui.small_button(id, cx, y, c.label, c.icon, menu, on);
                    h = s.hit;
                    // The button is as wide as its text needs, so the measured width replaces the
                    // table's for the target and the pop-up.
                    r.w = s.width;
                    if (menu) name += MENU_SUFFIX;
                    break;
                }
                case Face::SplitMain:
                    if (item.kind == Kind::Alignment) {
                        // The merge button: its right part opens the merge menu.
                        const Cmd arrow = item.controls[i + 1].command;
                        // Looks pressed when its command is on, when the arrow's menu is open or
                        // when the active cell lies in a merge.
                        const auto s = ui.small_button(id, cx, y, c.glyph, {}, true, on || open(arrow) || in_merge());
                        h = s.hit;
                        r.w = s.width;
                        break;
                    }
                    [[fallthrough]];
                case Face::Square:
                case Face::Arrow: {
                    if (item.kind == Kind::Alignment && c.face == Face::Arrow) {
                        // The arrow lies inside the right end of the button recorded last, so
                        // nothing may be recorded between the two. With that button at 100, 170
                        // wide, and an arrow 18 wide, the arrow starts at 252.
                        const Rect& main =
                            app.ribbon_targets.back().rect.width > 0
                                ? Rect{app.ribbon_targets.back().rect.x, y, app.ribbon_targets.back().rect.width, 22}
                                : r;
                        r = {main.x + main.w - c.width, y, c.width, 22};
                    }
                    h = ui.interaction.hit_focusable(id, r, Cursor::Hand);
                    if (c.face == Face::Arrow) name += MENU_SUFFIX;
                    // The merge arrow gets a hit area but no paint of its own, since the small
                    // button below it was already drawn with a menu mark.
                    if (!(item.kind == Kind::Alignment && c.face == Face::Arrow)) {
                        if (on)
                            ui.painter.fill_rrect(r, 4, ui.color(colour::accent_soft));
                        else if (h.hovered)
                            ui.painter.fill_rrect(r, 4, ui.color(colour::surface_alt));
                        glyph_or_icon(c, r, on);
                        colour_bar(c, r);
                    }
                    break;
                }
            }
            ui.interaction.name(id, name);
            target(id, name, r);
            // Uses r as the cases above left it, so a pop-up is placed under the real button and
            // not under the table's rectangle.
            if (h.clicked) press(c.command, id, name, r);
        }
        return right + 4;
    }

    // The fill and text colour buttons show the colour they apply.
    void colour_bar(const Control& c, const Rect& r) {
        std::optional<std::uint32_t> rgb;
        if (std::holds_alternative<cmd::FillColor>(c.command)) rgb = app.fill_color;
        if (std::holds_alternative<cmd::FontColor>(c.command)) rgb = app.font_color;
        // Other commands, and a colour that is not set, get no bar.
        if (!rgb) return;
        // The number holds red, green and blue from the high byte down: 0xFFC000 gives 255, 192
        // and 0. The cast keeps the low 8 bits of each shift.
        const Color col{static_cast<std::uint8_t>(*rgb >> 16), static_cast<std::uint8_t>(*rgb >> 8),
                        static_cast<std::uint8_t>(*rgb), 255};
        ui.painter.fill_rect({r.x + 6, r.y + r.h - 5, r.w - 12, 3}, col);
    }

    bool in_merge() const {
        const Cell at = app.active_cell();
        return app.merge_at(at.row, at.col).has_value();
    }
};

}  // namespace

// Draws the items of one group from x to the right and returns where the last one ends. A tab or
// group number outside the table draws nothing and gives x back.
float items(App& app, Pass& pass, std::size_t tab, std::size_t group, float x, float top) {
    const auto& table = tabs();
    if (tab >= table.size() || group >= table[tab].groups.size()) return x;
    Drawer d{app, pass, pass.ui};
    const auto& g = table[tab].groups[group];
    for (std::size_t i = 0; i < g.items.size(); ++i) {
        const Item& item = g.items[i];
        const Id id = item_id(tab, group, i);
        // Set before the item is drawn, because large() compares it with the open pop-up and opens
        // it from the arrow.
        d.current_menu = popup_of(item.menu);
        switch (item.kind) {
            case Kind::Large:
            case Kind::Menu:
            case Kind::Split:
                x = d.large(item, id, x, top);
                break;
            case Kind::Column:
                x = item.controls.empty() ? x + 4 : d.column(item, id, x, top);
                break;
            case Kind::Font:
            case Kind::Alignment:
            case Kind::Number:
                x = d.fixed_group(item, x, top);
                break;
        }
    }
    // Each item adds a gap of 4 behind it; the last one is taken off again.
    return x - 4;
}

// Turns hundredths of a point into the text of the size box, with a decimal comma: 1200 gives
// "12", 1050 gives "10,5" and 1125 is rounded to "11,3". 0 stands for no size of its own and shows
// 11.
std::string font_size_text(std::uint32_t hundredths) {
    if (hundredths == 0) return "11";
    const double points = hundredths / 100.0;
    const double whole = std::round(points);
    if (std::abs(points - whole) < 0.01) return std::to_string(static_cast<long long>(whole));
    // Rounded to whole tenths first, so the digits before and after the comma come from the same
    // number.
    const long long tenths = std::llround(points * 10);
    return std::to_string(tenths / 10) + "," + std::to_string(tenths % 10);
}

// The view may point into the active style, so it must not be kept beyond a change of that style.
std::string_view font_name_text(const App& app) {
    // The first family is the workbook's default font, kept as no name.
    return app.active_style.font.empty() ? FONT_FAMILIES[0] : std::string_view(app.active_style.font);
}

// Tells whether a control looks pressed. Commands that carry a value are compared with it, so of
// several alignment buttons the one with the current alignment lights up. A command type without a
// branch here is never pressed, so a new toggle needs its own.
bool checked(const App& app, const Cmd& command) {
    const auto& s = app.active_style;
    const std::uint32_t sheet = app.active_sheet;
    // A sheet without a record counts as having no frozen rows or columns. With one row frozen,
    // FreezePanes is on for any freeze, while FreezeAt is on only for exactly 1 row and 0 columns.
    const auto freeze = sheet < app.freezes.size() ? app.freezes[sheet] : std::pair<std::uint32_t, std::uint32_t>{};
    return std::visit(
        [&](const auto& c) -> bool {
            using C = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<C, cmd::Bold>)
                return s.bold;
            else if constexpr (std::is_same_v<C, cmd::Italic>)
                return s.italic;
            else if constexpr (std::is_same_v<C, cmd::Underline>)
                return s.underline;
            else if constexpr (std::is_same_v<C, cmd::Strikethrough>)
                return s.strike;
            else if constexpr (std::is_same_v<C, cmd::WrapText>)
                return s.wrap;
            else if constexpr (std::is_same_v<C, cmd::AlignHorizontal>)
                return s.h_align == c.alignment;
            else if constexpr (std::is_same_v<C, cmd::AlignVertical>)
                return s.v_align == c.alignment;
            else if constexpr (std::is_same_v<C, cmd::MergeCenter>) {
                const Cell at = app.active_cell();
                return app.merge_at(at.row, at.col).has_value();
            } else if constexpr (std::is_same_v<C, cmd::NumberFormat>) {
                const auto r = app.selection();
                // One cell speaks for the whole selection. Taking the smaller row and column finds
                // the top left cell whichever way round the corners are.
                return app.book.format(sheet, std::min(r.first_row, r.last_row), std::min(r.first_col, r.last_col)) ==
                       c.text;
            } else if constexpr (std::is_same_v<C, cmd::SetTheme>)
                return app.theme == c.value;
            else if constexpr (std::is_same_v<C, cmd::Gridlines>)
                return app.show_gridlines();
            else if constexpr (std::is_same_v<C, cmd::FocusCell>)
                return app.focus_cell;
            else if constexpr (std::is_same_v<C, cmd::Split>)
                return app.split.has_value();
            else if constexpr (std::is_same_v<C, cmd::Headings>)
                return app.show_headings;
            else if constexpr (std::is_same_v<C, cmd::FileView>)
                return app.file_view;
            else if constexpr (std::is_same_v<C, cmd::FormatPainter>)
                return app.brush.has_value();
            else if constexpr (std::is_same_v<C, cmd::Filter>)
                return sheet < app.filters.size() && app.filters[sheet].has_value();
            else if constexpr (std::is_same_v<C, cmd::FreezePanes>)
                return freeze.first > 0 || freeze.second > 0;
            else if constexpr (std::is_same_v<C, cmd::FreezeAt>)
                return freeze.first == c.rows && freeze.second == c.columns;
            else if constexpr (std::is_same_v<C, cmd::PageBreaks>)
                return app.show_page_breaks;
            else if constexpr (std::is_same_v<C, cmd::PageLayoutView>)
                return app.page_layout_view;
            else if constexpr (std::is_same_v<C, cmd::PageBreakPreview>)
                return app.page_break_preview;
            else if constexpr (std::is_same_v<C, cmd::ShowFormulas>)
                return app.show_formulas;
            else if constexpr (std::is_same_v<C, cmd::ShowAllNotes>)
                return app.show_all_notes;
            else if constexpr (std::is_same_v<C, cmd::FormulaBar>)
                return app.show_formula_bar;
            else
                return false;
        },
        static_cast<const cmd::Variant&>(command));
}

}  // namespace tavrinel_vizaza::app::ribbon
