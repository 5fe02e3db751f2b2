// The templates page: the header with refresh and sort, the filter column,
// the status and issue lines and the card grid, with the page's mouse input.

#include <algorithm>
#include <variant>

#include "tavrinel-hub/app/pages/templates/gallery.h"
#include "tavrinel-hub/app/pages/templates/grid.h"
#include "tavrinel-hub/model/recent.h"

namespace tavrinel_hub::template_gallery {

namespace {

using tavrinel_ui::geom::Rect;
using tavrinel_ui::text::TextStyle;
using tavrinel_ui::text::Weight;
using tavrinel_ui::ui::Id;
using tavrinel_ui::ui::Role;
using tavrinel_ui::widgets::ButtonStyle;
using tavrinel_ui::widgets::Ui;

// These are indices passed to ui.color, so they must follow the order of the theme table.
constexpr std::size_t SURFACE = 1, MUTED = 2, BORDER = 5, TEXT = 7, SELECTION = 10, ACCENT = 20;
constexpr float MARGIN = 20;
// The step includes the gap: rows 26 high placed 31 apart leave 5 between them.
constexpr float ROW_HEIGHT = 26, ROW_STEP = 31;
constexpr float SORT_MIN_WIDTH = 100;
// A sheet's rows a card's picture shows.
constexpr std::size_t CARD_GRID_ROWS = 4;

const std::string_view ALL = "Все";

// An outlined button whose label is drawn at its own size, shortened to
// `label_width`, and named apart from what it shows.
tavrinel_ui::ui::Hit outlined(Ui& ui, Id id, Rect r, std::string_view text, float size, float label_width,
                              std::string_view name, bool selected) {
    // The button gets no label, so it draws only its frame and handles the click; the text is
    // painted over it afterwards.
    const auto hit = ui.button(id, r, {}, {}, 0, ButtonStyle::Outlined, selected);
    const TextStyle style{size};
    const std::string shown = ui.painter.fonts.elide(text, style, label_width, false);
    ui.painter.text_center(r, shown, style, ui.color(TEXT));
    ui.interaction.name(id, name);
    return hit;
}

struct Column {
    float x, width;
    float next;  // the next row's top
};

// Draws one row at col.next and moves the column on, so the order of calls is the order on screen.
// The id comes from the group and the name, not the label: a label may carry a changing count
// while the row stays the same control. Names must therefore differ within a group.
bool filter_row(Ui& ui, Column& col, std::string_view group, std::string_view label, std::string_view name,
                bool selected) {
    const Rect r{col.x, col.next, col.width, ROW_HEIGHT};
    col.next += ROW_STEP;
    return outlined(ui, Id::of(group).with(name), r, label, 11, col.width - 10, name, selected).clicked;
}

// Sorting comes first because std::unique removes only neighbouring duplicates: b, a, b becomes a,
// b, b and then a, b.
std::vector<std::string> sorted_unique(std::vector<std::string> values) {
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
    return values;
}

// A path that ends in a separator has an empty filename and gives an empty string.
std::string file_name(const std::filesystem::path& p) {
    const auto name = p.filename();
    return name.empty() ? std::string() : recents::lossy_text(name.native());
}

}  // namespace

// Draws one frame and applies its mouse input, returning a card when a template is to be created
// from it. App::templates_page sets the search query and runs the keyboard handling before this
// call, and a card returned here replaces one chosen by keys. The filter column runs before the
// card list is built, so a filter click already affects the cards of the same frame.
std::optional<Card> Page::draw(Ui& ui, Rect r, const settings::Settings& s) {
    auto& in = ui.interaction;
    auto& f = state.filter;
    const auto& fonts = ui.painter.fonts;

    const TextStyle title_style{22, Weight::SemiBold};
    const Rect title{r.x + MARGIN, r.y + 20, std::max(r.w - 2 * MARGIN, 0.0f), 30};
    ui.painter.text(title.x, title.y + (title.h - fonts.line_height(title_style)) * 0.5f, "Создать из шаблона",
                    title_style, ui.color(TEXT));
    in.label(Id::of("template-page-title"), title, "Создать из шаблона");

    const Id refresh_id = Id::of("template-refresh");
    // The button is drawn in any state, but a click counts only while the view is active and not
    // stopped.
    if (ui.button(refresh_id, {r.x + 20, r.y + 60, 108, 28}, "Обновить", "undo", 14, ButtonStyle::Outlined, false)
            .clicked &&
        view.active() && !view.stopped())
        view.refresh();
    in.name(refresh_id, "Обновить каталог шаблонов");

    const Rect sort{r.x + 136, r.y + 60, std::max(r.w - 156, SORT_MIN_WIDTH), 28};
    const std::string_view sort_label = f.newest_first ? "Сортировка: Новые" : "Сортировка: По имени";
    // The label was chosen before the click, so the new order's wording appears with the next
    // frame. The scroll can be reset at once here because nothing in the scrolled body is laid out
    // yet.
    if (outlined(ui, Id::of("template-sort"), sort, sort_label, 13, sort.w - 20, sort_label, false).clicked) {
        f.newest_first = !f.newest_first;
        state.scroll = 0;
    }

    const float body_top = r.y + HEADER_HEIGHT;
    const float visible = std::max(r.h - HEADER_HEIGHT, 0.0f);
    const Rect body{r.x, body_top, r.w, visible};
    // Uses the content height measured at the end of the previous draw, since this frame's is not
    // known yet. Content of 900 in a visible 500 allows a scroll of up to 400.
    const float max_scroll = std::max(state.content_height - visible, 0.0f);
    if (in.pointer && in.pointer->x >= r.x && in.pointer->x < r.x + r.w && in.pointer->y >= body_top &&
        in.pointer->y < body_top + visible && in.wheel_dy != 0) {
        state.scroll = std::clamp(state.scroll + in.wheel_dy, 0.0f, max_scroll);
        // Zeroing the deltas consumes the wheel movement, so that code running later in the frame
        // does not scroll by it again.
        in.wheel_dx = in.wheel_dy = 0;
    }
    // Clamped even without wheel input, because the content may have shrunk or the window grown: a
    // scroll of 380 drops to 100 once 600 of content remains in a visible 500.
    state.scroll = std::clamp(state.scroll, 0.0f, max_scroll);
    ui.push_clip(body);
    // The filter column and the card grid both start from this top, so they scroll together.
    const float top = body_top - state.scroll;

    Column col{r.x + MARGIN, filter_width(r.w), top};
    // Set when a filter choice is clicked. The scroll reset waits until the end, because the rows
    // and cards of this frame are placed from the current offset.
    bool jump = false;
    struct AppRow {
        std::string_view label;
        // No value stands for the row that lifts the restriction; it compares equal to an unset
        // filter and is then shown as selected.
        std::optional<std::uint8_t> app;
    };
    for (const AppRow& a : {AppRow{"Все приложения", std::nullopt}, AppRow{"Duver", APP_WRITE},
                            AppRow{"Vizaza", APP_SHEETS}, AppRow{"Slides", APP_SLIDES}})
        if (filter_row(ui, col, "template-app", a.label, "Приложение: " + std::string(a.label), f.app == a.app)) {
            f.app = a.app;
            jump = true;
        }
    struct SourceRow {
        std::string_view label;
        std::optional<Source> source;
    };
    for (const SourceRow& o : {SourceRow{"Все источники", std::nullopt}, SourceRow{"Встроенные", Source::BuiltIn},
                               SourceRow{"Мои шаблоны", Source::User}, SourceRow{"Корпоративные", Source::Org}})
        if (filter_row(ui, col, "template-source", o.label, "Источник: " + std::string(o.label),
                       f.source == o.source)) {
            f.source = o.source;
            jump = true;
        }
    if (filter_row(ui, col, "template-favorites", "Избранное", "Только избранные шаблоны", state.favorites_only))
        state.favorites_only = !state.favorites_only;

    // The rows count what the application and source leave, whatever else is chosen.
    Filter wide;
    wide.app = f.app;
    wide.source = f.source;
    const auto offered = cards(view.snapshot(), wide, false, {});
    std::vector<std::string> categories, languages;
    // Categories are collected as they are, while an empty language adds no row.
    for (const auto& c : offered) {
        categories.push_back(c.category);
        if (!c.language.empty()) languages.push_back(c.language);
    }
    categories = sorted_unique(std::move(categories));
    languages = sorted_unique(std::move(languages));
    const auto pick = [&](std::optional<std::string>& chosen, const std::string& value) {
        if (value == ALL)
            chosen.reset();
        else
            chosen = value;
        jump = true;
    };
    const std::string all_label = std::string(ALL) + " (" + std::to_string(offered.size()) + ")";
    // A category or language named "Все" is the row that clears the choice.
    // The count a row shows is its accessible value: the name stays the category's.
    const std::string all_name = "Категория: " + std::string(ALL);
    if (filter_row(ui, col, "tpl-cat", all_label, all_name, !f.category)) pick(f.category, std::string(ALL));
    // This id has to be built exactly as filter_row builds it, from the same group and name, or
    // the value would land on another control.
    in.set_value(Id::of("tpl-cat").with(all_name), std::to_string(offered.size()));
    for (const auto& cat : categories) {
        if (cat == ALL) continue;
        const auto n = std::count_if(offered.begin(), offered.end(), [&](const Card& c) { return c.category == cat; });
        const std::string shown = cat + " (" + std::to_string(n) + ")";
        const std::string name = "Категория: " + cat;
        if (filter_row(ui, col, "tpl-cat", shown, name, f.category == cat)) pick(f.category, cat);
        in.set_value(Id::of("tpl-cat").with(name), std::to_string(n));
    }
    if (filter_row(ui, col, "template-language", ALL, "Язык: " + std::string(ALL), !f.language))
        pick(f.language, std::string(ALL));
    for (const auto& lang : languages) {
        if (lang == ALL) continue;
        if (filter_row(ui, col, "template-language", lang, "Язык: " + lang, f.language == lang)) pick(f.language, lang);
    }

    // The cards take what the filter column leaves, but at least 100, so on a very narrow page the
    // grid runs past the right edge and is cut by the body's clip.
    const float grid_x = col.x + col.width + 16;
    const float available = std::max(r.x + r.w - 20 - grid_x, 100.0f);
    const GridShape shape = grid_shape(available);
    float y = top;
    // The view's own message wins over the loading text. Loading is shown only for an active view
    // that has a request in flight, or one that was requested and has not failed.
    std::optional<std::string_view> status;
    if (view.message())
        status = *view.message();
    else if (view.active() && (view.in_flight() || (view.requested() && !view.failed())))
        status = TEXT_LOADING;
    if (status) {
        label(ui, Id::of("template-status"), {grid_x, y, available, 42}, *status, 12);
        // A status line moves the issues and cards down; without one they start at the top.
        y += 48;
    }
    const Id issue_base = Id::of("template-issue");
    const auto& issues = view.snapshot().issues;
    for (std::size_t k = 0; k < issues.size(); ++k) {
        const std::string line =
            file_name(issues[k].path) + ": " +
            std::string(template_catalog::issue_text(static_cast<template_catalog::IssueKind>(issues[k].kind)));
        label(ui, issue_base.with(k), {grid_x, y, available, 24}, line, 11);
        y += 26;
    }

    const auto list = state.cards(view.snapshot(), s);
    // Reconciled before the cards are drawn, because the loop below reads state.selected to
    // highlight the chosen card.
    state.reconcile(list);
    std::optional<Card> create;
    float bottom = y;
    if (list.empty()) {
        label(ui, Id::of("template-empty"), {grid_x, y, available, 40}, TEXT_NO_CARDS, 12);
        bottom = y + 44;
    }
    const bool light = ui.look == tavrinel_ui::widgets::Look::Light;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const Card& c = list[i];
        // Cards fill rows from left to right: with three columns, card 7 lands in column 1 of row
        // 2, both counted from zero.
        const float cx = grid_x + static_cast<float>(i % shape.columns) * (shape.card_width + CARD_GAP);
        const float cy = y + static_cast<float>(i / shape.columns) * CARD_STEP_DOWN;
        const Rect card{cx, cy, shape.card_width, CARD_HEIGHT};
        bottom = std::max(bottom, cy + CARD_HEIGHT);
        const Id id = card_id(c);
        const auto hit = in.hit_focusable(id, card, tavrinel_ui::ui::Cursor::Hand);
        in.name(id, "Шаблон: " + c.title);
        in.set_role(id, Role::ListItem);
        // Selection is compared by id, so it holds when the list is rebuilt and the card moves to
        // another index.
        const bool chosen = state.selected && state.selected->id == c.id;
        ui.painter.fill_rrect(card, 6, ui.color(chosen ? SELECTION : SURFACE));
        ui.painter.stroke_rrect(card, 6, 1, ui.color(hit.hovered || chosen ? ACCENT : BORDER));
        const Rect thumb{cx + 10, cy + 10, shape.card_width - 20, 90};
        ui.painter.fill_rrect(thumb, 4, ui.color(MUTED));
        // Covers the box from its top-left corner, cropped right and below.
        const Rect inner{cx + 11, cy + 11, shape.card_width - 22, 88};
        const auto cover = [&](const tavrinel_raster::pixmap::Pixmap& picture) {
            const float iw = static_cast<float>(picture.width()), ih = static_cast<float>(picture.height());
            // The larger of the two ratios fills the box in both directions. A 600 by 800 picture
            // in a box of 198 by 88 has ratios 0.33 and 0.11; it is drawn 198 by 264 and the lower
            // 176 are clipped.
            const float k = std::max(inner.w / iw, inner.h / ih);
            ui.push_clip(inner);
            ui.painter.image(picture, {inner.x, inner.y, iw * k, ih * k}, false);
            ui.pop_clip();
            ui.painter.stroke_rrect(thumb, 4, 1, ui.color(BORDER));
        };
        const auto letter = [&] {
            const std::string text(c.app == APP_WRITE ? "W" : c.app == APP_SHEETS ? "S" : "P");
            ui.painter.text_center(thumb, text, TextStyle{28, Weight::SemiBold}, app_accent(c.app, light));
        };
        // The picture is picked in order: a built-in thumbnail, then a preview of the card's file,
        // then a letter for the application. The preview also needs a picture source, a box with
        // some width and a card that overlaps the visible body; a card that only touches the
        // body's edge does not count.
        if (const auto picture = builtin_thumb(c)) {
            cover(*picture);
        } else if (c.entry && pictures && inner.w > 0 && cy + CARD_HEIGHT > body_top && cy < body_top + visible) {
            // A file's first page from the preview worker, asked only while in
            // view; its letter until then.
            const auto& p = pictures->get(c.entry->path, c.app, c.entry->modified, c.entry->size);
            std::string said;
            if (const auto* page = std::get_if<preview::Page>(&p)) {
                cover(page->pixmap);
                said = "Первая страница шаблона";
            } else if (const auto* grid = std::get_if<preview::Grid>(&p)) {
                std::vector<std::vector<std::string>> rows;
                // Takes the smaller of the card's limit and the rows the preview offers, so the
                // index stays within what shown_rows reports.
                for (std::size_t k = 0; k < std::min(CARD_GRID_ROWS, preview::shown_rows(*grid)); ++k)
                    rows.emplace_back(grid->cells[k].begin(), grid->cells[k].end());
                ui.push_clip(inner);
                // The card's id is part of the prefix, which keeps cells at the same position in
                // different cards from sharing an identity.
                draw_grid(ui, inner, rows, "template-card-cell:" + c.id);
                ui.pop_clip();
                said = "Лист «" + grid->sheet + "»";
            } else {
                // Message must be the only alternative left here: std::get throws for any other,
                // so a new kind of preview needs its own branch above.
                const auto& text = std::get<preview::Message>(p).text;
                said = text;
                // While the preview is being prepared the letter stands in. Any other message is
                // written into the box, shortened to fit, and its full text goes into the
                // accessible description below.
                if (text == preview::TEXT_PREPARING) {
                    letter();
                } else {
                    const TextStyle small{10};
                    ui.painter.text_center(inner, ui.painter.fonts.elide(text, small, inner.w - 8, false), small,
                                           ui.color(TEXT));
                }
            }
            in.passive(id.with("picture"), thumb, Role::Text, c.title + ": " + said);
        } else {
            letter();
        }
        label(ui, id.with("name"), {cx + 10, cy + 110, shape.card_width - 20, 26}, c.title, 13);
        label(ui, id.with("meta"), {cx + 10, cy + 139, shape.card_width - 20, 20},
              std::string(app_name(c.app)) + " · " + c.category, 11);
        label(ui, id.with("source"), {cx + 10, cy + 163, shape.card_width - 20, 20},
              template_catalog::source_name(c.source), 11);
        // A click selects the card; if it is also a double click, or the hit reports the card as
        // focused, the card is returned for creation too. A double click reported without a click
        // creates without changing the selection.
        if (hit.clicked) {
            state.selected = c;
            if (hit.double_clicked || hit.focused) create = c;
        } else if (hit.double_clicked) {
            create = c;
        }
    }
    if (jump) state.scroll = 0;
    // Subtracting top cancels the scroll offset, so the height does not depend on the position: a
    // bottom of 900 with top at 50 gives 870, and scrolling by 30 more moves both equally. It is
    // never less than the visible height, which leaves no scroll range for short content.
    state.content_height = std::max(std::max(bottom, col.next) + 20 - top, visible);
    ui.pop_clip();
    return create;
}

}  // namespace tavrinel_hub::template_gallery
