// The selected document's preview in the Recent and Pinned pages' column:
// its first page, the corner of its first sheet, or the cache's message.

#include <algorithm>
#include <string>
#include <variant>

#include "tavrinel-hub/app/app.h"
#include "tavrinel-hub/model/recent.h"

namespace tavrinel_hub::app {

namespace {

using tavrinel_ui::color::Color;
using tavrinel_ui::text::TextStyle;
using tavrinel_ui::text::Weight;
using tavrinel_ui::ui::Id;
using tavrinel_ui::widgets::Ui;

// Plain indices for ui.color(); these parts follow the theme, unlike the fixed colours below.
enum Slot : std::size_t { SURFACE = 1, SUNKEN = 2, BORDER = 5, TEXT = 7, SECONDARY = 8 };

// The sheet is drawn as the file would print: it keeps its colours in every theme.
constexpr Color CELL_FILL{255, 255, 255, 255};
constexpr Color CELL_TEXT{0x20, 0x20, 0x20, 255};
constexpr Color GRID_LINE{0xD8, 0xDC, 0xE2, 255};
constexpr Color PAGE_SHADOW{0x10, 0x18, 0x28, 0x30};

// These depend on each other: the box is the card less 12 px at top and bottom (98 + 12 = 110, 250
// - 24 = 226), and 223 is the middle of both. Moving one means moving the rest.
constexpr float CARD_TOP = 98, CARD_HEIGHT = 250, BOX_TOP = 110, BOX_HEIGHT = 226, MESSAGE_MIDDLE = 223;
constexpr unsigned MESSAGE_LINES = 3;

bool is_preview_page(Page p) {
    return p == Page::Recent || p == Page::Pinned;
}

// Fits the rows to the fixed box height and lays the cells over fixed columns, the first of which
// is wider. Lines are painted last so that they stay visible over the text.
void draw_grid(Ui& ui, const preview::Grid& g, float bx, float bw) {
    auto& p = ui.painter;
    p.fill_rect({bx, BOX_TOP, bw, BOX_HEIGHT}, CELL_FILL);
    const std::size_t n = preview::shown_rows(g);
    // Ten rows get 22.6 px each. The floor of 1 avoids dividing by zero for a grid without rows,
    // which then shows only the empty columns.
    const float rh = BOX_HEIGHT / static_cast<float>(std::max<std::size_t>(n, 1));
    // The width is 1.5 units for the first column and one for each of four more: bw = 220 gives u
    // = 40, so the first column is 60 wide.
    const float u = bw / 5.5f;
    const TextStyle style{11};
    for (std::size_t r = 0; r < n; ++r) {
        const float y = BOX_TOP + static_cast<float>(r) * rh;
        for (std::size_t c = 0; c < g.cells[r].size(); ++c) {
            // Column c after the first starts at c + 0.5 units: column 1 at 1.5, column 2 at 2.5,
            // matching the vertical lines below.
            const float x = c == 0 ? bx : bx + u * (static_cast<float>(c) + 0.5f);
            const float cw = c == 0 ? 1.5f * u : u;
            const std::string& cell = g.cells[r][c];
            if (cell.empty()) continue;
            const std::string shown = p.fonts.elide(cell, style, std::max(cw - 6, 0.0f), false);
            // Eliding limits only the width; the clip also holds the text within the height of a
            // low row.
            p.push_clip({x, y, cw, rh});
            // Numbers are set to the right and other text to the left, as in a spreadsheet, both 3
            // px from the edge.
            if (preview::looks_numeric(cell))
                p.text_right({x, y, cw - 3, rh}, shown, style, CELL_TEXT);
            else
                p.text_left({x + 3, y, cw - 3, rh}, shown, style, CELL_TEXT);
            p.pop_clip();
        }
        p.fill_rect({bx, y + rh - 1, bw, 1}, GRID_LINE);
    }
    for (float k : {1.5f, 2.5f, 3.5f, 4.5f}) p.fill_rect({bx + k * u, BOX_TOP, 1, BOX_HEIGHT}, GRID_LINE);
}

}  // namespace

bool App::preview_wanted(const Layout& l) const {
    // The bounds test must stay before the access to files[selected]; && stops there when the list
    // is empty.
    return is_preview_page(page) && l.side.w > 0 && selected < files.size() && files[selected].exists;
}

// Repeats the bounds and existence tests, so it draws nothing when called without a valid
// selection.
void App::preview_column(Ui& ui, Rect side) {
    if (selected >= files.size() || !files[selected].exists) return;
    const recents::Recent e = files[selected];
    auto& p = ui.painter;
    const float cx0 = side.x, cw = side.w - 40;
    // The card keeps 20 px from the column's sides and the box another 12 px inside it: 32 on the
    // left, and 24 less width.
    const float bx = cx0 + 32, bw = cw - 24;
    p.text(cx0 + 20, 68, "Предпросмотр", TextStyle{13, Weight::SemiBold}, ui.color(TEXT));
    const Rect card{cx0 + 20, CARD_TOP, cw, CARD_HEIGHT};
    p.fill_rrect(card, 10, ui.color(SUNKEN));
    p.stroke_rrect(card, 10, 1, ui.color(BORDER));

    const std::string name = recents::lossy_text(e.path.filename().native());
    std::string caption, access;
    // Two alternatives are tested and the last branch takes the message with std::get, which
    // throws if the variant holds something else; a new alternative needs its own branch.
    const preview::Preview& shown = previews->get(e.path, e.app, e.opened, e.size);
    if (const auto* page_image = std::get_if<preview::Page>(&shown)) {
        const float pw = static_cast<float>(page_image->pixmap.width());
        const float ph = static_cast<float>(page_image->pixmap.height());
        // An empty pixmap would divide by zero in the scale; it's skipped, and the page count is
        // still shown.
        if (pw > 0 && ph > 0) {
            // The smaller scale fits both ways: 600 by 800 in a box 200 wide gives min(0.2825,
            // 0.333), so 169.5 by 226. A page limited by its width stays at the top of the box.
            const float s = std::min(BOX_HEIGHT / ph, bw / pw);
            const Rect at{bx + bw / 2 - pw * s / 2, BOX_TOP, pw * s, ph * s};
            p.shadow(at, 2, 4, 10, PAGE_SHADOW);
            p.image(page_image->pixmap, at, true);
        }
        const std::string pages = std::to_string(page_image->pages);
        caption = pages + " стр.";
        access = "Предпросмотр: " + name + ", первая страница из " + pages;
    } else if (const auto* grid = std::get_if<preview::Grid>(&shown)) {
        draw_grid(ui, *grid, bx, bw);
        caption = "Лист «" + grid->sheet + "»";
        access = "Предпросмотр: " + name + ", лист «" + grid->sheet + "»";
    } else {
        const std::string& text = std::get<preview::Message>(shown).text;
        const TextStyle style{12};
        const auto lines = p.fonts.wrap(text, style, bw - 16, MESSAGE_LINES);
        p.push_clip({bx, BOX_TOP, bw, BOX_HEIGHT});
        // Half of an 18 px line is 9, so the block is centred on the middle: three lines start at
        // 223 - 27 = 196.
        const float first = MESSAGE_MIDDLE - 9 * static_cast<float>(lines.size());
        for (std::size_t k = 0; k < lines.size(); ++k)
            p.text_center({bx + 8, first + 18 * static_cast<float>(k), bw - 16, 18}, lines[k], style,
                          ui.color(SECONDARY));
        p.pop_clip();
        access = "Предпросмотр: " + name + " — " + text;
    }
    ui.interaction.label(Id::of("preview-card"), card, access);
    const TextStyle name_style{12, Weight::Medium};
    p.text(cx0 + 20, 358, p.fonts.elide(name, name_style, cw, true), name_style, ui.color(TEXT));
    // A message sets no caption, so nothing is drawn under the name then.
    if (!caption.empty()) p.text(cx0 + 20, 378, caption, TextStyle{11}, ui.color(SECONDARY));
}

}  // namespace tavrinel_hub::app
