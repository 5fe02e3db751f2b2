/*
 * Turns a path into an open tab, a password prompt or an entry queued for another program of the
 * suite. App::open_path resolves the path, asks the broker by extension who owns it, and otherwise
 * lets the kernel try it without a password. A protected file leaves just a prompt behind, and
 * submit_password later opens the same path with what was typed. The helpers in the opening
 * namespace supply titles, extensions and dialog folders, and recent_touch maintains the list that
 * the open dialog receives.
 */
#include "tavrinel-write/app/files/open.h"

#include <stdlib.h>

#include <algorithm>
#include <memory>

#include "tavrinel-base/ascii.h"
#include "tavrinel-broker/apps.h"
#include "tavrinel-ui/dialogs/filedialog.h"
#include "tavrinel-write/app/app.h"

namespace tavrinel_write::app {

namespace opening {

std::filesystem::path canonical_or_given(const std::filesystem::path& path) {
    // realpath allocates its result with malloc, hence free as the deleter. It fails for a path
    // that does not exist, and the caller then gets its own path back.
    const std::unique_ptr<char, decltype(&::free)> resolved(::realpath(path.c_str(), nullptr), &::free);
    if (!resolved) return path;
    return std::filesystem::path(resolved.get());
}

std::optional<std::string> name_text(const std::filesystem::path& path) {
    const std::filesystem::path name = path.filename();
    if (name.empty()) return std::nullopt;
    return tavrinel_ui::filedialog::lossy_utf8(name.native());
}

std::string title_of(const std::filesystem::path& path) {
    if (auto name = name_text(path)) return *name;
    return tavrinel_ui::filedialog::lossy_utf8(path.native());
}

std::string extension_of(const std::filesystem::path& path) {
    const std::string name = path.filename().native();
    const std::size_t dot = name.rfind('.');
    // The last dot decides: "a.tar.GZ" gives "gz", and ".profile" gives "profile", since a leading
    // dot counts like any other.
    if (name == ".." || dot == std::string::npos || dot + 1 == name.size()) return {};
    return tavrinel_base::ascii::to_lower(std::string_view(name).substr(dot + 1));
}

std::optional<std::filesystem::path> home_folder() {
    for (const char* name : {"HOME", "USERPROFILE"})
        if (const char* value = std::getenv(name)) return std::filesystem::path(value);
    return std::nullopt;
}

std::optional<std::filesystem::path> parent_folder(const std::filesystem::path& path) {
    // Just the empty path yields none: "report.docx" gives an empty folder and "/" gives "/".
    if (!path.has_filename() && !path.has_parent_path()) return std::nullopt;
    return path.parent_path();
}

}  // namespace opening

std::expected<void, std::string> App::open_path(const std::filesystem::path& given) {
    const std::filesystem::path path = opening::canonical_or_given(given);
    // By the name alone: a damaged file of this program's own kinds still
    // opens here and says what is wrong with it. Only a program of the suite
    // that exists takes it; a picture, say, still fails here with its reason.
    const auto owner = tavrinel_broker::by_extension(opening::extension_of(path));
    const auto kind = owner ? tavrinel_broker::app_from_id(*owner) : std::nullopt;
    if (kind && *kind != tavrinel_broker::AppKind::Write && tavrinel_broker::app_of(*kind).executable) {
        // Success here means queued for the other program: neither a tab nor a recent entry is
        // made.
        elsewhere_paths.push_back(path);
        return {};
    }
    auto outcome = kernel::KernelDoc::open_checked(path, std::nullopt);
    if (auto* failed = std::get_if<kernel::Failed>(&outcome)) return std::unexpected(std::move(failed->error.text));
    if (std::holds_alternative<kernel::NeedsPassword>(outcome)) {
        password_prompt.emplace(protect::OpenFile{path});
        return {};
    }
    kernel::KernelDoc document = std::move(std::get<kernel::Opened>(outcome).doc);
    std::string title = opening::title_of(path);
    // Both texts are read now because the document is moved into add_doc in either branch below.
    const std::string warnings = document.import_warnings();
    const std::string undrawn = document.undrawn_pictures();
    if (!warnings.empty()) {
        // A copy: a later save asks for a name instead of overwriting the source.
        const bool from_template = document.is_text_template();
        add_doc(title, std::nullopt, std::move(document));
        if (from_template) docs.back().modified = true;
        show_import_notice(title, warnings);
        for (std::string& line : history::picture_lines(undrawn)) export_confirm->lines.push_back(std::move(line));
    } else {
        if (!undrawn.empty()) show_picture_notice(title, undrawn);
        // The tab keeps its path in this branch. The title is moved away here, so the picture
        // notice has to come first.
        add_doc(std::move(title), path, std::move(document));
        compat_start(docs.back().serial, path, std::nullopt);
    }
    recent_touch(path);
    return {};
}

void App::open_file_dialog() {
    file_purpose = FilePurpose{FilePurpose::Kind::Open, 0};
    export_confirm.reset();
    pending_export.reset();
    std::optional<std::filesystem::path> start;
    // A tab with a file starts the dialog in that file's folder. Otherwise home is used only when
    // there are no recent files; with some, start stays empty and the dialog gets the recent list
    // alone.
    if (active && docs[*active].path) {
        start = opening::parent_folder(*docs[*active].path);
    } else if (recent.empty()) {
        start = opening::home_folder();
    }
    namespace fd = tavrinel_ui::filedialog;
    // Workbooks are listed too: the broker hands them to the spreadsheet.
    fd::Options options = fd::Options::open(
        std::string(opening::OPEN_TITLE), std::string(opening::APP_LETTER),
        fd::Filter::make(std::string(opening::OPEN_FILTER), {"docx", "kzx", "odt", "ott", "xlsx", "xlsm", "csv"}));
    file_dialog.emplace(std::move(options), std::move(start), recent);
}

// Erasing before inserting keeps a path in the list once, newest first. The argument must not
// refer to an element of recent, because the erase shifts the elements; open_path and
// submit_password pass their own copies.
void App::recent_touch(const std::filesystem::path& path) {
    // Byte for byte, component by component: this system's names keep their case.
    std::erase_if(recent, [&](const std::filesystem::path& p) { return p == path; });
    recent.insert(recent.begin(), path);
    broker_paths.push_back(path);
}

}  // namespace tavrinel_write::app
