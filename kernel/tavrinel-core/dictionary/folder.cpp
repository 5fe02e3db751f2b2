#include "tavrinel-core/dictionary/folder.h"

#include <cerrno>
#include <span>
#include <utility>

#include "tavrinel-archive/crc32.h"
#include "tavrinel-base/try.h"

namespace tavrinel_core::dictionary_store {

namespace fs = std::filesystem;

namespace {

struct Phrase {
    std::string_view english, russian;
};

// Every fixed phrase of the dictionary code with the words the user reads.
constexpr Phrase PHRASES[] = {
    {INVALID_TEXT, "недопустимый или слишком большой словарь"},
    {CONFLICT_TEXT, "словарь изменился; обновите его перед новым действием"},
    {"dictionary intent queue is full", "очередь изменений словаря заполнена"},
    {"dictionary intent sync unconfirmed", "запись изменения словаря не подтверждена"},
    {"receipt parents differ", "квитанция и файл в разных папках"},
    {"invalid receipt path", "недопустимый путь квитанции"},
    {"receipt parent missing", "у пути квитанции нет папки"},
    {"receipt leaf missing", "у пути квитанции нет имени"},
};

std::expected<fp::Status, Error> query(const fs::path& path, const Platform& platform) {
    auto st = platform.status_at(path.string());
    if (!st) return std::unexpected(from_io(st.error()));
    return *st;
}

std::expected<fp::Status, Error> query(const fp::File& file, const Platform& platform) {
    auto st = platform.status(file);
    if (!st) return std::unexpected(from_io(st.error()));
    return *st;
}

}  // namespace

std::string Error::display() const {
    for (const auto& p : PHRASES)
        if (p.english == text) return std::string(p.russian) + " / " + text;
    return "ошибка файловой системы: " + text + " / file system error: " + text;
}

Error invalid() {
    return make_error(ErrorKind::InvalidData, INVALID_TEXT);
}

Error conflict() {
    return make_error(ErrorKind::Conflict, CONFLICT_TEXT);
}

Error make_error(ErrorKind kind, std::string_view text) {
    return Error{kind, std::string(text), 0, fp::IoKind::Other};
}

Error from_io(const fp::IoError& error) {
    // A link, or a file, where a file or folder must be opened itself is an
    // entry of the wrong kind; so is a socket, which cannot be opened.
    if (error.os_code == ELOOP || error.os_code == ENOTDIR || error.os_code == ENXIO) return invalid();
    return Error{ErrorKind::Io, error.text, error.os_code, error.kind};
}

bool is_not_found(const Error& error) {
    return error.kind == ErrorKind::Io && error.io == fp::IoKind::NotFound;
}

FileStamp FileStamp::from_values(const std::array<std::uint64_t, 7>& v) {
    return FileStamp{v[0], v[1], v[2], v[3], v[4], v[5], v[6]};
}

FolderStamp folder_stamp(const fp::Status& status) {
    return FolderStamp{status.birth != 0 ? status.birth : status.inode, 0};
}

FileStamp file_stamp(const fp::Status& status) {
    return FileStamp{status.birth, status.modified, status.size, status.changed, status.inode, status.device, 0};
}

bool plain_folder(const fp::Status& status) {
    return status.type == fp::Status::Type::Directory;
}

bool plain_file(const fp::Status& status) {
    return status.type == fp::Status::Type::Regular;
}

std::expected<void, Error> safe(const fp::Status& status) {
    if (!plain_file(status)) return std::unexpected(invalid());
    return {};
}

bool sync(const fs::path& path, bool enabled, const Platform& platform) {
    if (!enabled) return true;
    auto file = platform.open_entry(path.string(), true);
    if (!file) return false;
    auto st = platform.status(*file);
    // A FIFO or device under the name is nothing to flush.
    if (!st || !plain_file(*st)) return false;
    return platform.flush(*file).has_value();
}

bool sync_folder(const fs::path& folder, const Platform& platform) {
    return platform.flush_folder(folder.string()).has_value();
}

std::expected<fp::File, Error> open_checked(const fs::path& folder, const FolderStamp& stamp,
                                            const Platform& platform) {
    auto opened = platform.open_folder(folder.string());
    if (!opened) {
        if (opened.error().kind == fp::IoKind::NotFound) return std::unexpected(conflict());
        return std::unexpected(from_io(opened.error()));
    }
    TAVRINEL_LET(st, query(*opened, platform));
    if (!plain_folder(st)) return std::unexpected(invalid());
    if (stamp.reserved != 0 || folder_stamp(st) != stamp) return std::unexpected(conflict());
    return std::move(*opened);
}

std::expected<Pending, Error> Pending::create(const fs::path& path, const fp::File& handle, const Platform& platform) {
    Pending out(platform);
    const fs::path parent = path.parent_path();
    if (parent.empty() || !path.has_filename()) return std::unexpected(invalid());
    auto folder = platform.open_folder(parent.string());
    if (!folder) {
        if (folder.error().kind != fp::IoKind::NotFound) return std::unexpected(from_io(folder.error()));
    } else {
        TAVRINEL_LET(st, query(*folder, platform));
        if (!plain_folder(st)) return std::unexpected(invalid());
        out.parent_ = folder_stamp(st);
        out.folder_ = std::move(*folder);
    }
    TAVRINEL_LET(file, query(handle, platform));
    out.parent_path_ = parent;
    out.leaf_ = path.filename().string();
    out.created_ = file.birth;
    out.inode_ = file.inode;
    out.device_ = file.device;
    out.armed_ = true;
    return out;
}

Pending::Pending(Pending&& other) noexcept
    : platform_(other.platform_),
      parent_(other.parent_),
      folder_(std::move(other.folder_)),
      parent_path_(std::move(other.parent_path_)),
      leaf_(std::move(other.leaf_)),
      created_(other.created_),
      inode_(other.inode_),
      device_(other.device_),
      armed_(std::exchange(other.armed_, false)) {}

Pending::~Pending() {
    if (!armed_ || !parent_) return;
    // The path must still lead to the folder the file was made in.
    auto named = platform_->status_at(parent_path_.string());
    if (!named || !plain_folder(*named) || folder_stamp(*named) != *parent_) return;
    auto folder = platform_->status(folder_);
    if (!folder || !plain_folder(*folder) || folder_stamp(*folder) != *parent_) return;
    auto file = platform_->status_in(folder_, leaf_);
    if (!file || !plain_file(*file) || file->birth != created_ || file->inode != inode_ || file->device != device_)
        return;
    (void)platform_->remove_in(folder_, leaf_);
}

namespace journal {

bool valid_id(std::string_view id) {
    if (id.size() > MAX_ID_BYTES) return false;
    int parts = 0;
    std::size_t start = 0;
    for (;;) {
        std::size_t end = id.find('-', start);
        std::string_view run = id.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (run.empty()) return false;
        for (char c : run)
            if (c < '0' || c > '9') return false;
        ++parts;
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return parts == 3;
}

std::expected<fs::path, Error> path(const fs::path& folder, std::string_view id) {
    if (!valid_id(id)) return std::unexpected(invalid());
    return folder / (std::string(INTENT_PREFIX) + std::string(id) + std::string(INTENT_SUFFIX));
}

std::expected<fs::path, Error> attempt_path(const fs::path& folder, std::string_view id) {
    TAVRINEL_LET(intent, path(folder, id));
    return fs::path(intent.string() + std::string(ATTEMPT_SUFFIX));
}

std::uint32_t crc32(std::string_view bytes) {
    return tavrinel_archive::crc32::crc32(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

std::expected<void, Error> validate_directory(const fs::path& folder, const FolderStamp& stamp,
                                              const Platform& platform) {
    auto st = platform.status_at(folder.string());
    if (!st) {
        if (st.error().kind == fp::IoKind::NotFound) return std::unexpected(conflict());
        return std::unexpected(from_io(st.error()));
    }
    if (!plain_folder(*st)) return std::unexpected(invalid());
    if (stamp.reserved != 0 || folder_stamp(*st) != stamp) return std::unexpected(conflict());
    return {};
}

std::expected<FileSnapshot, Error> read_file(const fs::path& folder, const FolderStamp& stamp, const fs::path& path,
                                             std::size_t limit, const Platform& platform) {
    // The folder is looked at once, after the read, which a swap still in
    // place fails; nothing is written on what was read but inside the folder
    // opened and checked again (`open_checked`). A failure because the folder
    // went or was swapped for a link meanwhile is reported as that change,
    // not as the missing file it caused.
    const auto failed = [&](Error error) -> std::unexpected<Error> {
        if (auto still = validate_directory(folder, stamp, platform); !still) return std::unexpected(still.error());
        return std::unexpected(std::move(error));
    };
    // Opened without following a link and without blocking on a FIFO; the
    // handle's own status says whether it is a plain file worth reading.
    auto file = platform.open_entry(path.string(), false);
    if (!file) return failed(from_io(file.error()));
    TAVRINEL_LET(opened, query(*file, platform));
    if (!plain_file(opened) || opened.size > limit) return failed(invalid());
    // One byte past the size the stamp gives shows a file that grew; a
    // buffer of the limit would cost a page fault for each page never used.
    auto bytes = platform.read_head(*file, opened.size + 1);
    if (!bytes) return std::unexpected(from_io(bytes.error()));
    // The name still leads to the file read, unchanged: a write or a
    // replacement meanwhile changes the stamp this look sees, so it covers
    // the handle and the name at once.
    auto after = query(path, platform);
    if (!after) return failed(after.error());
    if (!plain_file(*after)) return failed(invalid());
    if (bytes->size() > limit) return std::unexpected(conflict());
    // A size other than what was read means the file moved under the read.
    if (file_stamp(*after) != file_stamp(opened) || bytes->size() != after->size) return std::unexpected(conflict());
    TAVRINEL_TRY(validate_directory(folder, stamp, platform));
    return FileSnapshot{std::move(*bytes), file_stamp(*after)};
}

std::expected<std::optional<FileSnapshot>, Error> read_attempt(const fs::path& folder, const FolderStamp& stamp,
                                                               std::string_view id, const Platform& platform) {
    TAVRINEL_LET(at, attempt_path(folder, id));
    auto got = read_file(folder, stamp, at, MAX_ATTEMPT_BYTES, platform);
    if (!got) {
        if (is_not_found(got.error())) return std::optional<FileSnapshot>{};
        return std::unexpected(got.error());
    }
    return std::optional<FileSnapshot>{std::move(*got)};
}

std::expected<Record, Error> read_record(const fs::path& folder, const FolderStamp& stamp, std::string_view id,
                                         const Platform& platform) {
    TAVRINEL_LET(at, path(folder, id));
    TAVRINEL_LET(intent, read_file(folder, stamp, at, MAX_INTENT_BYTES, platform));
    TAVRINEL_LET(attempt, read_attempt(folder, stamp, id, platform));
    return Record{std::string(id), stamp, std::move(intent), std::move(attempt)};
}

std::expected<void, Error> validate_record(const fs::path& folder, const Record& record, const Platform& platform) {
    TAVRINEL_LET(now, read_record(folder, record.folder, record.id, platform));
    if (now.intent != record.intent) return std::unexpected(conflict());
    return {};
}

}  // namespace journal

}  // namespace tavrinel_core::dictionary_store
