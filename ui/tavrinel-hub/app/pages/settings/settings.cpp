// The settings page: one scrolling column of sections drawn each frame. A
// key is written only when its control is pressed, never on open.

#include <algorithm>
#include <array>
#include <string>

#include "tavrinel-hub/app/app.h"
#include "tavrinel-hub/app/pages/settings/theme_choices.h"
#include "tavrinel-hub/bridge/about/kernel_version.h"
#include "tavrinel-hub/model/about.h"

namespace tavrinel_hub::app {

namespace {

using tavrinel_ui::text::TextStyle;
using tavrinel_ui::text::Weight;
using tavrinel_ui::ui::Id;
using tavrinel_ui::widgets::ButtonStyle;
using tavrinel_ui::widgets::Ui;
namespace slot = tavrinel_ui::widgets::slot;

// Draws the settings as one column and applies each press at once. A running y, starting from the
// scroll offset, is advanced by hand from section to section, so a change of one step moves
// everything below it. Each control shows the value read from settings in the same frame and
// writes on a press, and the redraw it requests shows the new state. The final y gives the content
// height that limits scrolling in the next frame. In the autosave choices, 0 minutes stands for
// switched off.
struct Interval {
    const char* label;
    std::uint32_t minutes;
};
// The order sets both the buttons' places and their ids.
constexpr std::array<Interval, 5> INTERVALS = {
    {{"1 мин", 1}, {"2 мин", 2}, {"5 мин", 5}, {"10 мин", 10}, {"Выкл.", 0}}};

// Indexed by the update channel's number, so the order must follow that enumeration.
constexpr std::array<const char*, 3> CHANNELS = {"Стабильный", "Бета", "Разработка"};

void heading(Ui& ui, float x, float y, std::string_view text) {
    ui.painter.text(x, y, text, TextStyle{12, Weight::SemiBold}, ui.color(slot::secondary_text));
}

void note(Ui& ui, float x, float y, std::string_view text) {
    ui.painter.text(x, y, text, TextStyle{11}, ui.color(slot::muted_text));
}

}  // namespace

// Sections are drawn whether or not they are scrolled into view; the clip hides what falls outside
// rect.
void App::settings_page(Ui& ui, Rect rect, std::uint64_t now) {
    auto& in = ui.interaction;
    auto& p = ui.painter;
    const float x0 = rect.x + 32;
    // Only a pointer over the page scrolls it, and the movement is then cleared so that code later
    // in the frame does not use it again.
    if (in.pointer && rect.contains(in.pointer->x, in.pointer->y) && in.wheel_dy != 0) {
        settings_scroll = std::clamp(settings_scroll + in.wheel_dy, 0.0f, std::max(settings_extent - rect.h, 0.0f));
        in.wheel_dy = 0;
    }
    // Repeated without a wheel event, since a taller window or a shorter column lowers the limit.
    // Content that fits gives a limit of 0.
    settings_scroll = std::clamp(settings_scroll, 0.0f, std::max(settings_extent - rect.h, 0.0f));
    ui.push_clip(rect);
    const TextStyle body{12};
    float y = rect.y + 28 - settings_scroll;
    p.text(x0, y, "Параметры Quobrix", TextStyle{24, Weight::SemiBold}, ui.color(slot::text));

    y += 48;
    heading(ui, x0, y, "Обновления");
    y += 22;
    // A channel number past the table takes the last name, which avoids reading outside the array.
    const std::string version_line =
        "Quobrix " + updater.source->current() + " · канал «" +
        CHANNELS[std::min<std::size_t>(static_cast<std::size_t>(updater.channel), CHANNELS.size() - 1)] + "»";
    p.text(x0, y + 6, version_line, body, ui.color(slot::text));
    in.label(Id::of("settings-version"), {x0, y + 6, 290, 18}, version_line);
    if (ui.button(Id::of("settings-updates"), {x0 + 300, y, 220, 30}, "Проверить обновления…", {}, 0,
                  ButtonStyle::Outlined, false)
            .clicked) {
        // Takes effect for later code; the rest of this page is still drawn in the current frame.
        page = Page::Updates;
        redraw = true;
    }

    y += 48;
    heading(ui, x0, y, "Внешний вид — тема всего пакета");
    y += 20;
    for (std::size_t i = 0; i < THEME_BUTTONS.size(); ++i) {
        // While an override is active no button is shown as chosen, because the stored theme is
        // not the one that was forced.
        const bool on = !theme_override && settings.theme() == THEME_BUTTONS[i].theme;
        if (ui.button(Id::of("theme").with(i), {x0 + 150 * static_cast<float>(i), y, 142, 34}, THEME_BUTTONS[i].label,
                      {}, 0, ButtonStyle::Outlined, on)
                .clicked) {
            settings.set(settings::KEY_THEME, THEME_BUTTONS[i].value);
            // Dropped after the choice is stored, or the override would go on hiding it.
            theme_override.reset();
            redraw = true;
        }
    }
    y += 44;
    note(ui, x0, y, "Duver и Vizaza берут тему при запуске");
    y += 32;
    heading(ui, x0, y, "Язык и формат");
    y += 22;
    p.text(x0, y,
           "Русский (Россия): 1 234,50 ₽ · 05.10.2026 · 14:30 · разделитель "
           "аргументов "
           "формул "
           "«;»",
           body, ui.color(slot::text));
    y += 22;
    note(ui, x0, y, "Другие языки интерфейса появятся в следующих версиях");

    y += 26;
    {
        const char* label = "Автозамена при вводе: (c) → ©, ... → …, ДВе ПРописные";
        // Read once before the button, so the highlight and the opposite value written on a press
        // come from the same state.
        const bool on = settings.autocorrect();
        if (ui.button(Id::of("autocorrect"), {x0, y, ui.text_width(label, body) + 40, 30}, label, "check", 14,
                      ButtonStyle::Outlined, on)
                .clicked) {
            settings.set(settings::KEY_AUTOCORRECT, on ? "off" : "on");
            redraw = true;
        }
    }
    y += 44;
    // Exists only with a dictionary directory. The section returns where it ended, and y continues
    // from there, so its height may vary.
    if (dictionary_dir) y = spelling_section(ui, x0, y, std::max(rect.w - 64, 160.0f), now) + 64;

    heading(ui, x0, y, "Сохранение — копии для восстановления после сбоя");
    y += 20;
    // Past 60 reads as 60, which no button carries.
    const std::uint32_t minutes = settings.autosave_minutes();
    for (std::size_t i = 0; i < INTERVALS.size(); ++i) {
        const Id id = Id::of("autosave").with(i);
        // Lit by exact equality, so a stored value such as 7 lights no button.
        if (ui.button(id, {x0 + 96 * static_cast<float>(i), y, 88, 30}, INTERVALS[i].label, {}, 0,
                      ButtonStyle::Outlined, minutes == INTERVALS[i].minutes)
                .clicked) {
            settings.set_autosave_minutes(INTERVALS[i].minutes);
            redraw = true;
        }
        // The visible label is just a duration, so the accessible name adds what it sets.
        in.name(id, std::string("Автовосстановление: ") + INTERVALS[i].label);
    }
    y += 38;
    note(ui, x0, y, "Vizaza берёт интервал при запуске; копии — в разделе «Восстановление»");

    y += 32;
    heading(ui, x0, y, "Конфиденциальность");
    y += 20;
    {
        const bool on = settings.telemetry();
        if (ui.button(Id::of("telemetry"), {x0, y, 420, 30}, "Отправлять анонимную статистику использования", "check",
                      14, ButtonStyle::Outlined, on)
                .clicked) {
            // Writes only on a press; drawing the page leaves the stored consent as it was.
            settings.set(settings::KEY_TELEMETRY, on ? "off" : "on");
            redraw = true;
        }
    }
    y += 38;
    note(ui, x0, y, "По умолчанию выключено; без согласия Quobrix ничего не отправляет");

    y += 32;
    heading(ui, x0, y, "Недавние файлы");
    y += 20;
    {
        const auto listed = recents->list();
        // The label shows how many entries are not pinned: 12 entries with 3 pinned give 9.
        const auto unpinned = std::count_if(listed.begin(), listed.end(), [](const auto& r) { return !r.pinned; });
        const std::string label = "Очистить список (кроме закреплённых): " + std::to_string(unpinned);
        if (ui.button(Id::of("clear-recents"), {x0, y, ui.text_width(label, body) + 40, 30}, label, "trash", 14,
                      ButtonStyle::Outlined, false)
                .clicked) {
            // Asks for the list again and walks that result while entries are removed, which
            // relies on list() returning its own copy. Pinned entries and those with an empty path
            // are passed over.
            for (const auto& r : recents->list())
                if (!r.pinned && !r.path.empty()) recents->remove(r.path);
            redraw = true;
        }
    }
    y += 38;
    note(ui, x0, y, "Сами файлы не удаляются — только записи в списке всех приложений пакета");

    y += 32;
    heading(ui, x0, y, "О программе");
    y += 22;
    const std::string about =
        std::string("Quobrix ") + VERSION + " · ядро " + about::kernel_version() + " · " + PLATFORM_NAME;
    p.text(x0, y, about, body, ui.color(slot::text));
    in.label(Id::of("settings-about"), {x0, y, rect.w - 64, 18}, about);
    y += 22;
    {
        // The component list is derived from the notices text on every frame, so the count and
        // names follow that text and need no separate upkeep.
        const auto components = about::product_components(about::notices_text());
        std::string listed;
        for (const auto& c : components) {
            // Keeps the name up to its first space, so "abc 1.2" is listed as "abc". Without a
            // space, find returns npos and the whole name is kept.
            const std::string_view name = c.name;
            listed +=
                (listed.empty() ? "" : ", ") + std::string(name.substr(0, name.find(' '))) + " (" + c.licence + ")";
        }
        const std::string line = "Сторонние компоненты в установщике: " + std::to_string(components.size()) +
                                 " (остальное — собственный код): " + listed;
        const TextStyle small{11};
        // The drawn line is cut to the width, while the label below carries it in full.
        p.text(x0, y, p.fonts.elide(line, small, rect.w - 64, false), small, ui.color(slot::muted_text));
        in.label(Id::of("settings-components"), {x0, y, rect.w - 64, 18}, line);
    }
    y += 26;
    {
        const char* label = "Сторонние компоненты и лицензии";
        if (ui.button(Id::of("notices"), {x0, y, ui.text_width(label, body) + 20, 30}, label, {}, 0,
                      ButtonStyle::Outlined, false)
                .clicked) {
            notices_open = true;
            // Opens the notices from the top, whatever position an earlier reading left.
            notices_first = 0;
            redraw = true;
        }
    }
    y += 40;
    if (ui.button(Id::of("diagnostics-open"), {x0, y, 290, 30}, "Локальный диагностический пакет", {}, 0,
                  ButtonStyle::Outlined, false)
            .clicked) {
        open_support();
        redraw = true;
    }
    y += 40;
    if (ui.button(Id::of("env-open"), {x0, y, 290, 30}, "Проверка среды", {}, 0, ButtonStyle::Outlined, false)
            .clicked) {
        open_env_check();
        redraw = true;
    }
    // Adds the last button's height of 30 and a margin of 28, and cancels the scroll that y
    // contains. With rect.y 50, scroll 100 and y 700 the result is 808, the same as with scroll 0
    // and y 800. A control added below must advance y before this line, or it could not be
    // scrolled into view.
    settings_extent = settings_scroll - rect.y + (y + 30 + 28);
    ui.pop_clip();
}

}  // namespace tavrinel_hub::app
