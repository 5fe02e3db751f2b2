/*
 * Moves a staged file to its final name through one open handle on their shared folder. The paths
 * are checked first, then the handle's status against the caller's stamp, and the rename goes
 * through that same handle.
 */
#include "tavrinel-core/dictionary/publish.h"

#include <algorithm>

#include "tavrinel-base/try.h"

namespace tavrinel_core::dictionary_store::journal::publish {

namespace fs = std::filesystem;

std::expected<void, Error> no_replace(const fs::path& source, const fs::path& target, const FolderStamp& stamp,
                                      const Platform& platform) {
    // Parents are compared component by component as written, with no link resolved: a/x and a/y
    // agree, a/./x and a/y do not.
    const fs::path parent = source.parent_path(), target_parent = target.parent_path();
    if (parent.empty() || target_parent.empty() ||
        !std::equal(parent.begin(), parent.end(), target_parent.begin(), target_parent.end()))
        return std::unexpected(make_error(ErrorKind::InvalidInput, "receipt parents differ"));
    // Called for the checks alone, the returned strings are dropped. A path such as a/ has a
    // parent but fails here for want of a leaf.
    TAVRINEL_TRY(wide(source));
    TAVRINEL_TRY(wide(target));
    // Both names are taken inside the one folder that was checked, so a folder
    // swapped for a link between the checks moves nothing elsewhere.
    auto folder = platform.open_folder(parent.string());
    if (!folder) return std::unexpected(from_io(folder.error()));
    auto st = platform.status(*folder);
    if (!st) return std::unexpected(from_io(st.error()));
    if (!plain_folder(*st)) return std::unexpected(invalid());
    if (folder_stamp(*st) != stamp) return std::unexpected(conflict());
    if (auto moved = platform.rename_in_folder(*folder, source.filename().string(), target.filename().string()); !moved)
        return std::unexpected(from_io(moved.error()));
    return {};
}

std::expected<std::string, Error> wide(const fs::path& path) {
    if (path.parent_path().empty()) return std::unexpected(make_error(ErrorKind::Other, "receipt parent missing"));
    if (!path.has_filename()) return std::unexpected(make_error(ErrorKind::Other, "receipt leaf missing"));
    std::string out = path.string();
    // A C string ends at its first NUL, so such a path would be cut short.
    if (out.find('\0') != std::string::npos)
        return std::unexpected(make_error(ErrorKind::InvalidInput, "invalid receipt path"));
    return out;
}

}  // namespace tavrinel_core::dictionary_store::journal::publish
