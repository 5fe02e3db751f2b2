/*
 * Draws the navigation pane as one of three tabs chosen by `nav_tab`: a scrolling heading list, a
 * two-column grid of page pictures, or a search hint. `Headings` presents the title and the
 * outline, or the pages when there is no outline, as one indexed list, from which the pass fetches
 * only the rows near the view. A click merely records a page, and `show_page` is called once
 * drawing is over. The heading scroll is kept with each document.
 */
#include "tavrinel-write/app/panels/navigation.h"

#include <algorithm>
#include <cmath>

#include "tavrinel-write/app/app.h"

namespace tavrinel_write::app::navigation {

// The title stands for the first page, so four pages without an outline make four entries, and
// none or one page makes just the title. An outline of five items makes six.
std::size_t Headings::size() const {
    if (!outline_.empty()) return 1 + outline_.size();
    return page_count_ >= 2 ? page_count_ : 1;
}

Entry Headings::at(std::size_t i) const {
    if (i == 0) return {title_, 0, 0, {}};
    if (!outline_.empty()) return {outline_[i - 1].text, outline_[i - 1].level, outline_[i - 1].page, {}};
    // Pages count from 0 and labels from 1: entry 3 leads to page 3 and is labelled with 4.
    Entry e{{}, 1, static_cast<std::uint32_t>(i), std::string(PAGE_PREFIX) + std::to_string(i + 1)};
    e.text = e.owned;
    return e;
}

// Must agree with the page `at` gives for the same entry; it exists apart so that `current` can
// scan the list without building label strings.
std::uint32_t Headings::page_of(std::size_t i) const {
    if (i == 0) return 0;
    if (!outline_.empty()) return outline_[i - 1].page;
    return static_cast<std::uint32_t>(i);
}

std::size_t Headings::current(std::uint32_t page) const {
    std::size_t found = 0;
    // The scan runs to the end, so the pages need not be in order, and the last match wins: for
    // outline pages 0, 2, 2, 5 and page 3 the answer is entry 3. With no match it is 0, the title.
    for (std::size_t i = 1; i < size(); ++i)
        if (page_of(i) <= page) found = i;
    return found;
}

// Twenty rows take 560; in a body 400 high the limit is 560 - 390 = 170, which leaves 10 spare
// under the list. A list that fits gives 0.
float max_scroll(std::size_t entries, float body_height) {
    return std::max(0.0f, static_cast<float>(entries) * ROW_PITCH - (body_height - 10));
}

std::string_view capped(std::string_view text) {
    if (text.size() <= TEXT_CAP) return text;
    std::size_t end = TEXT_CAP;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end);
}

}  // namespace tavrinel_write::app::navigation

namespace tavrinel_write::app {

namespace {
namespace slot = tavrinel_ui::widgets::slot;
using tavrinel_ui::text::Weight;
using tavrinel_ui::widgets::TextStyle;
constexpr tavrinel_ui::color::Color OPAQUE_WHITE{255, 255, 255, 255};

// The negated test also catches NaN, and the upper bound matters because converting a double too
// large for the type is undefined.
std::uint32_t pixels(float v) {
    const double r = std::round(static_cast<double>(v));
    if (!(r > 0)) return 0;
    return r >= 4294967295.0 ? 4294967295u : static_cast<std::uint32_t>(r);
}
}  // namespace

void App::navigation_pass(Ui& ui, kernel::Renderer& renderer, const Rect& pane) {
    namespace nav = navigation;
    ui::Interaction& ia = ui.interaction;
    const auto panel = ui.side_panel(ui::Id::of("nav-pane"), pane, nav::TITLE, nav::TABS,
                                     static_cast<std::size_t>(std::min<std::uint64_t>(nav_tab, 2)), false);
    if (panel.closed) nav_pane_shown = false;
    if (panel.clicked_tab) nav_tab = *panel.clicked_tab;
    if (!active) return;
    Doc& doc = docs[*active];
    const Rect body = panel.body;
    const float bottom = pane.y + pane.h;
    ui.push_clip({pane.x, body.y, pane.w - 1, std::max(bottom - body.y, 0.0f)});
    std::optional<std::uint32_t> jump;

    if (nav_tab == 0) {
        const nav::Headings list(doc.title, doc.outline, doc.page_count);
        const std::size_t n = list.size();
        const std::size_t current = list.current(current_page);
        const float max = nav::max_scroll(n, body.h);
        const bool over = ia.pointer && ia.pointer->x >= pane.x && ia.pointer->x < pane.x + pane.w &&
                          ia.pointer->y >= body.y && ia.pointer->y < bottom;
        if (over && ia.wheel_dy != 0 && !palette_query && !backstage_page)
            doc.nav_scroll = std::min(std::max(0.0f, doc.nav_scroll + ia.wheel_dy), max);
        // Limited again for drawing, as the list may have shrunk or the body grown since
        // `nav_scroll` was last set.
        const float offset = std::min(doc.nav_scroll, max);
        // Rows above the body are not visited at all.
        const auto first = static_cast<std::size_t>(std::max(0.0f, std::floor(offset / nav::ROW_PITCH)));
        for (std::size_t i = first; i < n; ++i) {
            const Rect row{body.x, body.y + nav::ROW_PITCH * static_cast<float>(i) - offset, body.w, nav::ROW_HEIGHT};
            // The first row can lie wholly above the body because of the gap between rows: at
            // offset 27 row 0 is still the first, yet it ends at 26.
            if (row.y + row.h < body.y) continue;
            if (row.y > bottom) break;
            const nav::Entry e = list.at(i);
            const std::string_view text = nav::capped(e.text);
            const ui::Id id = ui::Id::of("nav-heading").with(i);
            const ui::Hit hit = ia.hit_focusable(id, row, tavrinel_platform::Cursor::Hand);
            ia.name(id, text);
            if (i == current)
                ui.painter.fill_rrect(row, 6, ui.color(slot::selection));
            else if (hit.hovered)
                ui.painter.fill_rrect(row, 6, ui.color(slot::hover));
            const TextStyle style{12, i == 0 ? Weight::SemiBold : Weight::Regular};
            const float tx = body.x + nav::TEXT_INSET + nav::INDENT * static_cast<float>(e.level);
            // Each level takes 12 from the room: a body 216 wide leaves 200 at level 0 and -4 at
            // level 17, where the text is left empty.
            const float room = body.x + body.w - nav::TEXT_INSET - tx;
            const std::string shown = room > 0 ? ui.painter.fonts.elide(text, style, room, false) : std::string();
            ui.painter.text(tx, row.y + (row.h - ui.painter.fonts.line_height(style)) / 2, shown, style,
                            ui.color(i == current ? slot::strong_accent : slot::text));
            if (hit.clicked) jump = e.page;
        }
    } else if (nav_tab == 1 && doc.page_count > 0 && doc.page_w > 0) {
        // The branch requires a positive page width, which is the divisor here. A body 216 wide
        // gives columns of 108 and pictures 92 wide; a 595 by 842 page is then about 130 high.
        const float c = body.w / 2, w = c - 16, h = w * doc.page_h / doc.page_w;
        const float d = ui.painter.scale;
        for (std::uint32_t i = 0; i < doc.page_count; ++i) {
            const float column = static_cast<float>(i % 2), row = static_cast<float>(i / 2);
            const Rect r{body.x + column * c + 8, body.y + row * (h + 28) + 4, w, h};
            // Later pages are never higher up, so the loop can end here without asking the
            // renderer for pictures out of view.
            if (r.y - 4 > bottom) break;
            ui.painter.fill_rect(r, OPAQUE_WHITE);
            // The picture is requested in device pixels, one unit inside the sheet on each side to
            // leave room for the border. If none comes back, the white sheet already drawn stays.
            const auto picture = renderer.page(doc.serial, doc.document, i, pixels((w - 2) * d), pixels((h - 2) * d),
                                               d * (w - 2) / doc.page_w, doc.revision);
            if (picture && *picture) draw_picture(ui, **picture, {r.x + 1, r.y + 1, w - 2, h - 2});
            const bool is_current = i == current_page;
            ui.painter.stroke_rrect(r, 0, is_current ? 2.0f : 1.0f, ui.color(is_current ? slot::accent : slot::border));
            const ui::Id id = ui::Id::of("nav-page").with(i);
            // Widened before adding 1, so the largest 32-bit index would not wrap to 0.
            const std::string number = std::to_string(static_cast<std::uint64_t>(i) + 1);
            if (ia.hit_focusable(id, r, tavrinel_platform::Cursor::Hand).clicked) jump = i;
            ia.name(id, std::string(nav::PAGE_PREFIX) + number);
            ui.painter.text_center({body.x + column * c, r.y + h + 4, c, 16}, number, TextStyle{11},
                                   ui.color(slot::secondary_text));
        }
    } else if (nav_tab == 2) {
        const TextStyle style{12};
        const float lh = ui.painter.fonts.line_height(style);
        const auto lines = ui.painter.fonts.wrap(nav::SEARCH_HINT, style, body.w, 4);
        for (std::size_t k = 0; k < lines.size(); ++k)
            ui.painter.text(body.x, body.y + lh * static_cast<float>(k), lines[k], style,
                            ui.color(slot::secondary_text));
        ia.passive(ui::Id::of("nav-search-hint"), {body.x, body.y, body.w, lh * static_cast<float>(lines.size())},
                   ui::Role::Text, nav::SEARCH_HINT);
    }
    ui.pop_clip();
    if (jump) show_page(*jump);
}

}  // namespace tavrinel_write::app
