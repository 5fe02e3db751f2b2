/*
 * Lays out, draws and handles the window's title row. App::title_row measures the tabs, has
 * titlebar::strip turn those natural widths into final ones, then draws from the mark rightwards
 * and places undo, redo and the window buttons back from the right edge. Tab clicks are noted
 * while the tabs are drawn and applied afterwards. Minimising and maximising are passed back
 * through Requests, while document actions call App methods directly.
 */
#include "tavrinel-write/app/bars/titlebar.h"

#include <algorithm>
#include <cmath>

#include "tavrinel-write/app/app.h"
#include "tavrinel-write/app/files/closing.h"

namespace tavrinel_write::app {

namespace titlebar {

float search_width(float width) {
    if (width < SEARCH_MIN_WINDOW) return 0;
    // A row of 900 already leaves 380 after the sides, so with these constants the box is either
    // absent or 320 wide.
    return std::min(std::max(width - SEARCH_SIDES, 0.0f), SEARCH_MAX);
}

Strip strip(const StripInput& in) {
    Strip s;
    const float b = search_width(in.width);
    const bool wide = b > WIDE_STRIP_SEARCH;
    // Beside a wide search box the tabs get the part of the row left of it, the box being taken as
    // centred. A width of 1200 with the mark at 12 gives (1200 - 320) / 2 - 12 - 82 = 346.
    s.available = wide ? std::max(0.0f, (in.width - b) / 2 - in.mark_x - STRIP_RESERVE)
                       : std::max(0.0f, in.right - 8 - in.mark_x - STRIP_RESERVE);
    const std::size_t n = in.natural.size();
    const float nf = static_cast<float>(n);
    const float gaps = TAB_GAP * (nf - 1);
    // In a wide row the active tab may take half the space, but at least 120; in a narrow one the
    // tabs share evenly. 398 pixels for three tabs give (398 - 8) / 3 = 130. The inner max keeps
    // the divisor from being 0 when there are no tabs.
    s.active_cap = wide ? std::max(s.available / 2, 120.0f)
                        : std::max((s.available - TAB_GAP * std::max(nf - 1, 0.0f)) / std::max(nf, 1.0f), TAB_MIN);
    // The other tabs split what the active one leaves: 346 with a cap of 173 gives (346 - 173 - 8)
    // / 2 = 82.5. A single tab has no others, and the test also avoids dividing by 0.
    if (n >= 2) s.other_cap = std::max((s.available - s.active_cap - gaps) / (nf - 1), TAB_MIN);
    s.widths.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        // The lower bounds win over the space available, so with many tabs the widths can add up
        // to more than s.available.
        const float natural = std::min(in.natural[i], TAB_MAX);
        if (in.active && *in.active == i)
            s.widths.push_back(std::min(natural, s.active_cap));
        else
            s.widths.push_back(std::max(std::min(natural, s.other_cap), TAB_MIN));
    }
    return s;
}

}  // namespace titlebar

namespace {

namespace slot = tavrinel_ui::widgets::slot;
using tavrinel_platform::Cursor;
using tavrinel_ui::color::Color;
using tavrinel_ui::widgets::TextStyle;
namespace tb = titlebar;

constexpr Color CLOSE_HOVER{0xC4, 0x2B, 0x1C, 0xFF};

// The close button's pressed shade: each channel divided by 1.15.
constexpr std::uint8_t pressed_channel(std::uint8_t c) {
    // Adding 0.5 before the cast rounds to nearest: 0xC4 is 196, 196 / 1.15 is about 170.4, and
    // the result is 170.
    const double v = static_cast<double>(c) / 1.15 + 0.5;
    return static_cast<std::uint8_t>(v > 255 ? 255 : v);
}

// Dims a control that is drawn but does nothing.
void dim(Ui& ui, const Rect& r) {
    // This is a veil of the background colour at 60% of its opacity, so the control must be drawn
    // before it.
    Color c = ui.color(slot::surface);
    c.a = static_cast<std::uint8_t>(std::lround(c.a * 0.6));
    ui.painter.fill_rrect(r, 6, c);
}

}  // namespace

// An empty optional means there is nothing to undo or redo, no active document, or no lock;
// title_row shows that button as disabled. The lock ends with this function, before title_row
// locks the document again to act on a click.
std::pair<std::optional<std::string>, std::optional<std::string>> App::undo_redo_labels() {
    if (!active) return {};
    auto guard = docs[*active].document->lock();
    if (!guard) return {};
    const std::string u = (*guard)->undo_label(), r = (*guard)->redo_label();
    return {u.empty() ? std::nullopt : std::optional<std::string>("Отменить " + u),
            r.empty() ? std::nullopt : std::optional<std::string>("Вернуть " + r)};
}

void App::title_row(Ui& ui, const Rect& row, Requests& out) {
    ui::Interaction& ia = ui.interaction;
    const float w = row.w, c = row.y + row.h / 2;
    const float right = window_buttons ? w - tb::WINDOW_BUTTONS_WIDTH : w;

    const ui::Id bar = ui::Id::of("titlebar");
    const ui::Hit bar_hit = ia.hit(bar, row, Cursor::Arrow);
    ui.painter.fill_rect(row, ui.color(slot::surface));
    ui.painter.fill_rect({row.x, row.y + row.h - 1, w, 1}, ui.color(slot::border));
    if (bar_hit.double_clicked) out.toggle_maximised = true;
    search_box(ui, row);

    const float mark_x = row.x + title_inset + tb::MARK_LEFT;
    const float mark_y = c - tb::MARK_SIZE / 2;
    ui.painter.fill_rrect({mark_x, mark_y, tb::MARK_SIZE, tb::MARK_SIZE}, 4, ui.color(slot::accent));
    const Color white{0xFF, 0xFF, 0xFF, 0xFF};
    // The three bars share one centre line, 9 pixels into the mark: 4 + 10 / 2, 5 + 8 / 2 and 6 +
    // 6 / 2.
    ui.painter.fill_rrect({mark_x + 4, mark_y + 4.6f, 10, 1.6f}, 0.8f, white);
    ui.painter.fill_rrect({mark_x + 5, mark_y + 8.2f, 8, 1.6f}, 0.8f, white);
    ui.painter.fill_rrect({mark_x + 6, mark_y + 11.8f, 6, 1.6f}, 0.8f, white);

    std::vector<float> natural;
    natural.reserve(docs.size());
    for (std::size_t i = 0; i < docs.size(); ++i)
        natural.push_back(ui.doc_tab_width(docs[i].title, active && *active == i ? tavrinel_ui::text::Weight::Medium
                                                                                 : tavrinel_ui::text::Weight::Regular));
    const tb::Strip strip = tb::strip({w, right, mark_x, natural, active});
    float x = mark_x + tb::TABS_FROM_MARK;
    // Applied after both loops, so the document list and the active index hold still while the
    // tabs are walked.
    std::optional<std::size_t> clicked, close_clicked;
    for (std::size_t i = 0; i < docs.size(); ++i) {
        const Doc& d = docs[i];
        const Rect r{x, c - tb::TAB_HEIGHT / 2, strip.widths[i], tb::TAB_HEIGHT};
        const bool is_active = active && *active == i;
        // The id comes from the document's serial, not its position, so it stays with the tab when
        // its neighbours change.
        const auto tab = ui.doc_tab(ui::Id::of("doc-tab").with(d.serial), r, d.title, is_active, !d.path || d.modified);
        // The cross is tested first, so a click on it does not also select the tab.
        if (tab.close.clicked)
            close_clicked = i;
        else if (tab.tab.clicked)
            clicked = i;
        x += r.w + tb::TAB_GAP;
    }
    // A secondary click on a tab opens its menu at the pointer; the menu key,
    // just under the tab.
    for (std::size_t i = 0; i < docs.size(); ++i) {
        if (ia.context_menu != ui::Id::of("doc-tab").with(docs[i].serial)) continue;
        // A request without a position is treated as one from the keyboard, which puts the menu 4
        // pixels below the tab's left corner.
        const auto at = ia.context_menu_at.value_or(ui::ContextRequest{true, {}});
        const Rect tab_rect = ia.rect_of(*ia.context_menu).value_or(Rect{});
        const float mx = at.keyboard ? tab_rect.x : at.at.x, my = at.keyboard ? tab_rect.y + tab_rect.h + 4 : at.at.y;
        const auto items = closing::tab_menu_items(i, docs.size(), docs[i].path.has_value());
        tab_menu = TabMenu{i, tavrinel_ui::menu::MenuState::open(mx, my, at.keyboard, items)};
    }
    if (close_clicked) {
        request_close({*close_clicked}, false);
    } else if (clicked) {
        active = *clicked;
    }
    if (x + 36 <= right) {
        const ui::Id id = ui::Id::of("new-tab");
        const ui::Hit h = ui.button(id, {x, c - tb::NEW_TAB_SIZE / 2, tb::NEW_TAB_SIZE, tb::NEW_TAB_SIZE}, "", "plus",
                                    14, tavrinel_ui::widgets::ButtonStyle::Icon, false);
        ia.name(id, "Новый документ");
        if (h.clicked) new_doc();
    }

    if (w >= tb::SEARCH_MIN_WINDOW && active) {
        const auto [undo_label, redo_label] = undo_redo_labels();
        // The entries refer to the two labels, which live to the end of this block. The buttons
        // are 28 pixels apart and 26 wide, leaving a gap of 2.
        const struct {
            int n;
            float x;
            std::string_view icon;
            const std::optional<std::string>& label;
            std::string_view plain;
        } buttons[] = {{0, right - 67, "undo", undo_label, "Отменить"}, {1, right - 39, "redo", redo_label, "Вернуть"}};
        for (const auto& b : buttons) {
            const ui::Id id = ui::Id::of("undo-btn").with(b.n);
            const Rect r{b.x, c - tb::UNDO_SIZE / 2, tb::UNDO_SIZE, tb::UNDO_SIZE};
            const bool enabled = b.label.has_value();
            const ui::Hit h =
                enabled ? ui.button(id, r, "", b.icon, 16, tavrinel_ui::widgets::ButtonStyle::Icon, false) : ui::Hit{};
            // A disabled button gets no hit area for clicks. Its icon is drawn at full strength
            // and then dimmed, in that order.
            if (!enabled) {
                ui.painter.icon(b.icon, r.x + r.w / 2, r.y + r.h / 2, 16, ui.color(slot::text));
                ia.passive(id, r, ui::Role::Button, b.plain);
                ia.disable_accessibility(id);
                dim(ui, r);
                continue;
            }
            ia.name(id, *b.label);
            if (h.clicked && active) {
                const std::size_t i = *active;
                {
                    // The inner braces release the lock before after_edit runs.
                    auto guard = docs[i].document->lock();
                    if (guard) (void)(b.n == 0 ? (*guard)->undo() : (*guard)->redo());
                }
                after_edit(i, now);
            }
        }
    }

    if (!window_buttons) return;
    // One pixel less than the row, so the border line below stays uncovered.
    const float bh = row.h - 1;
    const std::string_view names[] = {"Свернуть", window_maximised ? "Восстановить" : "Развернуть", "Закрыть"};
    for (int i = 0; i < 3; ++i) {
        const ui::Id id = ui::Id::of("win-btn").with(i);
        const Rect r{w - tb::WINDOW_BUTTONS_WIDTH + tb::WINDOW_BUTTON_WIDTH * static_cast<float>(i), row.y,
                     tb::WINDOW_BUTTON_WIDTH, bh};
        const ui::Hit h = ia.hit_focusable(id, r, Cursor::Arrow);
        ia.name(id, names[i]);
        const float mx = r.x + r.w / 2, my = r.y + r.h / 2;
        if (i == 2) {
            if (h.pressed)
                ui.painter.fill_rect(r, {pressed_channel(CLOSE_HOVER.r), pressed_channel(CLOSE_HOVER.g),
                                         pressed_channel(CLOSE_HOVER.b), 0xFF});
            else if (h.hovered)
                ui.painter.fill_rect(r, CLOSE_HOVER);
            ui.painter.icon("close", mx, my, 14, h.hovered || h.pressed ? white : ui.color(slot::secondary_text));
            if (h.clicked) request_quit();
            continue;
        }
        if (h.pressed)
            ui.painter.fill_rect(r, ui.color(slot::pressed));
        else if (h.hovered)
            ui.painter.fill_rect(r, ui.color(slot::hover));
        const Color glyph = ui.color(h.hovered ? slot::text : slot::secondary_text);
        if (i == 0) {
            ui.painter.fill_rect({mx - 5, my, 10, 1}, glyph);
            if (h.clicked) out.minimise = true;
        } else {
            if (window_maximised) {
                // The restore sign is a full square in front, with two lines for the top and right
                // edges of the one behind.
                ui.painter.stroke_rrect({mx - 5, my - 3, 8, 8}, 0, 1, glyph);
                ui.painter.line(mx - 3, my - 5, mx + 5, my - 5, 1, glyph);
                ui.painter.line(mx + 5, my - 5, mx + 5, my + 3, 1, glyph);
            } else {
                ui.painter.stroke_rrect({mx - 5, my - 5, 10, 10}, 0, 1, glyph);
            }
            out.max_button = r;
            if (h.clicked) out.toggle_maximised = true;
        }
    }
}

}  // namespace tavrinel_write::app
