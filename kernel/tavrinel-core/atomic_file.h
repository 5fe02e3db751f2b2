#pragma once
// Replacing a file's whole content so that readers see the complete old file or
// the complete new one, and the replacement keeps the old file's metadata.

#include <cstdint>
#include <expected>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "tavrinel-core/id.h"
#include "tavrinel-file-platform/platform.h"

namespace tavrinel_core::atomic_file {

using tavrinel_file_platform::File;
using tavrinel_file_platform::IoError;
using tavrinel_file_platform::Platform;

// Runs before anything is done and again just before the rename.
using Check = std::function<std::expected<void, IoError>()>;
// Fills the open temporary file.
using Writer = std::function<std::expected<void, IoError>(const File&)>;

inline constexpr char TEMP_PREFIX[] = ".quobrix-save-";
inline constexpr char TEMP_SUFFIX[] = ".tmp";
// Names are unique per process and per identifier, so collisions mean
// something else owns the folder's names; a bound keeps that from looping.
inline constexpr int MAX_TEMP_ATTEMPTS = 64;

inline constexpr char NOT_REGULAR_TEXT[] = "Не обычный файл / Not a regular file";
inline constexpr char NO_SAVE_FILE_TEXT[] = "Не удалось создать файл для сохранения / Cannot allocate a save file";
inline constexpr char PRESERVE_FAILED_PREFIX[] =
    "Не удалось сохранить метаданные; оригинал не заменён. Сохраните отдельную копию / "
    "Cannot preserve file metadata; original unchanged; use Save As: ";

// A temporary file name this process writes under, held from before the file
// exists until it is renamed or removed: a sweep for leftovers in another
// thread of this process must not take a file still being written.
class LiveTemp {
  public:
    explicit LiveTemp(std::string name);
    LiveTemp(LiveTemp&& other) noexcept : name_(std::move(other.name_)) { other.name_.clear(); }
    LiveTemp(const LiveTemp&) = delete;
    LiveTemp& operator=(const LiveTemp&) = delete;
    LiveTemp& operator=(LiveTemp&&) = delete;
    ~LiveTemp();

    static bool held(std::string_view name);

  private:
    std::string name_;
};

// The temporary file of one replacement; deleted when dropped uncommitted.
class Pending {
  public:
    Pending(File file, LiveTemp name, const Platform& platform)
        : name_(std::move(name)), file_(std::move(file)), platform_(&platform) {}
    Pending(Pending&&) = default;
    Pending& operator=(Pending&&) = delete;
    ~Pending();

    File& file() { return file_; }
    void mark_committed() { committed_ = true; }

  private:
    LiveTemp name_;  // released after the file is gone, so declared first
    File file_;
    bool committed_ = false;
    const Platform* platform_;
};

// ".quobrix-save-<pid>-<id>.tmp"
std::string temp_name(std::uint32_t pid, const id::Uuid& id);

std::expected<void, IoError> write_atomic(const std::string& path, std::string_view contents,
                                          const Platform& platform = tavrinel_file_platform::default_platform());
std::expected<void, IoError> write_atomic(const std::string& path, std::span<const std::uint8_t> contents,
                                          const Platform& platform = tavrinel_file_platform::default_platform());
std::expected<void, IoError> write_atomic_checked(
    const std::string& path, std::string_view contents, const Check& check,
    const Platform& platform = tavrinel_file_platform::default_platform());
std::expected<void, IoError> replace_with(const std::string& path, const Writer& writer,
                                          const Platform& platform = tavrinel_file_platform::default_platform());
std::expected<void, IoError> replace_checked(const std::string& path, const Writer& writer, const Check& check,
                                             const Platform& platform = tavrinel_file_platform::default_platform());

}  // namespace tavrinel_core::atomic_file
