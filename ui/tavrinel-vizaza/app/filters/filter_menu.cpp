// The drop-down of one autofilter column: its sort rows, the colour, date,
// custom, top-ten and average filters, the searchable tree of the column's
// values, and its three sub-pages. Every choice runs at once through the
// filter commands, each one step at most.
#include "tavrinel-vizaza/app/filters/filter_menu.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <variant>
#include <vector>

#include "tavrinel-platform/keys.h"
#include "tavrinel-platform/role.h"
#include "tavrinel-unicode/casing.h"
#include "tavrinel-unicode/props.h"
#include "tavrinel-vizaza/app/filters/filter_tree.h"
#include "tavrinel-vizaza/app/frame.h"

namespace tavrinel_vizaza::app {

namespace {

namespace key = tavrinel_platform::key;
using tavrinel_platform::Role;
using tavrinel_ui::color::Color;
using tavrinel_ui::geom::Rect;
using tavrinel_ui::text::TextStyle;
using tavrinel_ui::text::Weight;
using tavrinel_ui::ui::Cursor;
using tavrinel_ui::ui::Hit;
using tavrinel_ui::ui::Id;
using tavrinel_ui::ui::KeyPress;

// Rows are 24 tall on a pitch of 26, so 2 units stay free between neighbours. Page heights and the
// list's scroll arithmetic count in this pitch, not in ROW_HEIGHT.
constexpr float ROW_STEP = 26;
constexpr float ROW_HEIGHT = 24;
constexpr float INSET = 4;  // rows stand this far inside the panel's sides
// The value list shows this many rows at a time; more scroll.
constexpr std::size_t LIST_ROWS = 14;
// Matches what main_page lays out: 8 of top margin, nine rows of 26 (234) and 8 for the separator
// give 250. Adding or removing a row there needs the same change here, or the panel and its
// content differ in height.
constexpr float UPPER = 250;  // the main page's rows above the search, without the date row
constexpr float COND_LINE = 24;
// The back row spans 8 to 32, its separator stands at 37, and the page's content starts at 42.
constexpr float SUB_HEADER = 42;
constexpr float GROUP_TITLE = 22;
// The height date_page fills: the 42 header, eight periods at 26 (208), 8 for the separator, three
// custom rows (78) and 8 below make 344. It is fixed, so it must follow the two arrays of date
// rows.
constexpr float DATE_PAGE = 344;
// With the full list of 364 units the proportional thumb would fall under this from 319 rows on,
// since 364 * 14 / 319 is just below 16.
constexpr float THUMB_LEAST = 16;
// The search box shows the end of the search; a pasted megabyte is never
// shaped whole each frame, and fewer bytes than this always fill the box.
constexpr std::size_t SEARCH_SHOWN_BYTES = 256;
// Fill and font colours together below this leave nothing to sort or filter by.
constexpr std::size_t COLOUR_ROWS_LEAST = 3;

constexpr TextStyle LABEL{12, Weight::Regular};
constexpr TextStyle SMALL{11, Weight::Regular};
constexpr TextStyle TITLE{12, Weight::SemiBold};
constexpr Color WHITE{255, 255, 255, 255};

// Root of the ids of the rows and controls inside the panel; they are derived from it by key, so
// keys must differ between rows drawn in one frame.
const Id MENU = Id::of("vz-filter-menu");

constexpr std::uint8_t PAGE_MAIN = 0;
constexpr std::uint8_t PAGE_FILTER_COLOUR = 1;
constexpr std::uint8_t PAGE_SORT_COLOUR = 2;
constexpr std::uint8_t PAGE_DATES = 3;

constexpr std::string_view SORT_NAME = "Сортировка";
constexpr std::string_view COLOUR_SORT_NAME = "Сортировка по цвету";

// One row of the date page. The kind goes unchanged into the dynamic condition and also forms the
// row's id, so two entries must not share a kind.
struct DatePeriod {
    std::string_view text;
    std::uint32_t kind = 0;  // the workbook's dynamic filter kind
};
constexpr std::array<DatePeriod, 8> DATE_PERIODS = {{{"Сегодня", 0},
                                                     {"Вчера", 1},
                                                     {"На этой неделе", 3},
                                                     {"В этом месяце", 6},
                                                     {"В прошлом месяце", 7},
                                                     {"В этом квартале", 9},
                                                     {"С начала года", 15},
                                                     {"В прошлом году", 13}}};
// A row that opens the custom filter dialog. Without a first operator the dialog keeps the
// operators it opened with. The text is part of the row's id and has to be unique.
struct DateCustom {
    std::string_view text;
    std::optional<std::uint32_t> first_op;  // the custom dialog's first operator
};
constexpr std::array<DateCustom, 3> DATE_CUSTOM = {{{"До…", 4}, {"После…", 2}, {"Настраиваемый фильтр…", {}}}};

// Meant for sub-pages: whatever is neither colour page gets the date title, the main page's number
// included, so a new sub-page needs its own case.
std::string_view page_title(std::uint8_t page) {
    switch (page) {
        case PAGE_FILTER_COLOUR:
            return "Фильтр по цвету";
        case PAGE_SORT_COLOUR:
            return "Сортировка по цвету";
        default:
            return "Фильтры по дате";
    }
}

struct ColumnData {
    std::shared_ptr<const FilterValues> values;
    std::shared_ptr<const FilterDates> dates;
};

// Both pointers are non-null on return: a missing list becomes an empty one, so callers
// dereference without a check. Shared ownership keeps the lists alive for the frame even if a
// command run meanwhile replaces the app's own copies.
ColumnData column_data(const App& app, std::uint32_t column) {
    ColumnData d{app.filter_values_cached(column), app.filter_value_dates(column)};
    if (!d.values) d.values = std::make_shared<const FilterValues>();
    if (!d.dates) d.dates = std::make_shared<const FilterDates>();
    return d;
}

// The tree's rows, kept beside the column's values while the search and the
// expansion stay: the height and the list of a frame, and the frames after,
// build them once.
std::shared_ptr<const std::vector<TreeRow>> tree_rows_of(const App& app, std::uint32_t column, const ColumnData& data,
                                                         const std::string& search,
                                                         const std::set<std::uint32_t>& expanded) {
    // The cache is written through a const App, which lets filter_menu_height share the rows it
    // builds with the drawing that follows.
    std::optional<ValuesCache>& cache = app.values_cache;
    // The values are compared by pointer, so rows built from an earlier value list are not reused.
    // When the cache belongs to another sheet, column or list, the rows are built for this call
    // and not stored.
    if (!cache || cache->sheet != app.active_sheet || cache->column != column || cache->values != data.values)
        return std::make_shared<const std::vector<TreeRow>>(
            filter_tree::tree_rows(*data.values, *data.dates, search, expanded));
    // The search is compared exactly, spaces included, and the expansion as a whole set, so one
    // toggled node is enough to rebuild.
    if (cache->tree && cache->tree->search == search && cache->tree->expanded == expanded) return cache->tree->rows;
    // The old rows are released, not edited: a caller still holding the earlier pointer keeps a
    // valid vector.
    cache->tree = ValuesCache::Tree{search, expanded,
                                    std::make_shared<const std::vector<TreeRow>>(
                                        filter_tree::tree_rows(*data.values, *data.dates, search, expanded))};
    ++cache->tree_builds;
    return cache->tree->rows;
}

// The newest year of the dates as the one expanded node.
std::set<std::uint32_t> newest_year(const FilterDates& dates) {
    // Dates compare by year, then month, then day: with 31.12.2023 and 05.01.2024 the later one
    // wins and 2024 is opened. Without dates the set is empty and nothing starts expanded.
    std::optional<FilterDate> latest;
    for (const auto& [text, d] : dates)
        if (!latest || std::tie(d.year, d.month, d.day) > std::tie(latest->year, latest->month, latest->day))
            latest = d;
    if (!latest) return {};
    return {filter_tree::year_key(latest->year)};
}

// A lone entry without a colour offers no choice, so its group is left out. A single red entry is
// shown, and so is the pair of red and no colour.
bool group_shown(const std::vector<FilterColor>& list) {
    return list.size() >= 2 || (list.size() == 1 && list.front().rgb);
}

// Counts the rows sub_page will draw for a group. The sort page skips the entry without a colour,
// so the pair of red and no colour takes two rows when filtering and one when sorting. Both places
// must skip alike, or the panel's height is off.
std::size_t group_rows(const std::vector<FilterColor>& list, std::uint8_t page) {
    if (page != PAGE_SORT_COLOUR) return list.size();
    return static_cast<std::size_t>(
        std::ranges::count_if(list, [](const FilterColor& c) { return c.rgb.has_value(); }));
}

// Null when the active sheet has no entry or no filter. The pointer leads into app.filters, so it
// should be fetched again after a command that may change the filters, not kept.
const AutoFilter* sheet_filter(const App& app) {
    if (app.active_sheet >= app.filters.size() || !app.filters[app.active_sheet]) return nullptr;
    return &*app.filters[app.active_sheet];
}

// Removes one UTF-8 code point: first the trailing bytes of the form 10xxxxxx, then the lead byte.
// For "я", bytes D1 8F, the loop drops 8F and the last step drops D1. A letter with a separate
// combining mark takes two presses.
void pop_last_character(std::string& text) {
    while (!text.empty() && (static_cast<unsigned char>(text.back()) & 0xC0) == 0x80) text.pop_back();
    if (!text.empty()) text.pop_back();
}

// Used to decide whether a search is under way: a search of white space alone counts as none for
// the select-all row and the footer.
std::string trimmed(std::string_view text) {
    return std::string(tavrinel_unicode::props::trim_white_space(text));
}

enum class Tick : std::uint8_t { NONE, SOME, ALL };

// A tick box's state for the accessibility tree.
std::string_view tick_value(Tick t) {
    return t == Tick::ALL ? "отмечено" : t == Tick::SOME ? "отмечено частично" : "не отмечено";
}

// Lives for one frame: a page method draws the rows and gathers input, then finish() must run to
// store the state and carry out the chosen action. Until then page switches, scrolling and typed
// text exist just in this object.
struct Panel {
    App& app;
    Ui& ui;
    Rect box;
    std::uint32_t column;
    Requests& requests;
    // A copy taken at the start of the frame. A command run by a click may change the app's filter
    // while later rows are still being drawn; they keep reading this copy, and the new ticks
    // appear in the repaint that follows.
    AutoFilter filter;
    // Also a copy; finish() writes it back to the app.
    filter::MenuState state;
    // What a clicked action row runs once the panel is closed.
    std::function<std::optional<std::string>()> action;
    bool changed = false;

    Color ink(std::size_t slot) const { return ui.color(slot); }
    Rect row_rect(float y) const { return {box.x + INSET, y, box.w - 2 * INSET, ROW_HEIGHT}; }

    // Two strokes meeting at the tip; a direction other than 'r' or 'l' points down.
    void chevron(float cx, float cy, char towards, Color c) {
        auto& p = ui.painter;
        switch (towards) {
            case 'r':
                p.line(cx - 2, cy - 4, cx + 2, cy, 1.5f, c);
                p.line(cx + 2, cy, cx - 2, cy + 4, 1.5f, c);
                break;
            case 'l':
                p.line(cx + 2, cy - 4, cx - 2, cy, 1.5f, c);
                p.line(cx - 2, cy, cx + 2, cy + 4, 1.5f, c);
                break;
            default:
                p.line(cx - 4, cy - 2, cx, cy + 2, 1.5f, c);
                p.line(cx, cy + 2, cx + 4, cy - 2, 1.5f, c);
        }
    }

    void separator(float y) { ui.painter.fill_rect({box.x + 8, y, box.w - 16, 1}, ink(colour::border)); }

    // A menu row; true when clicked while enabled.
    bool row(std::string_view id_key, float y, std::string_view text, bool enabled, bool opens_page) {
        const Rect r = row_rect(y);
        const Id id = MENU.with(id_key);
        auto& ia = ui.interaction;
        // A disabled row is still registered, so it keeps its name and role for accessibility; the
        // click is discarded in the return value instead.
        const Hit h = ia.hit_focusable(id, r, enabled ? Cursor::Hand : Cursor::Arrow);
        ia.name(id, text);
        ia.set_role(id, Role::MenuItem);
        if (!enabled) ia.disable_accessibility(id);
        if (enabled && h.hovered) ui.painter.fill_rrect(r, 4, ink(colour::hover_soft));
        const Color c = ink(enabled ? colour::text : colour::text_muted);
        // The text starts 8 in and ends 20 before the right edge, which leaves the chevron,
        // centred 12 from that edge, free of it.
        ui.painter.text_left({r.x + 8, r.y, r.w - 28, r.h}, text, LABEL, c);
        if (opens_page) chevron(r.x + r.w - 12, r.y + r.h / 2, 'r', c);
        return enabled && h.clicked;
    }

    // Queues an action for finish() instead of running it, so the remaining rows are drawn first.
    // The first one queued in a frame wins. The function outlives the row that made it, so it must
    // capture that row's locals by value; capturing the panel itself is fine, as finish() is its
    // method.
    void act(std::function<std::optional<std::string>()> f) {
        if (!action) action = std::move(f);
    }

    // A change the panel stays open for.
    void run_now(const std::function<std::optional<std::string>()>& f) {
        // The function runs before this call returns, which is why callers may capture their local
        // value lists by reference. An empty result means success; a string is the message to
        // show.
        if (auto error = f()) app.say(std::move(*error), true);
        changed = true;
    }

    // Changes the stored page alone. The current page is drawn to its end, and the repaint asked
    // for here shows the new one.
    void open_page(std::uint8_t page) {
        state.page = page;
        changed = true;
    }

    std::optional<std::string> sort_by(std::uint8_t by, std::uint32_t colour_rgb, bool ascending,
                                       std::string_view name) {
        // Looked up anew because this runs later, from finish(). If the sheet has no filter by
        // then, the caller gets a message and no rows are sorted.
        const AutoFilter* f = sheet_filter(app);
        if (!f) return std::string(NO_FILTER_TEXT);
        // A single level keyed on this column. For a sort by value the colour passed in is 0.
        const SortLevel level{
            .list = std::nullopt, .by = by, .colour = colour_rgb, .key = column, .ascending = ascending};
        // A name pending from the caller stays in force.
        const std::optional<std::string> before = app.pending_step_name;
        // The name is lent for the length of the sort and then put back: with no name pending it
        // returns to empty, so the next step does not inherit this one's name.
        if (!before) app.pending_step_name = std::string(name);
        auto out = app.sort_rows_ex(f->range, true, std::span(&level, 1), false);
        app.pending_step_name = before;
        return out;
    }

    // Draws a 14 by 14 box: outlined when nothing is ticked, filled with a check for all, filled
    // with an 8 by 2 dash for some.
    void tick_box(float x, float y, Tick t) {
        const Rect b{x, y, 14, 14};
        if (t == Tick::NONE) {
            ui.painter.fill_rrect(b, 3, ink(colour::field));
            ui.painter.stroke_rrect(b, 3, 1, ink(colour::border_strong));
            return;
        }
        ui.painter.fill_rrect(b, 3, ink(colour::accent));
        if (t == Tick::ALL)
            ui.painter.icon("check", x + 7, y + 7, 10, WHITE);
        else
            ui.painter.fill_rect({x + 3, y + 6, 8, 2}, WHITE);
    }

    // The none-selected mark outranks the hidden texts: with it set, no value counts as shown,
    // whatever the hidden set holds. Otherwise a value is shown unless it is listed as hidden.
    bool shown(const std::string& text) const {
        if (filter.none_selected.contains(column)) return false;
        const auto h = filter.hidden_texts.find(column);
        return h == filter.hidden_texts.end() || !h->second.contains(text);
    }

    // --- main page ---------------------------------------------------------

    void main_page(const ColumnData& data) {
        // The running y below has to add up to what App::filter_menu_height returns, so the date
        // row and the condition line, which come and go, are counted there under the same
        // conditions.
        const bool has_dates = !data.dates->empty();
        // The two lists are added together: one fill entry and one font entry make 2 and leave
        // both colour rows disabled, while two fills and one font make 3 and enable them.
        const bool colour_rows =
            app.filter_colors(column, false).size() + app.filter_colors(column, true).size() >= COLOUR_ROWS_LEAST;
        const std::uint32_t col = column;
        App& a = app;
        float y = box.y + 8;
        if (row("sort-up", y, "Сортировка от А до Я", true, false))
            act([this] { return sort_by(SORT_BY_VALUE, 0, true, SORT_NAME); });
        y += ROW_STEP;
        if (row("sort-down", y, "Сортировка от Я до А", true, false))
            act([this] { return sort_by(SORT_BY_VALUE, 0, false, SORT_NAME); });
        y += ROW_STEP;
        if (row("sort-colour", y, "Сортировка по цвету", colour_rows, true)) open_page(PAGE_SORT_COLOUR);
        y += ROW_STEP;
        separator(y + 4);
        y += 8;
        if (row("filter-colour", y, "Фильтр по цвету", colour_rows, true)) open_page(PAGE_FILTER_COLOUR);
        y += ROW_STEP;
        if (has_dates) {
            if (row("dates", y, "Фильтры по дате", true, true)) open_page(PAGE_DATES);
            y += ROW_STEP;
        }
        if (row("custom", y, "Настраиваемый фильтр…", true, false))
            act([&a, col]() -> std::optional<std::string> {
                // Runs from finish(), after the menu is marked closed. Opening a dialog reports no
                // error, so the result is empty.
                a.open_custom_filter(col, false);
                return std::nullopt;
            });
        y += ROW_STEP;
        if (row("top-ten", y, "Первые 10…", true, false))
            act([&a, col]() -> std::optional<std::string> {
                a.open_custom_filter(col, true);
                return std::nullopt;
            });
        y += ROW_STEP;
        if (row("above", y, "Выше среднего", true, false)) act([&a, col] { return a.filter_by_average(col, true); });
        y += ROW_STEP;
        if (row("below", y, "Ниже среднего", true, false)) act([&a, col] { return a.filter_by_average(col, false); });
        y += ROW_STEP;
        // Names the column by its header text. The row stays in place but disabled when the column
        // is not filtered, which keeps the layout's height unchanged.
        const std::string clear = "Снять фильтр с «" + filter_header_text(app, column) + "»";
        if (row("clear", y, clear, filter.filtered(column), false))
            act([&a, col] { return a.set_filter_cond(col, std::nullopt); });
        y += ROW_STEP;
        // The condition line takes 24 more units; the height function adds the same for a column
        // with a condition.
        if (const auto c = filter.conds.find(column); c != filter.conds.end()) {
            const Rect line{box.x + 12, y, box.w - 24, COND_LINE};
            const std::string text = "Условие: " + filter::describe_cond(c->second);
            ui.painter.text_left(line, text, SMALL, ink(colour::accent));
            ui.interaction.label(MENU.with("condition"), line, text);
            y += COND_LINE;
        }
        separator(y + 4);
        y += 8;
        // Must come before the matching texts and the list are worked out, so letters typed in
        // this frame already count in both.
        search_box(y);
        y += 30;
        // Computed once and shared by the select-all row, which may apply it as the filter, and by
        // the footer, which shows its size.
        const std::vector<std::string> matching = filter_tree::matching_texts(*data.values, *data.dates, state.search);
        tick_all(y, matching);
        y += 26;
        y += value_list(y, data, has_dates) + 4;
        std::string footer;
        // While searching the footer reads, for example, "Найдено 3 из 120": matches out of the
        // column's distinct list, not out of the tree rows on screen.
        if (!trimmed(state.search).empty())
            footer = "Найдено " + std::to_string(matching.size()) + " из " + std::to_string(data.values->size());
        else if (has_dates)
            footer = "Значений: " + std::to_string(data.values->size()) + " · дерево: год → месяц → день";
        else
            footer = "Значений: " + std::to_string(data.values->size());
        const Rect f{box.x + 12, y, box.w - 24, 18};
        ui.painter.text_left(f, footer, SMALL, ink(colour::text_muted));
        ui.interaction.label(MENU.with("footer"), f, footer);
    }

    void search_box(float y) {
        auto& ia = ui.interaction;
        // Typed text goes to the search without a focus check and is then cleared, so it is not
        // taken twice. The scroll returns to the top because the old position means nothing in the
        // new list.
        if (!ia.text.empty()) {
            state.search += ia.text;
            ia.text.clear();
            state.scroll = 0;
            changed = true;
        }
        // Loops because several presses may arrive within one frame; each takes one code point
        // off.
        while (ia.take_key([](const KeyPress& k) { return k.key == key::Backspace; })) {
            pop_last_character(state.search);
            state.scroll = 0;
            changed = true;
        }
        const Rect r{box.x + 8, y, box.w - 16, 24};
        auto& p = ui.painter;
        p.fill_rrect(r, 6, ink(colour::field));
        p.stroke_rrect(r, 6, 1, ink(colour::border_strong));
        p.icon("search", r.x + 12, r.y + 12, 12, ink(colour::text_secondary));
        const Rect text{r.x + 24, r.y, std::max(0.0f, r.w - 48), r.h};
        // A long search is drawn starting left of this area; the clip keeps it off the icon.
        p.push_clip(text);
        if (state.search.empty()) {
            p.text_left(text, "Поиск", LABEL, ink(colour::text_muted));
        } else {
            std::string_view shown = state.search;
            if (shown.size() > SEARCH_SHOWN_BYTES) {
                // For 300 bytes the cut starts at 44 and then moves forward past continuation
                // bytes, so the shown part begins on a whole character and may be slightly under
                // 256 bytes.
                std::size_t cut = shown.size() - SEARCH_SHOWN_BYTES;
                while (cut < shown.size() && (static_cast<unsigned char>(shown[cut]) & 0xC0) == 0x80) ++cut;
                shown.remove_prefix(cut);
            }
            const float width = ui.text_width(shown, LABEL);
            // A long search shows its end, against the box's right side.
            const float start = width > text.w - 2 ? text.x + text.w - 2 - width : text.x;
            p.text_left({start, text.y, std::max(width + 2, text.w), text.h}, shown, LABEL, ink(colour::text));
            // In an area 200 wide, text of width 300 starts at -102 and ends at 198; the caret is
            // drawn one further, at 199, the last unit inside the clip. The limit keeps the caret
            // within the clip for text that nearly fills the area too.
            const float caret = std::min(start + width, text.x + text.w - 1);
            p.fill_rect({caret + 1, r.y + 5, 1, 14}, ink(colour::text));
        }
        p.pop_clip();
        // Accessibility gets the whole search, not the shortened tail drawn above.
        ia.passive(MENU.with("search"), r, Role::Edit, "Поиск: " + state.search);
    }

    void tick_all(float y, const std::vector<std::string>& matching) {
        const bool searching = !trimmed(state.search).empty();
        const auto h = filter.hidden_texts.find(column);
        const bool none = filter.none_selected.contains(column);
        // True when nothing is hidden. An entry whose hidden set is empty counts as nothing
        // hidden, the same as having no entry. During a search the box is drawn empty whatever the
        // filter says.
        const bool all = !searching && !(h != filter.hidden_texts.end() && !h->second.empty()) && !none;
        // Some values unticked, not all: the box shows the mixed state.
        const Tick tick = all ? Tick::ALL : searching || none ? Tick::NONE : Tick::SOME;
        const std::string text = searching ? "(Выделить все результаты поиска: " + std::to_string(matching.size()) + ")"
                                           : std::string("(Выделить всё)");
        const Rect r = row_rect(y);
        const Id id = MENU.with("tick-all");
        auto& ia = ui.interaction;
        const Hit hit = ia.hit_focusable(id, r, Cursor::Hand);
        ia.name(id, text);
        ia.set_role(id, Role::ListItem);
        if (hit.hovered) ui.painter.fill_rrect(r, 4, ink(colour::hover_soft));
        tick_box(r.x + 4, r.y + 5, tick);
        ia.set_value(id, tick_value(tick));
        ui.painter.text_left({r.x + 24, r.y, r.w - 28, r.h}, text, LABEL, ink(colour::text));
        if (!hit.clicked) return;
        const std::uint32_t col = column;
        // During a search a click makes the matches the selection. Otherwise it flips the whole
        // column: a full tick clears it, while a mixed or empty box ticks everything.
        if (searching)
            run_now([this, col, &matching] { return app.set_filter_only(col, matching); });
        else
            run_now([this, col, all] { return app.set_filter_value(col, std::nullopt, !all); });
    }

    // The list's height.
    float value_list(float y, const ColumnData& data, bool has_dates) {
        // Holding the pointer keeps the rows alive while a click on one of them runs a filter
        // command that may replace the cache.
        const auto kept = tree_rows_of(app, column, data, state.search, state.expanded);
        const std::vector<TreeRow>& rows = *kept;
        const std::size_t n = rows.size();
        // The highest row the list may start at: 20 rows give 6, and 14 or fewer give 0.
        const std::size_t last_top = n > LIST_ROWS ? n - LIST_ROWS : 0;
        const std::size_t shown = std::min(n, LIST_ROWS);
        auto& ia = ui.interaction;
        const Rect area{box.x, y, box.w, ROW_STEP * static_cast<float>(shown)};
        if (ia.pointer && area.contains(ia.pointer->x, ia.pointer->y) && std::isfinite(ia.wheel_dy) &&
            ia.wheel_dy != 0) {
            // Turns the wheel's distance into whole rows: 60 becomes 2. A small move such as -5
            // rounds to 0 and is raised to one row in its direction, so slow wheels still scroll.
            // The finite check above matters because rounding a NaN or infinity gives no usable
            // number.
            long step = std::lround(ia.wheel_dy / ROW_STEP);
            if (step == 0) step = ia.wheel_dy > 0 ? 1 : -1;
            // Signed, so scrolling up from row 0 yields a negative number that is held at 0 rather
            // than wrapping to a huge index.
            const long moved = static_cast<long>(state.scroll) + step;
            state.scroll = static_cast<std::size_t>(std::max(0L, moved));
            // Marks the wheel movement as used.
            ia.wheel_dy = 0;
            changed = true;
        }
        // Repeated each frame since a search or a collapsed year can shorten the list under an old
        // position. Without it the loop below would index past the end; with it the last index
        // read is n - 1.
        state.scroll = std::min(state.scroll, last_top);
        for (std::size_t i = 0; i < shown; ++i)
            tree_row(rows[state.scroll + i], y + ROW_STEP * static_cast<float>(i), has_dates);
        if (n > LIST_ROWS) {
            const float h = area.h;
            // For 28 rows the thumb is half of 364, so 182; at the last position, 14, its top is
            // 14 * 182 / 14 = 182 and it ends exactly at the bottom of the track.
            const float thumb = std::max(THUMB_LEAST, h * static_cast<float>(LIST_ROWS) / static_cast<float>(n));
            const float top = static_cast<float>(state.scroll) * (h - thumb) / static_cast<float>(n - LIST_ROWS);
            const float x = box.x + box.w - 7 - 4;
            ui.painter.fill_rrect({x, y, 4, h}, 2, ink(colour::surface_alt));
            ui.painter.fill_rrect({x, y + top, 4, thumb}, 2, ink(colour::border_strong));
        }
        // An empty list still takes one row of height, as it does in the height function, so the
        // footer does not move up.
        return ROW_STEP * static_cast<float>(std::max<std::size_t>(shown, 1));
    }

    void tree_row(const TreeRow& row, float y, bool has_dates) {
        std::string label, id_key;
        float indent = 0;
        std::optional<std::uint32_t> node;  // the expansion key of a year or month
        bool expanded = false;
        float toggle_x = box.x + INSET;
        if (const auto* yr = std::get_if<TreeRow::Year>(&row.row)) {
            label = std::to_string(yr->year);
            indent = has_dates ? 14 : 0;
            node = filter_tree::year_key(yr->year);
            expanded = yr->expanded;
            id_key = "y" + label;
        } else if (const auto* m = std::get_if<TreeRow::Month>(&row.row)) {
            label = tavrinel_unicode::casing::to_lower_utf8(filter_tree::month_nominative(m->month)) + " — " +
                    std::to_string(m->texts.size()) + " дн.";
            indent = has_dates ? 30 : 16;
            // The key includes the year, so March of two years expands separately.
            node = filter_tree::month_key(m->year, m->month);
            expanded = m->expanded;
            toggle_x += 16;
            id_key = "m" + std::to_string(*node);
        } else if (const auto* d = std::get_if<TreeRow::Day>(&row.row)) {
            label = std::to_string(d->day);
            indent = has_dates ? 46 : 32;
            // Keyed by the full text, not the day number: the 5th of two months would otherwise
            // share one id. Plain values use the same prefix and their own text.
            id_key = "v" + d->text;
        } else {
            const auto& v = std::get<TreeRow::Value>(row.row);
            // An empty text gets a visible label, while its id still comes from the raw text.
            label = (v.text.empty() ? std::string("(Пустые)") : v.text) + " — " + std::to_string(v.count);
            indent = has_dates ? 14 : 0;
            id_key = "v" + v.text;
        }
        auto& ia = ui.interaction;
        if (node) {
            const Rect t{toggle_x, y, 18, ROW_HEIGHT};
            // The toggle has an id and area of its own beside the row, so expanding a year does
            // not change its ticks.
            const Id tid = MENU.with("toggle").with(static_cast<long long>(*node));
            const Hit th = ia.hit_focusable(tid, t, Cursor::Hand);
            ia.name(tid, (expanded ? "Свернуть " : "Развернуть ") + label);
            if (th.hovered) ui.painter.fill_rrect(t, 4, ink(colour::hover_soft));
            chevron(t.x + 9, t.y + 12, expanded ? 'd' : 'r', ink(colour::text_secondary));
            if (th.clicked) {
                // erase returns 0 when the node was not expanded, and then it is inserted: one
                // line flips it either way. The rows of this frame stay as they are, and the
                // changed set makes the next frame rebuild them.
                if (!state.expanded.erase(*node)) state.expanded.insert(*node);
                changed = true;
            }
        }
        // The extra 6 clears the toggle: a year's toggle covers 4 to 22 from the panel's side and
        // its row starts at 24; a month's covers 20 to 38 and its row starts at 40. Without dates
        // a plain value has no indent and uses the full width.
        const float x0 = box.x + INSET + indent + (indent != 0 ? 6 : 0);
        const Rect r{x0, y, std::max(0.0f, box.x + box.w - INSET - x0), ROW_HEIGHT};
        const std::vector<std::string> values = row.values();
        const auto ticked =
            static_cast<std::size_t>(std::ranges::count_if(values, [&](const std::string& t) { return shown(t); }));
        // Derived from the values beneath the row: 5 of 5 shown is a full tick, 3 of 5 a mixed
        // one, 0 of 5 none. A row with no values counts as unticked.
        const Tick tick = values.empty() || ticked == 0 ? Tick::NONE : ticked == values.size() ? Tick::ALL : Tick::SOME;
        const Id id = MENU.with("row").with(id_key);
        const Hit hit = ia.hit_focusable(id, r, Cursor::Hand);
        ia.name(id, label);
        ia.set_role(id, Role::ListItem);
        if (hit.hovered) ui.painter.fill_rrect(r, 4, ink(colour::hover_soft));
        tick_box(r.x + 4, r.y + 5, tick);
        ia.set_value(id, tick_value(tick));
        ui.painter.text_left({r.x + 24, r.y, std::max(0.0f, r.w - 36), r.h}, label, LABEL, ink(colour::text));
        if (!hit.clicked) return;
        // A mixed box ticks the rest; a second click, now on a full tick, clears them.
        const bool select = tick != Tick::ALL;
        const std::uint32_t col = column;
        // A year or month changes all its values in one command, so they make a single call
        // instead of one per day.
        if (node)
            run_now([this, col, &values, select] { return app.set_filter_many(col, values, select); });
        else
            run_now([this, col, &values, select] { return app.set_filter_value(col, values.front(), select); });
    }

    // --- sub-pages ---------------------------------------------------------

    void sub_page() {
        auto& ia = ui.interaction;
        const Rect head = row_rect(box.y + 8);
        const Id back = MENU.with("back");
        const Hit h = ia.hit_focusable(back, head, Cursor::Hand);
        ia.name(back, "Назад");
        if (h.hovered) ui.painter.fill_rrect(head, 4, ink(colour::hover_soft));
        chevron(head.x + 10, head.y + 12, 'l', ink(colour::text_secondary));
        ui.painter.text_left({head.x + 24, head.y, head.w - 28, head.h}, page_title(state.page), TITLE,
                             ink(colour::text));
        separator(box.y + 37);
        // Escape steps back to the main page rather than closing the menu from here.
        const bool escape = ia.take_key([](const KeyPress& k) { return k.key == key::Escape; }).has_value();
        // Taken before the page may change below, so the rest of this frame still draws the page
        // its header names.
        const std::uint8_t page = state.page;
        if (h.clicked || escape) open_page(PAGE_MAIN);
        float y = box.y + SUB_HEADER;
        if (page == PAGE_DATES) {
            date_page(y);
            return;
        }
        // Fill colours first, then font colours. The groups left out and the steps in y must match
        // App::filter_menu_height.
        for (const bool font : {false, true}) {
            const std::vector<FilterColor> list = app.filter_colors(column, font);
            if (!group_shown(list)) continue;
            std::string_view title = page == PAGE_FILTER_COLOUR
                                         ? (font ? "По цвету шрифта" : "По цвету ячейки")
                                         : (font ? "Цвет шрифта — наверх" : "Цвет ячейки — наверх");
            ui.painter.text_left({box.x + 12, y, box.w - 24, GROUP_TITLE}, title, SMALL, ink(colour::text_muted));
            y += GROUP_TITLE;
            for (const FilterColor& c : list) {
                // Without a colour there is nothing to bring to the top; group_rows leaves out the
                // same entry.
                if (page == PAGE_SORT_COLOUR && !c.rgb) continue;
                colour_row(y, c, font, page);
                y += ROW_STEP;
            }
        }
    }

    void colour_row(float y, const FilterColor& c, bool font, std::uint8_t page) {
        const std::string label = filter::color_label(c.rgb, font);
        const Rect r = row_rect(y);
        // The entry without a colour uses -1, which keeps it apart from black, whose value is 0.
        // The font or fill key separates the same colour in the two groups.
        const Id id = MENU.with(font ? "font" : "fill").with(c.rgb ? static_cast<long long>(*c.rgb) : -1LL);
        auto& ia = ui.interaction;
        const Hit h = ia.hit_focusable(id, r, Cursor::Hand);
        ia.name(id, label);
        ia.set_role(id, Role::MenuItem);
        auto& p = ui.painter;
        if (h.hovered) p.fill_rrect(r, 4, ink(colour::hover_soft));
        const Rect sw{r.x + 8, r.y + 5, 14, 14};
        // Unpacks red, green and blue from the high to the low byte: 0xFF8000 gives 255, 128, 0.
        // Bits above the lower 24 are dropped and the swatch is drawn opaque.
        const Color own = c.rgb ? Color{static_cast<std::uint8_t>(*c.rgb >> 16), static_cast<std::uint8_t>(*c.rgb >> 8),
                                        static_cast<std::uint8_t>(*c.rgb), 255}
                                : ink(colour::text);
        // A font colour is shown as a letter in that colour, a fill as a filled square, and no
        // fill as an outline.
        if (font) {
            p.text_center(sw, "А", TITLE, own);
        } else if (c.rgb) {
            p.fill_rrect(sw, 3, own);
            p.stroke_rrect(sw, 3, 1, ink(colour::border));
        } else {
            p.stroke_rrect(sw, 3, 1, ink(colour::border_strong));
        }
        p.text_left({r.x + 30, r.y, r.w - 90, r.h}, label, LABEL, ink(colour::text));
        if (page == PAGE_FILTER_COLOUR)
            p.text_right({r.x + r.w - 68, r.y, 60, r.h}, grid::format_ru_places(static_cast<double>(c.count), 10),
                         LABEL, ink(colour::text_secondary));
        if (!h.clicked) return;
        const std::uint32_t col = column;
        App& a = app;
        if (page == PAGE_FILTER_COLOUR) {
            // An empty colour is passed on as it is, so the entry without a colour can be filtered
            // by as well. The flag is true for cell fills and false for fonts.
            const book::FilterCond cond = book::filter::Color{c.rgb, !font};
            act([&a, col, cond] { return a.set_filter_cond(col, cond); });
        } else {
            // The fallback is not reached from sub_page, which skips entries without a colour on
            // the sort page.
            const std::uint32_t rgb = c.rgb.value_or(0);
            act([this, font, rgb] {
                return sort_by(font ? SORT_BY_FONT_COLOUR : SORT_BY_FILL, rgb, true, COLOUR_SORT_NAME);
            });
        }
    }

    void date_page(float y) {
        const std::uint32_t col = column;
        App& a = app;
        for (const DatePeriod& d : DATE_PERIODS) {
            if (row(std::string("date-") + std::to_string(d.kind), y, d.text, true, false)) {
                // Captured by value below, because the action runs after this loop has ended.
                const book::FilterCond cond = book::filter::Dynamic{d.kind};
                act([&a, col, cond] { return a.set_filter_cond(col, cond); });
            }
            y += ROW_STEP;
        }
        separator(y + 4);
        y += 8;
        for (const DateCustom& d : DATE_CUSTOM) {
            if (row(std::string("date-") + std::string(d.text), y, d.text, true, false)) {
                const std::optional<std::uint32_t> preset = d.first_op;
                act([&a, col, preset]() -> std::optional<std::string> {
                    // The dialog has to be open before its operator can be preset; the check
                    // covers the case where it did not open. The preset replaces the first
                    // operator alone.
                    a.open_custom_filter(col, false);
                    if (a.custom_filter && preset) a.custom_filter->ops[0] = *preset;
                    return std::nullopt;
                });
            }
            y += ROW_STEP;
        }
    }

    // Closes the pop-up before a chosen action runs; a failure is a notice.
    void finish() {
        // Stored before the action runs, so whatever the action does to the menu's state is not
        // overwritten by this copy. Closing first likewise leaves in force a pop-up the action
        // opens itself.
        app.filter_menu_state = state;
        if (action) {
            app.open_popup = 255;
            if (auto error = action()) app.say(std::move(*error), true);
            changed = true;
        }
        if (changed) requests.repaint = true;
    }
};

// The panel's state for this column, fresh when it belonged to another.
filter::MenuState& menu_state(App& app, std::uint32_t column) {
    // Moving to another column drops the search, scroll, page and expansion together. The
    // reference returned leads into the app's own state, so it must not outlive a reset of that
    // state.
    if (!app.filter_menu_state || app.filter_menu_state->column != column) {
        app.filter_menu_state = filter::MenuState{};
        app.filter_menu_state->column = column;
    }
    return *app.filter_menu_state;
}

}  // namespace

Id filter_button_id(std::uint32_t column) {
    return Id::of("vz-filter-button").with(static_cast<long long>(column));
}

// The header is the first row of the filter's range in this column. An empty header, or a sheet
// without a filter, gives the column's name instead.
std::string filter_header_text(const App& app, std::uint32_t column) {
    const AutoFilter* f = sheet_filter(app);
    std::string text = f ? app.book.text(app.active_sheet, f->range.first_row, column) : std::string();
    return text.empty() ? grid::col_name(column) : text;
}

float App::filter_menu_height(std::uint32_t column) const {
    // State kept for another column is ignored, so the height is that of a fresh main page, which
    // is what filter_menu will draw after resetting it.
    const filter::MenuState* s =
        filter_menu_state && filter_menu_state->column == column ? &*filter_menu_state : nullptr;
    const std::uint8_t page = s ? s->page : PAGE_MAIN;
    if (page == PAGE_DATES) return DATE_PAGE;
    if (page == PAGE_FILTER_COLOUR || page == PAGE_SORT_COLOUR) {
        float h = SUB_HEADER;
        for (const bool font : {false, true}) {
            const std::vector<FilterColor> list = filter_colors(column, font);
            if (group_shown(list)) h += GROUP_TITLE + ROW_STEP * static_cast<float>(group_rows(list, page));
        }
        // On the filter page, three fills and two fonts give 42 + (22 + 78) + (22 + 52) + 8 = 224.
        return h + 8;
    }
    const ColumnData data = column_data(*this, column);
    const AutoFilter* f = sheet_filter(*this);
    // Five plain values with no dates and no condition give 250 + 64 + 130 + 30 = 474. The 64
    // covers the separator, search box and select-all row; the 30 covers the footer with its gaps.
    float h = UPPER + (data.dates->empty() ? 0 : ROW_STEP) + (f && f->conds.contains(column) ? COND_LINE : 0);
    h += 8 + 30 + 26;
    // Before the state is seeded, this assumes an empty search and the newest year open, the same
    // start filter_menu sets, so the panel does not jump in size after its first frame.
    const std::size_t rows = (s && s->seeded ? tree_rows_of(*this, column, data, s->search, s->expanded)
                                             : tree_rows_of(*this, column, data, "", newest_year(*data.dates)))
                                 ->size();
    h += ROW_STEP * static_cast<float>(std::clamp<std::size_t>(rows, 1, LIST_ROWS));
    return h + 22 + 8;
}

void App::filter_menu(Ui& ui, Box panel, std::uint32_t column, Requests& requests) {
    const AutoFilter* f = sheet_filter(*this);
    // The column may have left the filter's range since the menu opened; the menu then closes
    // before it reads values.
    if (!f || column < f->range.first_col || column > f->range.last_col) {
        open_popup = 255;
        requests.repaint = true;
        return;
    }
    filter::MenuState& s = menu_state(*this, column);
    // Sub-pages leave before the value list is fetched, as they do not use it.
    if (s.page != PAGE_MAIN) return filter_submenu(ui, panel, column, requests);
    const ColumnData data = column_data(*this, column);
    // Done once per column state, so a newest year the user has collapsed stays collapsed.
    if (!s.seeded) {
        s.expanded = newest_year(*data.dates);
        s.seeded = true;
    }
    Panel p{*this, ui, {panel.x, panel.y, panel.width, panel.height}, column, requests, *f, s, {}, false};
    p.main_page(data);
    p.finish();
}

void App::filter_submenu(Ui& ui, Box panel, std::uint32_t column, Requests& requests) {
    // Checked again because this method can be entered on its own, not just through filter_menu.
    const AutoFilter* f = sheet_filter(*this);
    if (!f) {
        open_popup = 255;
        requests.repaint = true;
        return;
    }
    Panel p{*this, ui,   {panel.x, panel.y, panel.width, panel.height}, column, requests, *f, menu_state(*this, column),
            {},    false};
    p.sub_page();
    p.finish();
}

}  // namespace tavrinel_vizaza::app
