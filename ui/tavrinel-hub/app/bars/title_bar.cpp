// The title bar: the product badge and title, the search field, the version
// chip and, in a window without a system frame, the window buttons.

#include <algorithm>
#include <string>

#include "tavrinel-hub/app/app.h"
#include "tavrinel-ui/theme.h"

namespace tavrinel_hub::app {

namespace {

using tavrinel_ui::ui::Id;
using tavrinel_ui::widgets::Ui;
namespace slot = tavrinel_ui::widgets::slot;
using Style = tavrinel_ui::text::TextStyle;
using tavrinel_ui::color::Color;
using tavrinel_ui::text::Weight;

// Draws the title bar and reports the window requests made on it. Minimize and maximize go to the
// caller through out, while a press on the close button is the return value; nothing here acts on
// the window itself. Positions follow the current width, and the version chip moves left when
// custom_chrome adds the window buttons.
const Color WHITE{255, 255, 255, 255};
constexpr const char* CLOSE_HOVER = "#C42B1C";

}  // namespace

bool App::title_bar(Ui& ui, const Layout& l, FrameOutput& out) {
    auto& p = ui.painter;
    const float w = l.title.w;
    const auto bar = ui.interaction.hit(Id::of("titlebar"), l.title, tavrinel_platform::Cursor::Arrow);
    // Requests are only ever set to true here, so two sources in one frame still make a single
    // toggle.
    if (bar.double_clicked) out.toggle_maximize = true;
    p.fill_rect(l.title, ui.color(slot::surface));
    p.fill_rect({0, 43, w, 1}, ui.color(slot::border));

    const Rect badge{title_inset + 12, 12, 20, 20};
    p.fill_rrect(badge, 5, ui.color(slot::accent));
    p.text_center(badge, "Q", Style{12, Weight::SemiBold}, WHITE);
    p.text_left({title_inset + 42, 0, 200, TITLE_HEIGHT}, WINDOW_TITLE, Style{12, Weight::SemiBold},
                ui.color(slot::text));

    if (page != Page::Home) {
        // The field is centred: a width of 800 gives 280, from 260 to 540. Below 720 it stays at
        // 200, above 960 at 440.
        const float width = std::clamp(w - 520, 200.0f, 440.0f);
        const Rect field{w / 2 - width / 2, 7, width, 30};
        const Rect text_rect{field.x + 10, field.y, field.w - 20, field.h};
        const char* placeholder = page == Page::Templates ? "Поиск шаблонов" : "Поиск файлов";
        auto drawn = search.draw(ui, Id::of("search"), field, text_rect, placeholder, Style{12}, search_focused);
        // Without focus text_area keeps the value it had.
        if (search_focused) text_area = drawn.caret;
    }

    const float buttons = custom_chrome ? 138 : 0;
    const Style chip_style{11};
    const std::string version = std::string("Бета ") + VERSION;
    // The extra 16 leaves 8 on each side of the centred text.
    const float chip_w = ui.text_width(version, chip_style) + 16;
    // At a width of 1000 the chip ends at 850, 12 short of the buttons that start at 862; without
    // them it ends at 986.
    const float chip_right = custom_chrome ? w - buttons - 12 : w - 14;
    const Rect chip{chip_right - chip_w, 12, chip_w, 20};
    p.fill_rrect(chip, 10, ui.color(2));
    p.text_center(chip, version, chip_style, ui.color(slot::secondary_text));

    bool close = false;
    if (custom_chrome) {
        // Names, icons and the actions below share one order: minimize, maximize, close.
        // Reordering one means reordering all.
        const char* names[3] = {"Свернуть", maximized ? "Восстановить" : "Развернуть", "Закрыть"};
        const char* icons[3] = {"minus", "columns", "close"};
        for (unsigned i = 0; i < 3; ++i) {
            // Three buttons of 46 fill the 138 reserved above. The height of 43 keeps the hover
            // fill off the border line at 43.
            const Rect r{w - 138 + 46.0f * i, 0, 46, 43};
            const Id id = Id::of("win-btn").with(i);
            const auto hit = ui.interaction.hit_focusable(id, r, tavrinel_platform::Cursor::Arrow);
            ui.interaction.name(id, names[i]);
            if (hit.hovered) {
                // If the close colour does not parse, the theme's error colour stands in.
                p.fill_rect(r,
                            i == 2 ? Color::hex(CLOSE_HOVER).value_or(ui.color(slot::error)) : ui.color(slot::hover));
            }
            p.icon(icons[i], r.x + r.w / 2, r.y + r.h / 2, 12, ui.color(slot::secondary_text));
            if (!hit.clicked) continue;
            if (i == 0) out.minimize = true;
            if (i == 1) out.toggle_maximize = true;
            if (i == 2) close = true;
        }
    }
    return close;
}

}  // namespace tavrinel_hub::app
