/*
 * Starts editor programs as child processes and turns each outcome into a journal event, a notice
 * and an entry among the recents. Files from folder rows, drops and the file dialog meet in
 * App::open, which hands them to the launcher. A launcher that is not async has settled the matter
 * when launch returns; an async one reports later through App::apply, which does the bookkeeping
 * open left out. Folders go through enter_folder instead, which resets the folder page's state
 * before it starts the listing.
 */
#include "tavrinel-hub/app/launch.h"

#include <sys/stat.h>

#include <string>
#include <utility>

#include "tavrinel-broker/apps.h"
#include "tavrinel-broker/process.h"
#include "tavrinel-hub/app/app.h"
#include "tavrinel-hub/model/recent.h"

namespace tavrinel_hub::app {

namespace {

namespace broker = tavrinel_broker;
using diagnostics::Event;

constexpr std::string_view PROGRAM_PREFIX = "tavrinel-";

// launch reads app.executable without a check once this has passed, so a kind added here must have
// an executable in the broker's table.
bool launchable(std::uint8_t kind) {
    return kind == static_cast<std::uint8_t>(broker::AppKind::Write) ||
           kind == static_cast<std::uint8_t>(broker::AppKind::Vizaza);
}

std::optional<std::uint8_t> kind_of(const std::filesystem::path& path) {
    const auto kind = broker::kind_from_path(path.native());
    if (!kind) return std::nullopt;
    return static_cast<std::uint8_t>(*kind);
}

}  // namespace

std::string product_label(std::uint8_t kind) {
    // The raw number is compared with the table size before the cast, so a kind outside the table
    // gives the bare name and never reaches app_of.
    if (kind >= broker::APPS.size()) return "Quobrix";
    return "Quobrix " + std::string(broker::app_of(static_cast<broker::AppKind>(kind)).name);
}

std::string document_label(std::uint8_t kind, const std::optional<std::filesystem::path>& path) {
    // A path such as "/" or "docs/" has an empty last part and falls through to the product label.
    // File names are bytes that need not be valid text, hence lossy_text.
    if (path && !path->filename().empty()) return recents::lossy_text(path->filename().native());
    return product_label(kind);
}

ProfileLauncher::ProfileLauncher(std::filesystem::path profile, std::filesystem::path programs)
    : profile_(std::move(profile)), programs_(std::move(programs)) {}

ProfileLauncher ProfileLauncher::for_profile(std::filesystem::path profile) {
    return ProfileLauncher(std::move(profile), broker::process::executable_dir());
}

std::expected<void, std::string> ProfileLauncher::launch(std::uint8_t kind,
                                                         const std::optional<std::filesystem::path>& path,
                                                         const std::optional<std::string>& template_request) {
    if (programs_.empty()) return std::unexpected(std::string(TEXT_NO_APP_FOLDER));
    // This must come before the executable is read below.
    if (!launchable(kind)) return std::unexpected(product_label(kind) + " выйдет в следующих версиях");
    const broker::App& app = broker::app_of(static_cast<broker::AppKind>(kind));
    std::string role(*app.executable);
    // An executable called "tavrinel-x" gives the role "x"; a name without the prefix is used
    // whole.
    if (role.starts_with(PROGRAM_PREFIX)) role.erase(0, PROGRAM_PREFIX.size());

    broker::process::Command command;
    command.executable = broker::app_executable(programs_, role);
    command.environment.emplace_back(PROFILE_VARIABLE, profile_.native());
    if (path) {
        // Absolute, so a name like "-x" or "a.docx" never reads as an option
        // or against the editor's own working folder.
        std::error_code ec;
        // From the working folder /home/u, "-x" becomes "/home/u/-x". The file need not exist for
        // this, and a failure comes back in ec rather than as an exception.
        std::filesystem::path absolute = std::filesystem::absolute(*path, ec);
        if (ec) return std::unexpected(recents::lossy_text(path->native()) + ": " + ec.message());
        command.arguments.push_back(absolute.native());
    }
    if (template_request) {
        // The option and its value are two separate arguments, so the value needs no quoting.
        command.arguments.emplace_back("--template");
        command.arguments.push_back(*template_request);
    }
    auto child = broker::process::spawn(command, profile_, role);
    if (!child) return std::unexpected(recents::lossy_text(command.executable.native()) + ": " + child.error().text);
    return {};
}

// A refused launch leaves the recents alone. The launcher's own error text becomes the notice.
void App::open(std::uint8_t kind, const std::optional<std::filesystem::path>& path, std::uint64_t now) {
    auto launched = launcher->launch(kind, path, std::nullopt);
    if (!launched) {
        diagnostics.journal.record(Event::LaunchFailed);
        set_notice(std::move(launched.error()), now);
        return;
    }
    // For an async launcher the request is merely queued here. Its journal event and recents entry
    // wait for event::Opened in apply; adding them here as well would record one launch twice.
    const bool queued = launcher->is_async();
    if (!queued) {
        diagnostics.journal.record(Event::LaunchAccepted);
        if (path) recents->add(*path);
    }
    set_notice(std::string(queued ? TEXT_REQUESTED : TEXT_OPENING) + ": " + document_label(kind, path), now);
}

// The old folder's selection, search text and row menu must not carry over: a leftover query would
// filter the new listing. The listing is activated last because it reads folder_path. The page is
// not switched here, so a caller on another page sets it first.
void App::enter_folder(const std::filesystem::path& folder) {
    folder_path = folder;
    folder_selected = 0;
    query.clear();
    search_focused = false;
    row_menu.reset();
    activate_folder_view();
}

void App::open_entry(const folder::Entry& entry, std::uint64_t now) {
    // FOLDER shares the field that otherwise holds an application kind, so it has to be sorted out
    // before open takes the number for a kind.
    if (entry.app == folder::Entry::FOLDER)
        enter_folder(entry.path);
    else
        open(entry.app, entry.path, now);
}

void App::reveal(const std::filesystem::path& path, std::uint64_t now) {
    if (auto shown = launcher->reveal(path); !shown) set_notice(TEXT_REVEAL_FAILED + shown.error(), now);
}

void App::open_dropped(const std::filesystem::path& path, std::uint64_t now) {
    // lstat: a link to a folder is a file here, as the system's own drop is.
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        // Set before enter_folder, since activate_folder_view starts a listing just for the folder
        // page and otherwise stops the view.
        page = Page::Folder;
        enter_folder(path);
        return;
    }
    const auto kind = kind_of(path);
    // A path that lstat cannot read still gets here and is judged by kind_of. Kinds that cannot be
    // launched end in the general notice below, whereas open_picked passes them on and shows
    // launch's own refusal.
    if (kind && launchable(*kind)) {
        open(*kind, path, now);
        return;
    }
    set_notice(std::string(TEXT_UNSUPPORTED) + ": " + recents::lossy_text(path.filename().native()), now);
}

void App::open_file_dialog() {
    namespace fd = tavrinel_ui::filedialog;
    const std::vector<std::string> extensions = {"docx", "doc", "odt", "rtf", "kzx",  "txt", "xlsx", "xls",
                                                 "ods",  "csv", "tsv", "kvx", "pptx", "odp", "pdf"};
    fd::Options options =
        fd::Options::open("Открыть файл", "Q", fd::Filter::make("Документы, книги и презентации", extensions));
    std::optional<std::filesystem::path> start;
    // A stored docs_dir wins, then the first usual folder; with neither, the dialog gets no
    // starting folder.
    if (auto it = settings.values().find("docs_dir"); it != settings.values().end()) {
        start = std::filesystem::path(it->second);
    } else if (auto dirs = recents::usual_dirs(); !dirs.empty()) {
        start = dirs.front();
    }
    std::vector<std::filesystem::path> recent;
    for (const recents::Recent& r : recents->list()) recent.push_back(r.path);
    row_menu.reset();
    file_dialog.emplace(std::move(options), std::move(start), std::move(recent));
}

void App::open_picked(const std::filesystem::path& path, std::uint64_t now) {
    const auto kind = kind_of(path);
    if (!kind) {
        set_notice(TEXT_UNSUPPORTED, now);
        return;
    }
    open(*kind, path, now);
}

// live_changed is set and never cleared here, so one flag can gather a whole run of events if the
// caller starts it at false.
void App::apply(const LauncherEvent& event, std::uint64_t now, bool& live_changed) {
    struct Visitor {
        App& app;
        std::uint64_t now;
        bool& live_changed;
        void operator()(const event::Opened& e) const {
            app.diagnostics.journal.record(Event::LaunchAccepted);
            if (e.path) app.recents->add(*e.path);
            app.set_notice(std::string(TEXT_OPENING) + ": " + document_label(e.kind, e.path), now);
        }
        void operator()(const event::Live& e) const {
            // The report replaces the list as a whole. live_known then lets the Current page show
            // a count, even when that count is zero.
            app.live = e.documents;
            app.live_known = true;
        }
        void operator()(const event::FocusFailed& e) const {
            app.diagnostics.journal.record(Event::FocusFailed);
            // The same removal current_page makes when focusing fails at once; here the refusal
            // arrived later.
            std::erase_if(app.live, [&](const LiveDocument& d) { return d.document_id == e.document_id; });
        }
        void operator()(const event::LiveChanged&) const { live_changed = true; }
        void operator()(const event::Failed& e) const {
            app.diagnostics.journal.record(Event::LaunchFailed);
            app.set_notice(e.message, now);
        }
        void operator()(const event::Focused&) const {
            app.diagnostics.journal.record(Event::FocusAccepted);
            app.set_notice(TEXT_FOCUSED, now);
        }
    };
    std::visit(Visitor{*this, now, live_changed}, event);
}

}  // namespace tavrinel_hub::app
