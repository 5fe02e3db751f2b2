// The environment check dialog over the window: the check's rows with their
// status, a summary, the selected row's meaning and one action per row that
// can be fixed or worked around.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tavrinel-core/temp_folder.h"
#include "tavrinel-hub/app/app.h"
#include "tavrinel-platform/keys.h"

namespace tavrinel_hub::app {

namespace {

namespace key = tavrinel_platform::key;
namespace ec = tavrinel_hub::env_check;
using tavrinel_ui::color::Color;
using tavrinel_ui::text::TextStyle;
using tavrinel_ui::text::Weight;
using tavrinel_ui::ui::Id;
using tavrinel_ui::ui::KeyPress;
using tavrinel_ui::ui::Role;
using tavrinel_ui::widgets::ButtonStyle;
using tavrinel_ui::widgets::Ui;

// These values go to ui.color as plain numbers, so they have to follow the theme's own slot
// numbering. Renumbering them here alone would change colours without a compile error.
enum Slot : std::size_t {
    SURFACE = 1,
    CHIP = 2,
    BORDER = 5,
    TEXT = 7,
    SECONDARY = 8,
    MUTED = 9,
    SUCCESS = 16,
    WARNING = 17,
    DANGER = 18,
    NOTICE = 19,
    BRAND = 20
};

// The step is 2 larger than the row, which leaves a thin gap between neighbouring highlights.
constexpr float ROW_STEP = 44, ROW_HEIGHT = 42;
// The folder of a run from the window: private, so no other account can
// plant a link where the receipt goes or read it.
constexpr const char* RUN_FOLDER = "quobrix-env-check";

// One status as shown in the dialog. It has two symbols because the summary pill and the row's
// circle may differ, as they do for a warning.
struct StatusLook {
    std::string_view word, summary_symbol, row_symbol;
    Slot slot;
};

// The order must match the numeric values of ec::Status, since both look() and the summary counts
// index by the status value.
constexpr std::array<StatusLook, 4> LOOKS = {{
    {"в порядке", "✓", "✓", SUCCESS},
    {"внимание", "⚠", "!", WARNING},
    {"ошибка", "×", "×", DANGER},
    {"не проверялось", "–", "–", MUTED},
}};

// The mask keeps the index inside the four entries: a status value of 5 would read entry 1 instead
// of running past the table.
const StatusLook& look(ec::Status s) {
    return LOOKS[static_cast<std::size_t>(s) & 3];
}

// Scales the alpha the colour already has: 255 with a share of 0.14 gives 35.7, rounded to 36. The
// share has to stay within 0 to 1 for the result to fit a byte.
Color with_alpha(Color c, float share) {
    c.a = static_cast<std::uint8_t>(std::lround(static_cast<float>(c.a) * share));
    return c;
}

// Milliseconds to seconds with one decimal, so 2340 becomes "2.3". The decimal mark follows the C
// locale.
std::string seconds_text(std::uint64_t ms) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.1f", static_cast<double>(ms) / 1000.0);
    return buffer;
}

// Cuts a hint at each bar: "a|b" gives "a" and "b". Empty pieces are kept, so an empty hint yields
// one empty step and the result is never an empty list.
std::vector<std::string> split_steps(std::string_view fix) {
    std::vector<std::string> out;
    while (true) {
        auto bar = fix.find('|');
        out.emplace_back(fix.substr(0, bar));
        if (bar == std::string_view::npos) return out;
        fix.remove_prefix(bar + 1);
    }
}

// Logical size to whole device pixels, rounded down: 800 at scale 1.25 gives 1000. The negated
// comparison also sends NaN to 0, and the upper bound is tested before the cast because converting
// an out-of-range double to an integer is undefined.
std::uint32_t device(float logical, float scale) {
    double v = std::floor(static_cast<double>(logical) * static_cast<double>(scale));
    if (!(v > 0)) return 0;
    return v >= 4294967295.0 ? 4294967295u : static_cast<std::uint32_t>(v);
}

}  // namespace

env_check::Request App::env_check_request(float width, float height, float scale) const {
    env_check::Request q;
    q.present = true;
    // An empty WAYLAND_DISPLAY counts as unset, so the backend is then reported as plain X11.
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    q.backend = wayland && *wayland ? "XWayland" : "X11";
    q.scale = scale;
    q.width = device(width, scale);
    q.height = device(height, scale);
    q.a11y_total = access_nodes;
    q.a11y_named = access_named;
    q.save = true;
    // Without a private folder the profile keeps its default value, while save stays true.
    if (auto folder = tavrinel_core::temp_folder::private_folder())
        q.profile = std::filesystem::path(*folder) / RUN_FOLDER;
    return q;
}

// A finished report from an earlier opening is shown again as it is; a check is requested only
// when none is running and there is no report. It is only flagged here, because env_check_frame
// has the window size and scale that the request needs.
void App::open_env_check() {
    env_check_open = true;
    env_check_scroll = 0;
    env_check_selected.reset();
    env_check_note.reset();
    search_focused = false;
    if (!env_check.running() && !env_check.report()) env_check_start = true;
}

// Background results are collected before anything is drawn, so this frame already shows them. A
// start requested by a click further down waits for the next call.
void App::env_check_frame(Ui& ui, const Rect& window) {
    auto& p = ui.painter;
    auto& in = ui.interaction;
    if (env_check.poll()) redraw = true;
    // A finished hand-off asks for a new check whatever its outcome, so the rows show the state
    // after it. Its text replaces the progress note, and an empty text removes the note.
    if (file_defaults.poll()) {
        const auto& r = file_defaults.result();
        if (r && !r->text.empty())
            env_check_note = r->text;
        else
            env_check_note.reset();
        env_check_start = true;
    }
    // The flag stays set while a check is running, so a rerun asked for meanwhile starts after
    // that one ends instead of being lost.
    if (env_check_start && !env_check.running()) {
        env_check_start = false;
        env_check.start(env_check_request(window.w, window.h, p.scale));
    }

    const float W = window.w, H = window.h;
    in.block(Id::of("env-block"), window);
    p.fill_rect(window, Color{0x10, 0x18, 0x28, 0x66});
    // A 1000 by 700 window gives a 900 by 652 card. The card prefers a height of at least 360 but
    // never exceeds the window: at a height of 300 it is 300.
    const float w = std::min(W - 24, 900.0f), h = std::min(std::max(H - 48, 360.0f), H);
    const float x0 = std::round(window.x + (W - w) / 2), y0 = std::round(window.y + (H - h) / 2);
    // The shadow is eight faint rectangles, each 2.25 wider per side than the last, up to 18, and
    // all shifted down by 12. Their overlap makes it darkest near the card, so they have to be
    // drawn before the surface.
    for (int i = 0; i < 8; ++i) {
        const float grow = 2.25f * static_cast<float>(i + 1);
        p.fill_rrect({x0 - grow, y0 + 12 - grow, w + 2 * grow, h + 2 * grow}, 14 + grow, Color{0x10, 0x18, 0x28, 8});
    }
    p.fill_rrect({x0, y0, w, h}, 10, ui.color(SURFACE));
    p.stroke_rrect({x0, y0, w, h}, 10, 1, ui.color(BORDER));
    p.text(x0 + 20, y0 + 26 - 15, "Проверка среды", TextStyle{15, Weight::SemiBold}, ui.color(TEXT));

    const auto& report = env_check.report();
    // A running check takes precedence over an older report, whose rows stay listed below
    // meanwhile.
    std::string subtitle;
    if (env_check.running())
        subtitle = "Проверяем — отдельный процесс, не дольше 30 с…";
    else if (report)
        subtitle = "Quobrix " + VERSION + " · " + report->os + " · " + std::to_string(report->rows.size()) +
                   " проверок за " + seconds_text(report->duration_ms) + " с · ничего не отправляется";
    else
        subtitle = "Проверки ещё не выполнялись";
    p.text(x0 + 20, y0 + 50 - 11, subtitle, TextStyle{11}, ui.color(SECONDARY));
    in.label(Id::of("env-subtitle"), {x0 + 20, y0 + 38, w - 40, 16}, subtitle);

    if (report) {
        // Uses the same mask as look(), so a pill's count agrees with the look its rows get.
        std::array<std::size_t, 4> counts{};
        for (const auto& r : report->rows) ++counts[static_cast<std::size_t>(r.status) & 3];
        for (std::size_t i = 0; i < 4; ++i) {
            const Rect pill{x0 + 20 + 60 * static_cast<float>(i), y0 + 66, 54, 22};
            const Color c = ui.color(LOOKS[i].slot);
            p.fill_rrect(pill, 11, with_alpha(c, 0.14f));
            const std::string label = std::string(LOOKS[i].summary_symbol) + " " + std::to_string(counts[i]);
            const TextStyle style{11, Weight::SemiBold};
            const float tw = p.fonts.width(label, style);
            p.text(pill.x + (pill.w - tw) / 2, pill.y + 15 - 11, label, style, c);
        }
        in.passive(Id::of("env-summary"), {x0 + 20, y0 + 66, 234, 22}, Role::Text,
                   "в порядке " + std::to_string(counts[0]) + ", внимание " + std::to_string(counts[1]) + ", ошибок " +
                       std::to_string(counts[2]) + ", не проверялось " + std::to_string(counts[3]));
    }

    const bool close =
        ui.button(Id::of("env-close"), {x0 + w - 120, y0 + 20, 100, 30}, "Закрыть", {}, 0, ButtonStyle::Primary, false)
            .clicked;
    const std::string again_label = "↻ Проверить снова";
    const float again_w = p.fonts.width(again_label, TextStyle{12}) + 20;
    // A click during a running check does nothing and leaves the note in place.
    if (ui.button(Id::of("env-again"), {x0 + w - 130 - again_w, y0 + 20, again_w, 30}, again_label, {}, 0,
                  ButtonStyle::Outlined, false)
            .clicked &&
        !env_check.running()) {
        env_check_note.reset();
        env_check_start = true;
    }
    // Takes Escape alone out of the queue; other keys are left there.
    const bool escape = in.take_key([](const KeyPress& k) { return k.key == key::Escape; }).has_value();
    // Closing does not stop a running check, and the rest of this frame is still drawn.
    if (close || escape) {
        env_check_open = false;
        redraw = true;
    }

    // Offsets from the card's left edge, shared by headings and rows. At a width of 900 the result
    // column starts at 329.6 and the last one at 730.
    const float result_x = 20 + 0.36f * (w - 40), g5_x = w - 170;
    const TextStyle head{11, Weight::SemiBold};
    p.text(x0 + 54, y0 + 102 - 11, "Проверка", head, ui.color(MUTED));
    p.text(x0 + result_x, y0 + 102 - 11, "Результат", head, ui.color(MUTED));
    p.text(x0 + g5_x, y0 + 102 - 11, "G5", head, ui.color(MUTED));

    // 234 is the 122 above the list plus 112 below it, which ends the list 4 above the panel. The
    // minimum of 1 keeps the height positive on a very low card.
    const Rect area{x0 + 20, y0 + 122, w - 40, std::max(h - 234, 1.0f)};
    const std::size_t rows = report ? report->rows.size() : 0;
    // Counts whole rows only: a height of 418 holds 9. With 12 rows the last start is then 3, and
    // with 9 or fewer it is 0.
    const auto visible = static_cast<std::size_t>(std::max(std::floor(area.h / ROW_STEP), 1.0f));
    const std::size_t last_start = rows > visible ? rows - visible : 0;
    // The list moves one row per frame however large the wheel delta is. Zeroing the delta marks
    // it as used.
    if (in.pointer && area.contains(in.pointer->x, in.pointer->y)) {
        if (in.wheel_dy > 0.5f) {
            ++env_check_scroll;
            in.wheel_dy = 0;
        } else if (in.wheel_dy < -0.5f) {
            if (env_check_scroll > 0) --env_check_scroll;
            in.wheel_dy = 0;
        }
    }
    // Repeated each frame because a new report may have fewer rows and a resized window may show
    // more of them.
    env_check_scroll = std::min(env_check_scroll, last_start);
    // The panel below indexes the rows with this selection, so an index past the end has to be
    // dropped first.
    if (env_check_selected && *env_check_selected >= rows) env_check_selected.reset();

    if (rows == 0) {
        const std::string empty = env_check.error() ? *env_check.error() : std::string("Проверяем…");
        p.text(x0 + 28, y0 + 136 - 12, empty, TextStyle{12}, ui.color(SECONDARY));
        in.label(Id::of("env-empty"), {x0 + 28, y0 + 124, w - 56, 18}, empty);
    }
    p.push_clip(area);
    // Runs one row past the whole ones to fill the partial space at the bottom, and the clip cuts
    // it off. Without a report rows is 0, so the body never dereferences an absent report.
    for (std::size_t i = env_check_scroll; i < rows && i <= env_check_scroll + visible; ++i) {
        const auto& r = report->rows[i];
        const float top = area.y + ROW_STEP * static_cast<float>(i - env_check_scroll);
        const Rect box{area.x, top, area.w, ROW_HEIGHT};
        const auto [title, sub] = ec::name_of(r.id);
        const auto& lk = look(r.status);
        // An action offered on a row that passed or was not checked is ignored.
        const bool has_action =
            (r.status == ec::Status::Warn || r.status == ec::Status::Fail) && r.action != ec::Action::None;
        std::string label;
        if (has_action) {
            switch (r.action) {
                case ec::Action::Assoc:
                    label = file_defaults.running() ? "Исправляем…" : "Открыть";
                    break;
                case ec::Action::How:
                    label = "Как обойти";
                    break;
                default:
                    label = "Команда";
                    break;
            }
        }
        // The label is measured first, so the button grows leftwards from a right edge fixed 6
        // inside the row.
        const float bw = has_action ? p.fonts.width(label, TextStyle{12}) + 20 : 0;
        const Rect button{box.x + box.w - 6 - bw, top + 7, bw, 30};
        // The id follows the row's index in the report, not its place on screen, so scrolling does
        // not hand one row's id to another.
        const Id row_id = Id::of("env-row").with(i);
        const auto hit = in.hit_focusable(row_id, box, tavrinel_platform::Cursor::Hand);
        in.set_role(row_id, Role::ListItem);
        in.name(row_id, std::string(title) + ": " + std::string(lk.word) + " — " + r.result + ". " + r.detail);
        const bool selected = env_check_selected == i;
        if (selected)
            p.fill_rrect(box, 6, with_alpha(ui.color(BRAND), 0.10f));
        else if (hit.hovered)
            p.fill_rrect(box, 6, ui.color(CHIP));
        // The action button lies over the row, so it takes its own clicks.
        bool acted = false;
        if (has_action) {
            acted = ui.button(Id::of("env-action").with(i), button, label, {}, 0,
                              r.action == ec::Action::Assoc ? ButtonStyle::Primary : ButtonStyle::Outlined, false)
                        .clicked;
        }
        // A second click on the selected row clears the selection. The acted test keeps a click on
        // the button from toggling the row as well.
        if (hit.clicked && !acted) {
            env_check_selected = selected ? std::nullopt : std::optional(i);
            env_check_note.reset();
        }
        // Acting on a row also selects it, so the panel explains the row that the note refers to.
        if (acted) {
            env_check_selected = i;
            if (r.action == ec::Action::Assoc) {
                if (!file_defaults.running()) {
                    env_check_note = "Назначаем Quobrix программой по умолчанию…";
                    file_defaults.start();
                }
            } else if (r.action == ec::Action::How) {
                // The steps reach the panel through the selection, so only an older note has to
                // go.
                env_check_note.reset();
            } else {
                // Every action other than Assoc and How ends here, with its hint copied as a
                // command to run by hand.
                clipboard = r.hint;
                env_check_note = "Команда скопирована: " + r.hint +
                                 " — выполните её в Терминале (нужны права администратора), затем «Проверить снова».";
            }
        }
        const Color c = ui.color(lk.slot);
        p.fill_circle(box.x + 14, top + 21, 9, c);
        const TextStyle sym{11, Weight::SemiBold};
        // The card's own colour, not white: in high contrast the muted circle is white itself.
        p.text(box.x + 14 - p.fonts.width(lk.row_symbol, sym) / 2, top + 25 - 11, lk.row_symbol, sym,
               ui.color(SURFACE));
        const TextStyle t12{12}, t11{11};
        p.text(x0 + 54, top + 6, title, TextStyle{12, Weight::Medium}, ui.color(TEXT));
        // The width stops 10 short of the result column: text starts at 54, that column at 20 plus
        // the same 0.36 share.
        p.text(x0 + 54, top + 24, p.fonts.elide(sub, t11, 0.36f * (w - 40) - 44, false), t11, ui.color(MUTED));
        const float result_w = g5_x - 12 - result_x;
        p.text(x0 + result_x, top + 6, p.fonts.elide(r.result, t12, result_w, false), t12, ui.color(TEXT));
        p.text(x0 + result_x, top + 24, p.fonts.elide(r.detail, t11, result_w, false), t11, ui.color(SECONDARY));
        p.text(x0 + g5_x, top + 14, r.g5, t11, ui.color(SECONDARY));
    }
    p.pop_clip();

    const Rect panel{x0 + 20, y0 + h - 108, w - 40, 96};
    p.fill_rrect(panel, 6, ui.color(CHIP));
    struct Line {
        std::string text;
        Slot slot;
    };
    std::vector<Line> lines;
    const TextStyle t11{11};
    // Wraps to the panel's width less 12 on each side and gives every resulting line the same
    // colour. The order of calls is the order on screen.
    const auto wrapped = [&](std::string_view text, Slot slot) {
        for (auto& l : p.fonts.wrap(text, t11, w - 64, 2)) lines.push_back({std::move(l), slot});
    };
    // Read after the row loop, so a click shows its explanation in the same frame.
    if (env_check_selected && report) {
        const auto& r = report->rows[*env_check_selected];
        wrapped(std::string(ec::name_of(r.id).first) + " · " + std::string(look(r.status).word) + " · код " + r.code,
                TEXT);
        if (!r.meaning.empty()) wrapped(r.meaning, SECONDARY);
        if (r.action == ec::Action::How)
            for (const auto& step : split_steps(r.hint)) wrapped("• " + step, SECONDARY);
    } else {
        wrapped("Выберите строку — здесь будет, что она значит и как поступить.", MUTED);
    }
    // The note and the receipt line come last, so they are the first to be lost when a long
    // explanation fills the panel.
    if (env_check_note) wrapped(*env_check_note, NOTICE);
    if (report && report->saved)
        wrapped("Квитанция для поддержки и G5: профиль → env-checks/" + *report->saved + " (только коды и версии)",
                MUTED);
    std::string panel_text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const float base = y0 + h - 98 + 16 * static_cast<float>(i);
        // Lines start at h - 98 and step by 16, and the limit is h - 26. The fifth, at h - 34,
        // fits; a sixth, at h - 18, does not. Since panel_text is built after this test, the
        // accessible text holds just the lines drawn.
        if (base > panel.y + panel.h - 14) break;
        p.text(x0 + 32, base - 11, lines[i].text, t11, ui.color(lines[i].slot));
        if (!panel_text.empty()) panel_text += '\n';
        panel_text += lines[i].text;
    }
    in.passive(Id::of("env-panel"), panel, Role::Text, panel_text);
}

}  // namespace tavrinel_hub::app
