/*
 * Draws the full-window file view: a sidebar of commands beside one page, which is print,
 * information, template gallery or the open page. The page is picked by flags in the app, which
 * the sidebar's commands change, so `frame` runs the sidebar first and chooses the page
 * afterwards. Closing the view, from here or from outside, must also release what the pages hold:
 * the information counts, the print view and the open page's state. The layout functions are kept
 * apart from drawing and are shared by the pages.
 */
#include "tavrinel-vizaza/app/files/file_view.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <variant>

#include "tavrinel-vizaza/app/files/open_page.h"
#include "tavrinel-vizaza/app/frame.h"
#include "tavrinel-vizaza/app/modal.h"
#include "tavrinel-vizaza/model/template_catalogue.h"

namespace tavrinel_vizaza::app::file_view {

using tavrinel_ui::geom::Rect;
using tavrinel_ui::text::TextStyle;
using tavrinel_ui::text::Weight;
using tavrinel_ui::ui::Cursor;
using tavrinel_ui::ui::Id;
using tavrinel_ui::widgets::rgba;

namespace {

const Id BACKDROP = Id::of("vizaza.file-view");
const Id BACK = Id::of("vizaza.file-view.back");
const Id ENTRIES = Id::of("vizaza.file-view.entry");
const Id TILES = Id::of("vizaza.file-view.tile");
const Id INFO = Id::of("vizaza.file-view.info");

// The modal records the view draws, by their names in the modal table.
constexpr std::string_view FILE_VIEW_MODAL = "представление «Файл» / file view";
constexpr std::string_view FILE_INFO_MODAL = "сведения о файле / file information";

const Entry ENTRY_TABLE[] = {
    {"Сведения", cmd::FileInfo{}},
    {"Создать", cmd::FileViewCreate{}},
    {"Открыть…", cmd::Open{}},
    {"Сохранить", cmd::Save{}},
    {"Сохранить как…", cmd::SaveAs{}},
    {"Сохранить как CSV", cmd::SaveCsv{}},
    {"Печать", cmd::Print{}},
    {"Экспорт в PDF…", cmd::ExportPdf{}},
    {"Параметры", cmd::OpenOptions{}},
    {"Закрыть панель", cmd::FileView{}},
    {"История версий", cmd::VersionHistory{}},
};

// These three are positions in `ENTRY_TABLE`, used for the highlight and for the special cases
// after a click. Moving or inserting a row above one of them means changing the number too.
constexpr std::size_t INFO_ENTRY = 0;
constexpr std::size_t CREATE_ENTRY = 1;
constexpr std::size_t PRINT_ENTRY = 6;

// The blank book, then the catalogue in its order.
constexpr std::array<Template, tavrinel_vizaza::templates::CATALOGUE.size() + 1> TEMPLATE_TABLE = [] {
    // The blank book sits at 0 without an id, so catalogue item k lands at k + 1. The gallery
    // undoes that shift with k - 1 when it looks up `template_pages`.
    std::array<Template, tavrinel_vizaza::templates::CATALOGUE.size() + 1> out{};
    out[0] = {std::nullopt, "Пустая книга", "Vizaza", "Чистый лист — начать с нуля"};
    for (std::size_t k = 0; k < tavrinel_vizaza::templates::CATALOGUE.size(); ++k) {
        const auto& e = tavrinel_vizaza::templates::CATALOGUE[k];
        out[k + 1] = {e.id, e.title, e.category, e.description};
    }
    return out;
}();

const auto WHITE = rgba(0xffffffff);

bool entry_current(const App& app, std::size_t i) {
    if (i == PRINT_ENTRY) return app.file_view_print;
    if (i == INFO_ENTRY) return app.file_view_info;
    if (i == CREATE_ENTRY) return app.file_view_create;
    return false;
}

void reset_pages(App& app) {
    // The flag is tested before it is cleared on the next line; in the other order the counts
    // would stay behind.
    if (app.file_view_info) app.file_info_panel.reset();
    app.file_view_print = app.file_view_info = app.file_view_create = false;
}

void sidebar(App& app, Pass& pass, const Rect& win, float side) {
    auto& ui = pass.ui;
    auto& ia = ui.interaction;
    ui.painter.fill_rect({win.x, TITLE_BAR_HEIGHT, side, win.h - TITLE_BAR_HEIGHT}, ui.color(colour::brand));
    // White on the band, as the entries' texts are: the toolkit's grey icon
    // was lost on the brand colour.
    const Rect back{win.x + 14, 52, 28, 28};
    const auto back_hit = ia.hit_focusable(BACK, back, Cursor::Hand);
    if (back_hit.hovered || back_hit.pressed)
        ui.painter.fill_rrect(back, 6, rgba(back_hit.pressed ? 0xffffff33 : 0xffffff1f));
    ui.painter.icon("arrow-left", back.x + back.w / 2, back.y + back.h / 2, 18, WHITE);
    // Only the flag changes here. `frame` looks at it again once the sidebar returns and does the
    // clean-up.
    if (back_hit.clicked) app.file_view = false;
    ia.name(BACK, "Назад");
    const TextStyle label = TextStyle{15};
    // A click is only noted in the loop and run after it, so all the rows are drawn from the same
    // state.
    std::optional<std::size_t> chosen;
    for (std::size_t i = 0; i < std::size(ENTRY_TABLE); ++i) {
        const Rect row{win.x, ENTRY_TOP + ENTRY_PITCH * static_cast<float>(i), side, ENTRY_HEIGHT};
        const Id id = ENTRIES.with(i);
        const auto hit = ia.hit_focusable(id, row, Cursor::Hand);
        ia.name(id, ENTRY_TABLE[i].label);
        if (entry_current(app, i))
            ui.painter.fill_rect(row, rgba(0xffffff33));
        else if (hit.hovered)
            ui.painter.fill_rect(row, rgba(0xffffff1f));
        ui.painter.text_left({win.x + 24, row.y, std::max(0.f, side - 48), ENTRY_HEIGHT}, ENTRY_TABLE[i].label, label,
                             WHITE);
        if (hit.clicked) chosen = i;
    }
    if (!chosen) return;
    const Entry& e = ENTRY_TABLE[*chosen];
    // Remembered before the command, which may itself clear the flag; the counts are then dropped
    // only when the page was left by this command.
    const bool had_info = app.file_view_info;
    app.run(e.command, pass.requests);
    // The information page's counts go with the page.
    if (had_info && !app.file_view_info) app.file_info_panel.reset();
    // `frame` tests print before information, so an information flag left set would light two
    // entries at once and bring that page back when print ends.
    if (*chosen == PRINT_ENTRY) {
        if (app.file_view_info) app.file_info_panel.reset();
        app.file_view_info = false;
    }
    if (*chosen != CREATE_ENTRY) app.file_view_create = false;
    // The page openers keep the view; the toggle has set it itself.
    const bool keeps =
        std::holds_alternative<cmd::FileViewCreate>(e.command) || std::holds_alternative<cmd::FileView>(e.command) ||
        std::holds_alternative<cmd::Print>(e.command) || std::holds_alternative<cmd::FileInfo>(e.command);
    // For the other commands, such as Open or Save, the view closes and `frame` releases its pages
    // in the same frame.
    if (!keeps) app.file_view = false;
    pass.requests.repaint = true;
}

void info_page(App& app, Pass& pass, const Rect& c) {
    auto& ui = pass.ui;
    ui.painter.text(c.x, 64, "Сведения", TextStyle{24, Weight::SemiBold}, ui.color(colour::text));
    ui.painter.text(c.x, 100, app.doc_name(), TextStyle{13}, ui.color(colour::text_secondary));
    const auto rows = app.file_info_rows();
    const TextStyle small = TextStyle{12};
    const float value_width = std::max(c.w - 220, 100.f);
    // Collects the rows as one text with the values uncut, such as "Листы: 3, Формулы: 12", since
    // the painted values may be shortened to fit.
    std::string read;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto& [name, value] = rows[i];
        const float y = 136 + 30 * static_cast<float>(i);
        ui.painter.text_left({c.x, y, 200, 26}, name, small, ui.color(colour::text_secondary));
        const std::string shown = ui.painter.fonts.elide(value, small, value_width, false);
        ui.painter.text_left({c.x + 210, y, value_width, 26}, shown, small, ui.color(colour::text));
        if (i > 0) read += ", ";
        read += name + ": " + value;
    }
    ui.interaction.passive(INFO, {c.x, 136, c.w, 30 * static_cast<float>(rows.size())}, tavrinel_ui::ui::Role::Text,
                           read);
}

// A template's first page in its card: the cells of its corner with their
// fills and texts, the columns as wide as the sheet has them.
void first_page(Pass& pass, const Rect& box, const App::TemplatePage& page) {
    auto& p = pass.ui.painter;
    float total = 0;
    // Each width counts as at least 1, here and in the drawing loop alike, so a zero-width column
    // still shows and the columns together fill the box. With widths 50, 100 and 50 in a 176 wide
    // box the scale is 168 / 200 = 0.84, giving 42, 84 and 42.
    for (const float w : page.widths) total += std::max(w, 1.0f);
    const float row_h = (box.h - 8) / static_cast<float>(std::max<std::uint32_t>(page.rows, 1));
    const float scale = (box.w - 8) / std::max(total, 1.0f);
    const TextStyle text{6};
    TextStyle bold = text;
    bold.weight = Weight::SemiBold;
    p.push_clip(box);
    float x = box.x + 4;
    for (std::uint32_t c = 0; c < page.cols; ++c) {
        const float w = std::max(page.widths[c], 1.0f) * scale;
        for (std::uint32_t r = 0; r < page.rows; ++r) {
            // Cells lie row by row: with 4 columns, row 2 and column 1 is cell 9.
            const App::TemplatePage::Cell& cell = page.cells[r * page.cols + c];
            const Rect rc{x, box.y + 4 + row_h * static_cast<float>(r), w, row_h};
            // Shifts the colour up one byte and adds full opacity: 0x1a2b3c becomes 0x1a2b3cff.
            if (cell.fill) p.fill_rect(rc, rgba(*cell.fill << 8 | 0xff));
            p.stroke_rrect(rc, 0, 0.5f, rgba(0xdde0e4ff));
            if (!cell.text.empty())
                p.text_left({rc.x + 1.5f, rc.y, std::max(rc.w - 2, 0.f), rc.h}, cell.text, cell.bold ? bold : text,
                            rgba(0x1a1d21ff));
        }
        x += w;
    }
    p.pop_clip();
}

// A plain sketch of a sheet, drawn for a template whose page has not been made yet or has no rows.
void miniature(Pass& pass, const Rect& box) {
    auto& p = pass.ui.painter;
    const auto band = pass.ui.color(colour::brand);
    auto header = band;
    header.a = tavrinel_ui::color::to_byte(static_cast<float>(band.a) * 0.35f);
    p.fill_rect({box.x + 8, box.y + 10, 160, 10}, header);
    for (int r = 0; r < 5; ++r) {
        const float y = box.y + 28 + 11 * static_cast<float>(r);
        p.fill_rect({box.x + 8, y, 73.92f, 5}, rgba(0xc8ccd2ff));
        p.fill_rect({box.x + 115.2f, y, 52.8f, 5}, rgba(0xdde0e4ff));
    }
}

void gallery(App& app, Pass& pass, const Rect& c) {
    auto& ui = pass.ui;
    auto& ia = ui.interaction;
    ui.painter.text(c.x, 64, "Создать", TextStyle{24, Weight::SemiBold}, ui.color(colour::text));
    const GalleryLayout g = gallery_layout(c);
    const Rect band{c.x, GALLERY_TOP, c.w, g.band_height};
    // The wheel scrolls only with the pointer over the band, and is zeroed afterwards so that
    // nothing later in the frame scrolls by it again.
    if (ia.pointer && band.contains(ia.pointer->x, ia.pointer->y) && ia.wheel_dy != 0 && !std::isnan(ia.wheel_dy)) {
        app.gallery_scroll += ia.wheel_dy;
        ia.wheel_dx = ia.wheel_dy = 0;
    }
    // Must come before the clamp, which would let a NaN through because its comparisons are false.
    // The clamp also pulls the offset back when a larger window leaves less to scroll.
    if (std::isnan(app.gallery_scroll)) app.gallery_scroll = 0;
    app.gallery_scroll = std::clamp(app.gallery_scroll, 0.f, g.max_offset);

    // Each shown card's first page, one a frame: the first opening stays quick.
    for (std::size_t k = 1; k < std::size(TEMPLATE_TABLE); ++k) {
        const float y = GALLERY_TOP + TILE_PITCH_Y * static_cast<float>(k / g.columns) - app.gallery_scroll;
        // Cards wholly outside the band are passed over, as in the drawing loop below, so pages
        // are made only for cards in view.
        if (y + TILE_HEIGHT <= band.y || y >= band.y + band.h) continue;
        if (k - 1 < app.template_pages.size() && app.template_pages[k - 1]) continue;
        app.make_template_page(k - 1);
        // Asks for another frame so that the next missing page gets its turn.
        pass.requests.repaint = true;
        break;
    }
    ui.painter.push_clip(band);
    std::optional<std::size_t> chosen;
    for (std::size_t k = 0; k < std::size(TEMPLATE_TABLE); ++k) {
        // Cards fill row by row: with 4 columns, card 5 stands in column 1 of row 1, both counted
        // from 0.
        const float x = c.x + TILE_PITCH_X * static_cast<float>(k % g.columns);
        const float y = GALLERY_TOP + TILE_PITCH_Y * static_cast<float>(k / g.columns) - app.gallery_scroll;
        if (y + TILE_HEIGHT <= band.y || y >= band.y + band.h) continue;
        const Template& t = TEMPLATE_TABLE[k];
        const Rect tile{x, y, TILE_WIDTH, TILE_HEIGHT};
        const Id id = TILES.with(k);
        // Only the part inside the band takes the pointer.
        const float top = std::max(y, band.y), bottom = std::min(y + TILE_HEIGHT, band.y + band.h);
        const auto hit = ia.hit_focusable(id, {x, top, TILE_WIDTH, bottom - top}, Cursor::Hand);
        ia.name(id, "Шаблон: " + std::string(t.title));
        ui.painter.fill_rrect(tile, 10, ui.color(colour::surface));
        ui.painter.stroke_rrect(tile, 10, 1, ui.color(hit.hovered ? colour::brand : colour::border));
        const Rect preview{x + 12, y + 12, 176, 88};
        ui.painter.fill_rrect(preview, 6, WHITE);
        ui.painter.stroke_rrect(preview, 6, 1, ui.color(colour::border));
        // `t.id` is tested first because the blank card is k = 0, where k - 1 would wrap around.
        // An empty page falls through to the sketch, and the blank card gets the plus sign.
        if (t.id && k - 1 < app.template_pages.size() && app.template_pages[k - 1] &&
            app.template_pages[k - 1]->rows > 0)
            first_page(pass, preview, *app.template_pages[k - 1]);
        else if (t.id)
            miniature(pass, preview);
        else
            ui.painter.icon("plus", preview.x + preview.w / 2, preview.y + preview.h / 2, 26, ui.color(colour::brand));
        ui.painter.text(x + 14, y + 110, t.title, TextStyle{12, Weight::SemiBold}, ui.color(colour::text));
        ui.painter.text(x + 14, y + 130, t.category, TextStyle{11}, ui.color(colour::text_muted));
        const TextStyle small = TextStyle{11};
        const auto lines = ui.painter.fonts.wrap(t.description, small, 172, 2);
        for (std::size_t l = 0; l < std::min<std::size_t>(2, lines.size()); ++l)
            ui.painter.text(x + 14, y + 150 + 16 * static_cast<float>(l), lines[l], small,
                            ui.color(colour::text_secondary));
        if (hit.clicked) chosen = k;
    }
    ui.painter.pop_clip();
    // Carried out after the loop and after the clip is popped, so creating a book does not
    // interrupt the drawing of the cards.
    if (chosen) {
        app.create_from_template(TEMPLATE_TABLE[*chosen].id, pass.requests, app.now);
        pass.requests.repaint = true;
    }
}

}  // namespace

std::span<const Entry> entries() {
    return ENTRY_TABLE;
}

std::span<const Template> templates() {
    return TEMPLATE_TABLE;
}

float sidebar_width(float window_width) {
    // In a window narrower than the sidebar's full width, the sidebar takes the whole window.
    return std::clamp(window_width, 0.f, SIDEBAR_WIDTH);
}

Rect page_area(const Rect& win) {
    const float side = sidebar_width(win.w);
    // The width turns negative in a very narrow window: with the sidebar filling it, -72 is left.
    // The pages have to cope, as `info_page` does with its minimum value width and
    // `gallery_layout` with its minimum of one column.
    return {win.x + side + 36, 64, win.w - side - 72, win.h - 56 - 36};
}

GalleryLayout gallery_layout(const Rect& page) {
    GalleryLayout g;
    const float across = std::floor((page.w + 16) / TILE_PITCH_X);
    // At least one column, because the gallery divides by this number and takes remainders with
    // it.
    g.columns = across >= 1 ? static_cast<std::size_t>(across) : 1;
    const std::size_t n = std::size(TEMPLATE_TABLE);
    // Rounds up so that a part-filled last row counts: 9 cards in 4 columns give (9 + 3) / 4 = 3
    // rows.
    g.rows = (n + g.columns - 1) / g.columns;
    g.band_height = page.h - 48;
    // Zero when all rows fit, which pins the scroll offset to the top.
    g.max_offset = std::max(0.f, static_cast<float>(g.rows) * TILE_PITCH_Y - g.band_height);
    return g;
}

// The view goes by two modal records. The information one counts only while its page flag is set
// and its counts are present, so the view still answers for itself when that record is on top.
bool claims(const App& app) {
    const ModalKind* top = topmost_modal(app);
    if (!app.file_view || !top) return false;
    return top->name == FILE_VIEW_MODAL || (app.file_view_info && app.file_info_panel && top->name == FILE_INFO_MODAL);
}

void frame(App& app, Pass& pass) {
    // Escape goes back to the sheet, unless a menu of the print page is open to take it first.
    if (app.file_view && claims(app) && !(app.print_view && app.print_view->hf_menu) &&
        pass.ui.interaction.take_key(
            [](const tavrinel_ui::ui::KeyPress& k) { return k.key == tavrinel_platform::key::Escape && k.no_mods(); }))
        app.file_view = false;
    if (app.file_view) {
        auto& ui = pass.ui;
        const Rect win = pass.window;
        const Rect below{win.x, TITLE_BAR_HEIGHT, win.w, std::max(0.f, win.h - TITLE_BAR_HEIGHT)};
        ui.interaction.block(BACKDROP, below);
        ui.painter.fill_rect(below, ui.color(colour::background));
        // May close the view or switch pages, so the flags are read only after it; a click takes
        // effect in the same frame.
        sidebar(app, pass, win, sidebar_width(win.w));
        const Rect c = page_area(win);
        // Closed this frame: the page states go; the backdrop covers the rest.
        if (!app.file_view_print) app.print_view.reset();
        if (!app.file_view) {
            reset_pages(app);
        } else if (app.file_view_print) {
            // The open page is dropped whenever another page is drawn, so its state does not
            // outlast its turn.
            open_page::drop(app);
            app.print_view_frame(pass, c);
        } else if (app.file_view_info) {
            open_page::drop(app);
            info_page(app, pass, c);
        } else if (app.file_view_create) {
            open_page::drop(app);
            gallery(app, pass, c);
        } else {
            open_page::frame(app, pass, c);
        }
    }
    // Tested afresh instead of as an else: the block above may have closed the view, by Escape,
    // the sidebar or a page.
    if (!app.file_view) {
        open_page::drop(app);
        app.print_view.reset();
        // A view closed from outside (a dialog opened over it) takes its pages along.
        reset_pages(app);
    }
    if (app.deferred_close) {
        // Cleared before the call so that one deferred close gives one request. It comes last,
        // after the view has drawn and cleaned up, and runs whether or not the view is open.
        app.deferred_close = false;
        app.request_close(pass.requests);
    }
}

}  // namespace tavrinel_vizaza::app::file_view
