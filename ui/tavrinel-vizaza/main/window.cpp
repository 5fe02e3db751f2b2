#include "tavrinel-vizaza/main/window.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "tavrinel-broker/client.h"
#include "tavrinel-core/profile.h"
#include "tavrinel-ui/host/window.h"
#include "tavrinel-ui/text/fonts.h"
#include "tavrinel-vizaza/main/broker.h"
#include "tavrinel-vizaza/main/demo.h"
#include "tavrinel-vizaza/main/headless.h"
#include "tavrinel-vizaza/main/menu.h"
#include "tavrinel-vizaza/main/open_initial.h"
#include "tavrinel-vizaza/main/shell.h"

namespace tavrinel_vizaza {

namespace store = tavrinel_core::settings_store;

namespace {

std::optional<std::string_view> value(const store::Values& values, std::string_view key) {
    const auto it = values.find(key);
    if (it == values.end()) return std::nullopt;
    return std::string_view(it->second);
}

// Digits only, 1 to MAX_NEW_SHEETS; anything else is one sheet.
std::uint32_t sheet_count(std::optional<std::string_view> text) {
    if (!text || text->empty() || text->size() > 3) return 1;
    std::uint32_t n = 0;
    for (const char c : *text) {
        if (c < '0' || c > '9') return 1;
        n = n * 10 + static_cast<std::uint32_t>(c - '0');
    }
    return n >= 1 && n <= MAX_NEW_SHEETS ? n : 1;
}

}  // namespace

void apply_settings(app::App& app, const store::Values& values, bool theme_given) {
    if (auto minutes = value(values, "autosave_minutes")) app.autosave_minutes = std::string(*minutes);
    app.settings.autocorrect = value(values, "autocorrect") != "off";
    app.settings.fill_handle = value(values, "vizaza.fill_handle") != "off";
    if (auto enter = value(values, "vizaza.enter")) {
        if (*enter == "up")
            app.settings.enter_move = std::pair{-1, 0};
        else if (*enter == "left")
            app.settings.enter_move = std::pair{0, -1};
        else if (*enter == "right")
            app.settings.enter_move = std::pair{0, 1};
        else if (*enter == "none")
            app.settings.enter_move = std::nullopt;
        else
            app.settings.enter_move = std::pair{1, 0};
    }
    const bool untouched = app.is_blank();
    app.settings.new_book_vizaza = sheet_count(value(values, "vizaza.new_vizaza"));
    if (app.settings.new_book_vizaza > 1 && untouched) (void)app.new_book();
    if (!theme_given) {
        const auto theme = value(values, "theme");
        app.theme = theme == "light" ? 0 : theme == "dark" ? 1 : theme == "hc" ? 2 : NO_THEME;
    }
}

store::Values saved_settings() {
    auto read = store::read_values(tavrinel_core::profile::profile_dir() / SETTINGS_FILE);
    if (!read || !store::validate(*read)) return {};
    return std::move(*read);
}

std::expected<void, std::string> run_window(const Opts& opts) {
    tavrinel_platform::Config config;
    config.title = WINDOW_TITLE;
    config.menus = menu::menus(WINDOW_TITLE);
    config.width = opts.size.width;
    config.height = opts.size.height;

    auto made = app::App::make();
    if (!made) return std::unexpected(made.error());
    app::App& app = *made;
    (void)open_initial(app, opts, true);
    if (opts.frame_stats) {
        // A million used rows to scroll through.
        if (app.is_blank())
            if (auto filled = demo::fill_demo(app); !filled) return std::unexpected(filled.error());
        if (auto put = app.book.set_input(app.active_sheet, 999'999, 0, "1"); !put) return std::unexpected(put.error());
    }
    apply_settings(app, saved_settings(), opts.theme.has_value());

    auto fonts = tavrinel_ui::text::Fonts::bundled();
    if (!fonts) return std::unexpected(std::string(headless::FONTS_TEXT) + ": " + fonts.error());
    // Set at all, even empty: the bundled faces alone.
    if (std::getenv("TAVRINEL_NO_SYSTEM_FONTS") == nullptr) tavrinel_ui::text::enable_system_fonts(*fonts);

    tavrinel_ui::host::Options options;
    options.quit_after_ms = opts.quit_after;
    options.queue_f10 = false;
    const auto build = [&](tavrinel_platform::Window& window) -> std::unique_ptr<tavrinel_ui::host::Program> {
        std::unique_ptr<broker::Link> link;
        const tavrinel_platform::Waker waker = window.waker();
        app.wake = [waker] { waker.wake(); };
        auto client = tavrinel_broker::client::connect_or_spawn(broker::APP_NAME, true, [waker] { waker.wake(); });
        if (client)
            link = std::make_unique<broker::Link>(std::move(*client));
        else
            std::fprintf(stderr, "%s%s\n", broker::UNAVAILABLE_TEXT, client.error().text.c_str());
        return std::make_unique<Shell>(app, opts, &window, std::move(link));
    };
    auto ran = tavrinel_ui::host::run_window(config, *fonts, options, build);
    // The platform's text already names the display that was asked for.
    if (!ran) return std::unexpected(ran.error().text);
    return {};
}

}  // namespace tavrinel_vizaza
