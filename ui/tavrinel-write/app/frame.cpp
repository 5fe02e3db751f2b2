/*
 * Runs one frame of the editor's window, from the input waiting in Ui to the Requests handed back
 * to the event handler. App::frame first lets the keys and typed text change the state, then
 * refreshes the caches read from the document, and only then computes the layout and draws, so the
 * picture shows this frame's edits. layout_for gathers App's state into a LayoutInput, and lay_out
 * turns that into rectangles without touching App. Passes run from back to front: canvas, panes
 * and bars, menus, modal surfaces, notices. Wake-up times from several sources are merged by
 * keeping the shortest.
 */
#include "tavrinel-write/app/frame.h"

#include <algorithm>
#include <cmath>

#include "tavrinel-write/app/app.h"

namespace tavrinel_write::app {

namespace {

namespace slot = tavrinel_ui::widgets::slot;
using tavrinel_ui::widgets::TextStyle;

// Each region is named for the accessibility tree before its pass draws
// into it; a region whose pass arrives later stays empty.
struct Region {
    // The widget id is made from the key alone, so two regions must not share one.
    std::string_view key;
    std::string_view name;
};
constexpr Region STATUS{"statusbar", "Строка состояния"};
constexpr Region NOTICE_BAR{"compat-bar", "Уведомление о совместимости"};
constexpr Region NAV{"nav-pane", "Навигация"};
// Indexed by the numeric value of Layout::Right, so the order must follow that enum. The blank
// first entry stands for None and is not reached, because lay_out sets right_pane only together
// with another value.
constexpr Region RIGHT_PANES[] = {
    {"", ""},
    {"spell-pane", "Орфография"},
    {"report-pane", "Совместимость DOCX"},
    {"comments-pane", "Примечания"},
    {"styles-pane", "Стили"},
};

void region(Ui& ui, const Region& r, const Rect& rect, std::size_t fill) {
    ui.painter.fill_rect(rect, ui.color(fill));
    ui.interaction.passive(ui::Id::of(r.key), rect, ui::Role::Text, r.name);
}

}  // namespace

// Draws a page picture, stored as a stack of bands, into a rectangle given in logical pixels. At
// one picture pixel per device pixel the bands are copied on whole device rows; at other sizes
// each band takes its proportional share of the rectangle's height.
void draw_picture(Ui& ui, const kernel::PagePicture& picture, const Rect& at) {
    // Both sizes are divisors below.
    if (picture.width == 0 || picture.height == 0) return;
    const float d = ui.painter.scale;
    const float sx = d * at.w / static_cast<float>(picture.width);
    const float sy = d * at.h / static_cast<float>(picture.height);
    // The painter's own test of a copy against a scaled drawing.
    const bool copied = std::fabs(sx - 1) < 0.001f && std::fabs(sy - 1) < 0.001f;
    // Rounding the top once, in device pixels, keeps all copied bands on whole rows without seams.
    // With scale 1.5 and at.y 10.3 the top is 15.45, rounded to 15, and a band starting at row 64
    // is placed at (15 + 64) / 1.5.
    const float top = std::round(d * at.y);
    std::uint32_t row = 0;
    for (const kernel::Band& band : picture.bands) {
        // A band without pixels still counts as BAND_ROWS rows, so the bands below it keep their
        // places while nothing is drawn for it.
        const std::uint32_t rows = band.pixels ? band.pixels->height() : kernel::BAND_ROWS;
        if (band.pixels && band.pixels->width() > 0 && rows > 0) {
            const float y = static_cast<float>(row), h = static_cast<float>(rows);
            const float height = static_cast<float>(picture.height);
            const Rect r = copied ? Rect{at.x, (top + y) / d, at.w, h / d}
                                  : Rect{at.x, at.y + at.h * y / height, at.w, at.h * h / height};
            if (copied && !band.pieces.empty()) {
                // Rows a frame showed before keep their names: only the new piece is drawn and presented.
                for (const kernel::Piece& p : band.pieces)
                    ui.painter.image_rows(band.pixels, p.top, p.rows, r, p.serial);
            } else {
                // A scaled band, or one with no pieces, is drawn whole under the band's own
                // serial.
                ui.painter.image(band.pixels, r, true, band.serial);
            }
        }
        row += rows;
    }
}

// Cuts the window from the top down and then from the sides. Each strip takes at most what is
// left, so no height goes negative: a window 100 high gives the title 36, the ribbon 64 and
// nothing to the work area or the status bar.
Layout lay_out(const LayoutInput& in) {
    using namespace frame;
    Layout l;
    const float w = std::max(in.width, 0.0f), h = std::max(in.height, 0.0f);
    float y = 0;
    l.title = {0, 0, w, std::min(h, TITLE_HEIGHT)};
    y += l.title.h;
    l.ribbon = {0, y, w, std::min(in.ribbon_collapsed ? RIBBON_COLLAPSED_HEIGHT : RIBBON_HEIGHT, h - y)};
    y += l.ribbon.h;
    Rect work{0, y, w, h - y};
    if (in.notice_bar) {
        l.notice_bar = Rect{0, work.y, w, std::min(work.h, NOTICE_BAR_HEIGHT)};
        work.y += l.notice_bar->h;
        work.h -= l.notice_bar->h;
    }
    const float status_h = std::min(work.h, STATUS_HEIGHT);
    // The status bar is cut from the bottom of what the notice bar left, so work ends up as the
    // band shared by the side panes and the canvas.
    l.status = {0, work.y + work.h - status_h, w, status_h};
    work.h -= status_h;
    l.work = work;
    float left = 0, right = w;
    if (w >= NAV_MIN_WINDOW && in.nav_shown) {
        l.nav = Rect{0, work.y, std::min(w, NAV_WIDTH), work.h};
        left = l.nav->w;
    }
    const float rest = right - left;
    float pane_w = 0;
    // At most one right pane is shown, and the order of these tests is its priority: spelling,
    // report, comments, styles. A pane whose conditions fail yields to the next; only styles can
    // appear without an open tab or comments.
    if (in.spelling_open && in.has_tab && w >= SPELLING_MIN_WINDOW) {
        l.right = Layout::Right::Spelling;
        pane_w = std::min(rest, SPELLING_WIDTH);
    } else if (in.report_shown && in.has_tab && w >= REPORT_MIN_WINDOW) {
        l.right = Layout::Right::Report;
        pane_w = std::min(rest, REPORT_WIDTH);
    } else if (w >= SIDE_MIN_WINDOW && in.has_comments && in.comments_shown) {
        l.right = Layout::Right::Comments;
        pane_w = std::min(rest, COMMENTS_WIDTH);
    } else if (w >= SIDE_MIN_WINDOW && in.styles_shown) {
        l.right = Layout::Right::Styles;
        pane_w = std::min(rest, STYLES_WIDTH);
    }
    if (l.right != Layout::Right::None) {
        // The pane is cut from the right edge and the canvas keeps the middle. With a width of
        // 1300, navigation shown and spelling open, left is 240, the pane starts at 980 and the
        // canvas is 740 wide.
        l.right_pane = Rect{right - pane_w, work.y, pane_w, work.h};
        right -= pane_w;
    }
    l.canvas = {left, work.y, std::max(right - left, 0.0f), work.h};
    return l;
}

// True while any of the light menus is open. App::frame uses it to tell whether a key press could
// have changed more than the page.
bool App::popup_shown() const {
    return popup || ribbon_menu || doc_menu_open || spell_menu || page_menu || tab_menu || table_picker_state;
}

Layout App::layout_for(float width, float height) const {
    LayoutInput in;
    in.width = width;
    in.height = height;
    in.ribbon_collapsed = ribbon_collapsed;  // a peek floats over the document
    in.has_tab = active.has_value();
    in.nav_shown = nav_pane_shown;
    // Either the flag or a live spelling panel claims the pane.
    in.spelling_open = spelling_open || spell_panel.has_value();
    in.report_shown = report_pane_shown;
    in.notice_bar = compat_bar_wanted();
    in.comments_shown = comments_pane_shown;
    // The test of active comes first, as it guards the index into docs.
    in.has_comments = active && !docs[*active].comments.empty();
    in.styles_shown = styles_pane_shown;
    return lay_out(in);
}

// Copies what the passes need from the kernel document, so that they can read it without taking
// the lock. App::frame calls it after the input is handled, which makes the caret state that of
// the edited document.
void App::refresh_caches() {
    if (!active) {
        caret_state.reset();
        row_pagination = {};
        return;
    }
    Doc& d = docs[*active];
    auto guard = d.document->lock();
    // If the document can't be locked, the values of the last successful refresh stay in use.
    if (!guard) return;
    caret_state = (*guard)->caret_state();
    // Cleared before the flags are read, so leaving a table also drops the old row's settings.
    row_pagination = {};
    // Bit 0: in a table row; the kernel keeps the header-row flag in bit 1
    // and keep-together in bit 2.
    if (const auto flags = (*guard)->row_pagination(); flags && (*flags & 1)) {
        // Flags of 5, binary 101, mean a table row with keep set and repeat clear.
        row_pagination.keep = (*flags >> 2) & 1;
        row_pagination.repeat = (*flags >> 1) & 1;
    }
    if (!styles_revision || *styles_revision != d.revision || styles.empty()) {
        styles = (*guard)->styles();
        styles_revision = d.revision;
    }
}

// Shows the oldest notice alone and measures its time from the first frame that draws it, so those
// queued behind it lose none of theirs. It leaves in repaint_after the delay until the notice
// expires.
void App::notices_pass(Ui& ui, float width, float height) {
    using namespace frame;
    repaint_after.reset();
    if (notices.empty()) {
        notice_since.reset();
        return;
    }
    if (notice_since && now - *notice_since >= NOTICE_MS) {
        // Clearing notice_since with the removal makes the next notice start its own count.
        notices.erase(notices.begin());
        notice_since.reset();
        return;
    }
    if (!notice_since) notice_since = now;
    const TextStyle style{12};
    // The box grows with its text up to this limit. A window 400 wide gives 368, and the text
    // wraps at 312 after the padding.
    const float box_max = std::min(width - NOTICE_MARGIN, NOTICE_MAX_WIDTH);
    const auto lines = ui.painter.fonts.wrap(notices.front(), style, box_max - NOTICE_PADDING, NOTICE_MAX_LINES);
    float widest = 0;
    for (const auto& line : lines) widest = std::max(widest, ui.text_width(line, style));
    const float box_w = std::min(widest + NOTICE_PADDING, box_max);
    const float box_h = NOTICE_LINE * static_cast<float>(lines.size()) + 16;
    const Rect box{(width - box_w) / 2, height - NOTICE_BOTTOM - box_h, box_w, box_h};
    ui.painter.fill_rrect(box, 10, ui.color(slot::text));
    const float lh = ui.painter.fonts.line_height(style);
    for (std::size_t i = 0; i < lines.size(); ++i)
        ui.painter.text(box.x + 14, box.y + 8 + NOTICE_LINE * static_cast<float>(i) + (NOTICE_LINE - lh) / 2, lines[i],
                        style, ui.color(slot::field));
    // The accessible name is the whole notice, even where the drawn lines were cut.
    ui.interaction.passive(ui::Id::of("toasttext"), {box.x + 14, box.y + 8, box.w - NOTICE_PADDING, box.h - 16},
                           ui::Role::Text, notices.front());
    const ui::Id close = ui::Id::of("toastclose");
    const Rect button{box.x + box.w - 32, box.y + (box.h - 24) / 2, 24, 24};
    const ui::Hit hit = ui.interaction.hit_focusable(close, button, tavrinel_platform::Cursor::Hand);
    ui.interaction.name(close, "Закрыть сообщение");
    ui.painter.icon("close", button.x + 12, button.y + 12, 10, ui.color(slot::field));
    if (hit.clicked) {
        notices.erase(notices.begin());
        notice_since.reset();
        return;
    }
    // The expiry test above has already passed, so a notice shown for 1500 ms asks for a wake-up
    // in 4500.
    const std::uint64_t shown = now - *notice_since;
    repaint_after = shown > NOTICE_MS ? 0 : NOTICE_MS - shown;
}

Requests App::frame(Ui& ui, kernel::Renderer& renderer, std::uint64_t now_ms) {
    Requests out;
    ui::Interaction& ia = ui.interaction;
    now = now_ms;
    compat_collect(now_ms);
    // Read before key_queue and route_text empty these queues; the repaint request at the end
    // depends on it.
    const bool had_input = !ia.keys.empty() || !ia.text.empty();

    // The spell checker's threads report only here.
    if (!docs.empty() && speller.live) speller.ensure();
    bool spell_busy = speller.poll();
    if (auto failed = speller.take_error()) notices.push_back(std::move(*failed));

    // With a modal surface open the keys stay in the queue for that surface's own pass.
    if (!modal_open()) key_queue(ia, out);
    // An open form takes this frame's typed text itself.
    if (!form) route_text(ia);
    refresh_caches();
    disabled_controls.clear();
    // The scan stands first in the expression because || would skip it whenever the checker is
    // already busy.
    if (spell_panel) spell_busy = spell_scan(spell::SLICE_MS) || spell_busy;

    // The canvas is measured in device pixels and the layout in logical ones: 1920 at scale 1.5 is
    // 1280, just wide enough for the comments or styles pane.
    const float width = static_cast<float>(ui.painter.canvas.width()) / ui.painter.scale;
    const float height = static_cast<float>(ui.painter.canvas.height()) / ui.painter.scale;
    const Layout l = layout_for(width, height);
    // Kept for scroll_by and the Page keys. They run before the layout, so they work with the
    // rectangle of the previous frame.
    canvas_rect = l.canvas;

    renderer.begin_frame();
    canvas(ui, renderer, l.canvas, out);
    comment_markers(ui);
    // A key's page band goes to the screen before the panes and bars are
    // drawn; every frame marks this point, so the next compares with it.
    if (show_drawn)
        show_drawn(had_input && !popup_shown() && !modal_open() && notices.empty() && !palette_query &&
                   !backstage_page);
    // A pane shorter than its own title bar has nothing to show.
    const auto roomy = [](const std::optional<Rect>& r) { return r && r->h >= frame::PANE_TITLE_HEIGHT; };
    if (l.nav) region(ui, NAV, *l.nav, slot::surface);
    if (roomy(l.nav)) navigation_pass(ui, renderer, *l.nav);
    if (l.right_pane) region(ui, RIGHT_PANES[static_cast<std::size_t>(l.right)], *l.right_pane, slot::surface);
    if (l.right == Layout::Right::Styles && roomy(l.right_pane)) styles_pane_pass(ui, *l.right_pane);
    if (l.right == Layout::Right::Comments && roomy(l.right_pane)) comments_pane_pass(ui, *l.right_pane);
    if (l.notice_bar) region(ui, NOTICE_BAR, *l.notice_bar, slot::surface);
    if (l.notice_bar) compat_bar_pass(ui, *l.notice_bar);
    if (l.right == Layout::Right::Report && l.right_pane) compat_pane_pass(ui, *l.right_pane);
    if (l.right == Layout::Right::Spelling && l.right_pane) spell_panel_frame(ui, *l.right_pane);
    region(ui, STATUS, l.status, slot::surface);
    if (l.status.h > 0) {
        ui.push_clip(l.status);
        status_pass(ui, l.status);
        ui.pop_clip();
    }
    title_row(ui, l.title, out);
    // A window as short as the title row has no ribbon to draw.
    popup_openers.clear();
    if (l.ribbon.h > 0) ribbon(ui, l.ribbon);
    popup_pass(ui, width, height);
    ribbon_menu_pass(ui);
    // The file view covers the window; the palette and every modal surface lie above it.
    backstage_pass(ui, width, height);
    palette_pass(ui, width, height);
    overlays(ui, width, height, out);
    keytip_pending.reset();

    // An unset wake_after takes the new delay, a set one only gets shorter. An animation at 16 ms
    // therefore wins over a scan at 150.
    if (ia.animating) out.wake_after = std::min(out.wake_after.value_or(frame::WAKE_ANIMATION), frame::WAKE_ANIMATION);
    // Drawn here, the focus ring lies under the surfaces that follow.
    if (ia.focus_visible) ui.focus_ring();
    // The exchange empties the request as it is handed out, so one request prints once.
    if (print_request) out.print = std::exchange(print_request, std::nullopt);
    out.ime_area = ime_area;
    if (clipboard_out) out.clipboard = std::exchange(clipboard_out, std::nullopt);
    out.title = window_title();

    // Modal surfaces, each drawn above the one before.
    page_menu_pass(ui);
    table_picker_pass(ui);
    tab_menu_overlay(ui, out);
    doc_menu_pass(ui);
    history_pass(ui, width, height);
    export_panel_pass(ui, width, height);
    file_dialog_pass(ui, width, height);
    password_pass(ui, width, height);
    docx_confirm_step(ui, width, height);
    close_queue_pass(ui, renderer, out);
    form_pass(ui);

    notices_pass(ui, width, height);
    tooltips_pass(ui, width, height, out);
    if (repaint_after) out.wake_after = std::min(out.wake_after.value_or(*repaint_after), *repaint_after);
    if (spell_busy) out.wake_after = std::min(out.wake_after.value_or(spell::WAKE_MS), spell::WAKE_MS);
    if (compat_scanning()) out.wake_after = std::min(out.wake_after.value_or(frame::WAKE_SCAN), frame::WAKE_SCAN);
    // Comes after the other clipboard sources and replaces their text if several were set in the
    // same frame.
    if (edit_clipboard_out) out.clipboard = std::exchange(edit_clipboard_out, std::nullopt);
    out.read_clipboard = std::exchange(paste_requested, false);
    out.cursor = static_cast<std::uint8_t>(ia.cursor());
    // Judged after the passes, so it sees the input that none of them consumed.
    const bool idle =
        !ia.button_down && !ia.pressed && ia.keys.empty() && ia.text.empty() && ia.wheel_dx == 0 && ia.wheel_dy == 0;
    // A surface closed by the click its own pass took (a pop-up, the opening
    // panel, a dialog) was drawn in this frame all the same: the next one
    // draws what lies under it, at once, as after a key.
    out.repaint = had_input || !idle || ia.clicked.has_value();
    // Tab belongs to the document, a form or the find bar while it takes
    // typing, not to the focus traversal.
    ia.keep_tab = editing() || password_prompt.has_value() || form.has_value() || find_focused();
    handoff_tick(now_ms, renderer, out);
    autosave_tick(now_ms, out);
    return out;
}

}  // namespace tavrinel_write::app
