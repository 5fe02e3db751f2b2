/*
 * Draws the full-window file menu and handles its clicks in a single pass per frame. The open
 * page's index into PAGES is the state that drives it, and an empty value means the menu is
 * closed. A click on a page's row is held back until the content is drawn, so the new page
 * appears, or its save runs, in the next frame. The create, info and settings pages have their own
 * methods here, which draw downwards from a given top. Some handlers close the menu midway, so the
 * state is tested again before it is used.
 */
#include "tavrinel-write/app/files/backstage.h"

#include <algorithm>

#include "tavrinel-write/app/app.h"

namespace tavrinel_write::app {

namespace {

using tavrinel_ui::color::Color;
using tavrinel_ui::text::Weight;
using tavrinel_ui::widgets::ButtonStyle;
using tavrinel_ui::widgets::TextStyle;

constexpr Color WHITE{255, 255, 255, 255};
// White laid over the column at partial strength: 0x2E is 46 of 255, about 18 percent, and 0x14 is
// about 8 percent, so the shown row stands out more than a hovered one.
constexpr Color white(std::uint8_t alpha) {
    return {255, 255, 255, alpha};
}

// Text that does not parse as a colour gives the fallback, so a bad constant still draws in a
// theme colour.
Color hex_or(std::string_view text, Color fallback) {
    return Color::hex(text).value_or(fallback);
}

}  // namespace

void App::backstage_pass(Ui& ui, float width, float height) {
    namespace bs = backstage;
    if (!backstage_page) return;
    // Pages 2 and 3 act in the frame after they were chosen.
    if (*backstage_page == bs::SAVE_PAGE) {
        // Closed before saving, so the save runs once and is not repeated in the next frame. Save
        // As below does the same, and without an active document it only closes the menu.
        backstage_page.reset();
        save(now);
        return;
    }
    if (*backstage_page == bs::SAVE_AS_PAGE) {
        backstage_page.reset();
        if (active) open_save_dialog_for(*active);
        return;
    }
    ui::Interaction& ia = ui.interaction;
    // A copy, so the highlighted row and the content below agree for this whole frame even if a
    // click changes the state.
    const std::uint64_t page = *backstage_page;
    ia.hit(ui::Id::of("backstage"), {0, 0, width, height}, tavrinel_platform::Cursor::Arrow);
    ui.painter.fill_rect({0, 0, width, height}, ui.color(0));
    const Color column =
        ui.look == tavrinel_ui::widgets::Look::Light ? ui.color(21) : hex_or(bs::DARK_COLUMN, ui.color(21));
    ui.painter.fill_rect({0, 0, bs::COLUMN_WIDTH, height}, column);

    const ui::Id back = ui::Id::of("bs-back");
    const ui::Hit back_hit = ia.hit_focusable(back, {0, 44, bs::COLUMN_WIDTH, 40}, tavrinel_platform::Cursor::Hand);
    ia.name(back, bs::BACK_NAME);
    if (back_hit.hovered) ui.painter.fill_rect({0, 44, bs::COLUMN_WIDTH, 40}, white(0x2E));
    ui.painter.icon("arrow-left", 30, 64, 20, WHITE);
    // Nothing more is drawn in this frame once the menu is closed.
    if (back_hit.clicked) {
        backstage_page.reset();
        return;
    }

    std::optional<std::uint64_t> chosen;
    const ui::Id item = ui::Id::of("bs-item");
    for (std::size_t i = 0; i < bs::PAGES.size(); ++i) {
        // Rows are 40 high at steps of 42, so their tops are 98, 140, 182 and so on, with 2 pixels
        // between them.
        const float top = 98 + 42 * static_cast<float>(i);
        const Rect row{0, top, bs::COLUMN_WIDTH, 40};
        const ui::Hit hit = ia.hit_focusable(item.with(i), row, tavrinel_platform::Cursor::Hand);
        ia.name(item.with(i), bs::PAGES[i].label);
        const bool shown = i == page;
        if (shown)
            ui.painter.fill_rect(row, white(0x2E));
        else if (hit.hovered)
            ui.painter.fill_rect(row, white(0x14));
        ui.painter.icon(bs::PAGES[i].icon, 29, top + 20, 18, WHITE);
        const TextStyle label{14, shown ? Weight::SemiBold : Weight::Regular};
        ui.painter.text(50, top + (40 - ui.painter.fonts.line_height(label)) / 2, bs::PAGES[i].label, label, WHITE);
        if (!hit.clicked) continue;
        // Opening a file and showing the history act at once and do not become the shown page, so
        // chosen stays unset for them.
        if (i == bs::OPEN_PAGE)
            open_file_dialog();
        else if (i == bs::HISTORY_PAGE)
            show_history();
        else
            chosen = i;
    }
    // The history may have closed the backstage.
    if (!backstage_page) return;

    const Rect content{bs::CONTENT_X, 44, width - bs::CONTENT_MARGIN, height - 80};
    const TextStyle heading{24, Weight::SemiBold};
    // The stored index must be below the size of PAGES, as it is used here without a check. The
    // case labels below depend on the same order.
    ui.painter.text(bs::CONTENT_X, 44, bs::PAGES[page].label, heading, ui.color(7));
    const float top = 44 + ui.painter.fonts.line_height(heading) + 24;
    switch (page) {
        case 0:
            backstage_create(ui, top);
            break;
        case bs::EXPORT_PAGE:
            backstage_export(ui, content, top);
            break;
        case bs::PRINT_PAGE:
            backstage_print(ui, content.w, top);
            break;
        case bs::INFO_PAGE:
            backstage_info(ui, top);
            break;
        case bs::SETTINGS_PAGE:
            backstage_settings(ui, top);
            break;
        default:
            ui.painter.text(bs::CONTENT_X, top, bs::EMPTY_PAGE, TextStyle{13}, ui.color(8));
    }
    // A page's handler may have closed the menu while drawing, and a pending choice must not open
    // it again.
    if (chosen && backstage_page) backstage_page = chosen;
}

void App::backstage_create(Ui& ui, float top) {
    namespace bs = backstage;
    ui::Interaction& ia = ui.interaction;
    const Color bar = hex_or("#A5B4F4", ui.color(22)), line = hex_or("#E1E4E8", ui.color(5));
    const TextStyle label{13};
    // Clicks are gathered and acted on after the loop, so all the cards are drawn before the menu
    // closes.
    bool clicked = false;
    for (std::size_t k = 0; k < bs::CARDS.size(); ++k) {
        // Cards are 150 wide at steps of 166, which leaves 16 between them.
        const float x = bs::CONTENT_X + 166 * static_cast<float>(k), y = top;
        const ui::Id id = ui::Id::of("tpl").with(k);
        const ui::Hit hit = ia.hit_focusable(id, {x, y, 150, 194}, tavrinel_platform::Cursor::Hand);
        ia.name(id, bs::CARDS[k].label);
        ui.painter.fill_rrect({x, y, 150, 194}, 6, WHITE);
        ui.painter.stroke_rrect({x, y, 150, 194}, 6, 1, ui.color(hit.hovered ? 20 : 5));
        // A card with line pairs shows a small page, a title bar with two text lines per pair; one
        // without shows a plus sign.
        const int pairs = bs::CARDS[k].line_pairs;
        if (pairs > 0) {
            ui.painter.fill_rrect({x + 16, y + 20, 70, 7}, 2, bar);
            for (int u = 0; u < 2 * pairs; ++u)
                ui.painter.fill_rrect({x + 16, y + 33 + 10 * static_cast<float>(u), u % 3 == 2 ? 70.0f : 118.0f, 4}, 2,
                                      line);
        } else {
            ui.painter.icon("plus", x + 75, y + 97, 24, ui.color(9));
        }
        const auto lines = ui.painter.fonts.wrap(bs::CARDS[k].label, label, 150, 2);
        const float lh = ui.painter.fonts.line_height(label);
        for (std::size_t j = 0; j < lines.size(); ++j)
            ui.painter.text(x, y + 202 + lh * static_cast<float>(j), lines[j], label, ui.color(7));
        clicked = clicked || hit.clicked;
    }
    if (clicked) {
        new_doc();
        backstage_page.reset();
    }
}

// Without an open document the title is empty and the page count is 0, and the protection part is
// left out.
void App::backstage_info(Ui& ui, float top) {
    namespace bs = backstage;
    const TextStyle body{13};
    const std::string title = active ? docs[*active].title : std::string();
    const std::uint32_t pages = active ? docs[*active].page_count : 0;
    const std::string lines[] = {
        "Документ: " + title,
        "Страниц: " + std::to_string(pages),
        "Ядро Quobrix: " + kernel_version + std::string(bs::ABI_SUFFIX),
        "Шрифт интерфейса: " + ui.painter.fonts.face_name(body),
        std::string(bs::TOOLKIT_LINE),
    };
    for (std::size_t j = 0; j < std::size(lines); ++j) {
        // The five lines start 26 apart, the last at top + 104. The protection heading is fixed at
        // top + 150, so a longer list has room for one more line before the heading must move.
        const float y = top + 26 * static_cast<float>(j);
        ui.painter.text(bs::CONTENT_X, y, lines[j], body, ui.color(7));
        // Registers the drawn line as text under an id of its own, with a box as wide as the
        // measured string.
        ui.interaction.passive(ui::Id::of("bs-info").with(j), {bs::CONTENT_X, y, ui.text_width(lines[j], body), 20},
                               ui::Role::Text, lines[j]);
    }
    if (!active) return;
    const float heading_y = top + 150;
    const TextStyle heading{15, Weight::SemiBold};
    ui.painter.text(bs::CONTENT_X, heading_y, "Защита документа", heading, ui.color(7));
    const std::string_view state = docs[*active].password ? bs::HAS_PASSWORD : bs::NO_PASSWORD;
    ui.painter.text(bs::CONTENT_X, heading_y + 28, state, body, ui.color(8));
    ui.interaction.passive(ui::Id::of("bs-protection"), {bs::CONTENT_X, heading_y + 28, ui.text_width(state, body), 20},
                           ui::Role::Text, state);
    constexpr std::string_view encrypt = "Зашифровать паролем…";
    // The size is measured with the same label, icon size and style as the button below. If the
    // two calls differ, the box no longer fits its content.
    const auto size = ui.button_size(encrypt, true, 16, ButtonStyle::Outlined, std::nullopt);
    if (ui.button(ui::Id::of("bs-encrypt"), {bs::CONTENT_X, heading_y + 44, size.w, size.h}, encrypt, "lock", 16,
                  ButtonStyle::Outlined, false)
            .clicked)
        request_encrypt();
}

void App::backstage_settings(Ui& ui, float top) {
    namespace bs = backstage;
    ui::Interaction& ia = ui.interaction;
    ui.painter.text(bs::CONTENT_X, top, "Тема интерфейса", TextStyle{15, Weight::SemiBold}, ui.color(7));
    // A negative choice becomes an empty optional and any other value the theme's number.
    const auto choice_of = [](int c) { return c < 0 ? std::optional<std::uint8_t>() : std::optional<std::uint8_t>(c); };
    // A click is known before the row is drawn, so every button shows the new choice in this frame.
    for (const auto& b : bs::THEME_BUTTONS)
        if (ia.clicked && *ia.clicked == ui::Id::of(b.key)) theme_choice = choice_of(b.choice);
    float x = bs::CONTENT_X;
    for (const auto& b : bs::THEME_BUTTONS) {
        // Two empty optionals compare equal, so the button with a negative choice shows as
        // selected when no theme is set.
        const bool selected = theme_choice == choice_of(b.choice);
        const ButtonStyle style = selected ? ButtonStyle::Primary : ButtonStyle::Outlined;
        const auto size = ui.button_size(b.label, false, 0, style, std::nullopt);
        if (ui.button(ui::Id::of(b.key), {x, top + 32, size.w, size.h}, b.label, "", 0, style, false).clicked)
            theme_choice = choice_of(b.choice);
        // Each button starts 8 pixels after the last one ends, since widths follow the labels:
        // after one 90 wide, the next is 98 further on.
        x += size.w + 8;
    }
}

}  // namespace tavrinel_write::app
