/*
 * Turns the bytes of a package into a staging folder of flushed files, plus the lists that
 * install_on_exit() records. The inventory inside the archive drives the work: its format,
 * version, items and declared sizes are checked before the staging folder is created. Each listed
 * file is then extracted, compared with its size and digest, and written with one of two modes.
 * Folders are collected along the way and flushed at the end, so a successful return means that
 * both contents and names have been synced. The first failure ends the work and leaves what was
 * already written for the caller to remove.
 */
#include "tavrinel-net/updater/staging.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>

#include "tavrinel-archive/zip.h"
#include "tavrinel-cipher/hashes/sha256.h"
#include "tavrinel-file-platform/file.h"

namespace tavrinel_net::updater {

namespace {

namespace fs = std::filesystem;
namespace zip = tavrinel_archive::zip;

std::unexpected<UpdateError> bad(std::string reason) {
    return std::unexpected(damaged(std::move(reason)));
}

// Empty pieces are kept, so "a//b" gives "a", "" and "b", and a path without a slash gives itself.
// The result is never empty, which lets in_items() take front() without a test. The views point
// into the caller's text.
std::vector<std::string_view> pieces(std::string_view path) {
    std::vector<std::string_view> out;
    for (;;) {
        const std::size_t at = path.find('/');
        out.push_back(path.substr(0, at));
        if (at == path.npos) return out;
        path.remove_prefix(at + 1);
    }
}

// A machine program (an ELF file) is only useful executable.
bool machine_program(std::span<const std::uint8_t> content) {
    return content.size() >= 4 && std::memcmp(content.data(),
                                              "\x7f"
                                              "ELF",
                                              4) == 0;
}

// Writes the whole file, with its mode, and flushes it.
std::expected<void, UpdateError> write_file(const fs::path& target, std::span<const std::uint8_t> content,
                                            bool executable) {
    // With O_NOFOLLOW a symlink already standing at the target's name makes the open fail instead
    // of redirecting the write. The file stays private to its owner until the content is complete.
    tavrinel_file_platform::File file{
        ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600)};
    if (file.fd() < 0) return std::unexpected(io("write file", {errno, std::system_category()}));
    for (std::size_t done = 0; done < content.size();) {
        const ssize_t n = ::write(file.fd(), content.data() + done, content.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0)
            return std::unexpected(io("write file", n < 0 ? std::error_code(errno, std::system_category())
                                                          : std::make_error_code(std::errc::io_error)));
        done += static_cast<std::size_t>(n);
    }
    // fchmod sets the exact mode, whatever the process's umask, and comes before the flush so that
    // the sync follows both the content and the mode.
    if (::fchmod(file.fd(), executable ? 0755 : 0644) != 0 || ::fsync(file.fd()) != 0)
        return std::unexpected(io("write file", {errno, std::system_category()}));
    return {};
}

// An item is the first piece of a path and is compared whole: with the item "App", "App/bin/x"
// belongs to it and "App2/x" does not.
bool in_items(std::string_view path, const std::vector<std::string>& items) {
    if (!safe_relative(path)) return false;
    const std::string_view first = pieces(path).front();
    for (const std::string& item : items)
        if (item == first) return true;
    return false;
}

// Whether the link's target stays inside its item's folder.
bool contained(std::string_view key, std::string_view target) {
    // The depth is the number of folders between the item's folder and the link. For
    // "App/bin/tool" it starts at 1: the target "../lib/x" goes 0, 1, 2 and stays inside, while
    // "../../x" goes 0, -1 and is refused. Testing after every piece also refuses a target that
    // leaves the folder and comes back.
    long depth = static_cast<long>(pieces(key).size()) - 2;
    for (const std::string_view piece : pieces(target)) {
        if (piece == "..") {
            --depth;
        } else if (!piece.empty() && piece != ".") {
            ++depth;
        }
        if (depth < 0) return false;
    }
    return true;
}

}  // namespace

// `staging` should be absent or empty on entry, since old files are not cleared here and would
// count in the check for empty items.
std::expected<Unpacked, UpdateError> unpack(std::span<const std::uint8_t> data, const manifest::Version& version,
                                            const fs::path& staging) {
    auto archive = zip::ZipArchive::open(data);
    if (!archive) return bad("zip: " + archive.error().display());
    const zip::Entry* inventory_entry = archive->find(INVENTORY);
    if (!inventory_entry) return bad("no inventory");
    const auto inventory_bytes = archive->extract(*inventory_entry, MAX_INVENTORY_BYTES, true);
    if (!inventory_bytes) return bad("inventory: " + inventory_bytes.error().display());
    const auto inventory =
        json::parse(std::string_view(reinterpret_cast<const char*>(inventory_bytes->data()), inventory_bytes->size()));
    if (!inventory) return bad(inventory.error().display());
    // A format that is missing, not a number or anything but 1 is refused, before any other member
    // is interpreted.
    if (!inventory->as_object() || inventory->get("format") == nullptr || inventory->get("format")->as_u64() != 1)
        return bad("inventory format");
    const json::Value* version_value = inventory->get("version");
    const auto stated = version_value && version_value->as_string()
                            ? manifest::Version::parse(*version_value->as_string())
                            : std::nullopt;
    // A matching digest does not say which release the content claims to be, so the inventory must
    // name the version the caller expects.
    if (!stated || *stated != version) return bad("inventory version differs from the signed manifest");
    auto items = string_list(*inventory);
    if (!items) return std::unexpected(std::move(items).error());
    Unpacked out;
    auto removals = string_list(*inventory, "remove");
    if (!removals) return std::unexpected(std::move(removals).error());
    out.removals = std::move(*removals);
    // A release that only removes items is allowed; one that does neither is not.
    if (items->empty() && out.removals.empty()) return bad("no items");
    // apply_pending() joins both lists into one plan, where a name in both would appear twice,
    // once to be brought in and once only to leave.
    for (const std::string& name : out.removals)
        if (std::find(items->begin(), items->end(), name) != items->end())
            return bad("item both replaced and removed: " + name);
    const json::Value* files_value = inventory->get("files");
    if (!files_value || !files_value->as_object()) return bad("files");
    const json::Object& files = *files_value->as_object();
    static const json::Object NO_LINKS;
    const json::Value* links_value = inventory->get("symlinks");
    const json::Object& links = links_value && links_value->as_object() ? *links_value->as_object() : NO_LINKS;

    for (const zip::Entry& entry : archive->entries()) {
        // This is one half of a two-way match: no archive file may be unlisted, and the loop over
        // `files` below requires each listed file to be in the archive. Folder entries are
        // skipped, as folders are made from the file paths.
        if (entry.name == INVENTORY || entry.name.ends_with('/')) continue;
        if (!files.contains(entry.name)) return bad("file not in inventory: " + entry.name);
    }
    // Declared sizes first: nothing is unpacked from a package that claims more.
    std::uint64_t declared = 0;
    for (const auto& [key, file] : files) {
        const json::Value* bytes = file.get("bytes");
        const auto size = bytes ? bytes->as_u64() : std::nullopt;
        // Each size meets its own limit before it is added, so a huge number is refused without
        // entering the sum. An entry with no readable size passes here and is refused in the main
        // loop.
        if (size && (*size > MAX_STAGED_FILE_BYTES || (declared += *size) > MAX_STAGED_BYTES))
            return bad("larger than an update may be: " + key);
    }
    std::error_code e;
    fs::create_directories(staging, e);
    if (e) return std::unexpected(io("staging dir", e));
    std::set<fs::path> folders{staging};

    for (const auto& [key, file] : files) {
        // The name is checked before it is joined to `staging`, so a path with ".." or a leading
        // slash never reaches the file system.
        if (!in_items(key, *items)) return bad("path outside items: " + key);
        const zip::Entry* entry = archive->find(key);
        if (!entry) return bad("missing " + key);
        const json::Value* bytes = file.get("bytes");
        const auto size = bytes ? bytes->as_u64() : std::nullopt;
        if (!size) return bad("bytes");
        // The declared size is the extraction limit and the length must then equal it, so the
        // total checked above also holds for what is really written.
        const auto content = archive->extract(*entry, *size, true);
        if (!content) return bad(key + ": " + content.error().display());
        const json::Value* digest = file.get("sha256");
        if (!digest || !digest->as_string()) return bad("sha256");
        const auto sha256 = tavrinel_cipher::sha256::sha256(*content);
        if (content->size() != *size || hex(sha256) != *digest->as_string()) return bad("checksum " + key);
        const json::Value* mode_value = file.get("mode");
        // An absent mode counts as 0644, so a machine program has to state an executable one. A
        // mode that is present but unreadable, or above 07777, is refused.
        const auto mode = mode_value ? mode_value->as_u64() : std::optional<std::uint64_t>(0644);
        if (!mode || *mode > 07777) return bad("mode " + key);
        // Only this one bit of information survives: 0700 is staged as 0755 and 0600 as 0644, and
        // set-user-ID bits are dropped.
        const bool executable = (*mode & 0111) != 0;
        if (machine_program(*content) && !executable) return bad("program not executable: " + key);
        const fs::path target = staging / key;
        fs::create_directories(target.parent_path(), e);
        if (e) return std::unexpected(io("mkdir", e));
        // Climbs from the file's folder towards `staging` and stops at the first folder already in
        // the set, whose parents were added with it. "App/bin/a" adds App/bin and App; "App/bin/b"
        // then stops at once.
        for (fs::path at = target.parent_path(); at != staging && folders.insert(at).second; at = at.parent_path()) {}
        if (auto written = write_file(target, *content, executable); !written) return std::unexpected(written.error());
        out.files.emplace(key, ListedFile{*size, sha256, executable});
    }
    // Every pass through this loop ends in an error, so a package that lists any link is refused;
    // the checks only decide which reason is given.
    for (const auto& [key, target] : links) {
        if (!in_items(key, *items)) return bad("path outside items: " + key);
        if (!target.as_string()) return bad("symlink target");
        if (!contained(key, *target.as_string())) return bad("symlink escapes its item: " + key);
        if (target.as_string()->starts_with('/') || target.as_string()->find('\\') != std::string::npos)
            return bad("absolute symlink: " + key);
        fs::create_directories((staging / key).parent_path(), e);
        if (e) return std::unexpected(io("mkdir", e));
        // A link from a package could point anywhere once installed.
        return bad("symlinks are not supported on this system");
    }
    // An item is only a name in the inventory. One without a staged file would leave the exchange
    // nothing to move in.
    for (const std::string& item : *items)
        if (!fs::exists(staging / item, e)) return bad("empty item " + item);
    // The files are on the disk; so must their names be before the install
    // is recorded.
    for (auto it = folders.rbegin(); it != folders.rend(); ++it)
        if (auto synced = sync_folder(*it); !synced) return std::unexpected(synced.error());
    out.items = std::move(*items);
    return out;
}

}  // namespace tavrinel_net::updater
