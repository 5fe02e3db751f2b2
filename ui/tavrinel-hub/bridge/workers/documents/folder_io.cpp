/*
 * Turns one directory into the entries the folder page shows. `read` walks the directory stream,
 * examines each item relative to the same descriptor, and counts what the encoded reply will weigh
 * as it goes. The finished list passes through `sort` before it is returned. A limit or a read
 * error gives up the whole listing, so a caller gets either the full list or an error, not a part
 * of it.
 */
#include "tavrinel-hub/bridge/workers/documents/folder_io.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <tuple>

#include "tavrinel-broker/apps.h"
#include "tavrinel-hub/bridge/workers/process/frame_cursor.h"
#include "tavrinel-hub/model/path_bytes.h"
#include "tavrinel-hub/model/recent.h"
#include "tavrinel-unicode/casing.h"

namespace tavrinel_hub::folder_io {

namespace fs = std::filesystem;

namespace {

// What an entry costs the reply beyond its path: the length, the kind
// byte and the two numbers.
constexpr std::size_t ENTRY_BYTES = 21;

Error system_error(const char* what) {
    return Error{ErrorKind::Io, std::string(what) + ": " + std::strerror(errno), errno};
}

// The InvalidData kind matters: the folder worker's `answer` turns it into the limit status, while
// an Io error becomes the general failure.
Error limit() {
    return error(ErrorKind::InvalidData, TEXT_LIMIT);
}

// closedir also closes the descriptor given to fdopendir. Once the stream exists the descriptor
// belongs to it and stays usable for fstatat until this object goes.
struct Dir {
    DIR* d = nullptr;
    ~Dir() {
        if (d) ::closedir(d);
    }
};

}  // namespace

// The index beside each key breaks ties, so entries with equal keys keep their order. Since false
// sorts before true, "b.docx", the folder "Z" and "A.docx" come out as Z, A.docx, b.docx.
void sort(std::vector<folder::Entry>& entries) {
    using Key = std::tuple<bool, std::string, std::vector<std::uint8_t>>;
    std::vector<std::pair<Key, std::size_t>> keyed;
    keyed.reserve(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const auto& e = entries[i];
        std::string name = recents::lossy_text(e.path.filename().native());
        keyed.push_back({Key{e.app != folder::Entry::FOLDER, tavrinel_unicode::casing::to_lower_utf8(name),
                             content_worker::native_bytes(e.path)},
                         i});
    }
    std::sort(keyed.begin(), keyed.end());
    std::vector<folder::Entry> sorted;
    sorted.reserve(entries.size());
    // Moving out is possible because the keys hold their own copies and each index occurs once.
    for (const auto& k : keyed) sorted.push_back(std::move(entries[k.second]));
    entries = std::move(sorted);
}

std::expected<std::vector<folder::Entry>, Error> read(const fs::path& folder) {
    // A person's Documents is often a link to another disk: the folder is
    // opened through its links.
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return std::unexpected(system_error("не удалось открыть папку / cannot open the folder"));
    Dir dir{::fdopendir(fd)};
    if (!dir.d) {
        ::close(fd);
        return std::unexpected(system_error("не удалось прочитать папку / cannot list the folder"));
    }
    std::vector<folder::Entry> out;
    std::size_t items = 0;
    std::size_t frame = LIST_HEAD_BYTES;
    for (;;) {
        // readdir returns null both at the end and on an error; errno, cleared before each call,
        // is what tells them apart.
        errno = 0;
        dirent* item = ::readdir(dir.d);
        if (!item) {
            if (errno != 0) return std::unexpected(system_error("не удалось прочитать папку / cannot list the folder"));
            break;
        }
        std::string_view name(item->d_name);
        if (name == "." || name == "..") continue;
        // Counted before the name filter, so hidden items use up the limit too: item 50,001 is
        // refused even if all before it were skipped.
        if (++items > MAX_ITEMS) return std::unexpected(limit());
        if (name.starts_with('.') || name.starts_with("~$")) continue;
        // What an item is, read through its link; only the attributes, so a
        // link to a FIFO or a device opens nothing.
        struct stat st {};
        if (::fstatat(fd, item->d_name, &st, 0) != 0) {
            if (errno == ENOENT) continue;
            // A link that leads nowhere (dangling, a loop, out of reach) lists
            // nothing and stops nothing.
            const int err = errno;
            struct stat link {};
            if (::fstatat(fd, item->d_name, &link, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(link.st_mode)) continue;
            // The second fstatat may have overwritten errno, and the error must report why the
            // first one failed.
            errno = err;
            return std::unexpected(system_error("не удалось прочитать запись папки / cannot examine a folder entry"));
        }
        folder::Entry e;
        e.path = folder / fs::path(std::string(name));
        if (S_ISDIR(st.st_mode)) {
            e.app = folder::Entry::FOLDER;
        } else if (S_ISREG(st.st_mode)) {
            auto app = tavrinel_broker::kind_from_path(e.path.native());
            if (!app) continue;
            e.app = static_cast<std::uint8_t>(*app);
            e.size = static_cast<std::uint64_t>(st.st_size);
        } else {
            continue;
        }
        // A time before 1970 becomes 0; cast straight to unsigned it would turn into a huge future
        // time.
        e.modified = st.st_mtim.tv_sec < 0 ? 0 : static_cast<std::uint64_t>(st.st_mtim.tv_sec);
        std::size_t units = content_worker::native_bytes(e.path).size();
        // Added up before the entry is kept, so an oversized folder is refused here and not after
        // encoding. A path of 60 bytes adds 81.
        frame += ENTRY_BYTES + units;
        if (units > frames::MAX_PATH_BYTES || out.size() >= folder_worker::MAX_ENTRIES || frame > CATALOG_FRAME_LIMIT)
            return std::unexpected(limit());
        out.push_back(std::move(e));
    }
    sort(out);
    return out;
}

}  // namespace tavrinel_hub::folder_io
