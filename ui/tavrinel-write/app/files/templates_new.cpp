/*
 * Creates untitled documents from a template request, a built-in template id or a template file
 * path. new_template sorts the three cases; requests and paths go on to
 * new_external_template_checked, while built-in bytes are written to a short-lived temporary file,
 * since the kernel opens documents by path. Both ways end in add_doc without a source path and
 * mark the new tab modified.
 */
#include "tavrinel-write/app/files/templates_new.h"

#include <unistd.h>

#include <atomic>
#include <variant>

#include "tavrinel-broker/template_request.h"
#include "tavrinel-core/temp_folder.h"
#include "tavrinel-file-platform/file_platform.h"
#include "tavrinel-unicode/utf.h"
#include "tavrinel-write/app/app.h"
#include "tavrinel-write/model/templates.h"

namespace tavrinel_write::app {

namespace templates_new {

namespace {
// Shared by the whole process, so two calls never try the same number, even from different
// threads.
std::atomic<std::uint64_t> attempts{0};
}  // namespace

// For pid 4242 and n 3 this gives "quobrix-write-template-4242-3.docx". The pid keeps running
// windows apart and n keeps the attempts of one window apart.
std::string temp_name(std::uint64_t pid, std::uint64_t n) {
    return "quobrix-write-template-" + std::to_string(pid) + "-" + std::to_string(n) + ".docx";
}

std::uint64_t next_attempt() {
    // Only reads the counter and reserves nothing; the number is taken by the increment in
    // new_template.
    return attempts.load();
}

std::optional<std::string_view> catalogue_title(std::string_view id) {
    const auto row = templates::row(id);
    if (!row) return std::nullopt;
    return row->title;
}

}  // namespace templates_new

std::expected<void, std::string> App::new_template(std::string_view text) {
    namespace tr = tavrinel_broker::template_request;
    namespace tn = templates_new;
    const tr::Decoded decoded = tr::decode(text);
    if (const auto* bad = std::get_if<tr::Malformed>(&decoded)) return std::unexpected(bad->text);
    // A request brings a digest for the kernel to check the file against; a bare path, below, goes
    // without one.
    if (const auto* request = std::get_if<tr::Request>(&decoded))
        return new_external_template_checked(request->path, request->digest);
    const auto title = tn::catalogue_title(text);
    // Text that is not in the catalogue is taken as a file path, so a mistyped id is reported as a
    // file that cannot be opened.
    if (!title) return new_external_template_checked(std::filesystem::path(std::string(text)), std::nullopt);
    const auto bytes = templates::bytes(text);
    if (!bytes) return std::unexpected(std::string(tn::NO_BYTES_TEXT) + std::string(text));

    // The user's own folder: in the shared one another account could take
    // the name first or plant a link under it.
    std::string where = template_folder;
    if (where.empty()) {
        auto made = tavrinel_core::temp_folder::private_folder();
        if (!made) return std::unexpected(made.error().text);
        where = *made;
    }
    std::optional<tavrinel_core::temp_folder::PrivateFile> file;
    const auto pid = static_cast<std::uint64_t>(::getpid());
    for (int i = 0; i < tn::MAX_TEMP_NAMES && !file; ++i) {
        // Only a name already in use moves on to the next number. Any other error, such as a full
        // disk, would recur, so it ends the call at once.
        auto made = tavrinel_core::temp_folder::create_named(where, tn::temp_name(pid, tn::attempts++));
        if (made) {
            file = std::move(*made);
        } else if (made.error().kind != tavrinel_file_platform::IoKind::AlreadyExists) {
            return std::unexpected(made.error().text);
        }
    }
    if (!file) return std::unexpected(std::string(tn::NO_TEMP_NAME_TEXT));
    const std::string_view data(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    // A failed write skips the flush and its error is kept. The file is closed before the kernel
    // opens it by name.
    auto written = tavrinel_file_platform::write_all(file->file, data);
    if (written) written = tavrinel_file_platform::flush(file->file);
    file->file.close();
    if (!written) {
        ::unlink(file->path.c_str());
        return std::unexpected(written.error().text);
    }
    auto opened = kernel::KernelDoc::open(file->path);
    ::unlink(file->path.c_str());
    if (!opened) return std::unexpected(opened.error().text);
    add_doc(std::string(*title), std::nullopt, std::move(*opened));
    // Relies on add_doc appending the new tab at the end of docs.
    docs.back().modified = true;
    return {};
}

std::expected<void, std::string> App::new_external_template_checked(
    const std::filesystem::path& given, const std::optional<std::array<std::uint8_t, 32>>& digest) {
    namespace tn = templates_new;
    // Tested first so that an empty argument gets its own message and is not resolved against the
    // working directory.
    if (given.empty()) return std::unexpected(std::string(tn::EMPTY_PATH_TEXT));
    std::error_code ec;
    const std::filesystem::path path = std::filesystem::absolute(given, ec);
    if (ec) return std::unexpected(ec.message());
    if (!tavrinel_unicode::utf::valid_utf8(path.native())) return std::unexpected(std::string(tn::NOT_UTF8_TEXT));
    auto opened = kernel::KernelDoc::open_template_checked(path, digest);
    if (!opened) return std::unexpected(opened.error().text);
    // Read before the document is moved into the tab below; afterwards *opened is a moved-from
    // object.
    const std::string warnings = opened->import_warnings();
    const std::filesystem::path name = path.filename();
    // The title keeps the extension: "/home/u/letter.docx" gives "letter.docx". A path ending in a
    // slash has no file name and gets the fallback.
    std::string title = !name.empty() && tavrinel_unicode::utf::valid_utf8(name.native())
                            ? name.native()
                            : std::string(tn::FALLBACK_TITLE);
    add_doc(title, std::nullopt, std::move(*opened));
    docs.back().modified = true;
    if (!warnings.empty()) show_import_notice(title, warnings);
    return {};
}

}  // namespace tavrinel_write::app
