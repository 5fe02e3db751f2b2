// The navigation rail: the page items, the programs and the settings item.

#include <string>
#include <vector>

#include "tavrinel-hub/app/app.h"
#include "tavrinel-hub/app/launch.h"
#include "tavrinel-ui/theme.h"

namespace tavrinel_hub::app {

namespace {

using tavrinel_ui::ui::Id;
using tavrinel_ui::widgets::Ui;
namespace slot = tavrinel_ui::widgets::slot;
using Style = tavrinel_ui::text::TextStyle;
using tavrinel_ui::color::Color;
using tavrinel_ui::text::Weight;

// Draws the navigation rail and turns clicks on it into a page change or a program launch. The
// item list is rebuilt on each call from the current page and the number of recovery copies, so
// two of its items come and go. Hit areas are registered first, the program rows are drawn and
// handled next, then the item clicks are applied and the items painted last. Hits and items are
// matched by index, so the list must not change between those steps.
struct Item {
    const char* label;
    const char* icon;
    Page page;
};

// The kinds the rail lists as programs; the rest are not available yet.
constexpr std::uint8_t PROGRAMS = 2;
// Shown as "+9" on the badge and inside the row's texts. The Russian word form in the row's name
// fits 9 but not 1 to 4, so such a count needs another ending.
constexpr std::uint8_t LATER_PROGRAMS = 9;
// Indexed by kind, the same number that goes to product_label and open. Raising PROGRAMS without
// adding an entry to these three arrays still compiles and leaves a null pointer at the end.
constexpr const char* PROGRAM_LETTERS[PROGRAMS] = {"W", "S"};
constexpr const char* PROGRAM_COLORS_LIGHT[PROGRAMS] = {"#3B5BDB", "#1E8E5A"};
constexpr const char* PROGRAM_COLORS_DARK[PROGRAMS] = {"#6587EC", "#4EA173"};

// A string that does not parse gives opaque black instead of a failure.
Color fixed(const char* hex) {
    return Color::hex(hex).value_or(Color{0, 0, 0, 255});
}

const Color WHITE{255, 255, 255, 255};

}  // namespace

void App::rail(Ui& ui, const Layout& l, std::uint64_t now) {
    auto& p = ui.painter;
    p.fill_rect(l.rail, ui.color(1));
    p.fill_rect({219, TITLE_HEIGHT, 1, l.rail.h}, ui.color(5));

    std::vector<Item> items = {{"Главная", "view-read", Page::Home},     {"Недавние", "undo", Page::Recent},
                               {"Шаблоны", "page-new", Page::Templates}, {"Все программы", "shapes", Page::Programs},
                               {"Текущие", "columns", Page::Current},    {"Папка", "open", Page::Folder},
                               {"Справка", "comment", Page::Help}};
    // Goes in right after Recent, at index 2, so the later items move down a row and their ids,
    // built from the index, shift by one.
    if (page == Page::Pinned) items.insert(items.begin() + 2, {"Закреплённые", "lock", Page::Pinned});
    const std::size_t copies = recovery_copies();
    // The item stays while its own page is open even when no copy is left, so the rail still marks
    // where the user is.
    if (copies > 0 || page == Page::Recovery) items.push_back({"Восстановление", "redo", Page::Recovery});

    const Style label{12};
    // Every item's hit first and its painting last, so that a click shows
    // its page highlighted in the frame that made it.
    std::vector<tavrinel_ui::ui::Hit> hits;
    float y = 56;
    // Rows are 32 high at a pitch of 34. paint_items repeats this start and step; change both
    // together, or clicks land beside the drawn rows.
    for (std::size_t i = 0; i < items.size(); ++i, y += 34) {
        const Id id = Id::of("nav").with(i);
        std::string name = items[i].label;
        // The badge is only painted, so the count is put into the name as well.
        if (items[i].page == Page::Recovery && copies > 0) name += ": " + std::to_string(copies);
        hits.push_back(ui.interaction.hit_focusable(id, {8, y, 204, 32}, tavrinel_platform::Cursor::Hand));
        ui.interaction.name(id, name);
    }
    // Reads page when called, not when defined, so the call has to come after the click handling.
    const auto paint_items = [&] {
        float at = 56;
        for (std::size_t i = 0; i < items.size(); ++i, at += 34) {
            const Item& item = items[i];
            const Rect r{8, at, 204, 32};
            const bool current = page == item.page;
            if (current || hits[i].hovered) p.fill_rrect(r, 6, ui.color(current ? slot::selected : slot::hover));
            p.icon(item.icon, 26, at + 16, 16, ui.color(current ? slot::accent : slot::secondary_text));
            p.text_left({46, at, 150, 32}, item.label, label, ui.color(slot::text));
            if (item.page == Page::Recovery && copies > 0) {
                const Rect badge{182, at + 7, 22, 18};
                p.fill_rrect(badge, 9, ui.color(slot::accent));
                p.text_center(badge, std::to_string(copies), Style{11, Weight::SemiBold}, WHITE);
            }
        }
    };

    const float bottom = l.rail.y + l.rail.h;
    // With seven items the loop ends at 56 + 7 * 34 = 294 and the last row at 292; adding 10 puts
    // the heading at 304 and the first program at 324.
    y += 12 - 34 + 32;  // 12 below the last item's bottom
    p.text(20, y, "ПРОГРАММЫ", Style{11, Weight::SemiBold}, ui.color(slot::muted_text));
    y += 20;
    const bool light = ui.look == tavrinel_ui::widgets::Look::Light;
    std::uint8_t listed = 0;
    // A row is drawn only if it ends at least 52 above the rail's bottom, which leaves room at the
    // foot for the settings item. Afterwards listed holds how many rows fitted.
    for (; listed < PROGRAMS && y + 30 <= bottom - 52; ++listed, y += 30) {
        const Rect r{8, y, 204, 30};
        const Id id = Id::of("app").with(listed);
        const auto hit = ui.interaction.hit_focusable(id, r, tavrinel_platform::Cursor::Hand);
        ui.interaction.name(id, product_label(listed));
        if (hit.hovered) p.fill_rrect(r, 6, ui.color(slot::hover));
        const Rect badge{18, y + 6, 18, 18};
        p.fill_rrect(badge, 4, fixed(light ? PROGRAM_COLORS_LIGHT[listed] : PROGRAM_COLORS_DARK[listed]));
        p.text_center(badge, PROGRAM_LETTERS[listed], Style{9, Weight::SemiBold}, WHITE);
        // The drawn text leaves out the label's first eight bytes, while the name keeps them. A
        // label shorter than eight bytes would make substr throw.
        p.text_left({46, y, 150, 30}, product_label(listed).substr(8), label, ui.color(slot::text));
        if (hit.clicked) open(listed, std::nullopt, now);
    }
    // Needs every program row to have fitted, so a low window drops this row first. Its id index
    // equals PROGRAMS, which no program row uses.
    if (listed == PROGRAMS && y + 30 <= bottom - 52) {
        const Rect r{8, y, 204, 30};
        const Id id = Id::of("app").with(listed);
        const std::string count = std::to_string(LATER_PROGRAMS);
        const auto hit = ui.interaction.hit_focusable(id, r, tavrinel_platform::Cursor::Hand);
        ui.interaction.name(id, "Ещё " + count + " программ — скоро");
        if (hit.hovered) p.fill_rrect(r, 6, ui.color(slot::hover));
        Color half = ui.color(slot::muted_text);
        half.a = static_cast<std::uint8_t>(half.a / 2);
        const Rect badge{18, y + 6, 18, 18};
        p.fill_rrect(badge, 4, half);
        p.text_center(badge, "+" + count, Style{8}, WHITE);
        p.text_left({46, y, 150, 30}, "Ещё " + count, label, ui.color(slot::muted_text));
        p.text_right({8, y, 194, 30}, "скоро", Style{11}, ui.color(slot::muted_text));
        if (hit.clicked) {
            // The items are painted further down, so the programs page is already highlighted in
            // this call.
            page = Page::Programs;
            selected = 0;
        }
    }

    // h − 70: above the status bar, clear of the rail's bottom edge.
    const Rect s{8, l.status.y + STATUS_HEIGHT - 70, 204, 32};
    const Id sid = Id::of("nav-settings");
    const auto hit = ui.interaction.hit_focusable(sid, s, tavrinel_platform::Cursor::Hand);
    ui.interaction.name(sid, "Параметры");
    // A conditional item outlives its page by one call: leaving Pinned still paints its row once,
    // no longer as the current one. The selection restarts at 0 because the old index belonged to
    // the page being left.
    for (std::size_t i = 0; i < items.size(); ++i)
        if (hits[i].clicked) {
            page = items[i].page;
            selected = 0;
        }
    if (hit.clicked) page = Page::Settings;
    paint_items();
    const bool current = page == Page::Settings;
    if (current || hit.hovered) p.fill_rrect(s, 6, ui.color(current ? slot::selected : slot::hover));
    p.icon("settings", 26, s.y + 16, 16, ui.color(slot::secondary_text));
    p.text_left({46, s.y, 150, 32}, "Параметры", label, ui.color(slot::text));
}

}  // namespace tavrinel_hub::app
