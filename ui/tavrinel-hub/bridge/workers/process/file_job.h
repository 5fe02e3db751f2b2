#pragma once
// The file jobs of the preview and content workers: the version of a file
// the window already holds, the job's head and the reply's head as both
// sides write and read them.

#include <sys/stat.h>

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tavrinel-base/cancel.h"
#include "tavrinel-hub/model/error.h"
#include "tavrinel-hub/model/waker.h"

namespace tavrinel_hub::content_worker {

// The largest document a preview or content worker looks at.
inline constexpr std::uint64_t MAX_STAMPED_BYTES = 134'217'728;
inline constexpr std::uint32_t NANOS_PER_SECOND = 1'000'000'000;
inline constexpr std::size_t STAMP_BYTES = 36;
inline constexpr std::size_t JOB_HEAD_BYTES = 57;
inline constexpr std::size_t REPLY_HEAD_BYTES = 58;
// A reply's payload beyond its head: an image or a document's text.
inline constexpr std::uint32_t MAX_REPLY_PAYLOAD = 2'097'152;
// The cause an Unavailable reply carries: one kernel error text with room.
inline constexpr std::uint32_t MAX_CAUSE = 4'096;
// Bit 0 of the job flags is the application kind, bit 7 marks a stamp.
inline constexpr std::uint8_t FLAG_WORKBOOK = 0x01;
inline constexpr std::uint8_t FLAG_STAMP = 0x80;

inline constexpr const char* TEXT_SNAPSHOT_LIMIT = "snapshot limit";
inline constexpr const char* TEXT_SNAPSHOT_FLAG = "snapshot flag";
inline constexpr const char* TEXT_REQUEST_HEADER = "request header";
inline constexpr const char* TEXT_REQUEST_FLAGS = "request flags";
inline constexpr const char* TEXT_REQUEST_PATH = "request path";
inline constexpr const char* TEXT_PATH_LIMIT = "path limit";
inline constexpr const char* TEXT_APP_KIND = "app kind";
inline constexpr const char* TEXT_REPLY_HEADER = "reply header";
inline constexpr const char* TEXT_REPLY_STATUS = "reply status";
inline constexpr const char* TEXT_MISSING_SNAPSHOT = "missing snapshot";
inline constexpr const char* TEXT_REPLY_PAYLOAD = "reply payload";
inline constexpr const char* TEXT_REPLY_SEQ = "reply seq";

// One version of a file: its length and last-write time; the two reserved
// words travel as they came and are written as 0.
struct FileVersion {
    std::uint64_t len = 0;
    std::uint64_t modified_secs = 0;
    std::uint32_t modified_nanos = 0;
    std::uint64_t reserved1 = 0;
    std::uint64_t reserved2 = 0;
    bool operator==(const FileVersion&) const = default;
};

// The version of an open file, from its status.
FileVersion version_of(const struct stat& st);

void encode_stamp(std::vector<std::uint8_t>& out, const std::optional<FileVersion>& stamp);
// `field` holds the 36 bytes of the stamp.
std::expected<std::optional<FileVersion>, Error> optional_stamp(std::uint8_t presence,
                                                                std::span<const std::uint8_t> field);

// The file-job status byte.
enum class FileStatus : std::uint8_t {
    Ready = 0,
    Unreadable = 1,
    Unsupported = 2,
    TooLarge = 3,
    Changed = 4,
    // The worker's decoder could not start; the reply carries the cause.
    Unavailable = 8,
    Unchanged = 9,
    RefreshDue = 10,
};

// One job of the preview or content worker. `kind` is the broker's
// application kind; only a text document (0) and a workbook (1) encode.
struct Job {
    std::optional<FileVersion> stamp;
    std::filesystem::path path;
    std::uint64_t seq = 0;
    tavrinel_base::CancelToken cancel;
    std::uint8_t kind = 0;
};

// Which worker a head belongs to: its header letter and version.
struct Head {
    char letter;
    std::uint32_t version;
};
inline constexpr Head PREVIEW_HEAD{'P', 1};
inline constexpr Head CONTENT_HEAD{'C', 2};

// "path limit" for an empty path or one past 65,536 bytes, "app kind" past 1.
std::expected<std::vector<std::uint8_t>, Error> encode_job(Head head, const Job& job);
// The worker's reading; the job gets a fresh cancel flag nobody sets.
std::expected<Job, Error> decode_job(Head head, std::span<const std::uint8_t> frame);

struct FileReply {
    std::uint64_t seq = 0;
    std::uint8_t status = 0;
    std::optional<FileVersion> stamp;
    std::vector<std::uint8_t> payload;  // empty unless status is 0
    std::string cause{};                // status 8's payload, UTF-8
};

std::vector<std::uint8_t> encode_reply(Head head, const FileReply& reply);
// The head's checks against the job, in order; the payload is the kind's to
// check further, but for status 8, whose cause is checked here.
std::expected<FileReply, Error> accept_reply(Head head, const Job& job, std::span<const std::uint8_t> frame);

}  // namespace tavrinel_hub::content_worker

namespace tavrinel_hub::folder_worker {

// Every supervisor's wake of the window: the waker, if any, outside the slot's lock.
inline void notify(WakerSlot& slot) {
    tavrinel_hub::notify(slot);
}

}  // namespace tavrinel_hub::folder_worker
