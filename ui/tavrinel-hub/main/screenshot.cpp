/*
 * Takes one picture of the app in a chosen scene. shoot() builds the demo profile, makes an app
 * over in-memory recents and a launcher that starts nothing, hands it to the headless driver, runs
 * the scene and copies out pixels, size and nodes. screenshot() wraps it with a private folder and
 * the file write, and prints its line only once the file is written. An error at any stage comes
 * back as text.
 */
#include "tavrinel-hub/main/screenshot.h"

#include <cstdio>
#include <memory>

#include "tavrinel-core/temp_folder.h"
#include "tavrinel-hub/main/demo.h"
#include "tavrinel-hub/main/headless.h"
#include "tavrinel-hub/main/memory_recents.h"
#include "tavrinel-hub/main/recording_launcher.h"
#include "tavrinel-hub/main/scenes/scenes.h"
#include "tavrinel-ui/host/picture_file.h"

namespace tavrinel_hub {

std::expected<Shot, std::string> shoot(const Opts& opts, const std::filesystem::path& private_folder,
                                       const std::filesystem::path& executable) {
    auto made = demo::build(private_folder);
    if (!made) return std::unexpected(made.error());
    const demo::Demo& d = *made;

    auto launcher = std::make_unique<app::RecordingLauncher>();
    // Taken before the launcher is moved into the app. It is good only while the driver keeps that
    // app, which here lasts to the end of the function.
    app::RecordingLauncher* recording = launcher.get();
    app::App a = app::App::create_for(std::make_unique<recents::MemoryRecents>(d.recent), std::move(launcher),
                                      executable.empty() ? app::own_executable() : executable, demo::pinned_time());
    // The tip and the clock are fixed so that the picture does not vary with the moment it is
    // taken.
    a.tip = 0;
    a.fixed_clock = static_cast<std::uint64_t>(demo::pinned_time());
    a.title_inset = app::TITLE_INSET;
    if (opts.theme) a.theme_override = static_cast<app::Theme>(*opts.theme);
    auto driver = headless::Headless::create(std::move(a), opts.size.width, opts.size.height, opts.scale);
    if (!driver) return std::unexpected(driver.error());
    headless::Headless& h = **driver;
    // The scene's first click looks its name up among the nodes of this frame.
    h.frame();

    scenes::Context context{h, d, &recording->live};
    if (auto ran = scenes::run(scenes::find(opts.scene), context); !ran) return std::unexpected(ran.error());
    Shot shot;
    shot.png = h.png();
    const auto* canvas = h.host().canvas();
    // With no canvas the size is reported as 0 by 0.
    shot.width = canvas ? canvas->width() : 0;
    shot.height = canvas ? canvas->height() : 0;
    shot.nodes = h.nodes();
    return shot;
}

std::expected<void, std::string> screenshot(const Opts& opts, const std::filesystem::path& file) {
    auto folder = tavrinel_core::temp_folder::private_folder();
    if (!folder) return std::unexpected(folder.error().text);
    auto shot = shoot(opts, *folder);
    if (!shot) return std::unexpected(shot.error());
    if (auto written = tavrinel_ui::host::write_picture(file, shot->png); !written)
        return std::unexpected(written.error());
    std::printf("screenshot saved: %s (%ux%u)\n", tavrinel_ui::host::shown_path(file).c_str(), shot->width,
                shot->height);
    std::fflush(stdout);
    return {};
}

}  // namespace tavrinel_hub
