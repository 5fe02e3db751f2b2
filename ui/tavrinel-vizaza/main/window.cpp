/*
 * Prepares the App for window mode and hands it to the host's window loop. The order matters: the
 * opening content comes first, then the saved settings, then recovery, because the later steps ask
 * whether the book is still blank. The broker link and the Shell are made only in the build
 * callback, which needs the finished window. The App stays owned by run_window for the whole run,
 * and the callback and the Shell are given references to it.
 */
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

void apply_settings(app::App& app, const settings::Settings& saved, bool theme_given) {
    // An absent value leaves the App's own choice of status items standing.
    if (auto bits = saved.vizaza_status()) app.settings.status_items = *bits;
    // Only off or not: any other count keeps the copy 5 s after an edit.
    if (saved.autosave_minutes() == 0) app.recovery.interval = 0;
    app.recent_functions = saved.vizaza_recent_fns();
    app.settings.autocorrect = saved.autocorrect();
    app.settings.enter_move = saved.vizaza_enter();
    app.settings.fill_handle = saved.vizaza_fill_handle();
    // Asked before anything can replace the book, so opened or filled content is not thrown away
    // below.
    const bool untouched = app.is_blank();
    app.settings.new_book_vizaza = saved.vizaza_new_vizaza();
    // The sheet count is stored before the new book is made. With a count of 1 the blank book
    // already shown is kept.
    if (app.settings.new_book_vizaza > 1 && untouched) (void)app.new_book();
    if (!theme_given) {
        // Indexed by the numeric value of the saved theme, so the order here must follow that
        // enumeration and its values must stay within 0 to 3.
        static constexpr std::uint8_t THEMES[] = {0, 1, 2, NO_THEME};
        app.theme = THEMES[static_cast<std::size_t>(saved.theme())];
    }
}

std::expected<void, std::string> run_window(const Opts& opts) {
    tavrinel_platform::Config config;
    config.title = WINDOW_TITLE;
    config.menus = menu::menus(WINDOW_TITLE);
    config.width = opts.size.width;
    config.height = opts.size.height;

    auto made = app::App::make();
    if (!made) return std::unexpected(made.error());
    // A reference into `made`, which therefore has to live until the window loop has returned.
    app::App& app = *made;
    (void)open_initial(app, opts, true);
    if (opts.frame_stats) {
        // A million used rows to scroll through.
        if (app.is_blank())
            if (auto filled = demo::fill_demo(app); !filled) return std::unexpected(filled.error());
        // Row 999'999 counted from zero is the last of USED_ROWS, so a single cell stretches the
        // used range to the full million.
        if (auto put = app.book.set_input(app.active_sheet, 999'999, 0, "1"); !put) return std::unexpected(put.error());
    }
    // Placed after the opening content and the measuring rows, since it may start a new book while
    // the current one is blank.
    apply_settings(app, settings::Settings::standard(), opts.theme.has_value());
    // Adopting a crashed window's copy only into a window nothing was asked of.
    const bool adopt = opts.paths.empty() && !opts.template_text && !opts.demo && app.is_blank();
    // Follows apply_settings, which may have set the recovery interval to 0.
    app.enable_recovery((tavrinel_core::profile::profile_dir() / tavrinel_core::profile::RECOVERY_FOLDER).string(),
                        adopt);
    app.load_custom_lists((tavrinel_core::profile::profile_dir() / app::custom_lists::FILE_NAME).string());
    // The user dictionaries the other programs of the suite share.
    app.spell.folder = tavrinel_core::profile::profile_dir() / "dictionaries";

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
        // The wakers are captured by value: these callbacks are stored in the App and outlive this
        // call of build.
        app.wake = [waker] { waker.wake(); };
        app.set_spelling_waker(std::make_shared<const std::function<void()>>([waker] { waker.wake(); }));
        // A failed connection does not end the run. The reason goes to stderr and the Shell is
        // given a null link.
        auto client = tavrinel_broker::client::connect_or_spawn(broker::APP_NAME, true, [waker] { waker.wake(); });
        if (client)
            link = std::make_unique<broker::Link>(std::move(*client));
        else
            std::fprintf(stderr, "%s%s\n", broker::UNAVAILABLE_TEXT, client.error().text.c_str());
        return std::make_unique<Shell>(app, opts, &window, std::move(link));
    };
    // The callback holds references to the locals above, which stay valid because this call lasts
    // as long as the window.
    auto ran = tavrinel_ui::host::run_window(config, *fonts, options, build);
    // The platform's text already names the display that was asked for.
    if (!ran) return std::unexpected(ran.error().text);
    return {};
}

}  // namespace tavrinel_vizaza
