// The help page: the article list on the left and the chosen article on the
// right, scrolled by the wheel over it.

#include <algorithm>
#include <string>

#include "tavrinel-hub/app/app.h"
#include "tavrinel-hub/model/help_articles.h"
#include "tavrinel-platform/role.h"

namespace tavrinel_hub::app {

namespace {

using tavrinel_ui::color::Color;
using tavrinel_ui::text::TextStyle;
using tavrinel_ui::text::Weight;
using tavrinel_ui::ui::Id;
using tavrinel_ui::widgets::Ui;

// The enum is unscoped so that a name converts by itself to the index ui.color() takes.
enum Slot : std::size_t { BACKGROUND = 0, SURFACE = 1, BORDER = 5, TEXT = 7, SECONDARY = 8, SELECTED = 10, HOVER = 13 };

// The list keeps its share of a window this narrow and stops growing past the wide one.
constexpr float LIST_MIN_WIDTH = 620, LIST_MAX_WIDTH = 1100, LIST_SHARE = 0.34f;
// A heading or paragraph wraps to at most this many lines; the rest is cut with "…".
constexpr unsigned MAX_WRAPPED_LINES = 12;
constexpr float FADE_HEIGHT = 18;
constexpr std::uint8_t FADE_ALPHA = 216;

}  // namespace

// The list is handled before the article, so a click already changes what the right side draws in
// the same call. The scroll limit works the other way: it uses the height in help_extent, which is
// only measured at the end of a draw.
void App::help_page(Ui& ui, Rect rect) {
    auto& p = ui.painter;
    auto& in = ui.interaction;
    const float W = rect.w, H = rect.h;
    // The share is taken of the clamped width: W = 1000 gives 340, W = 500 counts as 620 and gives
    // about 211, W = 1600 counts as 1100 and gives 374.
    const float L = LIST_SHARE * std::clamp(W, LIST_MIN_WIDTH, LIST_MAX_WIDTH);
    p.fill_rect({rect.x, rect.y, L, H}, ui.color(SURFACE));
    p.fill_rect({rect.x + L - 1, rect.y, 1, H}, ui.color(BORDER));
    p.text(244, 72, "Справка", TextStyle{18, Weight::SemiBold}, ui.color(TEXT));

    for (std::size_t i = 0; i < help::ARTICLE_COUNT; ++i) {
        const Rect r{232, 110 + 42 * static_cast<float>(i), std::max(L - 24, 0.0f), 40};
        const Id id = Id::of("help-article").with(i);
        const auto hit = in.hit_focusable(id, r, tavrinel_platform::Cursor::Hand);
        const std::string_view title = help::ARTICLES[i].title;
        in.name(id, "Статья справки: " + std::string(title));
        in.set_role(id, tavrinel_platform::Role::ListItem);
        // An index past the end marks the last row, so one row is highlighted whatever
        // help_article holds.
        const bool current = i == std::min(help_article, help::ARTICLE_COUNT - 1);
        if (current || hit.hovered) p.fill_rrect(r, 6, ui.color(current ? SELECTED : HOVER));
        p.text_left({244, r.y, std::max(r.w - 24, 0.0f), r.h}, title, TextStyle{11}, ui.color(TEXT));
        if (hit.clicked) {
            help_article = i;
            // Without this the new article would open at the old one's offset.
            help_scroll = 0;
        }
    }

    const help::Article& shown = help::article(help_article);
    const Rect area{rect.x + L, rect.y, std::max(W - L, 0.0f), H};
    in.label(Id::of("help-text"), area, "Справка: " + std::string(shown.title));
    const float most = std::max(help_extent - area.h, 0.0f);
    if (in.pointer && area.contains(in.pointer->x, in.pointer->y) && in.pointer->y >= rect.y && in.wheel_dy != 0) {
        help_scroll += in.wheel_dy;
        // Zeroing the wheel step marks it as used, so code that reads it later doesn't scroll as
        // well.
        in.wheel_dy = 0;
    }
    // This runs without a wheel step too, since a taller window can lower the limit below the
    // stored offset.
    help_scroll = std::clamp(help_scroll, 0.0f, most);

    // The text has 34 px free on both sides; the floor of 1 keeps the wrap width positive when the
    // column is narrower than that.
    const float S = help_scroll, X = area.x + 34, wrap_w = std::max(area.w - 68, 1.0f);
    p.push_clip(area);
    p.text(X, 74 - S, shown.title, TextStyle{18, Weight::SemiBold}, ui.color(TEXT));
    float y = 74 - S + 42;
    const TextStyle heading{13, Weight::SemiBold}, paragraph{12};
    for (const help::Line& line : help::render_lines(shown.body)) {
        if (line.kind == help::LineKind::Gap) {
            y += 8;
            continue;
        }
        const bool is_heading = line.kind == help::LineKind::Heading;
        const TextStyle& style = is_heading ? heading : paragraph;
        const float step = is_heading ? 23 : 20;
        // The step is added per wrapped line and the spacing once per block: a heading of two
        // lines moves y by 2 * 23 + 5 = 51.
        for (const std::string& part : p.fonts.wrap(line.text, style, wrap_w, MAX_WRAPPED_LINES)) {
            p.text(X, y, part, style, ui.color(is_heading ? TEXT : SECONDARY));
            y += step;
        }
        y += is_heading ? 5 : 1;
    }
    // Adding S back takes the scroll out of y, so the stored height is the same at every offset.
    help_extent = y + S - rect.y + 30;
    // The strip shows only while there is more to scroll to, and is painted after the text in
    // order to cover it.
    if (help_scroll < most) {
        Color fade = ui.color(BACKGROUND);
        fade.a = FADE_ALPHA;
        p.fill_rect({area.x, area.y + area.h - FADE_HEIGHT, area.w, FADE_HEIGHT}, fade);
    }
    p.pop_clip();
}

}  // namespace tavrinel_hub::app
