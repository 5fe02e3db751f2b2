/*
 * Draws the function list of a category pop-up and returns the insert command for a clicked row.
 * Each pass rebuilds the rows from the shared catalogue with library_entries, settles the scroll
 * position kept in App, then draws and hit-tests the visible rows and describes one function below
 * them. Rows refer to functions by catalogue index, and the returned command carries that same
 * index. The scroll must be reset, moved and clamped before the rows are laid out, since their
 * positions are counted from it.
 */
#include "tavrinel-vizaza/app/styling/function_library.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

namespace tavrinel_vizaza::app::format {

namespace {

using tavrinel_platform::Role;
using tavrinel_ui::geom::Rect;
using tavrinel_ui::text::TextStyle;
using tavrinel_ui::text::Weight;
using tavrinel_ui::ui::Cursor;
using tavrinel_ui::ui::Id;

constexpr float ROW_H = 26;
constexpr float LIST_TOP = 8;
constexpr float DESCRIPTION_H = 64;
// A wheel turn smaller than this is noise from a touchpad at rest.
constexpr float WHEEL_DEAD = 0.5f;
// Wheel distance per row, rounded up: a delta of 25 moves two rows, and a delta of 1 still moves
// one.
constexpr float WHEEL_ROW = 20;

// Indexed by the category number. Slot 0 is empty because recent functions are looked up by name
// instead, and the last slot is the one shown with headings. The names are compared with the
// catalogue's category text exactly.
const std::array<std::vector<std::string_view>, 8> CATEGORIES = {{
    {},
    {"Финансовые"},
    {"Логические"},
    {"Текстовые"},
    {"Дата и время"},
    {"Ссылки и массивы"},
    {"Математические"},
    {"Статистические", "Инженерные", "Работа с базой данных", "Проверка свойств и значений"},
}};

const Id LIST = Id::of("vz-fn-library");

}  // namespace

const std::vector<book::FunctionInfo>& library_catalog() {
    // Built once and never changed, so an index taken from it keeps naming the same function from
    // one pass to the next.
    static const std::vector<book::FunctionInfo> shared = book::function_catalog(LOCALE);
    return shared;
}

std::vector<LibraryEntry> library_entries(const std::vector<book::FunctionInfo>& catalog,
                                          const std::vector<std::string>& recent, std::uint8_t category) {
    std::vector<LibraryEntry> out;
    if (category == 0) {
        // A recent name that the catalogue does not hold is dropped without a row.
        for (const std::string& name : recent)
            for (std::size_t i = 0; i < catalog.size(); ++i)
                if (catalog[i].name == name) {
                    out.push_back({i, false, catalog[i].category});
                    break;
                }
        return out;
    }
    if (category >= CATEGORIES.size()) return out;
    const bool headings = category == CATEGORIES.size() - 1;
    for (std::string_view name : CATEGORIES[category]) {
        // A heading's index is only a filler 0, so heading must be tested before index is used.
        // The heading is added even when no function follows it.
        if (headings) out.push_back({0, true, name});
        for (std::size_t i = 0; i < catalog.size(); ++i)
            if (catalog[i].category == name) out.push_back({i, false, catalog[i].category});
    }
    return out;
}

std::size_t library_visible_rows(float popup_height) {
    // A height of 336 gives 260 / 26 = 10 rows. The inner max keeps a negative value out of the
    // unsigned cast, and the outer one keeps at least one row. function_library takes the same 76
    // off the list's height, so the two must change together.
    return std::max<std::size_t>(1, static_cast<std::size_t>(std::max(0.0f, (popup_height - 76) / ROW_H)));
}

std::optional<Cmd> function_library(App& app, Pass& pass, const Menu& menu, const PopupRect& box) {
    auto& ui = pass.ui;
    auto& ia = ui.interaction;
    auto& p = ui.painter;
    const auto& catalog = library_catalog();
    const auto entries = library_entries(catalog, app.recent_functions, menu.sub);
    if (entries.empty()) {
        p.text(box.x + 16, box.y + 8, NO_RECENT_TEXT, TextStyle{12}, ui.color(colour::text_muted));
        ia.label(LIST.with("empty"), {box.x + 16, box.y + 8, box.width - 32, 18}, NO_RECENT_TEXT);
        return std::nullopt;
    }
    const Rect list{box.x + 4, box.y + LIST_TOP, box.width - 8, std::max(0.0f, box.height - 76)};
    const std::size_t visible = library_visible_rows(box.height);
    // The furthest first row that still fills the list: 30 entries with 10 visible give 20.
    const std::size_t last_first = entries.size() > visible ? entries.size() - visible : 0;
    // Another category starts from the top instead of inheriting the previous list's position.
    if (menu.sub != app.fn_menu_category) {
        app.fn_menu_category = menu.sub;
        app.fn_menu_scroll = 0;
    }
    // A positive delta (the wheel turned towards the user) goes down the list.
    const float delta = ia.wheel_dy;
    if (ia.pointer && list.contains(ia.pointer->x, ia.pointer->y) && std::isfinite(delta) &&
        std::abs(delta) > WHEEL_DEAD) {
        // The finite check above matters here, because a NaN or infinite delta has no valid
        // integer conversion.
        const auto rows = static_cast<std::size_t>(std::ceil(std::abs(delta) / WHEEL_ROW));
        if (delta > 0)
            app.fn_menu_scroll = std::min(app.fn_menu_scroll + rows, last_first);
        else
            app.fn_menu_scroll = app.fn_menu_scroll > rows ? app.fn_menu_scroll - rows : 0;
        // Clears the wheel so that code running later in this pass does not scroll by the same
        // turn.
        ia.wheel_dx = ia.wheel_dy = 0;
        pass.requests.repaint = true;
    }
    // Needed without a wheel turn too: the stored position may come from a pass with more entries
    // or a taller pop-up.
    app.fn_menu_scroll = std::min(app.fn_menu_scroll, last_first);

    std::optional<Cmd> chosen;
    std::optional<std::size_t> hovered;
    // One row is drawn even when the list is lower than ROW_H, so the clip keeps it off the
    // description.
    ui.push_clip(list);
    for (std::size_t k = app.fn_menu_scroll; k < entries.size() && k < app.fn_menu_scroll + visible; ++k) {
        const LibraryEntry& e = entries[k];
        const Rect r{list.x, list.y + ROW_H * static_cast<float>(k - app.fn_menu_scroll), list.w, ROW_H};
        if (e.heading) {
            p.fill_rect(r, ui.color(colour::background));
            p.text_left({box.x + 14, r.y, r.w - 10, r.h}, e.category, TextStyle{11, Weight::SemiBold},
                        ui.color(colour::text_muted));
            continue;
        }
        const std::string& name = catalog[e.index].name;
        // Built from the catalogue index and not the row position, so a function keeps its id
        // while the list scrolls.
        const Id id = LIST.with("row").with(static_cast<long long>(e.index));
        const auto h = ia.hit_focusable(id, r, Cursor::Hand);
        ia.name(id, name);
        ia.set_role(id, Role::MenuItem);
        if (h.hovered) {
            p.fill_rrect(r, 4, ui.color(colour::hover_soft));
            hovered = e.index;
        }
        p.text_left({box.x + 16, r.y, r.w - 12, r.h}, name, TextStyle{12}, ui.color(colour::text));
        if (h.clicked) chosen = cmd::InsertFunctionAt{static_cast<std::uint16_t>(e.index)};
    }
    ui.pop_clip();
    if (entries.size() > visible) {
        // With 10 of 40 entries visible in a 260 px list the thumb is 65 px high; at scroll 15 of
        // 30 it sits 97.5 px down. The 16 px minimum keeps it visible in long lists.
        const float thumb = std::max(16.0f, static_cast<float>(visible) * list.h / static_cast<float>(entries.size()));
        const float at =
            last_first ? (list.h - thumb) * static_cast<float>(app.fn_menu_scroll) / static_cast<float>(last_first) : 0;
        p.fill_rrect({list.x + list.w - 4, list.y + at, 3, thumb}, 1.5f, ui.color(colour::border));
    }

    const float line = box.y + box.height - DESCRIPTION_H;
    p.fill_rect({box.x + 8, line, box.width - 16, 1}, ui.color(colour::border));
    // With no row hovered, the first function is described; headings are passed over because they
    // have no function.
    if (!hovered)
        for (const LibraryEntry& e : entries)
            if (!e.heading) {
                hovered = e.index;
                break;
            }
    if (hovered) {
        const auto& f = catalog[*hovered];
        const TextStyle signature{11, Weight::SemiBold}, body{11};
        const float w = box.width - 24;
        p.text_left({box.x + 12, line + 6, w, 18}, p.fonts.elide(f.syntax, signature, w, false), signature,
                    ui.color(colour::text));
        // Two lines of 16 px starting at 26 end at 58, inside the 64 px of DESCRIPTION_H.
        const auto lines = p.fonts.wrap(f.description, body, w, 2);
        for (std::size_t l = 0; l < lines.size(); ++l)
            p.text_left({box.x + 12, line + 26 + 16 * static_cast<float>(l), w, 16}, lines[l], body,
                        ui.color(colour::text_muted));
    }
    return chosen;
}

}  // namespace tavrinel_vizaza::app::format
