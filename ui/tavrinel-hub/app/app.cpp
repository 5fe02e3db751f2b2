/*
 * Assembles the start centre's state and answers its questions about the tip, the theme and
 * closing. create gathers the program's path and the clock and passes them to create_for, which
 * derives each worker's command from that one path and a switch, then hands the commands to the
 * views, caches and fields that use them. set_waker later spreads one waker over the parts that
 * exist, and request_close weighs the work still pending in settings, recovery and the dictionary.
 */
#include "tavrinel-hub/app/app.h"
#include "tavrinel-hub/model/rows.h"

#include <utility>

#include "tavrinel-hub/bridge/workers/process/worker_command.h"

namespace tavrinel_hub::app {

namespace {

// A view whose worker command cannot be formed keeps its text and no worker.
std::optional<std::string> unavailable_unless(const std::filesystem::path& executable, std::string_view worker_switch,
                                              const char* text) {
    if (content_worker::WorkerCommand::for_executable(executable, worker_switch)) return std::nullopt;
    return std::string(text);
}

std::optional<content_worker::WorkerCommand> command_for(const std::filesystem::path& executable,
                                                         std::string_view worker_switch) {
    auto made = content_worker::WorkerCommand::for_executable(executable, worker_switch);
    return made ? std::optional(std::move(*made)) : std::nullopt;
}

// Covers only settings without a store; when there is one, close_blocked asks the store itself.
bool unsaved_settings(const settings::Settings& s) {
    return s.store() == nullptr && s.has_pending();
}

}  // namespace

std::uint64_t tip_index(std::int64_t unix_seconds) {
    if (unix_seconds < 0) return 0;
    // The tip turns over at local midnight, as the user's day does.
    const std::int64_t day = rows::local_day(static_cast<std::uint64_t>(unix_seconds));
    // A negative day would turn into a huge number in the unsigned cast, so it gives the first tip
    // instead. If TIP_COUNT were 10, day 20,003 would show tip 3.
    return day < 0 ? 0 : static_cast<std::uint64_t>(day) % TIP_COUNT;
}

// The error code overload keeps a failed lookup from throwing; the link itself is then the
// fallback path.
std::filesystem::path own_executable() {
    std::error_code ec;
    auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path("/proc/self/exe") : self;
}

App App::create(std::unique_ptr<recents::Recents> recents, std::unique_ptr<Launcher> launcher) {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    // The link's own name is "exe": the workers are found by the program's.
    return create_for(std::move(recents), std::move(launcher), own_executable(),
                      std::chrono::duration_cast<std::chrono::seconds>(now).count());
}

// Takes the path and time as arguments, so the worker commands and the tip don't depend on the
// running process or its clock.
App App::create_for(std::unique_ptr<recents::Recents> recents, std::unique_ptr<Launcher> launcher,
                    const std::filesystem::path& executable, std::int64_t unix_seconds) {
    App app;
    app.recents = std::move(recents);
    app.launcher = std::move(launcher);
    app.tip = tip_index(unix_seconds);
    // The text and the command come from the same path and switch, so the gallery gets either a
    // command or the text explaining its absence.
    app.gallery.unavailable = unavailable_unless(executable, "--template-catalog-worker", TEXT_CATALOG_UNAVAILABLE);
    app.gallery.command = command_for(executable, "--template-catalog-worker");
    app.gallery.pictures = std::make_unique<preview::Shelf>(command_for(executable, "--preview-worker"));
    app.folder_command = command_for(executable, "--folder-worker");
    app.recovery_command = command_for(executable, "--recovery-worker");
    auto env_command = command_for(executable, env_check::WORKER_SWITCH);
    // The deadline has to be set before the command is moved into the view on the next line.
    if (env_command) env_command->deadline = env_check::CHECK_DEADLINE;
    app.env_check = EnvView(std::move(env_command));
    app.dictionary_command = command_for(executable, "--dictionary-worker");
    app.support_command = command_for(executable, "--diagnostics-worker");
    // Hashing the program on a loaded machine may take seconds.
    if (app.support_command) app.support_command->deadline = diagnostics_worker::DEADLINE;
    // Neither starts a thread before its first job; without a command each
    // says so in its own texts.
    app.previews = std::make_unique<preview::Cache>(command_for(executable, "--preview-worker"));
    app.content = std::make_unique<content_index::ContentIndex>(command_for(executable, "--content-worker"));
    return app;
}

// An override wins over the setting, and an explicit setting wins over the desktop. Only the
// System choice leaves the switch and follows system_dark.
Theme App::theme() const {
    if (theme_override) return *theme_override;
    switch (settings.theme()) {
        case settings::ThemeChoice::Light:
            return Theme::Light;
        case settings::ThemeChoice::Dark:
            return Theme::Dark;
        case settings::ThemeChoice::HighContrast:
            return Theme::HighContrast;
        case settings::ThemeChoice::System:
            break;
    }
    return system_dark ? Theme::Dark : Theme::Light;
}

// True while something still waits to be written: settings with or without a store, queued
// recovery work or queued dictionary work. A dictionary view that was never opened counts as
// having an empty queue.
bool App::close_blocked() const {
    if (unsaved_settings(settings)) return true;
    const bool store_pending = settings.store() != nullptr && settings.store()->has_pending();
    return store_pending || recovery_queued() || dictionary_queued();
}

bool App::dictionary_queued() const {
    return dictionary_view && !dictionary_view->queue().empty();
}

bool App::dictionary_held() const {
    return dictionary_view && dictionary_view->held();
}

// Returns true when the program may close now. Pending support work turns the request into a
// cancel: the support view is shown, close_pending keeps its old value, and closing needs another
// request. Otherwise close_pending remembers that a close was asked for and is still blocked.
bool App::request_close() {
    if (support_view && support_view->pending()) {
        support_view->cancel();
        support_open = true;
        return false;
    }
    close_pending = close_blocked();
    return !close_pending;
}

// Needs an App from create_for, since previews and content are used without a null check. The
// optional views are tested because they may not exist yet; one made after this call gets nothing
// from it, though the waker stays stored in the App.
void App::set_waker(Waker w) {
    waker = w;
    previews->set_waker(w);
    content->set_waker(w);
    if (folder_view) folder_view->set_waker(w);
    if (dictionary_view) dictionary_view->set_waker(w);
    if (recovery_view) recovery_view->set_waker(w);
    updater.set_waker(w);
    if (support_view) support_view->set_waker(w);
    env_check.set_waker(w);
    gallery.set_waker(w);
}

// A new notice replaces the current one and restarts its time. The caller's now must be in the
// same unit and on the same clock as whatever is later compared with notice_until.
void App::set_notice(std::string text, std::uint64_t now) {
    notice = std::move(text);
    notice_until = now + NOTICE_MS;
}

}  // namespace tavrinel_hub::app
