#pragma once
// The DOCX compatibility check of a window: one background scan per DOCX
// tab, reading the file as it is on disk, and the records the in-place save,
// the confirmation dialog, the notice bar and the report pane read.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <variant>

#include "codec-ooxml/compat/report.h"

namespace tavrinel_write::app::compat {

using codec_ooxml::compat::Report;
using ScanResult = std::expected<Report, std::string>;

inline constexpr std::string_view THREAD_NAME = "quobrix-compat";
inline constexpr std::string_view ENCRYPTED_TEXT = "файл зашифрован / encrypted";
inline constexpr std::string_view PANIC_TEXT = "сбой проверки / check panicked";
inline constexpr std::string_view NOT_REGULAR_TEXT = "не обычный файл / not a regular file";
inline constexpr std::string_view TOO_LARGE_TEXT = "файл слишком велик / file too large";
inline constexpr std::string_view NO_COPY_NAME_TEXT = "все имена копии заняты / every copy name is taken";
// The scan reads at most this much of a file: the package layer's own caps
// then bound what it unpacks.
inline constexpr std::uint64_t MAX_FILE_BYTES = std::uint64_t{1} << 30;
inline constexpr int MAX_COPY_NUMBER = 999;

// The body of a scan thread: the file read, decrypted with the password when
// it is encrypted, read as DOCX and compared with its rewrite.
ScanResult report_for_file(const std::filesystem::path& path, const std::optional<std::string>& password);

// A running scan. Dropping it detaches the thread, whose result is then lost.
class ScanJob {
  public:
    // Starts the thread; the system's text when it cannot be started.
    static std::expected<ScanJob, std::string> start(std::filesystem::path path, std::optional<std::string> password);
    // The same thread around any body; `start` runs `report_for_file`.
    static std::expected<ScanJob, std::string> start_body(std::function<ScanResult()> body);

    ScanJob(ScanJob&&) noexcept = default;
    ScanJob& operator=(ScanJob&&) noexcept;
    ~ScanJob();

    bool finished() const;
    // Waits for the end until the deadline; true when it came.
    bool wait_until(std::chrono::steady_clock::time_point deadline) const;
    // Only once `finished`: joins and hands over the result.
    ScanResult join();

  private:
    struct Shared {
        mutable std::mutex lock;
        mutable std::condition_variable ended;
        bool done = false;
        std::optional<ScanResult> result;
    };
    ScanJob() = default;
    std::shared_ptr<Shared> shared_;
    std::thread thread_;
};

// Waits, when destroyed, for every scan thread of the process to end, also
// the detached ones: a thread still running as the program exits would use
// what is being torn down. Scans end within the package layer's caps.
struct ScanDrain {
    ~ScanDrain();
};

struct Pending {
    ScanJob job;
};
struct Ready {
    Report report;
};
struct Failed {
    std::string text;
};
using CompatState = std::variant<Pending, Ready, Failed>;

struct CompatDoc {
    CompatState state;
    std::uint64_t serial = 0;
    bool hidden = false;
};

enum class SaveChoice : std::uint8_t { Native = 0, Copy = 1, Replace = 2 };

// An in-place save waiting for the scan of its tab.
struct WaitingSave {
    std::uint64_t serial = 0;
    std::filesystem::path path;
};

// The question before a DOCX file is overwritten with losses.
struct DocxConfirm {
    std::filesystem::path path;
    std::uint64_t serial = 0;
    bool content_loss = false;
    bool understood = false;
    SaveChoice choice = SaveChoice::Native;
};

// Whether the path's file name ends in ".docx", ASCII case ignored.
bool is_docx_path(const std::filesystem::path& path);

// The first free name of "{stem} (Quobrix).docx", "{stem} (Quobrix 2).docx"
// ... "(Quobrix 999)" beside the file, free meaning its metadata cannot be
// read; the last candidate when every one is taken.
std::filesystem::path docx_copy_path(const std::filesystem::path& path);

// The same names, each taken by creating it exclusively, so two windows never
// get one name; the created, empty file is then written over.
std::expected<std::filesystem::path, std::string> reserve_docx_copy(const std::filesystem::path& path);

}  // namespace tavrinel_write::app::compat
