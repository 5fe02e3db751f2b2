#include "tavrinel-vizaza/app/frame.h"

#include <algorithm>
#include <cmath>

#include "tavrinel-vizaza/app/audit/audit_dialogs.h"
#include "tavrinel-vizaza/app/bars/formula_bar.h"
#include "tavrinel-vizaza/app/bars/status_bar.h"
#include "tavrinel-vizaza/app/bars/tab_bar.h"
#include "tavrinel-vizaza/app/bars/title_bar.h"
#include "tavrinel-vizaza/app/cells/hints.h"
#include "tavrinel-vizaza/app/cond/rule_dialog.h"
#include "tavrinel-vizaza/app/data_tools/text_columns_dialog.h"
#include "tavrinel-vizaza/app/dialogs/nav_frames.h"
#include "tavrinel-vizaza/app/files/close_warning.h"
#include "tavrinel-vizaza/app/files/file_dialog_host.h"
#include "tavrinel-vizaza/app/files/file_view.h"
#include "tavrinel-vizaza/app/files/save_guard_card.h"
#include "tavrinel-vizaza/app/filters/filters.h"
#include "tavrinel-vizaza/app/find/find_bar.h"
#include "tavrinel-vizaza/app/grid/cell_marks.h"
#include "tavrinel-vizaza/app/grid/option_buttons.h"
#include "tavrinel-vizaza/app/grid/outline_gutter.h"
#include "tavrinel-vizaza/app/grid/scrollbars.h"
#include "tavrinel-vizaza/app/grid/split.h"
#include "tavrinel-vizaza/app/history/history_dialog.h"
#include "tavrinel-vizaza/app/history/undo_list.h"
#include "tavrinel-vizaza/app/import/dialog_frame.h"
#include "tavrinel-vizaza/app/import/failure.h"
#include "tavrinel-vizaza/app/keys.h"
#include "tavrinel-vizaza/app/late_dialogs.h"
#include "tavrinel-vizaza/app/modal.h"
#include "tavrinel-vizaza/app/panels/context.h"
#include "tavrinel-vizaza/app/panels/side_panels.h"
#include "tavrinel-vizaza/app/print/page_layout.h"
#include "tavrinel-vizaza/app/ribbon/palette.h"
#include "tavrinel-vizaza/app/ribbon/ribbon.h"
#include "tavrinel-vizaza/app/routing.h"
#include "tavrinel-vizaza/app/rules/locked_card.h"
#include "tavrinel-vizaza/app/rules/rule_frames.h"
#include "tavrinel-vizaza/app/styling/popup_frame.h"
#include "tavrinel-vizaza/app/styling/quick_popup.h"

namespace tavrinel_vizaza::app {

namespace {

using tavrinel_ui::widgets::rgba;
using tavrinel_ui::widgets::THEMES;

Theme with_brand(Theme theme, std::uint32_t brand, std::uint32_t strong, std::uint32_t soft) {
    theme[colour::brand] = rgba(brand);
    theme[colour::brand_strong] = rgba(strong);
    theme[colour::brand_soft] = rgba(soft);
    return theme;
}

const std::array<Theme, 3> PALETTES = {
    with_brand(THEMES[0], 0x1e8e5aff, 0x007546ff, 0xdcf4e4ff),
    with_brand(THEMES[1], 0x4ea173ff, 0x7bba94ff, 0x1e8e5a29),
    // White on the greens and the greens on black both keep 4.5:1.
    with_brand(THEMES[2], 0x278551ff, 0x2b854eff, 0x1e8e5a29),
};

// The scroll-bar strips right of and under the panes.
constexpr float BAR_STRIP = 12;
// How often the recalculation's progress is drawn while it runs.
constexpr std::uint64_t RECALC_REDRAW_MS = 250;

// The grid rectangle: the area less the bar strips and the gutters.
std::pair<Box, Box> grid_boxes(const App& app, const Pass& pass) {
    const auto& band = pass.bands.grid;
    const Box full{band.x, band.y, std::max(0.f, band.w - BAR_STRIP), std::max(0.f, band.h - BAR_STRIP)};
    const auto [left, top] = outline_gutter::strips(app);
    const Box grid{full.x + std::min(left, full.width), full.y + std::min(top, full.height),
                   std::max(0.f, full.width - left), std::max(0.f, full.height - top)};
    return {grid, full};
}

void grid_area(App& app, Pass& pass) {
    const auto& band = pass.bands.grid;
    // The strips show the canvas until the scroll bars draw there.
    pass.ui.painter.fill_rect(band, pass.ui.color(colour::field));
    if (app.page_layout_view) {
        page_layout::frame(app, pass.ui, {band.x, band.y, band.w, band.h}, pass.requests);
        return;
    }
    // The wheel over a side panel or a drop-down scrolls it, not the sheet
    // under it; Файл, a dialog or a card keeps it from the sheet wherever
    // the pointer is, as the surface drawn later may take it.
    auto& ia = pass.ui.interaction;
    const auto filter_menu = format::filter_popup_box(app, pass);
    const auto ribbon_menu = format::popup_box(app, pass);
    const bool covered = app.modal_open() || app.command_search || app.undo_list_open;
    const bool panel =
        covered || (ia.pointer && (side_panels::covers(ia, ia.pointer->x, ia.pointer->y) ||
                                   (filter_menu && filter_menu->contains(ia.pointer->x, ia.pointer->y)) ||
                                   (ribbon_menu && ribbon_menu->contains(ia.pointer->x, ia.pointer->y))));
    const float wheel[2] = {ia.wheel_dx, ia.wheel_dy};
    if (panel) ia.wheel_dx = ia.wheel_dy = 0;
    split::frame(app, pass.ui, grid_boxes(app, pass).first);
    if (panel) {
        ia.wheel_dx = wheel[0];
        ia.wheel_dy = wheel[1];
    }
}

void scroll_bars(App& app, Pass& pass) {
    if (app.page_layout_view) return;
    const auto& band = pass.bands.grid;
    const auto [grid, full] = grid_boxes(app, pass);
    outline_gutter::frame(app, pass.ui, grid, full);
    scrollbars::frame(app, pass.ui, {band.x, band.y, band.w, band.h});
}

// The data tools' dialogs: at most one is open at a time in practice, each
// modal over the rest.
void data_tool_dialogs(App& app, Pass& pass) {
    fn_wizard_frame(app, pass);
    data_dialog_frame(app, pass);
    size_frame(app, pass);
    text_columns_frame(app, pass);
    series_frame(app, pass);
    stats_frame(app, pass);
    format_cells_frame(app, pass);
    subtotals_frame(app, pass);
    consolidate_frame(app, pass);
    eval_dialog_frame(app, pass);
    error_check_frame(app, pass);
    what_if::frame(app, pass);
}

Region region(std::uint8_t number, std::string_view name, std::string_view subsystem,
              std::function<void(App&, Pass&)> step = {}, std::function<bool(const App&)> modal = {}) {
    Region r{number, name, subsystem, static_cast<bool>(step), std::move(step), std::move(modal)};
    return r;
}

}  // namespace

const Theme& palette(Look look) {
    const auto index = static_cast<std::size_t>(look);
    return PALETTES[index < PALETTES.size() ? index : 0];
}

std::vector<Region> regions() {
    return {
        region(1, "frame head", "frame", frame_head),
        region(2, "formula bar and name box", "formula bar", formula_bar::frame),
        region(3, "grid area, split panes, page-layout view", "grid", grid_area),
        region(4, "outline gutters and scroll bars", "grid", scroll_bars),
        region(5, "note markers, in-cell drop-downs, active-cell tip", "grid", cell_marks::frame),
        region(6, "grid overlays and option buttons", "grid", option_buttons::frame),
        region(7, "find and replace bar", "find", find_bar::frame),
        region(8, "watch window and clipboard panel", "panels", side_panels::watch_and_clipboard),
        region(9, "navigator and dependency graph panels", "panels", side_panels::navigator_and_graph),
        region(10, "popped-out ribbon, sheet tab bar", "sheet tabs", tab_bar::frame),
        region(11, "status bar", "status bar", status_bar::frame),
        region(12, "title bar", "title bar", title_bar::frame),
        region(13, "ribbon group pop-up", "ribbon",
               [](App& app, Pass& pass) {
                   ribbon::overlays(app, pass);
                   format::popup_frame(app, pass);
                   format::filter_popup_frame(app, pass);
                   format::quick_popup_frame(app, pass);
               }),
        region(14, "formula hints, context menu, format dialogs", "dialogs",
               [](App& app, Pass& pass) {
                   hints::frame(app, pass);
                   context_layer(app, pass);
               }),
        region(15, "conditional rule, text import, custom lists", "dialogs",
               [](App& app, Pass& pass) {
                   cond_view::rule_dialog_frame(app, pass);
                   const bool managing = app.cond_manager.has_value();
                   const auto& w = pass.window;
                   app.cond_manager_frame(pass.ui, {w.x, w.y, w.w, w.h});
                   if (managing && !app.cond_manager) pass.requests.repaint = true;
                   import::dialog_frame(app, pass);
                   lists_dialog_frame(app, pass);
               }),
        region(16, "custom filter, protection, protected ranges, note editor, Paste Special", "dialogs",
               [](App& app, Pass& pass) {
                   custom_filter_frame(app, pass);
                   locked_card::frame(app, pass);
                   protect_frame(app, pass);
                   ranges_frame(app, pass);
                   note_frame(app, pass);
                   paste_special_frame(app, pass);
               }),
        region(17, "function wizard to insert or delete cells", "dialogs", data_tool_dialogs),
        region(18, "advanced filter to solver", "dialogs", late_dialogs_frame),
        region(19, "undo list and command palette", "history",
               [](App& app, Pass& pass) {
                   undo_list::frame(app, pass);
                   cmd_palette::frame(app, pass);
               }),
        region(20, "go to sheet, zoom, Go To, hyperlink, validation", "dialogs",
               [](App& app, Pass& pass) {
                   navigation_dialogs(app, pass);
                   validation_frame(app, pass);
                   link_frame(app, pass);
               }),
        region(
            21, "file view, close warning, dictionary, header and footer, print ranges", "file view",
            [](App& app, Pass& pass) {
                file_view::frame(app, pass);
                close_warning::frame(app, pass);
                save_guard_card::frame(app, pass);
                header_footer::editor_frame(app, pass);
                print_ranges::dialog_frame(app, pass);
            },
            [](const App& app) {
                return file_view::claims(app) || close_warning::claims(app) || save_guard_card::claims(app);
            }),
        region(
            22, "file dialog and version history", "file view",
            [](App& app, Pass& pass) {
                file_dialog_host::frame(app, pass);
                version_history::frame(app, pass);
            },
            [](const App& app) { return file_dialog_host::claims(app) || version_history::claims(app); }),
        region(23, "import failure screen", "import", import_failure::frame),
        region(24, "key-tip badges and keyboard routing", "frame",
               [](App& app, Pass& pass) {
                   route_keys(app, pass);
                   // A typed key may have just opened an editor on a locked cell.
                   app.protect_guard_editor(app.now);
               }),
        region(25, "end of the frame", "frame", end_of_frame),
    };
}

const Plan& default_plan() {
    static const Plan plan = [] {
        Plan p;
        p.shortcuts = shortcuts;
        p.ribbon = ribbon::frame;
        p.keytip_targets = ribbon::keytip_targets;
        p.keytip_press = ribbon::keytip_press;
        return p;
    }();
    return plan;
}

std::string window_title(const App& app) {
    std::string title = app.doc_name();
    if (app.dirty) title += " •";
    return title + " — Quobrix Vizaza";
}

// The ribbon's group menu is not counted: the key tips walk into it, and
// Escape in key-tip mode closes it.
bool App::any_open() const {
    return modal_open() || toggled_popup != 255 || clipboard_panel || find || name_box_editor || tab_rename ||
           undo_list_open || status_menu || command_search;
}

bool App::modal_open() const {
    return topmost_modal(*this) != nullptr;
}

Requests App::frame(Ui& ui) {
    return run_frame(*this, ui, default_plan());
}

Requests run_frame(App& app, Ui& outer, const Plan& plan) {
    // The window draws in its own colours; the painter is handed back after.
    Ui ui{outer.painter, outer.interaction, palette(outer.look), outer.look};
    Requests requests;
    const auto& canvas = ui.painter.canvas;
    const float scale = ui.painter.scale > 0 ? ui.painter.scale : 1;
    Pass pass{ui,
              plan,
              requests,
              {0, 0, static_cast<float>(canvas.width()) / scale, static_cast<float>(canvas.height()) / scale}};
    app.now = ui.interaction.now;
    ++app.frames;
    app.wheel_scrolled_sheet = false;
    // A press or a release changes what this frame draws after its regions
    // read it (a tab chosen, a fill dropped): the next frame shows it, as a
    // key's does, without waiting for more input.
    const auto& held = ui.interaction;
    const bool pointer_edge = held.just_pressed || held.clicked || (app.button_held && !held.button_down);
    app.button_held = held.button_down;
    // What the last frame showed is what an input of this one computes first.
    app.book.show_first(std::exchange(app.view_areas, {}));
    app.poll_recalc(requests);
    if (app.poll_password_check()) requests.repaint = true;

    // A finished spelling reply (still to come) and the background job
    // come first; while a job runs, or a command waits for the
    // recalculation, its card is the whole frame.
    if (app.bulk_job) {
        bulk_frame(app, pass);
    } else if (app.after_recalc) {
        recalc_frame(app, pass);
    } else {
        if (!app.extra_areas.empty() && !(app.areas_origin == app.anchor)) app.extra_areas.clear();
        if (app.take_cycle_scan()) requests.repaint = true;
        if (app.edit_revision != app.cycles_revision) app.check_cycles_after_edits();
        for (const Region& r : plan.regions) {
            if (r.step) r.step(app, pass);
            if (pass.handed_over) break;
        }
    }
    outer.painter.missing_glyphs += ui.painter.missing_glyphs;
    // A running job's card wakes by its own clock.
    if (pointer_edge && !app.bulk_job) requests.repaint = true;
    return requests;
}

namespace {

void wake_within(Requests& r, std::uint64_t ms) {
    r.repaint_after = r.repaint_after ? std::min(*r.repaint_after, ms) : ms;
}

}  // namespace

std::uint64_t autosave_interval(const App& app) {
    return app.recovery.interval.value_or(recover::DEFAULT_INTERVAL_MS);
}

void end_of_frame(App& app, Pass& pass) {
    auto& ia = pass.ui.interaction;
    pass.ui.focus_ring();
    // Tab stays a key for the grid, the editors and a dialog's fields unless
    // a widget holds the keyboard focus, which Tab then moves.
    ia.keep_tab = pass.fields_take_tab || !ia.focused_id();
    pass.requests.title = window_title(app);
    if (auto caret = std::exchange(app.editor_caret, std::nullopt);
        caret && app.cell_editor && !app.cell_editor->in_bar)
        pass.requests.ime_area = caret;
    pass.requests.cursor = static_cast<std::uint8_t>(ia.cursor());
    // A right click may move the selection after the bars above the grid
    // were drawn: the next frame shows them for the new cell. A wheel that
    // only scrolled the sheet was drawn whole by this frame.
    const bool wheel = (ia.wheel_dx != 0 || ia.wheel_dy != 0) && !app.wheel_scrolled_sheet;
    if (ia.button_down || ia.pressed || !ia.keys.empty() || !ia.text.empty() || wheel || ia.clicked ||
        ia.context_menu_at)
        pass.requests.repaint = true;
    if (app.bulk_job) {
        pass.requests.repaint = true;
        pass.requests.repaint_after = 50;
        return;
    }
    app.autosave_step(pass.requests);
    // The recalculation's progress a few times a second; its end wakes the window.
    if (app.recalc_job) wake_within(pass.requests, RECALC_REDRAW_MS);
    if (app.password_check) wake_within(pass.requests, RECALC_REDRAW_MS);
    if (app.notice && app.notice->expires != NEVER) {
        const std::uint64_t e = app.notice->expires;
        wake_within(pass.requests, e > app.now ? e - app.now + 10 : 10);
    }
}

}  // namespace tavrinel_vizaza::app
