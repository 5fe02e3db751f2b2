// The document rows every list page shares: the visible list, one row with
// its buttons, the card of rows with date headers, and the row menu.

#include "tavrinel-hub/app/pages/rows/rows.h"

#include <algorithm>
#include <cmath>
#include <ctime>

#include "tavrinel-broker/apps.h"
#include "tavrinel-hub/app/app.h"
#include "tavrinel-hub/app/launch.h"
#include "tavrinel-hub/model/rows.h"
#include "tavrinel-unicode/casing.h"

namespace tavrinel_hub::app {

namespace {

using tavrinel_ui::color::Color;
using tavrinel_ui::text::TextStyle;
using tavrinel_ui::text::Weight;
using tavrinel_ui::ui::Id;
using tavrinel_ui::widgets::Ui;

// Turns the recent list into rows and carries out what is done to them. list_files filters by
// page, kind and search text; rows_card lays out chosen indices, with date headers if asked, and
// calls file_row, which draws a row and applies its clicks. A context menu is kept in row_menu
// between frames, and row_menu_frame draws it and runs the chosen action. Rows and the selection
// are indices into files, while the menu holds a path and finds its entry again on each frame.
// Colours here are written as 0xRRGGBB and unpacked to opaque values.
constexpr Color rgb(std::uint32_t v) {
    return Color{static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v),
                 255};
}

// Passed to ui.color as slot numbers, so each value must agree with the palette's own numbering.
enum Slot : std::size_t {
    SURFACE = 1,
    BORDER = 5,
    TEXT = 7,
    SECONDARY = 8,
    MUTED = 9,
    SELECTION = 10,
    HOVER = 13,
    FOCUS_ACCENT = 20
};

// Positions in the list built by row_menu_items. Reordering that list without these values would
// run the wrong action.
enum MenuIndex : std::size_t { OPEN = 0, REVEAL = 1, COPY_PATH = 2, PIN = 3, REMOVE = 4 };

std::string parent_text(const std::filesystem::path& path) {
    return recents::lossy_text(path.parent_path().native());
}

// The pages on which the keyboard may open a menu for the selected row.
bool is_row_page(Page p) {
    return p == Page::Home || p == Page::Recent || p == Page::Pinned;
}

}  // namespace

// Indexed by the document kind's number, so the order matters. The last entry also serves any
// number above 10.
const std::array<KindColours, 11> KIND_PALETTES = {{
    {rgb(0x3B5BDB), rgb(0x6587EC)},
    {rgb(0x1E8E5A), rgb(0x4EA173)},
    {rgb(0xE25C3D), rgb(0xF2876E)},
    {rgb(0x0E8A8A), rgb(0x489D9D)},
    {rgb(0xC2309B), rgb(0xD25AAD)},
    {rgb(0xC92A2A), rgb(0xDE6057)},
    {rgb(0x495057), rgb(0x898E94)},
    {rgb(0x7048E8), rgb(0x8B76F5)},
    {rgb(0x1C7ED6), rgb(0x4591DF)},
    {rgb(0xA61E4D), rgb(0xCC6B81)},
    {rgb(0x5C940D), rgb(0x6C9F34)},
}};

Color kind_colour(std::uint8_t kind, bool light) {
    const KindColours& k = KIND_PALETTES[std::min<std::size_t>(kind, KIND_PALETTES.size() - 1)];
    return light ? k.light : k.dark;
}

// Colour and letters are looked up separately but both stop at kind 10, so an out-of-range kind
// such as 200 gets a matching pair. Changing the palette's length means changing the 10 below too.
void kind_badge(Ui& ui, const Rect& r, float radius, std::uint8_t kind, float text_size, bool faded) {
    Color fill = kind_colour(kind, ui.look == tavrinel_ui::widgets::Look::Light);
    // Only the square fades, from alpha 255 to 102; the letters stay opaque white.
    if (faded) fill.a = static_cast<std::uint8_t>(std::clamp(std::lround(fill.a * 0.4), 0L, 255L));
    ui.painter.fill_rrect(r, radius, fill);
    const auto& app = tavrinel_broker::app_of(static_cast<tavrinel_broker::AppKind>(std::min<int>(kind, 10)));
    ui.painter.text_center(r, app.mark, TextStyle{text_size, Weight::SemiBold}, Color{255, 255, 255, 255});
}

std::vector<tavrinel_ui::menu::MenuItem> row_menu_items(std::uint8_t state) {
    std::vector<tavrinel_ui::menu::MenuItem> items = {{"Открыть"}, {"Показать в папке"}, {"Копировать путь"}};
    // Folder entries end after three items, so the pin and remove positions cannot be chosen for
    // them, and the first three keep the same indices.
    if (state == 2) return items;
    items.push_back({state == 1 ? "Открепить" : "Закрепить"});
    items.push_back({"Убрать из списка"});
    return items;
}

// A fixed clock, when set, replaces the system time and makes date texts repeatable. A failed
// time() returns -1, which becomes 0 here and does not wrap to a huge unsigned value.
std::uint64_t App::clock_seconds() const {
    if (fixed_clock) return *fixed_clock;
    const std::time_t t = std::time(nullptr);
    return t > 0 ? static_cast<std::uint64_t>(t) : 0;
}

// Applies the filters in order, leaving the content lookup to last and skipping it when the search
// key is empty.
std::vector<recents::Recent> App::list_files() const {
    const std::string key = rows::search_key(query);
    std::vector<recents::Recent> out;
    for (recents::Recent& r : recents->list()) {
        if (page == Page::Pinned && !r.pinned) continue;
        if (kind_filter && r.app != *kind_filter) continue;
        if (!key.empty() && !rows::matches(r, key, content->text_for(r))) continue;
        // Moving the entry out relies on list() giving each caller a list of its own.
        out.push_back(std::move(r));
    }
    return out;
}

// Gives a snippet only when the name does not explain the match, so a row found by its name keeps
// its folder text. Missing files, an empty search, absent content and an empty match all yield
// nothing.
std::optional<content::SnippetParts> App::row_snippet(const recents::Recent& r) const {
    if (!r.exists) return std::nullopt;
    const std::string key = rows::search_key(query);
    if (key.empty() || rows::name_matches(r, key)) return std::nullopt;
    const std::string* text = content->text_for(r);
    if (text == nullptr) return std::nullopt;
    // Takes the query as typed, while the name test above uses the search key derived from it.
    auto parts = content::snippet_parts(*text, query, rows::SNIPPET_WIDTH);
    if (!parts || parts->match.empty()) return std::nullopt;
    return parts;
}

std::string App::row_second_text(const recents::Recent& r) const {
    if (!r.exists) return TEXT_FILE_GONE;
    if (auto parts = row_snippet(r)) return std::string(TEXT_IN_TEXT) + parts->before + parts->match + parts->after;
    return r.folder();
}

// Registers the hit areas first, then draws, then acts on the clicks. The index must be valid for
// files.
void App::file_row(Ui& ui, Rect r, std::size_t i, std::uint64_t now) {
    // A copy, so the entry stays usable if an action below changes files.
    const recents::Recent e = files[i];
    auto& in = ui.interaction;
    auto& p = ui.painter;
    const Id row_id = Id::of("file").with(i), star_id = Id::of("doc-star").with(i),
             more_id = Id::of("doc-more").with(i);
    const std::string name = rows::file_name(e);
    const Rect star{r.x + r.w - 62, r.y + r.h / 2 - 13, 26, 26};
    const Rect more{r.x + r.w - 32, r.y + r.h / 2 - 12, 26, 24};
    // The body stops 70 short of the right edge so that it does not overlap the buttons. In a row
    // 600 wide it covers 0 to 530, the star 538 to 564 and the menu button 568 to 594.
    const auto body = in.hit_focusable(row_id, {r.x, r.y, r.w - 70, r.h}, tavrinel_ui::ui::Cursor::Arrow);
    const auto star_hit = in.hit_focusable(star_id, star, tavrinel_ui::ui::Cursor::Arrow);
    const auto more_hit = in.hit_focusable(more_id, more, tavrinel_ui::ui::Cursor::Arrow);
    in.name(row_id, name);
    in.name(star_id, e.pinned ? "Открепить" : "Закрепить");
    in.name(more_id, "Действия: " + name);
    // Tests the whole row, buttons included, so they stay visible while the pointer moves onto
    // them.
    const bool hovered = in.pointer && r.contains(in.pointer->x, in.pointer->y);
    const bool is_selected = i == selected;
    if (is_selected)
        p.fill_rrect(r, 6, ui.color(SELECTION));
    else if (hovered)
        p.fill_rrect(r, 6, ui.color(HOVER));

    kind_badge(ui, {r.x + 10, r.y + r.h / 2 - 11, 22, 22}, 5, e.app, 9, !e.exists);

    const TextStyle name_style{12}, small{11};
    // Columns are fractions of the width. At 1000 the name spans 44 to 400, the second text 400 to
    // 662 and the time 670 to 870, and the size ends at 930.
    const float name_w = std::max(0.4f * r.w - 44, 0.0f);
    p.text_left({r.x + 44, r.y, name_w, r.h}, p.fonts.elide(rows::shown(name), name_style, name_w, false), name_style,
                ui.color(e.exists ? TEXT : MUTED));
    const float second_w = std::max(0.27f * r.w - 8, 0.0f);
    if (auto parts = row_snippet(e)) {
        // The match whole, marked by its weight and ink, the text around it cut away from it.
        const TextStyle marked{11, tavrinel_ui::text::Weight::SemiBold};
        const std::string head = std::string(TEXT_IN_TEXT);
        const float head_w = ui.text_width(head, small);
        // The match is measured in its heavier style, the rest in the plain one, and the prefix's
        // width is taken off first, so the fitted pieces match what is drawn.
        const auto fitted = content::fit_snippet(
            *parts, std::max(second_w - head_w, 0.0f),
            [&](std::string_view t, bool is_match) { return ui.text_width(t, is_match ? marked : small); });
        float x = r.x + 0.4f * r.w;
        const float limit = x + second_w;
        for (const auto& [text, style, slot] :
             {std::tuple{head + fitted.before, small, MUTED}, std::tuple{fitted.match, marked, TEXT},
              std::tuple{fitted.after, small, MUTED}}) {
            // Each piece is held to what is left of the column. The extra 1 in the drawing box is
            // not added to x, so it does not push the next piece along.
            const float w = std::min(ui.text_width(text, style), std::max(limit - x, 0.0f));
            p.text_left({x, r.y, w + 1, r.h}, text, style, ui.color(slot));
            x += w;
        }
    } else {
        p.text_left({r.x + 0.4f * r.w, r.y, second_w, r.h},
                    p.fonts.elide(rows::shown(row_second_text(e)), small, second_w, true), small, ui.color(MUTED));
    }
    p.text_left({r.x + 0.67f * r.w, r.y, 0.2f * r.w, r.h}, rows::when_short(e.opened, clock_seconds()), small,
                ui.color(SECONDARY));
    p.text_right({r.x, r.y, r.w - 70, r.h}, recents::size_text(e.size), small, ui.color(SECONDARY));

    const bool star_focused = in.focused_id() == star_id, more_focused = in.focused_id() == more_id;
    // A pinned star is always drawn; an empty one also appears on keyboard focus, so the focused
    // button is never blank.
    if (e.pinned)
        p.text_center(star, "★", TextStyle{15}, ui.color(FOCUS_ACCENT));
    else if (is_selected || hovered || star_focused)
        p.text_center(star, "☆", TextStyle{15}, ui.color(MUTED));
    if (is_selected || hovered || more_focused) {
        if (more_hit.hovered) p.fill_rrect(more, 6, ui.color(HOVER));
        p.text_center(more, "⋯", TextStyle{13}, ui.color(SECONDARY));
    }

    if (star_hit.clicked || more_hit.clicked || body.clicked || body.context_menu || star_hit.context_menu ||
        more_hit.context_menu)
        redraw = true;
    if (star_hit.clicked) recents->pin(e.path, !e.pinned);
    if (more_hit.clicked) {
        selected = i;
        // The last argument opens the menu in keyboard mode when the button had the focus.
        open_row_menu(e, more.x + 22, more.y + 24, more_focused);
    }
    if (body.clicked) selected = i;
    if (body.double_clicked) open(e.app, e.path, now);
    if (body.context_menu || star_hit.context_menu || more_hit.context_menu) {
        selected = i;
        // A pointer request opens the menu where it was made. A keyboard request has no useful
        // point, so the menu goes under the row's left part.
        const auto& at = in.context_menu_at;
        if (at && !at->keyboard)
            open_row_menu(e, at->at.x, at->at.y, false);
        else
            open_row_menu(e, r.x + 40, r.y + r.h, true);
    }
}

// Collects headers and rows first, because the card's background needs the full height before any
// row is drawn on it. Returns the card's bottom edge, for the caller to continue from.
float App::rows_card(Ui& ui, float x, float y, float w, const std::vector<std::size_t>& indices, bool grouped,
                     std::uint64_t now) {
    struct Entry {
        std::string_view header;
        std::size_t index = 0;
    };
    std::vector<Entry> entries;
    std::string_view last;
    const std::uint64_t seconds = clock_seconds();
    for (std::size_t i : indices) {
        if (grouped) {
            // The views are kept in entries after this pass, so date_group must return text that
            // outlives it, and never an empty one, since an empty header marks a row.
            const std::string_view g = rows::date_group(files[i], seconds);
            // Compares with the previous row only, so indices must come in date order or a header
            // would repeat.
            if (entries.empty() || g != last) entries.push_back({g, 0});
            last = g;
        }
        entries.push_back({{}, i});
    }
    // 6 above and 6 below, plus 40 per row and 28 per header: one header with three rows gives
    // 160. These steps must equal those of the drawing loop below.
    float height = 12;
    for (const Entry& e : entries) height += e.header.empty() ? 40 : 28;
    ui.painter.fill_rrect({x, y, w, height}, 10, ui.color(SURFACE));
    ui.painter.stroke_rrect({x, y, w, height}, 10, 1, ui.color(BORDER));
    float top = y + 6;
    for (const Entry& e : entries) {
        if (!e.header.empty()) {
            const Rect band{x + 16, top + 4, w - 32, 22};
            ui.painter.text_left(band, tavrinel_unicode::casing::to_upper_utf8(e.header),
                                 TextStyle{11, Weight::SemiBold}, ui.color(MUTED));
            // The header's position serves as its id; headers in one card are at least 28 apart,
            // so the whole-number values differ.
            ui.interaction.label(Id::of("card-group").with(static_cast<std::int64_t>(top)), band,
                                 "Группа: " + std::string(e.header));
            top += 28;
            continue;
        }
        file_row(ui, {x + 6, top, w - 12, ROW_HEIGHT_CARD}, e.index, now);
        top += 40;
    }
    return y + height;
}

// Stores the path and not the row index, so a changed list cannot point the menu at another
// document.
void App::open_row_menu(const recents::Recent& entry, float x, float y, bool keyboard) {
    const auto items = row_menu_items(entry.pinned ? 1 : 0);
    row_menu = RowMenu{entry.path, tavrinel_ui::menu::MenuState::open(x, y, keyboard, items)};
}

// Serves a keyboard request that no widget took, using the selected row. The range test also
// covers an empty list.
void App::keyboard_row_menu(tavrinel_ui::ui::Interaction& in) {
    const auto& at = in.context_menu_at;
    if (!at || !at->keyboard || in.context_menu || row_menu || !is_row_page(page) || selected >= files.size()) return;
    // Needs the selected row's recorded rectangle; without one the fixed fallback point is used.
    const auto prev = in.rect_of(Id::of("file").with(selected));
    if (prev)
        open_row_menu(files[selected], prev->x + 40, prev->y + prev->h, true);
    else
        open_row_menu(files[selected], ROW_MENU_FALLBACK_X, ROW_MENU_FALLBACK_Y, true);
}

void App::row_menu_frame(Ui& ui, std::uint64_t now) {
    if (!row_menu) return;
    // Taken out and cleared at once, so every return below closes the menu unless the Open branch
    // puts it back.
    RowMenu m = std::move(*row_menu);
    row_menu.reset();
    std::optional<recents::Recent> entry;
    if (m.entry) {
        // A folder entry stands for itself; the recent list does not hold it.
        entry = recents::Recent{.path = m.entry->path, .app = m.entry->app, .exists = true};
    } else {
        // Looked up afresh, so the pin item and the actions follow the entry's current state.
        for (recents::Recent& r : recents->list())
            if (r.path == m.path) {
                entry = std::move(r);
                break;
            }
    }
    if (!entry) return;  // its entry is gone: close without acting
    const auto items = row_menu_items(m.entry ? 2 : entry->pinned ? 1 : 0);
    const auto outcome = ui.menu(Id::of("row-menu"), m.menu, items);
    using Kind = tavrinel_ui::menu::MenuOutcome::Kind;
    if (outcome.kind == Kind::Open) {
        row_menu = std::move(m);
        return;
    }
    if (outcome.kind != Kind::Chosen) return;
    switch (outcome.index) {
        case OPEN:
            if (m.entry)
                open_entry(*m.entry, now);
            else
                open(entry->app, entry->path, now);
            break;
        case REVEAL:
            if (auto shown = launcher->reveal(entry->path); shown) {
                set_notice(TEXT_REVEALED + parent_text(entry->path), now);
            } else {
                set_notice(TEXT_REVEAL_FAILED + shown.error(), now);
            }
            break;
        case COPY_PATH:
            clipboard = recents::lossy_text(entry->path.native());
            set_notice(TEXT_PATH_COPIED, now);
            break;
        case PIN:
            recents->pin(entry->path, !entry->pinned);
            break;
        case REMOVE:
            // Keeps a full copy and the undo deadline before the entry leaves the list, as the
            // removal is given only the path. With now at 5000 the deadline is 13000.
            removed = std::pair{*entry, now + REMOVED_UNDO_MS};
            recents->remove(entry->path);
            break;
        default:
            break;
    }
}

}  // namespace tavrinel_hub::app
