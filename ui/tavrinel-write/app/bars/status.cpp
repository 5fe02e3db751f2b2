/*
 * Builds the status strip's text and handles its clicks in one pass per frame. Text segments run
 * from the left edge with the DOCX summary after them, while the zoom control and then the view
 * buttons are placed back from the right edge. The two text functions are pure; App::status_pass
 * feeds them figures from the active document and its report, and writes most clicks straight into
 * App state.
 */
#include "tavrinel-write/app/bars/status.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "tavrinel-write/app/app.h"

namespace tavrinel_write::app::status {

std::string page_text(std::uint32_t current, std::uint32_t count) {
    // The page index counts from 0. It is widened before the 1 is added, so the largest 32-bit
    // index does not wrap to 0.
    return "Стр. " + std::to_string(static_cast<std::uint64_t>(current) + 1) + " из " + std::to_string(count);
}

std::string compat_text(std::uint64_t simplified, std::uint64_t lost) {
    std::string parts;
    if (simplified > 0) parts = counted(simplified, SIMPLIFIED);
    if (lost > 0) {
        if (!parts.empty()) parts += " · ";
        parts += counted(lost, LOST);
    }
    // No prefix goes on an empty result, because status_pass takes empty text as the sign to draw
    // nothing. Counts of 0 and 1 give "DOCX: 1 потеря", with no separator.
    return parts.empty() ? parts : "DOCX: " + parts;
}

}  // namespace tavrinel_write::app::status

namespace tavrinel_write::app {

namespace {
namespace slot = tavrinel_ui::widgets::slot;
using tavrinel_ui::widgets::TextStyle;
const TextStyle SEGMENT{11};
constexpr std::size_t COMPAT_INK = 17;
}  // namespace

void App::status_pass(Ui& ui, const Rect& strip) {
    namespace st = status;
    ui::Interaction& ia = ui.interaction;
    ia.hit(ui::Id::of("status"), strip, tavrinel_platform::Cursor::Arrow);
    ui.painter.fill_rect(strip, ui.color(slot::surface));
    ui.painter.fill_rect({strip.x, strip.y, strip.w, 1}, ui.color(slot::border));

    std::vector<std::string> segments;
    if (!active) {
        segments.emplace_back(st::READY);
    } else {
        segments.push_back(st::page_text(current_page, docs[*active].page_count));
        const auto figures = stats();
        // Without figures an empty string holds the place, so the word count stays at index 1,
        // which the loop below makes clickable.
        segments.push_back(figures ? st::counted(figures->words, st::WORDS) : std::string());
        segments.emplace_back(st::LANGUAGE);
    }
    const float lh = ui.painter.fonts.line_height(SEGMENT);
    const float ty = strip.y + (strip.h - lh) / 2;
    float x = strip.x + st::MARGIN;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const float w = ui.text_width(segments[i], SEGMENT);
        if (active && i == 1) {
            const ui::Id id = ui::Id::of("status-words");
            const ui::Hit hit =
                ia.hit_focusable(id, {x - 4, strip.y + 2, w + 8, strip.h - 4}, tavrinel_platform::Cursor::Hand);
            ia.name(id, segments[i] + std::string(st::WORDS_SUFFIX));
            if (hit.clicked) open_stats();
        } else {
            ia.passive(ui::Id::of("status-text").with(i), {x, strip.y, w, strip.h}, ui::Role::Text, segments[i]);
        }
        ui.painter.text(x, ty, segments[i], SEGMENT, ui.color(slot::secondary_text));
        // After the last segment x already stands one GAP further on, where the DOCX summary
        // starts.
        x += w + st::GAP;
    }

    if (active)
        if (const compat::Report* report = compat_report(*active)) {
            std::uint64_t simplified = 0, lost = 0;
            // Items with any other outcome are left out of both counts.
            for (const auto& item : report->items) {
                if (item.outcome == codec_ooxml::compat::Outcome::Simplified) ++simplified;
                if (item.outcome == codec_ooxml::compat::Outcome::Lost) ++lost;
            }
            const std::string text = st::compat_text(simplified, lost);
            if (!text.empty()) {
                const float w = ui.text_width(text, SEGMENT);
                const ui::Id id = ui::Id::of("status-compat");
                const Rect area{x - 4, strip.y + 2, w + 8, strip.h - 4};
                const ui::Hit hit = ia.hit_focusable(id, area, tavrinel_platform::Cursor::Hand);
                ia.name(id, text + std::string(st::COMPAT_SUFFIX));
                if (hit.hovered) ui.painter.fill_rrect(area, 4, ui.color(slot::hover));
                ui.painter.text(x, ty, text, SEGMENT, ui.color(COMPAT_INK));
                if (hit.clicked) report_pane_shown = !report_pane_shown;
            }
        }

    const float cy = strip.y + strip.h / 2;
    const float right = strip.x + strip.w - st::MARGIN;
    // The zoom control goes first because its returned width decides where the view buttons end.
    const auto change = ui.zoom_control(ui::Id::of("zoom"), right, cy, zoom);
    if (change.changed) zoom = clamped_zoom(change.zoom);
    const float last_right = right - change.width - st::VIEW_BEFORE_ZOOM;
    for (std::size_t i = 0; i < st::VIEWS.size(); ++i) {
        // The last button ends at last_right, so the three left edges lie 64, 42 and 20 pixels
        // before it.
        const float bx = last_right - st::VIEW_SIDE - st::VIEW_PITCH * static_cast<float>(st::VIEWS.size() - 1 - i);
        const ui::Id id = ui::Id::of("viewmode").with(i);
        const bool clicked = ui.button(id, {bx, cy - st::VIEW_SIDE / 2, st::VIEW_SIDE, st::VIEW_SIDE}, {},
                                       st::VIEWS[i].icon, 14, tavrinel_ui::widgets::ButtonStyle::Plain, view_mode == i)
                                 .clicked;
        ia.name(id, st::VIEWS[i].tooltip);
        // The index in VIEWS is the stored mode, so the table's order matters: the canvas shows
        // its ruler for 1, the page layout.
        if (clicked) view_mode = static_cast<std::uint8_t>(i);
    }
}

}  // namespace tavrinel_write::app
