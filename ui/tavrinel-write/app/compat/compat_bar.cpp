/*
 * Words and draws the notice bar that tells how a DOCX file was simplified on opening and what a
 * save would lose. compat_bar_wanted decides from the active tab's record whether the bar is due,
 * and compat_bar_pass draws it and handles its two links in the same pass. The links change only
 * App state: one shows the report pane, the other sets the record's hidden flag, which
 * compat_bar_wanted reads.
 */
#include "tavrinel-write/app/compat/compat_bar.h"

#include <cmath>

#include "tavrinel-ui/text/plural.h"
#include "tavrinel-write/app/app.h"

namespace tavrinel_write::app::compat_bar {

namespace plural = tavrinel_ui::text::plural;

std::string simplified_text(std::uint64_t s) {
    if (s == 0) return "Открыт без упрощений";
    // The second and third forms are the same because Russian uses one instrumental plural for
    // both: 1 gives "1 упрощением", 2 and 5 give "упрощениями".
    return "Открыт с " + std::to_string(s) +
           std::string(plural::form(s, {" упрощением", " упрощениями", " упрощениями"}));
}

std::string lost_text(std::uint64_t l) {
    // An empty text tells compat_bar_pass to leave out the separator and the red part.
    if (l == 0) return {};
    const auto words =
        plural::form(l, {" свойство будет потеряно", " свойства будут потеряны", " свойств будут потеряны"});
    return std::to_string(l) + std::string(words) + " при сохранении в DOCX";
}

}  // namespace tavrinel_write::app::compat_bar

namespace tavrinel_write::app {

namespace {

namespace slot = tavrinel_ui::widgets::slot;
using tavrinel_ui::widgets::TextStyle;
constexpr std::size_t WARNING = 23;

tavrinel_ui::color::Color faded(tavrinel_ui::color::Color c, float share) {
    // Scales the alpha the colour already has: 255 at a share of 0.2 becomes 51. The share has to
    // stay within 0 to 1 for the result to fit the byte.
    c.a = static_cast<std::uint8_t>(std::round(c.a * share));
    return c;
}

}  // namespace

bool App::compat_bar_wanted() const {
    if (!active) return false;
    for (const auto& c : compat_docs) {
        if (c.serial != docs[*active].serial) continue;
        const auto* ready = std::get_if<compat::Ready>(&c.state);
        // The first record with the tab's serial decides, so a pending or failed scan shows no
        // bar.
        return ready && !c.hidden && !ready->report.is_clean();
    }
    return false;
}

void App::compat_bar_pass(Ui& ui, const Rect& bar) {
    if (!active) return;
    const compat::Report* report = compat_report(*active);
    if (!report) return;
    ui::Interaction& ia = ui.interaction;
    ia.hit(ui::Id::of("compatbanner"), bar, tavrinel_platform::Cursor::Arrow);
    const auto warning = ui.color(WARNING);
    ui.painter.fill_rect(bar, ui.color(slot::surface));
    // The tint is translucent, so the surface colour is laid down first to keep what lies beneath
    // from showing through.
    ui.painter.fill_rect(bar, faded(warning, 0.2f));
    ui.painter.fill_rect({bar.x, bar.y + bar.h - 1, bar.w, 1}, faded(warning, 0.55f));
    const float mid = bar.y + bar.h / 2;
    ui.painter.fill_circle(24, mid, 10, warning);
    ui.painter.text_center({14, mid - 10, 20, 20}, "!", TextStyle{12, tavrinel_ui::text::Weight::SemiBold},
                           tavrinel_ui::color::Color{0x1A, 0x1D, 0x21, 0xFF});

    const std::string message = compat_bar::simplified_text(report->simplified_count());
    const std::string lost = compat_bar::lost_text(report->lost_count());
    const TextStyle body{12};
    const TextStyle bold{12, tavrinel_ui::text::Weight::SemiBold};
    float x = 44;
    // Draws one run at `x` and moves `x` past it, so the order of the calls is the order on the
    // line.
    const auto put = [&](std::string_view text, const TextStyle& style, std::size_t colour) {
        const float w = ui.text_width(text, style);
        ui.painter.text_left({x, bar.y, w + 1, bar.h}, text, style, ui.color(colour));
        x += w;
    };
    put(message, body, slot::text);
    if (!lost.empty()) {
        put(" · ", body, slot::muted_text);
        put(lost, bold, slot::error);
    }
    const std::string spoken = lost.empty() ? message : message + " · " + lost;
    // The message is announced as one text. Its width is taken from `x`, so this has to come
    // before the links move it on.
    ia.passive(ui::Id::of("compatbanner-text"), {bar.x, bar.y, x - bar.x, bar.h}, ui::Role::Text, spoken);

    for (const std::string_view label : {compat_bar::MORE_LABEL, compat_bar::HIDE_LABEL}) {
        put(" · ", body, slot::muted_text);
        const float w = ui.text_width(label, bold);
        const ui::Id id = ui::Id::of("compat").with(label);
        // The hit area reaches 2 beyond the label on both sides. It is registered before drawing,
        // as the underline depends on its hover result.
        const ui::Hit hit =
            ia.hit_focusable(id, {x - 2, bar.y + 6, w + 4, bar.h - 12}, tavrinel_platform::Cursor::Hand);
        ia.name(id, label);
        ui.painter.text_left({x, bar.y, w + 1, bar.h}, label, bold, ui.color(slot::strong_accent));
        if (hit.hovered) ui.painter.fill_rect({x, mid + 8, w, 1}, ui.color(slot::strong_accent));
        if (hit.clicked) {
            if (label == compat_bar::MORE_LABEL) {
                report_pane_shown = true;
            } else if (auto* c = compat_record(docs[*active].serial)) {
                c->hidden = true;
            }
        }
        x += w;
    }
}

}  // namespace tavrinel_write::app
