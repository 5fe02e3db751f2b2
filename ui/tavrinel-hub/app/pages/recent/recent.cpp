// The Recent and Pinned pages: a title, the kind chips and the rows, grouped
// by date while no search is active, scrolled only by the selection.

#include <array>
#include <string>

#include "tavrinel-hub/app/app.h"
#include "tavrinel-hub/app/pages/rows/rows.h"
#include "tavrinel-hub/model/rows.h"

namespace tavrinel_hub::app {

namespace {

using tavrinel_ui::text::TextStyle;
using tavrinel_ui::text::Weight;
using tavrinel_ui::ui::Id;
using tavrinel_ui::widgets::ButtonStyle;
using tavrinel_ui::widgets::Ui;

constexpr float HEADER_HEIGHT = 30, ROW_STEP = 42;

// A kind of std::nullopt means no filter. It's compared with and copied to kind_filter as it is,
// so the chip for everything needs no special case.
struct Chip {
    const char* label;
    std::optional<std::uint8_t> kind;
};
constexpr std::array<Chip, 3> CHIPS = {{{"Все", std::nullopt}, {"Документы", 0}, {"Таблицы", 1}}};

// One line of the page, either a group header or a row. header is a view, so the text it refers to
// must last through the draw; index has a meaning only for a row.
struct Entry {
    std::string_view header;  // empty for a row
    std::size_t index = 0;
    float height() const { return header.empty() ? ROW_STEP : HEADER_HEIGHT; }
};

}  // namespace

// The most specific reason wins: the query, then the kind filter, then the page. With a query the
// returned view points into buffer, which the caller must keep alive and unchanged while using it;
// the other texts are literals.
std::string_view recent_empty_text(const App& a, std::string& buffer) {
    if (!a.query.empty()) {
        buffer = "По запросу «" + a.query + "» ничего не найдено";
        return buffer;
    }
    if (a.kind_filter) return "Файлов этого вида в списке нет — нажмите «Все»";
    if (a.page == Page::Recent) return "Недавних файлов пока нет — нажмите «Создать» на Главной";
    return "Закреплённых файлов нет — нажмите ☆ у файла в списке недавних";
}

void App::recent_page(Ui& ui, const Layout& l, std::uint64_t now) {
    const float left = l.page.x, top = l.page.y, width = l.page.w, bottom = l.page.y + l.page.h;
    float right = left + width - 32;
    // The widths are needed before the first chip is drawn, because the group is aligned to the
    // right: widths of 50, 100 and 80 with two gaps of 6 start at right - 242.
    std::array<float, 3> widths{};
    for (std::size_t c = 0; c < CHIPS.size(); ++c)
        widths[c] = ui.button_size(CHIPS[c].label, false, 0, ButtonStyle::Outlined, 28.0f).w;
    float x = right - widths[0] - widths[1] - widths[2] - 12;
    for (std::size_t c = 0; c < CHIPS.size(); ++c) {
        const bool on = kind_filter == CHIPS[c].kind;
        if (ui.button(Id::of("kind-chip").with(c), {x, top + 32, widths[c], 28}, CHIPS[c].label, {}, 0,
                      ButtonStyle::Outlined, on)
                .clicked) {
            kind_filter = CHIPS[c].kind;
            selected = 0;
            redraw = true;
        }
        x += widths[c] + 6;
    }
    ui.painter.text(left + 32, top + 28, page == Page::Pinned ? "Закреплённые" : "Недавние",
                    TextStyle{24, Weight::SemiBold}, ui.color(7));
    if (files.empty()) {
        std::string buffer;
        const std::string_view line = recent_empty_text(*this, buffer);
        ui.painter.text(left + 32, top + 88, line, TextStyle{12}, ui.color(8));
        ui.interaction.label(Id::of("recent-empty"), {left + 32, top + 88, width - 64, 18}, line);
        return;
    }
    const bool grouped = rows::search_key(query).empty();
    const std::uint64_t seconds = clock_seconds();
    std::vector<Entry> entries;
    std::string_view last;
    std::size_t selected_entry = 0;
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (grouped) {
            const std::string_view g = rows::date_group(files[i], seconds);
            // A header is added wherever the group differs from the previous file's, so files of
            // one group must be adjacent or their header appears again.
            if (entries.empty() || g != last) entries.push_back({g, 0});
            last = g;
        }
        // Taken before the push, so it is the place the row is about to get: with a header in
        // front, file 0 becomes entry 1.
        if (i == selected) selected_entry = entries.size();
        entries.push_back({{}, i});
    }
    const float available = bottom - top - 84;
    std::size_t start = 0;
    // Walks back from the selected entry while the heights fit, so a selection far down becomes
    // the last line shown. With 200 px available and entry 6 selected, four rows take 168 and a
    // fifth would need 210, so the page starts at entry 3. If everything up to the selection fits,
    // it starts at 0.
    if (selected_entry > 0) {
        float sum = 0;
        start = selected_entry + 1;
        while (start > 0 && sum + entries[start - 1].height() <= available) sum += entries[--start].height();
    }
    float y = top + 76;
    // Drawing starts at 76 and ends 7.5 above the bottom, against the 84 taken off for available;
    // the spare half pixel keeps rounding from dropping the selected row.
    for (std::size_t k = start; k < entries.size() && y + entries[k].height() <= bottom - 7.5f; ++k) {
        const Entry& e = entries[k];
        if (!e.header.empty()) {
            const tavrinel_ui::geom::Rect band{left + 42, y + 4, width - 84, 24};
            ui.painter.text_left(band, e.header, TextStyle{11, Weight::SemiBold}, ui.color(8));
            ui.interaction.label(Id::of("recent-group").with(k), band, "Группа: " + std::string(e.header));
        } else {
            file_row(ui, {left + 32, y, width - 64, ROW_HEIGHT_LIST}, e.index, now);
        }
        y += e.height();
    }
}

}  // namespace tavrinel_hub::app
