#pragma once
// The recovery store: one folder shared by every program of the user for
// autosave copies. A writing process registers a lease (a lease file it keeps
// locked for life); copies are named after the lease, so any process can tell
// live owners from orphans whose copies may be adopted. Store-wide changes are
// serialised by the store's lock file, which is never waited for.

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "tavrinel-file-platform/platform.h"

namespace tavrinel_core::recovery {

using tavrinel_file_platform::File;
using tavrinel_file_platform::IoError;
using tavrinel_file_platform::Platform;

inline constexpr char STORE_LOCK_NAME[] = ".quobrix-recovery-quota.lock";
inline constexpr char LEASE_PREFIX[] = ".lease-";
inline constexpr char COPY_PREFIX[] = "v2-";
inline constexpr char TEXT_SUFFIX[] = ".kzx";
inline constexpr char WORKBOOK_SUFFIX[] = "-vizaza.xlsx";
inline constexpr char CLAIMED_PREFIX[] = "claimed-";

// The saved-file service's quota.
inline constexpr std::uint64_t QUOTA_BYTES = 1'073'741'824;
inline constexpr std::uint64_t QUOTA_FILES = 256;

inline constexpr char BUSY_TEXT[] = "Хранилище восстановления занято; повторите запись / recovery store is busy";
inline constexpr char NOT_REGULAR_LOCK_TEXT[] =
    "Блокировка хранилища восстановления не является обычным файлом / Recovery lock is not a regular file";
inline constexpr char DESTINATION_EXISTS_TEXT[] = "Копия с таким именем уже есть / Recovery destination exists";
inline constexpr char MISSING_DIRECTORY_TEXT[] = "Нет папки хранилища восстановления / Missing recovery directory";
inline constexpr char OTHER_DIRECTORY_TEXT[] =
    "Копия должна остаться в своей папке / Recovery release must stay in its directory";
inline constexpr char NON_REGULAR_PAYLOAD_TEXT[] =
    "В хранилище восстановления есть не обычный файл / Recovery store contains a non-regular payload";
inline constexpr char SIZE_OVERFLOW_TEXT[] = "Переполнение размера хранилища восстановления / Recovery size overflow";
inline constexpr char QUOTA_NOTICE[] =
    "Лимит автокопий достигнут. Сохраните файл вручную; ненужные копии можно удалить в Vav.";
inline constexpr char BUSY_NOTICE[] =
    "Автокопия пока не записана: хранилище занято. Повторите запись или сохраните файл вручную.";

enum class CopyKind { Text, Vizaza };

// A handle locked exclusively for as long as it lives.
class LockedFile {
  public:
    LockedFile(File file, const Platform& platform) : file_(std::move(file)), platform_(&platform) {}
    LockedFile(LockedFile&&) = default;
    LockedFile& operator=(LockedFile&&) = delete;
    ~LockedFile();
    const File& file() const { return file_; }

  private:
    File file_;
    const Platform* platform_;
};

using StoreLock = LockedFile;
using LeaseFile = LockedFile;

class Lease {
  public:
    // `new` in the design; a keyword here. Prunes dead leases, then registers.
    static std::expected<Lease, IoError> create(const std::string& dir,
                                                const Platform& platform = tavrinel_file_platform::default_platform());

    const std::string& dir() const { return dir_; }
    const std::string& id() const { return id_; }

    // This lease's file is still in the store under its name, as a regular file
    // holding this lease's id.
    bool registered() const;
    // At least one recognised copy of this lease is in the store.
    std::expected<bool, IoError> has_payloads() const;
    std::string copy_path(CopyKind kind, std::uint64_t n) const;
    std::string claim_path(CopyKind kind) const;
    std::string named_path(CopyKind kind, std::string_view name) const;

  private:
    Lease(std::string dir, std::string id, std::shared_ptr<LeaseFile> file, const Platform& platform)
        : dir_(std::move(dir)), id_(std::move(id)), file_(std::move(file)), platform_(&platform) {}

    std::string dir_;
    std::string id_;
    std::shared_ptr<LeaseFile> file_;  // shared: the lock ends with its last holder
    const Platform* platform_;
};

std::expected<StoreLock, IoError> store_lock(const std::string& dir,
                                             const Platform& platform = tavrinel_file_platform::default_platform());

std::optional<CopyKind> kind(std::string_view path);
// The copy's owner is gone and the copy may be adopted.
bool available(const std::string& path, const Platform& platform = tavrinel_file_platform::default_platform());
// The owner part of `available`, for a caller that has itself seen the copy
// is a plain file (no link, no folder).
bool owner_gone(const std::string& path, const Platform& platform = tavrinel_file_platform::default_platform());

std::expected<std::uint64_t, IoError> prune_unused_leases(
    const std::string& dir, const Platform& platform = tavrinel_file_platform::default_platform());
// Under the store lock: moves a copy and its sidecar to a new name in the same folder.
std::expected<void, IoError> release(const std::string& old_path, const std::string& new_path,
                                     std::string_view sidecar_text,
                                     const Platform& platform = tavrinel_file_platform::default_platform());
std::expected<void, IoError> move_copy(const std::string& old_path, const std::string& new_path,
                                       std::string_view sidecar_text,
                                       const Platform& platform = tavrinel_file_platform::default_platform());

using Operation = std::function<std::expected<void, IoError>()>;
// Under the store lock, runs the operation when the store stays within the limits.
std::expected<void, IoError> with_quota(const std::string& copy_path, std::uint64_t size, std::uint64_t byte_limit,
                                        std::uint64_t file_limit, const Operation& operation,
                                        const Platform& platform = tavrinel_file_platform::default_platform());

// The notice for the user for the store's busy and quota errors (told apart
// by their kind, never by their text); none for others.
std::optional<std::string> user_notice(const IoError& error);

// The path with its extension replaced by "txt": a copy's sidecar.
std::string sidecar_path(const std::string& path);

}  // namespace tavrinel_core::recovery
