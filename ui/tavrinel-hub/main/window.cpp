/*
 * Assembles the start centre and runs it until the window closes. The App starts with an in-memory
 * recent list and a plain launcher, gets its folders and workers from the profile, and is then
 * handed to the host loop through a builder. The builder needs the live window for its waker, so
 * the lasting recent list and launcher are put in place there. The App and the fonts are locals of
 * `run_window` used by reference, so they must outlive the loop.
 */
#include "tavrinel-hub/main/window.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <system_error>
#include <thread>

#include "tavrinel-core/profile.h"
#include "tavrinel-hub/app/launch.h"
#include "tavrinel-hub/app/menus.h"
#include "tavrinel-hub/bridge/startup/standard.h"
#include "tavrinel-hub/bridge/updates/net_source.h"
#include "tavrinel-hub/bridge/workers/settings/settings_view.h"
#include "tavrinel-hub/main/memory_recents.h"
#include "tavrinel-hub/main/shell.h"
#include "tavrinel-hub/model/recent.h"
#include "tavrinel-ui/host/window.h"
#include "tavrinel-ui/text/fonts.h"

namespace tavrinel_hub {

namespace {

// Tells set from unset only: a variable set to an empty string counts as set.
bool env_set(const char* name) {
    return std::getenv(name) != nullptr;
}

std::string error_text(const tavrinel_platform::Error& e) {
    using Kind = tavrinel_platform::Error::Kind;
    // A kind without a case here falls out of the switch and is described by its own text.
    switch (e.kind) {
        case Kind::Display:
            return "XOpenDisplay";
        case Kind::Window:
            return "XCreateWindow";
        case Kind::ConnectionLost:
            return "XIO";
    }
    return e.text;
}

}  // namespace

void wire_profile(app::App& app, const Opts& opts, const std::filesystem::path& profile) {
    // The roots are appended, the profile's folder ahead of the optional one, so a second call on
    // the same App would list them twice.
    app.template_roots.push_back(profile / "templates");
    if (opts.templates_org) app.template_roots.push_back(*opts.templates_org);
    app.settings = settings_worker::standard();
    app.recovery_dir = profile / "recovery";
    // Without HOME the support path keeps the value it had.
    if (const char* home = std::getenv("HOME"))
        app.support_path = recents::lossy_text((std::filesystem::path(home) / SUPPORT_FILE).native());
    app.profile_dir = profile;
    app.dictionary_dir = profile / "dictionaries";
    // Cast by number, not by name: the option's values and `app::Theme` must stay in step.
    if (opts.theme) app.theme_override = static_cast<app::Theme>(*opts.theme);
    app.file_defaults.allowed = true;
    // "QUOBRIX_UPDATE_DEMO" set at all gives the demonstration source; only
    // otherwise the network source starts its thread.
    app.updater = updates::Updater::standard(
        [](const char* name) -> std::optional<std::string> {
            // The value is copied into a string, and an empty variable stays distinct from an
            // unset one.
            const char* v = std::getenv(name);
            return v ? std::optional<std::string>(v) : std::nullopt;
        },
        env_set(updates::DEMO_VARIABLE) ? nullptr : updates_net::NetSource::standard());
}

std::expected<void, std::string> run_window(std::string_view title, Size size, Opts opts) {
    auto fonts = tavrinel_ui::text::Fonts::bundled();
    if (!fonts) return std::unexpected(std::string(FONTS_TEXT) + ": " + fonts.error());
    // Set at all, even empty: the bundled faces alone.
    if (!env_set("TAVRINEL_NO_SYSTEM_FONTS")) tavrinel_ui::text::enable_system_fonts(*fonts);

    tavrinel_platform::Config config;
    config.title = std::string(title);
    config.menus = app::menus();
    config.width = size.width;
    config.height = size.height;

    const auto profile = tavrinel_core::profile::profile_dir();
    app::App app = app::App::create(std::make_unique<recents::MemoryRecents>(),
                                    std::make_unique<app::ProfileLauncher>(app::ProfileLauncher::for_profile(profile)));
    wire_profile(app, opts, profile);

    tavrinel_ui::host::Options options;
    // The cap works out at 3,153,600,000,000 ms; a smaller value such as 5000 passes unchanged,
    // and without the option the host's default stands.
    if (opts.quit_after) options.quit_after_ms = std::min(*opts.quit_after, QUIT_AFTER_CAP_MS);
    const auto build = [&](tavrinel_platform::Window& window) -> std::unique_ptr<tavrinel_ui::host::Program> {
        const tavrinel_platform::Waker waker = window.waker();
        const Waker wake = make_waker([waker] { waker.wake(); });
        // The broker's route and the recent list come up behind the first frame.
        auto started =
            startup::standard(wake, startup::installed_assembly([](const std::filesystem::path& p) {
                                  return std::make_unique<app::ProfileLauncher>(app::ProfileLauncher::for_profile(p));
                              }));
        app.recents = std::move(started.recents);
        app.launcher = std::move(started.launcher);
        // The wakers go in after the swap above; set earlier, they would land on the recent list
        // and launcher just replaced.
        app.launcher->set_waker(wake);
        app.recents->set_waker(wake);
        app.settings.set_waker(wake);
        app.set_waker(wake);
        // The smoke run's steps come with paints; the ticker gives it one
        // about five times a second, for the process's whole life.
        if (opts.update_smoke) {
            try {
                // The thread is detached and never ends, so it holds its own copy of the waker
                // instead of a reference into this builder's frame.
                std::thread([waker] {
                    for (;;) {
                        std::this_thread::sleep_for(std::chrono::milliseconds(SMOKE_TICK_MS));
                        waker.wake();
                    }
                }).detach();
            } catch (const std::system_error&) {
                // No ticker: the run still steps on the paints it gets.
            }
        }
        return std::make_unique<Shell>(app, opts, &window);
    };
    auto ran = tavrinel_ui::host::run_window(config, *fonts, options, build);
    if (!ran) return std::unexpected(error_text(ran.error()));
    return {};
}

}  // namespace tavrinel_hub
