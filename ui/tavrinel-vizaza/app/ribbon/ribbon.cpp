/*
 * Draws the ribbon band afresh on each call and handles its clicks in the same pass. The tab strip
 * runs first, so a press there already decides which panel, or none, is laid out below it. Widths
 * measured while a group is drawn in full are kept in app.ribbon_widths, and fit reads them to
 * choose which groups fold to one button. A folded group's button fills app.ribbon_menu, from
 * which the pop-up draws the same controls through items. A peeking ribbon and that pop-up go
 * through overlays, which has to run after the grid to cover it.
 */
#include "tavrinel-vizaza/app/ribbon/ribbon.h"

#include <algorithm>
#include <cmath>

#include "tavrinel-vizaza/app/head.h"
#include "tavrinel-vizaza/app/ribbon/table.h"

namespace tavrinel_vizaza::app::ribbon {

namespace {

namespace key = tavrinel_platform::key;
using tavrinel_ui::color::Color;
using tavrinel_ui::geom::Rect;
using tavrinel_ui::text::TextStyle;
using tavrinel_ui::text::Weight;
using tavrinel_ui::ui::Cursor;
using tavrinel_ui::widgets::Ui;

// Group titles and button labels are measured and drawn with this one style, so changing it also
// moves the widths at which groups fold.
constexpr TextStyle LABEL{11, Weight::Regular};
constexpr TextStyle TAB{13, Weight::Regular};
constexpr TextStyle TAB_SELECTED{13, Weight::SemiBold};
constexpr TextStyle FILE_TEXT{13, Weight::Medium};

// Packs both indexes into one map key, the tab in the high byte: tab 2, group 3 gives 515. Keys
// stay distinct while both numbers are below 256.
std::uint16_t width_key(std::size_t tab, std::size_t group) {
    return static_cast<std::uint16_t>(tab * 256 + group);
}

// Clamps the stored index to the last tab, so a value past the end still picks a valid row of
// tabs().
std::size_t shown_tab(const App& app) {
    return std::min<std::size_t>(app.ribbon_tab, TAB_COUNT - 1);
}

Box box(const Rect& r) {
    return {r.x, r.y, r.w, r.h};
}

// Appends in drawing order. draw empties the list first, so it describes the latest drawing of the
// band.
void note_target(App& app, Id id, std::string name, const Rect& r) {
    app.ribbon_targets.push_back({id, std::move(name), box(r)});
}

// The File button's fill while hovered: each channel divided by 1.08.
Color hovered(Color c) {
    // Rounds to nearest, so 255 becomes 236 and 0 stays 0; alpha is kept by the caller's return.
    const auto dim = [](std::uint8_t v) {
        return static_cast<std::uint8_t>(std::clamp(std::lround(v / 1.08), 0L, 255L));
    };
    return {dim(c.r), dim(c.g), dim(c.b), c.a};
}

// Lays the tabs out from left to right, each as wide as its own text plus 24, and gives back the x
// after the last one. It changes ribbon_tab, ribbon_popped and ribbon_collapsed as it goes, so
// state read after this call may differ from before it.
float tab_strip(App& app, Pass& pass, const Rect& band) {
    Ui& ui = pass.ui;
    auto& ia = ui.interaction;
    const float file_w = ui.text_width("Файл", FILE_TEXT) + 28;
    const Rect file{band.x + 10, band.y + 4, file_w, 26};
    const auto fh = ia.hit_focusable(file_id(), file, Cursor::Hand);
    ia.name(file_id(), "Файл");
    note_target(app, file_id(), "Файл", file);
    const Color brand = ui.color(colour::brand);
    ui.painter.fill_rrect(file, 6, fh.hovered ? hovered(brand) : brand);
    ui.painter.text_center(file, "Файл", FILE_TEXT, {255, 255, 255, 255});
    if (fh.clicked) app.run(cmd::FileView{}, pass.requests);

    float x = file.x + file_w + 10;
    const auto& table = tabs();
    for (std::size_t t = 0; t < table.size(); ++t) {
        const bool selected = t == shown_tab(app);
        // Measured in the style it is drawn in: the heavier selected text can be wider, which
        // shifts the tabs to its right.
        const TextStyle& style = selected ? TAB_SELECTED : TAB;
        const float w = ui.text_width(table[t].name, style) + 24;
        const Rect r{x, band.y, w, STRIP_HEIGHT};
        const Id id = tab_id(t);
        const auto h = ia.hit_focusable(id, r, Cursor::Hand);
        ia.name(id, table[t].name);
        ia.set_role(id, static_cast<tavrinel_ui::ui::Role>(1));
        note_target(app, id, std::string(table[t].name), r);
        if (!selected && h.hovered) ui.painter.fill_rrect({x, band.y + 4, w, 30}, 6, ui.color(colour::hover_soft));
        ui.painter.text_center({x, band.y + 2, w, STRIP_HEIGHT - 2}, table[t].name, style,
                               ui.color(selected ? colour::text : colour::text_secondary));
        if (selected) ui.painter.fill_rrect({x + 10, band.y + 32, w - 20, 2}, 1, brand);
        // A peek that starts here draws the ribbon again after the grid,
        // where this press must not count twice.
        if (h.clicked || h.double_clicked) ia.clicked.reset(), ia.double_clicked.reset();
        if (h.double_clicked) {
            // The click before it already chose this tab.
            app.ribbon_collapsed = !app.ribbon_collapsed;
            app.ribbon_popped = false;
        } else if (h.clicked) {
            // With the ribbon collapsed, a click on the current tab toggles the peek, while
            // another tab opens it or keeps it open. With tab 2 peeking, a click on 2 closes and a
            // click on 3 stays open. This must compare before ribbon_tab is overwritten below.
            if (app.ribbon_collapsed) app.ribbon_popped = !app.ribbon_popped || t != app.ribbon_tab;
            // An open group pop-up belongs to the tab being left, and its group index would mean
            // another group on the new one.
            if (t != app.ribbon_tab) app.ribbon_menu.reset();
            app.ribbon_tab = static_cast<std::uint8_t>(t);
        }
        x += w + 2;
    }

    const Id collapse = Id::of("vz-ribbon-collapse");
    const float cx = band.x + band.w - 22, cy = band.y + 18;
    const auto ch =
        ui.icon_button(collapse, cx, cy, 24, app.ribbon_collapsed ? "chevron-down" : "chevron-up", 14, false);
    ia.name(collapse, app.ribbon_collapsed ? "Закрепить ленту" : "Свернуть ленту");
    if (ch.clicked) app.run(cmd::CollapseRibbon{}, pass.requests);
    return x;
}

// Centres the button in the slot. The slot comes from collapsed_slot plus 10, which is at least
// the button's width, so the button keeps 5 or more on both sides.
void collapsed_group(App& app, Pass& pass, std::size_t tab, std::size_t group, float x, float top, float slot,
                     float panel_bottom) {
    Ui& ui = pass.ui;
    const Group& g = tabs()[tab].groups[group];
    const float bw = ui.large_button_width(g.label, true);
    const float bx = x + (slot - bw) / 2;
    const bool open = app.ribbon_menu && app.ribbon_menu->tab == tab && app.ribbon_menu->group == group;
    const Id id = group_id(tab, group);
    const auto s = ui.large_button(id, bx, top, 64, g.label, g.icon, true, open, false);
    const std::string name = std::string(g.label) + std::string(GROUP_SUFFIX);
    ui.interaction.name(id, name);
    note_target(app, id, name, {bx, top, s.width, 64});
    if (s.hit.clicked) {
        app.ribbon_popup.reset();
        // The button's left edge and the panel's bottom are stored as the anchor from which
        // group_popup places itself.
        app.ribbon_menu =
            App::RibbonMenu{static_cast<std::uint8_t>(tab), static_cast<std::uint8_t>(group), bx, panel_bottom};
    }
}

}  // namespace

Id file_id() {
    return Id::of("vz-ribbon-file");
}
Id tab_id(std::size_t tab) {
    return Id::of("vz-ribbon-tab").with(static_cast<long long>(tab));
}
// The tab goes in as well as the group, because group numbers start from 0 again on each tab.
Id group_id(std::size_t tab, std::size_t group) {
    return Id::of("vz-ribbon-group").with(static_cast<long long>(tab)).with(static_cast<long long>(group));
}

// Takes the widest wrapped line plus 12, or just 12 for a label with no lines, but no less than
// the large button needs. fit and draw both call it, so a change here affects the folding decision
// and the layout alike.
float collapsed_slot(const Ui& ui, std::string_view label) {
    float widest = 0;
    bool any = false;
    for (const std::string& line : ui.painter.fonts.wrap(label, LABEL, 72, 2)) {
        widest = std::max(widest, ui.text_width(line, LABEL));
        any = true;
    }
    const float own = any ? 12 + widest : 12;
    return std::max(own, ui.large_button_width(label, true));
}

// Folds groups from the last to the first until the rest fit. With stored widths 300, 200 and 100
// the need is 306 + 206 + 106 = 618; a width of 620 leaves 600. If a folded group takes 90,
// folding the third gives 602 and the second 486, so only the first stays open. A group not
// measured yet counts as 6, too little to be worth folding, so it is drawn in full and measured.
std::vector<bool> fit(const App& app, const Ui& ui, std::size_t tab, float width) {
    const auto& groups = tabs()[std::min(tab, TAB_COUNT - 1)].groups;
    std::vector<bool> collapsed(groups.size(), false);
    const auto stored = [&](std::size_t g) -> std::optional<float> {
        const auto it = app.ribbon_widths.find(width_key(tab, g));
        if (it == app.ribbon_widths.end()) return std::nullopt;
        return it->second;
    };
    const float available = width - 20;
    float needed = 0;
    for (std::size_t g = 0; g < groups.size(); ++g) needed += stored(g).value_or(0) + 6;
    for (std::size_t g = groups.size(); g-- > 0 && needed > available;) {
        const float small = collapsed_slot(ui, groups[g].label) + 10;
        const float full = stored(g).value_or(0) + 6;
        // A group whose button would take as much room as its controls stays open, since folding
        // it gains nothing.
        if (full > small) {
            collapsed[g] = true;
            needed -= full - small;
        }
    }
    return collapsed;
}

void large_glyph(Ui& ui, const Rect& button, std::string_view label, std::string_view glyph, Color colour) {
    if (glyph.empty()) return;
    TextStyle style{17, Weight::SemiBold};
    const float w = ui.text_width(glyph, style);
    // 408 is 17 × 24: the size shrinks in proportion until the glyph is about 24 wide. A width of
    // 34 gives size 12, and from about 41 on the floor of 10 holds.
    if (w > 24) style.size = std::max(10.0f, 408 / w);
    const auto lines = ui.large_label(label, false);
    // The 28-high glyph box sits at the top of a block made of 32 plus the label's lines, and the
    // whole block is centred in the button. More label lines therefore move the glyph up.
    const float block = ui.painter.fonts.line_height(LABEL) * 0.95f * static_cast<float>(lines.size()) + 32;
    const float top = button.y + (button.h - block) / 2;
    const Rect icon{button.x + (button.w - 28) / 2, top, 28, 28};
    ui.painter.text_center(icon, glyph, style, colour);
}

void draw(App& app, Pass& pass, const Rect& band) {
    Ui& ui = pass.ui;
    auto& ia = ui.interaction;
    app.ribbon_targets.clear();
    // Put in as this frame's click before any control tests for a hit, and cleared in the same
    // step so it acts once.
    if (app.keytip_click) ia.clicked = *std::exchange(app.keytip_click, std::nullopt);
    ia.hit(Id::of("vz-ribbon"), band, Cursor::Arrow);
    ui.painter.push_clip(band);
    ui.painter.fill_rect(band, ui.color(colour::surface));
    tab_strip(app, pass, band);
    const Color line = ui.color(colour::border);
    // Read after tab_strip, so a click that ends a peek removes the panel in this same frame. The
    // clip has to be popped on this path too.
    if (app.ribbon_collapsed && !app.ribbon_popped) {
        app.ribbon_panel_rect.reset();
        ui.painter.fill_rect({band.x, band.y + band.h - 1, band.w, 1}, line);
        ui.painter.pop_clip();
        return;
    }
    ui.painter.pop_clip();
    const float top = band.y + STRIP_HEIGHT;
    if (app.ribbon_popped) {
        // Eight rounded rectangles, each 1 larger on all sides than the one before, add up to a
        // soft shadow that is darkest near the panel. They are drawn with the band's clip already
        // popped, since they reach outside it, and before the panel's own fill covers their
        // middle.
        for (int k = 1; k <= 8; ++k) {
            const float f = static_cast<float>(k);
            ui.painter.fill_rrect({band.x - f, band.y + 40 - f, band.w + 2 * f, PANEL_HEIGHT + 2 * f}, f,
                                  {16, 24, 40, 6});
        }
        ui.painter.fill_rect({band.x, top, band.w, PANEL_HEIGHT}, ui.color(colour::surface));
    }
    const Rect panel{band.x, top, band.w, PANEL_HEIGHT};
    ui.painter.push_clip({band.x, band.y, band.w, STRIP_HEIGHT + PANEL_HEIGHT});
    ui.painter.fill_rect({band.x, top, band.w, 1}, line);
    app.ribbon_panel_rect = box(panel);
    // Empty room of a peeking panel keeps clicks off the grid under it.
    ia.hit(Id::of("vz-ribbon-panel"), panel, Cursor::Arrow);
    const std::size_t tab = shown_tab(app);
    const auto collapsed = fit(app, ui, tab, band.w);
    const auto& groups = tabs()[tab].groups;
    float x = band.x + 10;
    for (std::size_t g = 0; g < groups.size(); ++g) {
        float right;
        if (collapsed[g]) {
            const float slot = collapsed_slot(ui, groups[g].label) + 10;
            collapsed_group(app, pass, tab, g, x, top + 6, slot, band.y + STRIP_HEIGHT + PANEL_HEIGHT);
            right = x + slot + 4;
        } else {
            const float reached = items(app, pass, tab, g, x, top + 6);
            right = std::max(reached, x + ui.text_width(groups[g].label, LABEL) + 8);
            // The width fit will use, wide enough for the title too. The folded branch leaves the
            // entry alone, so the full width is still known when the window grows and the group
            // can open again.
            app.ribbon_widths[width_key(tab, g)] = right - x;
            ui.painter.text_center({x, top + 72, right - x, 16}, groups[g].label, LABEL, ui.color(colour::text_muted));
        }
        ui.painter.fill_rect({right + 1, top + 8, 1, 76}, line);
        x = right + 6;
    }
    ui.painter.fill_rect({band.x, top + PANEL_HEIGHT - 1, band.w, 1}, line);
    ui.painter.pop_clip();
    // Widths first measured in this frame may fold groups that did not fit:
    // the next frame draws them folded at once rather than at the next event.
    if (fit(app, ui, tab, band.w) != collapsed) pass.requests.repaint = true;
}

void frame(App& app, Pass& pass) {
    draw(app, pass, pass.bands.ribbon);
}

// Clears flyout_rect first, so each early return leaves no rectangle of a pop-up that is not
// drawn. The stored indexes are checked before they are used: a changed tab or a number out of
// range closes the pop-up.
void group_popup(App& app, Pass& pass) {
    app.flyout_rect.reset();
    if (!app.ribbon_menu) return;
    const auto menu = *app.ribbon_menu;
    const auto& table = tabs();
    if (menu.tab != app.ribbon_tab || menu.tab >= table.size() || menu.group >= table[menu.tab].groups.size()) {
        app.ribbon_menu.reset();
        return;
    }
    Ui& ui = pass.ui;
    auto& ia = ui.interaction;
    if (ia.take_key([](const auto& k) { return k.key == key::Escape; })) {
        app.ribbon_menu.reset();
        pass.requests.repaint = true;
        return;
    }
    const Rect& window = pass.window;
    if (ia.block(Id::of("vz-ribbon-flyout-outside"), window).clicked) {
        app.ribbon_menu.reset();
        pass.requests.repaint = true;
        return;
    }
    const auto stored = app.ribbon_widths.find(width_key(menu.tab, menu.group));
    // The stored width is the content's; 20 adds the margin of 10 on both sides. Content of 180
    // gives a pop-up 200 wide.
    const float w = stored != app.ribbon_widths.end() ? stored->second + 20 : FLYOUT_DEFAULT_WIDTH;
    // Pulls the pop-up back from the right side, then lets the left side win. In a window 800
    // wide, a 260 pop-up asked for at 700 lands at 536; in one 200 wide it starts at 4 and runs
    // past the right.
    const float x =
        std::round(std::max(std::min(menu.x, window.x + window.w - w - FLYOUT_MARGIN), window.x + FLYOUT_MARGIN));
    const float y = menu.y + 2;
    const Rect r{x, y, w, PANEL_HEIGHT};
    app.flyout_rect = box(r);
    ia.block(Id::of("vz-ribbon-flyout"), r);
    ui.painter.shadow(r, 10, 4, 16, {0, 0, 0, 0x29});
    ui.painter.fill_rrect(r, 10, ui.color(colour::surface));
    ui.painter.stroke_rrect(r, 10, 1, ui.color(colour::border));
    // Taken before items runs: a higher count or a different pop-up afterwards means a control was
    // used, and the group closes.
    const std::uint64_t before = app.command_count;
    const auto popup_before = app.ribbon_popup;
    const float reached = items(app, pass, menu.tab, menu.group, x + 10, y + 6);
    const auto& label = table[menu.tab].groups[menu.group].label;
    const float content = std::max(x + 10 + ui.text_width(label, LABEL) + 8, reached) - (x + 10);
    app.ribbon_widths[width_key(menu.tab, menu.group)] = content;
    ui.painter.text_center({x + 10, y + 72, content, 16}, label, LABEL, ui.color(colour::text_muted));
    if (app.command_count != before || app.ribbon_popup != popup_before) app.ribbon_menu.reset();
}

// The peeking band comes first, so the pop-up is painted over it and sees a group button pressed
// in this very drawing.
void overlays(App& app, Pass& pass) {
    if (app.ribbon_collapsed && app.ribbon_popped) draw(app, pass, pass.bands.ribbon);
    group_popup(app, pass);
}

}  // namespace tavrinel_vizaza::app::ribbon
