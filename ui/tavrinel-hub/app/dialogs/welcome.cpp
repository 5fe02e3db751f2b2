// The first-run welcome: five steps on a modal card over the window, ended
// by "Начать работу" or skipped, after which "welcome" is "done".

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "tavrinel-hub/app/app.h"
#include "tavrinel-hub/app/pages/settings/theme_choices.h"
#include "tavrinel-hub/app/switch.h"
#include "tavrinel-platform/keys.h"

namespace tavrinel_hub::app {

namespace {

namespace key = tavrinel_platform::key;
using tavrinel_ui::color::Color;
using tavrinel_ui::text::TextStyle;
using tavrinel_ui::text::Weight;
using tavrinel_ui::ui::Id;
using tavrinel_ui::widgets::ButtonStyle;
using tavrinel_ui::widgets::Ui;
namespace slot = tavrinel_ui::widgets::slot;

// Walks a new user through five cards, with the current step held in App's welcome optional, where
// empty means no card. The settings decide whether it starts; each frame then draws the step,
// gathers clicks and keys, and only at the end moves on, goes back or finishes. Finishing and
// skipping both store "done", the value that keeps the card from starting again. A theme choice is
// stored at once, whereas the statistics choice waits in welcome_choice until the end.
constexpr std::size_t SUCCESS = 16;
// Has to stay the last index of TITLES, and the step that the switch's default case draws.
constexpr std::size_t LAST_STEP = 4;
constexpr Color SHADE{0x10, 0x18, 0x28, 0x08};

constexpr std::array<const char*, 5> TITLES = {"Добро пожаловать в Quobrix", "Язык и формат", "Файлы", "Аккаунт",
                                               "Всё готово"};

}  // namespace

bool App::welcome_wanted() const {
    // Before loading, the missing key would look like a first run and bring the card up for
    // everyone.
    if (!settings.loaded()) return false;
    const auto& values = settings.values();
    const auto it = values.find(settings::KEY_WELCOME);
    // Any stored value other than "done" also counts as not yet welcomed.
    return it == values.end() || it->second != "done";
}

void App::welcome_step(Ui& ui, const Rect& window) {
    if (!welcome && welcome_wanted()) welcome = 0;
    // A pending close hides the card but keeps its step, so it comes back where it was if the
    // close is called off.
    if (!welcome || close_pending) return;
    auto& in = ui.interaction;
    auto& p = ui.painter;
    // The clamp keeps the index into TITLES valid whatever the optional holds.
    const std::size_t step = std::min(*welcome, LAST_STEP);
    // The theme and the choice are remembered here so that the end of the function can tell
    // whether this frame changed them.
    const auto theme_before = settings.theme();
    const bool choice_before = welcome_choice != 0;

    in.block(Id::of("welcome-scrim"), window);
    p.fill_rect(window, Color{0x10, 0x18, 0x28, 0x66});
    // At least 16 stays free on each side until the card reaches 640 by 420. A window of 1000 by
    // 700 puts it at 180, 140; rounding keeps its corner on whole units.
    const float cw = std::min(window.w - 32, 640.0f), ch = std::min(window.h - 32, 420.0f);
    const Rect card{std::round(window.x + (window.w - cw) / 2), std::round(window.y + (window.h - ch) / 2), cw, ch};
    in.block(Id::of("welcome-box"), card);
    // Eight faint layers overlap, each reaching 2.25 further out than the last, up to 18. They are
    // darkest near the card, where the most of them lie on top of each other.
    for (int k = 1; k <= 8; ++k) {
        const float g = 2.25f * static_cast<float>(k);
        p.fill_rrect({card.x - g, card.y + 12 - g, card.w + 2 * g, card.h + 2 * g}, 14 + g, SHADE);
    }
    p.fill_rrect(card, 14, ui.color(slot::surface));
    // Dots up to and including the current step take the accent colour: step 2 lights three of the
    // five.
    for (std::size_t k = 0; k <= LAST_STEP; ++k)
        p.fill_rrect({card.x + 32 + 18 * static_cast<float>(k) - 4, card.y + 30 - 4, 8, 8}, 4,
                     ui.color(k <= step ? slot::accent : slot::border));
    p.text(card.x + 32, card.y + 52, TITLES[step], TextStyle{24, Weight::SemiBold}, ui.color(slot::text));

    const TextStyle body{12};
    float y = card.y + 104;
    auto line = [&](float at, std::string_view text) {
        p.text_left({card.x + 32, at, card.w - 64, 22}, text, body, ui.color(slot::secondary_text));
    };
    switch (step) {
        case 0:
            line(y, "Офисный пакет на своём ядре: документы, таблицы и другие приложения.");
            y += 28;
            line(y, "Выберите тему — её можно сменить в «Параметрах»:");
            y += 34;
            for (std::size_t i = 0; i < THEME_BUTTONS.size(); ++i)
                if (ui.button(Id::of("welcome-theme").with(i), {card.x + 32 + 142 * static_cast<float>(i), y, 134, 36},
                              THEME_BUTTONS[i].label, "", 0, ButtonStyle::Outlined,
                              settings.theme() == THEME_BUTTONS[i].theme)
                        .clicked) {
                    settings.set(settings::KEY_THEME, THEME_BUTTONS[i].value);
                    theme_override.reset();
                }
            break;
        case 1:
            // The click result is dropped: this is the one locale offered, drawn as already
            // chosen.
            ui.button(Id::of("welcome-locale"), {card.x + 32, y, 260, 36}, "Русский (Россия)", "check", 14,
                      ButtonStyle::Outlined, true);
            y += 52;
            line(y, "Числа: 1 234,50   Деньги: 1 234,50 ₽   Дата: 05.10.2026   Время: 14:30");
            y += 26;
            line(y, "Формулы: =СУММ(A1:A10; 5) — русские имена функций, разделитель «;»");
            y += 26;
            line(y, "Бумага по умолчанию — A4, поля как в Word и Excel для России");
            break;
        case 2: {
            line(y, "Открывать двойным щелчком в Quobrix:");
            for (const auto& [ext, app_name] :
                 {std::pair{".docx, .odt", "Duver — документы"}, std::pair{".xlsx, .csv", "Vizaza — таблицы"}}) {
                // The second character tells the first row, ".docx", from the second: 30 below the
                // heading, then 26 between rows.
                y += ext[1] == 'd' ? 30 : 26;
                p.text_left({card.x + 44, y, 110, 22}, ext, TextStyle{12, Weight::Medium}, ui.color(slot::text));
                p.text_left({card.x + 162, y, card.w - 194, 22}, app_name, body, ui.color(slot::secondary_text));
            }
            // Polled only while this step is showing, so a result that arrives on another step is
            // picked up on return.
            if (file_defaults.poll()) redraw = true;
            y += 64;
            const bool running = file_defaults.running();
            // An action, not a state: no check mark that would read as done.
            if (ui.button(Id::of("welcome-defaults"), {card.x + 32, y, 330, 36},
                          running ? "Назначаем…" : "Сделать Quobrix программой по умолчанию", "", 0,
                          ButtonStyle::Outlined, false)
                    .clicked &&
                !running) {
                // Reached only when nothing is running, since the button stays clickable during
                // the assignment and its clicks are then ignored.
                file_defaults.start();
                redraw = true;
            }
            const auto& result = file_defaults.result();
            const std::string text =
                result
                    ? result->text
                    : "Можно пропустить: Word и Excel останутся по умолчанию, Quobrix будет в «Открыть в программе».";
            // Three cases: no result yet is muted, and a finished one is coloured by whether it
            // succeeded.
            const std::size_t colour = !result ? slot::muted_text : result->ok ? SUCCESS : slot::error;
            const TextStyle small{11};
            // Two lines of 16 fill the 32 units of the label below, which carries the same text
            // unwrapped.
            const auto lines = p.fonts.wrap(text, small, card.w - 64, 2);
            for (std::size_t i = 0; i < lines.size(); ++i)
                p.text(card.x + 32, y + 46 + 16 * static_cast<float>(i), lines[i], small, ui.color(colour));
            in.label(Id::of("welcome-defaults-result"), {card.x + 32, y + 46, card.w - 64, 32}, text);
            break;
        }
        case 3: {
            line(y, "Аккаунт Quobrix ID нужен для облака и общих файлов — они появятся позже.");
            y += 26;
            line(y, "Без аккаунта работает всё: файлы хранятся на этом компьютере.");
            y += 40;
            const Id account = Id::of("welcome-account");
            // A click does nothing yet, and the accessible name below says so more plainly than
            // the caption.
            ui.button(account, {card.x + 32, y, 240, 36}, "Войти в Quobrix ID (скоро)", "user", 14,
                      ButtonStyle::Outlined, false);
            in.name(account, "Войти в Quobrix ID (пока недоступно)");
            break;
        }
        // Since step is clamped, this case is step 4 alone.
        default:
            line(y, "Создавайте документы и таблицы из Vav, открывайте недавние файлы двойным щелчком.");
            y += 40;
            // Flips only the held choice; the settings are written when the last step is
            // confirmed.
            if (setting_switch(ui, Id::of("welcome-telemetry"), {card.x + 32, y, 420, 34},
                               "Отправлять анонимную статистику использования", welcome_choice != 0))
                welcome_choice = welcome_choice != 0 ? 0 : 1;
            y += 42;
            p.text(card.x + 32, y, "По умолчанию выключено. Можно изменить в «Параметрах».", TextStyle{11},
                   ui.color(slot::muted_text));
            break;
    }

    const float row = card.y + card.h - 60;
    const float primary_x = card.x + card.w - 182;
    bool primary = ui.button(Id::of("welcome-next"), {primary_x, row, 150, 36},
                             step == LAST_STEP ? "Начать работу" : "Далее", "", 0, ButtonStyle::Primary, false)
                       .clicked;
    const bool back = step > 0 && ui.button(Id::of("welcome-back"), {primary_x - 108, row, 100, 36}, "Назад", "", 0,
                                            ButtonStyle::Outlined, false)
                                      .clicked;
    bool skip = step < LAST_STEP && ui.button(Id::of("welcome-skip"), {card.x + 32, row, 120, 36}, "Пропустить", "", 0,
                                              ButtonStyle::Plain, false)
                                        .clicked;
    // Enter stands for the primary button and Escape for skipping. Escape works on the last step
    // too, where no skip button is drawn.
    for (const auto& k : in.keys) {
        if (k.key == key::Enter) primary = true;
        if (k.key == key::Escape) skip = true;
    }
    // Emptied so that menus and dialogs drawn later in the frame do not act on the same keys.
    in.keys.clear();
    in.text.clear();

    const std::optional<std::size_t> before = welcome;
    // Skipping is tested first and beats Enter in the same frame. It stores "off" even if the
    // switch had been turned on.
    if (skip) {
        welcome_choice = 0;
        settings.set(settings::KEY_TELEMETRY, "off");
        settings.set(settings::KEY_WELCOME, "done");
        welcome.reset();
    } else if (primary && step == LAST_STEP) {
        settings.set(settings::KEY_TELEMETRY, welcome_choice != 0 ? "on" : "off");
        settings.set(settings::KEY_WELCOME, "done");
        welcome.reset();
    } else if (primary) {
        // Counts from the clamped step; the last step was handled above, so the result is at most
        // 4.
        welcome = step + 1;
    } else if (back) {
        welcome = step - 1;
    }
    // The card above was drawn from the old values, so a change needs another frame to show.
    // App::frame reads redraw after this step has run.
    if (welcome != before || settings.theme() != theme_before || (welcome_choice != 0) != choice_before) redraw = true;
}

}  // namespace tavrinel_hub::app
