#include "tavrinel-write/main/start.h"

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "tavrinel-broker/client.h"
#include "tavrinel-core/profile.h"
#include "tavrinel-ffi/sandbox/client.h"
#include "tavrinel-ui/host/frame_log.h"
#include "tavrinel-ui/host/window.h"
#include "tavrinel-ui/text/fonts.h"
#include "tavrinel-write/app/files/open.h"
#include "tavrinel-write/bridge/bridge.h"
#include "tavrinel-write/bridge/doc.h"
#include "tavrinel-write/bridge/renderer.h"
#include "tavrinel-write/main/screenshot.h"
#include "tavrinel-write/main/shell.h"
#include "tavrinel-write/model/menu.h"
#include "tavrinel-write/model/settings.h"

namespace tavrinel_write {

namespace {

// Page pictures and kept bands are a megabyte or more each and are freed on
// other threads than the ones that made them: above this size each is mapped
// on its own and goes back to the system when freed, where glibc's rising
// threshold would keep them in its arenas while typing renders page after page.
constexpr int PICTURE_MMAP_THRESHOLD = 256 << 10;

void error_line(const std::string& text) {
    std::fputs(text.c_str(), stderr);
    std::fputc('\n', stderr);
}

// A document of a path as the App opens any file: a further tab that becomes
// the current one, a password prompt for an encrypted one, an import copy.
void open_tab(app::App& app, const std::filesystem::path& path) {
    if (auto opened = app.open_path(path); !opened) error_line(path.string() + ": " + opened.error());
}

bool env_set(const char* name) {
    return std::getenv(name) != nullptr;
}

}  // namespace

void start_recovery(app::App& app, const Opts& opts) {
    // Any value of the variable, even an empty one, turns recovery off.
    if (opts.quit_after || env_set("QUOBRIX_NO_RECOVER")) return;
    std::optional<std::filesystem::path> excluded;
    if (opts.handoff) excluded = opts.handoff->snapshot;
    app.enable_recovery_excluding(tavrinel_core::profile::profile_dir() / tavrinel_core::profile::RECOVERY_FOLDER,
                                  std::move(excluded));
    app.recovery.autosave_interval_ms =
        app::recover::interval_of(settings::Settings::standard().autosave_minutes_set());
}

void apply_theme(app::App& app) {
    // A theme from the command line or the scene wins over the start centre's choice.
    if (!app.theme_choice) app.theme_choice = settings::Settings::standard().theme_choice();
}

void open_initial(app::App& app, const Opts& opts) {
    if (opts.template_text) {
        if (auto made = app.new_template(*opts.template_text); !made) {
            error_line("шаблон / template: " + made.error());
            // Started from the start centre, nobody reads the error output: the window says it.
            app.notices.push_back(made.error());
        }
        return;
    }
    if (opts.window) {
        for (const auto& path : opts.paths) {
            // A document already open in this window is brought forward, not opened twice.
            const auto canonical = app::opening::canonical_or_given(path);
            const auto same = std::find_if(app.docs.begin(), app.docs.end(),
                                           [&](const app::Doc& d) { return d.path && *d.path == canonical; });
            if (same != app.docs.end()) {
                app.active = static_cast<std::size_t>(same - app.docs.begin());
                continue;
            }
            open_tab(app, path);
        }
        if (app.docs.empty()) app.new_doc();
        if (!app.docs.empty()) app.active = app.docs.size() - 1;
        return;
    }
    // One empty document to start with; with files, the files alone.
    for (const auto& path : opts.paths) open_tab(app, path);
    if (app.docs.empty()) app.new_doc();
    if (!app.docs.empty()) app.active = app.docs.size() - 1;
}

std::expected<void, std::string> run_window(app::App& app, const Opts& opts, const tavrinel_platform::Config& config) {
    auto fonts = tavrinel_ui::text::Fonts::bundled();
    if (!fonts) return std::unexpected(std::string(FONTS_TEXT) + ": " + fonts.error());
    tavrinel_ui::text::enable_system_fonts(*fonts);

    const unsigned available = std::thread::hardware_concurrency();
    const std::size_t workers = kernel::Renderer::workers_for(available);
    auto slot = std::make_shared<BrokerSlot>();
    std::unique_ptr<kernel::Renderer> renderer;

    tavrinel_ui::host::Options options;
    options.quit_after_ms = opts.quit_after;
    const auto build = [&](tavrinel_platform::Window& window) -> std::unique_ptr<tavrinel_ui::host::Program> {
        const tavrinel_platform::Waker waker = window.waker();
        renderer = std::make_unique<kernel::Renderer>(workers, [waker] { waker.wake(); });
        if (!opts.quit_after && !env_set("QUOBRIX_NO_BROKER")) {
            // The window works without the broker; a failure is not retried.
            std::thread([slot, waker] {
                auto client = tavrinel_broker::client::connect_or_spawn("write", true, [waker] { waker.wake(); });
                {
                    const std::lock_guard hold(slot->lock);
                    if (client)
                        slot->client = std::move(*client);
                    else
                        slot->given_up = true;
                }
                waker.wake();
            }).detach();
        } else {
            slot->given_up = true;
        }
        return std::make_unique<Shell>(app, *renderer, opts, &window, slot);
    };
    auto ran = tavrinel_ui::host::run_window(config, *fonts, options, build);
    if (!ran) return std::unexpected(ran.error().text);
    return {};
}

int main(int argc, char** argv) {
    mallopt(M_MMAP_THRESHOLD, PICTURE_MMAP_THRESHOLD);
    tavrinel_ffi::sandbox::init();
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    auto parsed = parse_args(args);
    if (!parsed) {
        error_line(parsed.error());
        return 2;
    }
    Opts& opts = *parsed;
    if (!screenshot_mode::scene_name_valid(opts.scene)) {
        error_line(screenshot_mode::BAD_SCENE_TEXT);
        return 1;
    }
    if (opts.screenshot) {
        if (auto saved = screenshot(opts, *opts.screenshot); !saved) {
            error_line(saved.error());
            return 1;
        }
        return 0;
    }
    if (tavrinel_ui::host::frame_log_from_environment("tavrinel-write")) opts.frame_log = true;

    tavrinel_platform::Config config;
    config.title = WINDOW_TITLE;
    config.menus = menu::menus(WINDOW_TITLE);
    config.width = opts.width;
    config.height = opts.height;

    app::App app(kernel::version());
    start_recovery(app, opts);
    // Dictionaries load on their own thread; the first frame does not wait.
    const auto dictionaries = tavrinel_core::profile::profile_dir() / app::spell::DICTIONARIES_FOLDER;
    app.speller.configure({dictionaries}, dictionaries, true);
    // A tab moved here from another window; the other paths open after it.
    if (opts.window && opts.handoff)
        if (auto adopted = app.adopt_handoff(*opts.handoff); !adopted)
            error_line(app::recover::path_text(opts.handoff->snapshot) + ": " + adopted.error());
    open_initial(app, opts);
    // The first frame hands the file to the print program.
    if (opts.print) app.prepare_print();
    apply_window_scene(app, opts);
    apply_theme(app);

    if (auto ran = run_window(app, opts, config); !ran) {
        error_line(ran.error());
        return 1;
    }
    return 0;
}

}  // namespace tavrinel_write
