/*
 * Brings the app to a named state by short scripts, and builds the fixed data that some of them
 * show. run() calls the function find() chose from the table, which acts on the app through the
 * headless driver: clicks by accessible name, keys, typed text, or direct changes to the app's
 * fields. Scripts whose page is filled by a background worker wait for its answer before they end.
 * The first failing step ends the script and its message goes up through run(). The scripts expect
 * a driver that has already drawn a frame, as clicks look names up in it.
 */
#include "tavrinel-hub/main/scenes/scenes.h"

#include "tavrinel-hub/bridge/workers/env_check/env_rows.h"

#include <array>
#include <filesystem>
#include <system_error>

#include "tavrinel-platform/keys.h"

namespace tavrinel_hub::scenes {

namespace {

using Result = std::expected<void, std::string>;
using tavrinel_ui::ui::Id;

Result click(Context& c, std::string_view name) {
    // The name has to equal the control's accessible name exactly, so a changed label in the
    // interface breaks the scene that clicks it.
    if (auto done = c.driver.click_named(name); !done) return std::unexpected(done.error());
    return {};
}

Result ctrl_f(Context& c) {
    c.driver.key('f', tavrinel_platform::Mods{.ctrl = true});
    return {};
}

// The rail's page switch, as its item would.
Result show_page(Context& c, app::Page page) {
    c.driver.app().page = page;
    // Without this frame the driver's nodes would still be those of the page before.
    c.driver.frame();
    return {};
}

Result plain(Context&) {
    return {};
}

Result menu(Context& c) {
    // The second document's row, from the last frame's hit areas.
    const Id row = Id::of("file").with(1);
    for (const auto& n : c.driver.nodes())
        if (n.id == row) {
            c.driver.right_click(n.rect.x + n.rect.w / 2, n.rect.y + n.rect.h / 2);
            return {};
        }
    return std::unexpected(std::string(NO_FILE_ROW_TEXT));
}

Result apps(Context& c) {
    return click(c, "Все программы");
}
Result help(Context& c) {
    return click(c, "Справка");
}
Result search(Context& c) {
    // Ctrl+F comes first so that the typed text has the search field to go to.
    ctrl_f(c);
    c.driver.type("план");
    return {};
}
// The preview column's answer for the selected row is in.
Result preview_ready(Context& c) {
    // Tested before any sleep, so with nothing pending the wait ends without drawing.
    return c.driver.wait_for([](const app::App& a) { return !a.previews->pending(); });
}
Result pinned(Context& c) {
    if (auto done = show_page(c, app::Page::Pinned); !done) return done;
    return preview_ready(c);
}
Result recent(Context& c) {
    if (auto done = click(c, "Недавние"); !done) return done;
    return preview_ready(c);
}
Result create(Context& c) {
    return click(c, "Создать");
}

Result folder(Context& c) {
    std::error_code ignored;
    // The error is dropped: the folder may be there already, and if it cannot be made the scene
    // goes on without it.
    std::filesystem::create_directory(c.demo.documents / demo::ARCHIVE, ignored);
    // The folder is entered before the page is opened, so the page comes up on the demo documents.
    c.driver.app().enter_folder(c.demo.documents);
    if (auto done = click(c, "Папка"); !done) return done;
    const auto listed = [](const app::App& a) {
        // The view may not exist yet on the first turns, so the pointer is tested before it is
        // used.
        return a.folder_view && a.folder_view->loaded() && !a.folder_view->in_flight();
    };
    if (auto waited = c.driver.wait_for(listed); !waited) return waited;
    // Pressed only after the listing is in, when there are rows to move to; key() draws the
    // result.
    c.driver.key(tavrinel_platform::key::Down);
    return {};
}

Result content(Context& c) {
    ctrl_f(c);
    c.driver.type("аренда");
    // Every listed document examined: the matches by content are in.
    return c.driver.wait_for([](const app::App& a) {
        // The query test guards the start: a view that has not taken the query yet may have
        // nothing pending or deferred, and the two counts alone would end the wait too early.
        return !a.content->query().empty() && a.content->pending_count() == 0 && a.content->deferred() == 0;
    });
}

// The demonstration's updater, checked and offering its release.
Result updates(Context& c) {
    // A reference to the app's own updater, so the assignment replaces it in place and the check
    // below runs on the new one.
    auto& u = c.driver.app().updater;
    u = updates::Updater::demo();
    u.check(c.driver.now());
    // The check was stamped with the driver's time; moving the clock by the check's length lets
    // the frame in show_page() find it finished, with no real waiting.
    c.driver.advance(updates::Demo::CHECK_MS);
    return show_page(c, app::Page::Updates);
}

Result updates_idle(Context& c) {
    // No check is started here, so the page shows the demonstration updater as it is first made.
    c.driver.app().updater = updates::Updater::demo();
    return show_page(c, app::Page::Updates);
}

Result current(Context& c) {
    // Filled before the click, so the list is there when the page asks the launcher for it. With
    // no list given the scene only opens the page.
    if (c.live != nullptr) {
        *c.live = {
            app::LiveDocument{"demo:1", "write-window", "write:demo:1", "write", "Отчёт за III квартал.docx",
                              "/Документы/Отчёт за III квартал.docx", true, true, 2},
            app::LiveDocument{"demo:2", "vizaza-window", "vizaza:demo:2", "vizaza", "Бюджет проекта.xlsx",
                              "/Документы/Бюджет проекта.xlsx", false, true, 1},
        };
    }
    return click(c, "Текущие");
}

Result notices(Context& c) {
    if (auto done = click(c, "Параметры"); !done) return done;
    return click(c, "Сторонние компоненты и лицензии");
}

Result welcome(Context& c) {
    c.driver.app().settings = settings::Settings::load(std::nullopt);
    c.driver.frame();
    return {};
}

Result welcome_files(Context& c) {
    if (auto done = welcome(c); !done) return done;
    c.driver.app().welcome = 2;
    c.driver.frame();
    return {};
}

Result settings_page(Context& c) {
    return click(c, "Параметры");
}
Result templates(Context& c) {
    if (auto done = click(c, "Шаблоны"); !done) return done;
    // The picture is of the scanned catalogue, not of its loading line.
    auto waited = c.driver.wait_for([](const app::App& a) {
        const auto& v = a.gallery.view;
        // A failed or unavailable catalogue also ends the wait, since its page has settled too;
        // otherwise such a scene would run to the 90 s limit and fail.
        return a.gallery.unavailable || (v.active() && !v.in_flight() && (v.loaded() || v.failed()));
    });
    if (waited) c.driver.frame();
    return waited;
}

// The dialog over the settings page with the fixed report.
Result env_check(Context& c) {
    if (auto done = click(c, "Параметры"); !done) return done;
    // The report is put in before the click, so the dialog opens over it.
    c.driver.app().env_check.show(env_check_report());
    return click(c, "Проверка среды");
}

// The dialog over the settings page with the fixed package previewed.
Result support(Context& c) {
    if (auto done = click(c, "Параметры"); !done) return done;
    auto& a = c.driver.app();
    // The snapshot and the path are set first for the same reason: the click draws the dialog from
    // them.
    a.support_view_for_dialog().show(support_snapshot());
    a.support_path = SUPPORT_SCENE_PATH;
    return click(c, "Локальный диагностический пакет");
}

// The empty name has to stay first: find() falls back to the first entry for a name it does not
// know. Names must differ, as the first match wins, and the array size changes with each added
// scene.
constexpr std::array<Scene, 20> SCENES = {{
    {"", &plain},
    {"menu", &menu},
    {"apps", &apps},
    {"help", &help},
    {"search", &search},
    {"pinned", &pinned},
    {"recent", &recent},
    {"create", &create},
    {"folder", &folder},
    {"content", &content},
    {"updates", &updates},
    {"updates-idle", &updates_idle},
    {"current", &current},
    {"notices", &notices},
    {"welcome", &welcome},
    {"welcome-files", &welcome_files},
    {"settings", &settings_page},
    {"templates", &templates},
    {"env-check", &env_check},
    {"support", &support},
}};

}  // namespace

// Fixed findings, so the picture is the same on every machine.
env_check::Report env_check_report() {
    // The system, fonts, dictionaries and feed answer from constants, so run_all() gives the same
    // rows for them wherever the picture is taken.
    env_check::Probes probes;
    probes.system = [] { return env_check::System{"6.1.0-18-amd64", "x86_64", "Debian GNU/Linux 12 (bookworm)"}; };
    probes.broken_fonts = [] { return std::size_t{0}; };
    probes.xdg_mime = "/nonexistent/xdg-mime";
    probes.dictionaries = [] { return std::optional<std::filesystem::path>(); };
    probes.feed = [] {
        return env_check::FeedResult(std::unexpected(tavrinel_net::updater::io_error("no update feed")));
    };
    env_check::Request q;
    q.present = true;
    q.backend = "X11";
    q.scale = 1;
    q.width = 1440;
    q.height = 900;
    q.a11y_total = 120;
    // With 120 elements in all, 118 named leaves two without a name.
    q.a11y_named = 118;
    // A folder nobody can make: the profile row fails the same way everywhere.
    q.profile = "/proc/quobrix-env-check";
    env_check::Report report;
    report.rows = env_check::run_all(q, probes);
    report.os = env_check::os_text(probes.system());
    // A constant in place of a measured time, which would differ from run to run.
    report.duration_ms = 1234;
    report.saved = "env-linux-5f3c2a91d0b4.json";
    return report;
}

diagnostics::Snapshot support_snapshot() {
    namespace info = tavrinel_platform::support_info::schema;
    diagnostics::Snapshot s;
    // A digest of no program: the picture is the same build after build.
    s.hub_collector_binary_sha256 = "5f3c2a91d0b4e6f7a8b9c0d1e2f3a4b5c6d7e8f90123456789abcdef01234567";
    s.events = {0, 1, 3};
    s.runtime.collector_target = info::TARGET_X86_64_LINUX;
    s.runtime.compiler_channel = info::CHANNEL_STABLE;
    s.runtime.compiler_release = info::Release{12, 2, 0};
    s.runtime.os_version_kind = info::OS_LINUX_KERNEL;
    s.runtime.os_version = info::Release{6, 1, 0};
    s.packaging_claim = diagnostics::PackagingClaim::MatchingUnsigned;
    s.build_claim = diagnostics::BuildClaim{"0.9.4", "3e1d0c5b7a9f2e4d6c8b0a1f3e5d7c9b2a4f6e8d",
                                            "9c8b7a6f5e4d3c2b1a0f9e8d7c6b5a4f3e2d1c0b9a8f7e6d5c4b3a2f1e0d9c8b",
                                            "x86_64-unknown-linux-gnu"};
    return s;
}

std::span<const Scene> all() {
    return SCENES;
}

const Scene& find(std::string_view name) {
    for (const Scene& s : SCENES)
        if (s.name == name) return s;
    return SCENES[0];
}

Result run(const Scene& scene, Context& context) {
    // A script may end without drawing, as plain() does, or on a wait that held at once. The frame
    // after it makes the picture show the state the script ended in.
    if (auto done = scene.run(context); !done) return done;
    context.driver.frame();
    return {};
}

}  // namespace tavrinel_hub::scenes
