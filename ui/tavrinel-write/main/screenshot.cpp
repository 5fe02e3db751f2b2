#include "tavrinel-write/main/screenshot.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "tavrinel-core/profile.h"
#include "tavrinel-core/temp_folder.h"
#include "tavrinel-ui/host/picture_file.h"
#include "tavrinel-ui/text/system_fonts.h"
#include "tavrinel-unicode/utf.h"
#include "tavrinel-write/main/headless.h"
#include "tavrinel-write/main/scenes/scenes.h"
#include "tavrinel-write/main/start.h"

namespace tavrinel_write {

namespace screenshot_mode {

namespace {

// The profile of one run: a fresh folder in the user's own temporary
// folder, the environment pointed at it while the picture is made, and both
// put back (the folder removed) at the end. Without a home folder the file
// dialogs open on their empty recent view, so no file of the user's shows
// and nothing in the picture depends on the machine.
class SceneProfile {
  public:
    static std::expected<SceneProfile, std::string> make() {
        auto base = tavrinel_core::temp_folder::private_folder();
        if (!base) return std::unexpected(std::string(PROFILE_TEXT) + base.error().text);
        std::string pattern = *base + "/scene-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr)
            return std::unexpected(std::string(PROFILE_TEXT) + std::strerror(errno));
        return SceneProfile(std::filesystem::path(pattern));
    }
    SceneProfile(SceneProfile&& other) noexcept : dir_(std::move(other.dir_)), saved_(std::move(other.saved_)) {
        other.dir_.clear();
    }
    SceneProfile& operator=(SceneProfile&&) = delete;
    ~SceneProfile() {
        if (dir_.empty()) return;
        for (const auto& [name, value] : saved_) {
            if (value)
                ::setenv(name, value->c_str(), 1);
            else
                ::unsetenv(name);
        }
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }

  private:
    explicit SceneProfile(std::filesystem::path dir) : dir_(std::move(dir)) {
        for (const char* name : VARIABLES) {
            const char* value = std::getenv(name);
            saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
        }
        const std::filesystem::path profile = dir_ / "profile", config = dir_ / "config";
        std::error_code ignored;
        std::filesystem::create_directory(profile, ignored);
        std::filesystem::create_directory(config, ignored);
        ::setenv("QUOBRIX_PROFILE", profile.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        ::unsetenv("HOME");
        ::unsetenv("USERPROFILE");
    }

    static constexpr const char* VARIABLES[] = {"QUOBRIX_PROFILE", "XDG_CONFIG_HOME", "HOME", "USERPROFILE"};
    std::filesystem::path dir_;
    std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

}  // namespace

bool scene_name_valid(std::string_view name) {
    if (name.size() > MAX_SCENE_NAME || !tavrinel_unicode::utf::valid_utf8(name)) return false;
    for (const char c : name)
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
    return true;
}

std::expected<Picture, std::string> render(const Opts& opts) {
    if (!scene_name_valid(opts.scene)) return std::unexpected(std::string(BAD_SCENE_TEXT));
    // The profile is in place before the App exists and outlives it.
    auto profile = SceneProfile::make();
    if (!profile) return std::unexpected(profile.error());
    auto made = headless::Headless::create(opts.width, opts.height, opts.scale);
    if (!made) return std::unexpected(made.error());
    headless::Headless& h = **made;
    // The driver's clock moves only when a scene waits, so an animation
    // would be caught at its start: a still picture shows where it ends.
    h.set_reduced_motion(true);
    if (opts.system_fonts) h.fonts().enable_system_fallback(tavrinel_ui::text::system_font_dirs());
    app::App& app = h.app();
    app.title_inset = opts.inset.value_or(DEFAULT_INSET);
    const scenes::Scene* scene = scenes::find(opts.scene);
    // As start-up does, from the scene's fresh profile and then the installed
    // folder ("TAVRINEL_DICTIONARIES" first), so no word the user added shows.
    app.speller.live = scene != nullptr && scene->checks_spelling;
    if (app.speller.live) {
        const auto dictionaries = tavrinel_core::profile::profile_dir() / app::spell::DICTIONARIES_FOLDER;
        app.speller.configure({dictionaries}, dictionaries, true);
    }
    // The scenes' pictures were drawn with two empty tabs before the files;
    // they keep them, so they stay comparable with their references.
    const bool two_empty = !opts.template_text && !opts.window;
    if (two_empty) {
        app.new_doc();
        app.new_doc();
    }
    open_initial(app, opts);
    if (two_empty && app.docs.size() == 2) app.active = 0;
    if (scene != nullptr && scene->needs_docx &&
        (!app.active || *app.active >= app.docs.size() || !app.compat_record(app.docs[*app.active].serial)))
        return std::unexpected(std::string(scenes::NEEDS_DOCX_TEXT) + opts.scene);
    apply_scene(app, opts);
    h.frame();
    if (scene != nullptr && scene->steps != nullptr) scene->steps(h);
    h.frame();

    Picture out;
    out.png = h.png();
    if (const auto* canvas = h.canvas()) {
        out.width = canvas->width();
        out.height = canvas->height();
    }
    out.nodes = h.interaction().access_nodes();
    for (const auto& entry : h.renderer().errors()) out.kernel_errors.push_back(entry);
    return out;
}

}  // namespace screenshot_mode

std::expected<void, std::string> screenshot(const Opts& opts, const std::filesystem::path& path) {
    auto picture = screenshot_mode::render(opts);
    if (!picture) return std::unexpected(picture.error());
    if (auto written = tavrinel_ui::host::write_picture(path, picture->png); !written) return written;
    for (const auto& entry : picture->kernel_errors)
        std::fprintf(stderr, "%s%s\n", screenshot_mode::KERNEL_PREFIX, entry.c_str());
    std::printf("%s%s (%ux%u)\n", screenshot_mode::SAVED_PREFIX, tavrinel_ui::host::shown_path(path).c_str(),
                picture->width, picture->height);
    std::fflush(stdout);
    return {};
}

void apply_scene(app::App& app, const Opts& opts) {
    app.theme_choice = opts.theme;
    if (opts.tab) {
        app.ribbon_tab = *opts.tab;
        app.named_tab = opts.tab;
    }
    if (const scenes::Scene* scene = scenes::find(opts.scene); scene != nullptr && scene->state != nullptr)
        scene->state(app);
}

void apply_window_scene(app::App& app, const Opts& opts) {
    apply_scene(app, opts);
    if (const scenes::Scene* scene = scenes::find(opts.scene); scene != nullptr && scene->window_state != nullptr)
        scene->window_state(app);
}

}  // namespace tavrinel_write
