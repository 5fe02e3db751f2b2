// The Current page: the documents open in the editors right now, as the
// launcher reports them, each with "Продолжить" to bring its window forward.

#include <algorithm>
#include <string>

#include "tavrinel-broker/apps.h"
#include "tavrinel-hub/app/app.h"
#include "tavrinel-hub/app/launch.h"
#include "tavrinel-hub/app/pages/rows/rows.h"
#include "tavrinel-hub/model/rows.h"
#include "tavrinel-unicode/casing.h"

namespace tavrinel_hub::app {

namespace {

using tavrinel_ui::text::TextStyle;
using tavrinel_ui::text::Weight;
using tavrinel_ui::ui::Id;
using tavrinel_ui::widgets::ButtonStyle;
using tavrinel_ui::widgets::Ui;

// Slot numbers handed to ui.color. The folder page has its own enum with the same TEXT and
// SECONDARY, so a renumbering touches both.
enum Slot : std::size_t { SURFACE = 1, BORDER = 5, TEXT = 7, SECONDARY = 8, DANGER = 18 };

constexpr const char* TEXT_LIVE_BUSY = "Узнаём, какие документы открыты…";
// Card c starts at 146 + 56c and is 50 high, which leaves a gap of 6: card 2 covers 258 to 308.
constexpr float CARD_TOP = 146, CARD_STEP = 56, CARD_HEIGHT = 50;

// An unknown application is shown as the word processor.
const tavrinel_broker::App& app_for(std::string_view id) {
    return tavrinel_broker::app_of(tavrinel_broker::app_from_id(id).value_or(tavrinel_broker::AppKind::Write));
}

// Folds the text alone; the key must already be in lower case.
bool contains_lower(std::string_view text, const std::string& key) {
    return tavrinel_unicode::casing::to_lower_utf8(text).find(key) != std::string::npos;
}

}  // namespace

// Gives indices into live, in its order, for the documents that pass both the kind filter and the
// search. They go stale as soon as live changes.
std::vector<std::size_t> App::shown_live() const {
    const std::string key = rows::search_key(query);
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < live.size(); ++i) {
        const LiveDocument& d = live[i];
        const auto kind = tavrinel_broker::app_from_id(d.app);
        // A document with an unknown application passes when no filter is set, and under any
        // filter it is hidden.
        if (kind_filter && (!kind || static_cast<std::uint8_t>(*kind) != *kind_filter)) continue;
        // A match in either the title or the path is enough; a document without a path is judged
        // by its title.
        if (!key.empty() && !contains_lower(d.title, key) && !(d.path && contains_lower(*d.path, key))) continue;
        out.push_back(i);
    }
    return out;
}

void App::current_page(Ui& ui, const Layout& l, std::uint64_t now) {
    auto& p = ui.painter;
    auto& in = ui.interaction;
    // H is the page's bottom edge in window coordinates, not its height.
    const float W = l.page.w, H = l.page.y + l.page.h;
    p.text(252, 72, "Текущие документы", TextStyle{24, Weight::SemiBold}, ui.color(TEXT));
    if (!live_known) {
        // No count yet: a zero would say nothing is open.
        p.text(252, 106, TEXT_LIVE_BUSY, TextStyle{12}, ui.color(SECONDARY));
        in.label(Id::of("current-subtitle"), {252, 106, std::max(W - 64, 0.0f), 18}, TEXT_LIVE_BUSY);
        return;
    }
    // Counts all live documents, so the number stays the same while a filter hides some of the
    // cards.
    const std::string subtitle =
        "Открыто сейчас: " + std::to_string(live.size()) + " · выберите документ, чтобы вернуться к его окну";
    p.text(252, 106, subtitle, TextStyle{12}, ui.color(SECONDARY));
    in.label(Id::of("current-subtitle"), {252, 106, std::max(W - 64, 0.0f), 18}, subtitle);
    const auto shown = shown_live();
    if (shown.empty()) {
        // Tells an empty list from one that the filter or the search has emptied.
        const char* line = live.empty() ? "Открытых документов пока нет" : "По текущему фильтру документов нет";
        p.text(252, 158, line, TextStyle{12}, ui.color(SECONDARY));
        in.label(Id::of("current-empty"), {252, 158, std::max(W - 64, 0.0f), 18}, line);
        return;
    }
    // A click is remembered and acted on after the loop, since a failed focus erases from live
    // while the loop still holds references and indices into it.
    std::optional<std::size_t> chosen;
    for (std::size_t c = 0; c < shown.size(); ++c) {
        // With H = 400, card 3 starts at 314 and fits, as 368 is within 392; card 4 starts at 370
        // and ends the loop.
        const float y = CARD_TOP + static_cast<float>(c) * CARD_STEP;
        // The page does not scroll: a card that does not fit is left out.
        if (y + 54 > H - 8) break;
        const LiveDocument& d = live[shown[c]];
        const auto& app = app_for(d.app);
        const Rect card{252, y, std::max(W - 64, 0.0f), CARD_HEIGHT};
        p.fill_rrect(card, 6, ui.color(SURFACE));
        p.stroke_rrect(card, 6, 1, ui.color(BORDER));
        kind_badge(ui, {264, y + 12, 26, 26}, 6, static_cast<std::uint8_t>(app.kind), 10, false);
        // Takes off the 64 of page margin, the 50 before the text and 150 for the button. At W =
        // 960 the text ends at 998 and the button starts at 1014.
        const float text_w = std::max(W - 64 - 50 - 150, 0.0f);
        const TextStyle title_style{12, Weight::Medium};
        const std::string title = rows::shown(d.title);
        p.text_left({302, y + 4, text_w, 22}, p.fonts.elide(title, title_style, text_w, false), title_style,
                    ui.color(TEXT));
        const std::string second =
            d.dirty ? std::string(app.name) + " · есть несохранённые изменения" : std::string(app.name);
        p.text_left({302, y + 25, text_w, 18}, second, TextStyle{11}, ui.color(d.dirty ? DANGER : SECONDARY));
        // The label holds the whole title, even where the painted one was shortened.
        in.label(Id::of("current-card").with(c), {302, y + 4, text_w, 40}, title + " — " + second);
        if (ui.button(Id::of("current-continue").with(c), {252 + W - 64 - 134, y + 9, 120, 32}, "Продолжить", {}, 0,
                      ButtonStyle::Outlined, false)
                .clicked)
            chosen = shown[c];
    }
    if (!chosen) return;
    // A copy, because the erase below moves and destroys elements while its test still reads this
    // id.
    const LiveDocument doc = live[*chosen];
    redraw = true;
    // For an async launcher success means the request was taken; a later refusal comes as
    // event::FocusFailed.
    if (auto done = launcher->focus_live_document(doc.document_id); done) {
        set_notice(std::string(launcher->is_async() ? "Запрос на продолжение" : TEXT_OPENING) + ": " + doc.title, now);
    } else {
        // The document is gone: every record of it leaves the page.
        std::erase_if(live, [&](const LiveDocument& d) { return d.document_id == doc.document_id; });
        set_notice(done.error(), now);
    }
}

}  // namespace tavrinel_hub::app
