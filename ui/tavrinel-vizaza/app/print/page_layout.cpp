/*
 * Draws the active sheet's printed pages as a scrolled column and handles its input. Each frame
 * takes the page setup and a print job from the book, derives one scale and one page pitch from
 * them, applies wheel and keys to the scroll held in the app, clamps it, and then draws just the
 * pages in view. The scroll limits and the page positions rest on the same pitch, so a change to
 * the gap or the scale must reach both. A double click on a page leads either to the header and
 * footer editor or back to the grid at that page's first cell.
 */
#include "tavrinel-vizaza/app/print/page_layout.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "tavrinel-platform/keys.h"
#include "tavrinel-vizaza/app/frame.h"

namespace tavrinel_vizaza::app::page_layout {

using tavrinel_ui::geom::Rect;
using tavrinel_ui::ui::Cursor;
using tavrinel_ui::ui::Id;

namespace key = tavrinel_platform::key;

namespace {

const Id VIEW = Id::of("vizaza.page-layout");
const Id PAGE = Id::of("vizaza.page-layout.page");

// The paper kinds of the workbook's page setup.
constexpr std::uint32_t LETTER = 1;
constexpr std::uint32_t A3 = 8;
constexpr std::uint32_t A4 = 9;

// The right and bottom edges are outside, so a point on a shared edge belongs to one rectangle
// only.
bool inside(const Rect& r, float x, float y) {
    return x >= r.x && y >= r.y && x < r.x + r.w && y < r.y + r.h;
}

}  // namespace

std::pair<double, double> paper_mm(const TavrinelPageSetup& setup) {
    std::pair<double, double> mm{297, 420};
    // Size 0 counts as A4, and a size not tested here keeps the A3 measure set above. Landscape
    // swaps the sides afterwards, so A4 becomes 297 by 210.
    if (setup.paper_size == A4 || setup.paper_size == 0) mm = {210, 297};
    if (setup.paper_size == LETTER) mm = {215.9, 279.4};
    if (setup.paper_size == A3) mm = {297, 420};
    if (setup.landscape) std::swap(mm.first, mm.second);
    return mm;
}

float page_scale(float zoom, float view_width, double page_width) {
    // A zoom that is not finite or not positive counts as 1, and one above 1 is cut to 1, so zoom
    // can only shrink the fitted page.
    const float z = std::isfinite(zoom) && zoom > 0 ? std::min(zoom, 1.f) : 1.f;
    // The fit leaves SIDE_ROOM beside the page: a view of 480 and a page of 800 give (480 - 80) /
    // 800 = 0.5. The lower bound applies to the fit alone, so a small zoom can still take the
    // result below LEAST_SCALE.
    const double fit = page_width > 0 ? (double{view_width} - SIDE_ROOM) / page_width : 1;
    return z * static_cast<float>(std::min(std::max(fit, double{LEAST_SCALE}), 1.0));
}

double content_height(std::size_t pages, double page_height, float scale) {
    // The gap isn't scaled. Three pages 1000 high at scale 0.5 take 3 * (500 + 28) + 28 = 1612.
    return static_cast<double>(pages) * (page_height * scale + GAP) + GAP;
}

void frame(App& app, tavrinel_ui::widgets::Ui& ui, const Box& area, Requests& requests) {
    auto& ia = ui.interaction;
    const Rect view{area.x, area.y, area.width, area.height};
    ui.painter.fill_rect(view, ui.color(colour::surface_alt));
    ia.hit(VIEW, view, Cursor::Arrow);

    TavrinelPageSetup setup = app.book.page_setup(app.active_sheet);
    // A sheet without stored margins shows the default ones.
    if (setup.margin_left_mm == 0 && setup.margin_right_mm == 0 && setup.margin_top_mm == 0 &&
        setup.margin_bottom_mm == 0) {
        // Changes the local copy, which also goes to the print job. It applies only when all four
        // margins are zero; a single stored margin leaves the others at zero.
        setup.margin_left_mm = setup.margin_right_mm = 19.1;
        setup.margin_top_mm = setup.margin_bottom_mm = 17.8;
    }
    const auto [mm_w, mm_h] = paper_mm(setup);
    const double paper_w = mm_w * PX_PER_MM, paper_h = mm_h * PX_PER_MM;
    auto job = app.book.print_job(app.active_sheet, setup, false);
    // Without a job, or with a job of no pages, one blank page is still shown.
    const std::size_t count = job && *job ? std::max<std::size_t>((*job)->pages().size(), 1) : 1;

    const float s = page_scale(app.zoom, view.w, paper_w);
    const float page_w = static_cast<float>(paper_w * s), page_h = static_cast<float>(paper_h * s);
    const double pitch = double{page_h} + GAP;
    const double content = content_height(count, paper_h, s);

    const bool modal = app.modal_open();
    if (!modal) {
        // The wheel scrolls only while the pointer is over the view, and neither wheel nor keys
        // act under a modal dialog.
        if (ia.pointer && inside(view, ia.pointer->x, ia.pointer->y)) app.page_layout_scroll += ia.wheel_dy;
        // An open find bar keeps its keys in this view too.
        for (const auto& k : app.find ? std::vector<tavrinel_ui::ui::KeyPress>{} : std::exchange(ia.keys, {})) {
            if (k.key == key::Escape) app.page_layout_view = false;
            if (k.key == key::PageUp) app.page_layout_scroll -= static_cast<float>(pitch);
            if (k.key == key::PageDown) app.page_layout_scroll += static_cast<float>(pitch);
            if (k.key == key::Home) app.page_layout_scroll = 0;
            // Goes past the last valid position on purpose; the clamp below brings it back to the
            // end.
            if (k.key == key::End) app.page_layout_scroll = static_cast<float>(content);
        }
    }
    const double most = std::max(content - view.h, 0.0);
    // Tested before the clamp because a NaN would pass through it unchanged and spoil every
    // position below.
    if (!std::isfinite(app.page_layout_scroll)) app.page_layout_scroll = 0;
    app.page_layout_scroll = static_cast<float>(std::clamp<double>(app.page_layout_scroll, 0, most));

    tavrinel_ui::text::TextStyle caption;
    caption.size = 11;
    ui.push_clip(view);
    // Only the pages that show are visited.
    const double top = double{app.page_layout_scroll} - GAP;
    // Pages above the view are skipped by division: with a pitch of 528 and a scroll of 600, (600
    // - 28) / 528 gives page 1 as the first to visit.
    const std::size_t first = top > 0 ? static_cast<std::size_t>(top / pitch) : 0;
    const std::string total = std::to_string(count);
    for (std::size_t i = first; i < count; ++i) {
        const float x = view.x + (view.w - page_w) / 2;
        const double y = double{view.y} + GAP + static_cast<double>(i) * pitch - app.page_layout_scroll;
        if (y >= double{view.y} + view.h) break;
        // The first visited page can lie wholly above the view when only the gap below it shows.
        if (y + page_h <= view.y) continue;
        const Rect page{x, static_cast<float>(y), page_w, page_h};
        const TavrinelPrintPage* p = job && *job && i < (*job)->pages().size() ? &(*job)->pages()[i] : nullptr;
        ui.painter.fill_rect(page, tavrinel_ui::widgets::rgba(0xffffffff));
        ui.painter.stroke_rrect(page, 0, 1, ui.color(colour::border));
        if (p) {
            // The image is requested at the page's width in device pixels, with a painter scale
            // that isn't positive counted as 1. A width under one pixel asks for no image.
            const float device = page_w * (ui.painter.scale > 0 ? ui.painter.scale : 1);
            if (device >= 1)
                if (auto image = (*job)->image(static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(device)))
                    ui.painter.image(**image, page, true);
        }
        const std::string number = std::to_string(i + 1);
        const Id page_id = PAGE.with(static_cast<std::uint64_t>(i));
        const auto hit = ia.hit(page_id, page, Cursor::Arrow);
        ia.passive(page_id, page, tavrinel_ui::ui::Role::Text, "Страница " + number + " из " + total);
        std::string range;
        if (p) range = grid::Range::make(p->row_first, p->col_first, p->row_last, p->col_last).a1();
        ui.painter.text_center({view.x, page.y + page.h + 5, view.w, 18},
                               "Страница " + number + " из " + total + (range.empty() ? "" : " · " + range), caption,
                               ui.color(colour::text_muted));
        // The header and footer zones: the scaled top and bottom margins.
        if (modal || !ia.pointer || !inside(page, ia.pointer->x, ia.pointer->y)) continue;
        // Margins scale with the page: 17.8 mm is about 67 px at scale 1 and 34 px at 0.5.
        const float header_h = static_cast<float>(setup.margin_top_mm * PX_PER_MM * s);
        const float footer_h = static_cast<float>(setup.margin_bottom_mm * PX_PER_MM * s);
        const float py = ia.pointer->y;
        std::optional<std::uint32_t> zone;
        Rect z{};
        // The header is tested first, so it wins where large margins overlap.
        if (py < page.y + header_h) {
            zone = 0;
            z = {page.x, page.y, page.w, header_h};
        } else if (py >= page.y + page.h - footer_h) {
            zone = 1;
            z = {page.x, page.y + page.h - footer_h, page.w, footer_h};
        }
        if (zone) {
            ui.painter.stroke_rrect({z.x + 6, z.y + 4, std::max(0.f, z.w - 12), std::max(0.f, z.h - 8)}, 4, 1,
                                    ui.color(colour::brand));
            if (app.book.header_footer(app.active_sheet, *zone).empty())
                ui.painter.text_center(z, *zone == 0 ? "Добавить верхний колонтитул" : "Добавить нижний колонтитул",
                                       caption, ui.color(colour::text_muted));
            if (hit.double_clicked) app.open_hf_dialog(*zone == 0 ? 0 : 1);
        } else if (hit.double_clicked) {
            // A double click between the zones returns to the grid with a single selected cell:
            // the page's first one, or a default Cell when there is no page data.
            app.page_layout_view = false;
            app.cursor = app.anchor = p ? Cell{p->row_first, p->col_first} : Cell{};
            app.extra_areas.clear();
            app.reveal();
        }
    }
    ui.pop_clip();
    requests.repaint = requests.repaint || !ia.keys.empty();
}

}  // namespace tavrinel_vizaza::app::page_layout
