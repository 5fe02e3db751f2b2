#pragma once
// The five catalogue supervisors: previews, document texts, folder
// listings, the template catalogue and the profile's recent list, each with
// its job, its reply, its encoder and the checks its reply frame must pass.

#include <array>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tavrinel-hub/bridge/workers/process/file_job.h"
#include "tavrinel-hub/bridge/workers/process/supervisor.h"
#include "tavrinel-hub/model/error.h"
#include "tavrinel-hub/model/recent.h"
#include "tavrinel-hub/model/template_catalog.h"

namespace tavrinel_hub {

// Every catalogue worker's frame and reply: 2 MiB of items.
inline constexpr std::uint32_t CATALOG_FRAME_LIMIT = 2'097'152;
// The magic, version, id, status and item count that begin a list reply.
inline constexpr std::size_t LIST_HEAD_BYTES = 21;

// What most kinds share: the job's own id and cancel flag, and a reply
// made of an id and a status alone.
template <typename JobT, typename ReplyT>
struct KindBase {
    using Job = JobT;
    using Reply = ReplyT;
    static constexpr std::size_t JOB_CAPACITY = 1;
    static constexpr std::size_t REPLY_CAPACITY = 1;
    static constexpr std::uint32_t REPLY_LIMIT = CATALOG_FRAME_LIMIT;
    static constexpr std::uint8_t ENCODE_FAILED = 3;
    static constexpr bool REFRESH = false;
    static constexpr bool WAKE_AT_END = false;
    static std::uint64_t id(const Job& j) { return j.id; }
    static const tavrinel_base::CancelToken& cancel(const Job& j) { return j.cancel; }
    static Reply made(std::uint64_t id, std::uint8_t status) {
        Reply r;
        r.id = id;
        r.status = status;
        return r;
    }
};

// The preview and content kinds: file jobs numbered by `seq`, status 2 for
// a job that cannot be sent, a refresh slot.
template <typename ReplyT>
struct FileKind : KindBase<content_worker::Job, ReplyT> {
    static constexpr std::uint32_t REPLY_LIMIT = content_worker::REPLY_HEAD_BYTES + content_worker::MAX_REPLY_PAYLOAD;
    static constexpr std::uint8_t ENCODE_FAILED = 2;
    static constexpr bool REFRESH = true;
    static std::uint64_t id(const content_worker::Job& j) { return j.seq; }
};

namespace preview_worker {

struct Reply {
    std::optional<content_worker::FileVersion> stamp;
    std::vector<std::uint8_t> preview;  // the status-0 payload, for the preview cache to decode
    std::uint64_t id = 0;
    std::uint8_t status = 0;
    std::string cause{};  // why the worker could not decode (status 8)
};

struct Kind : FileKind<Reply> {
    static constexpr const char* THREAD_NAME = "hub-preview-sv";
    static constexpr std::size_t REPLY_CAPACITY = 2;
    static std::expected<std::vector<std::uint8_t>, Error> encode(const Job& j);
    static std::expected<Reply, Error> check(const Job& j, std::span<const std::uint8_t> frame);
};
using Supervisor = supervisor::Supervisor<Kind>;

}  // namespace preview_worker

namespace content_worker {

struct Reply {
    std::optional<FileVersion> stamp;
    std::string text;
    std::uint64_t id = 0;
    std::uint8_t status = 0;
    std::string cause{};  // why the worker could not decode (status 8)
};

struct Kind : FileKind<Reply> {
    static constexpr const char* THREAD_NAME = "hub-content-sv";
    // The content index sends its documents in batches.
    static constexpr std::size_t JOB_CAPACITY = 8;
    static constexpr std::size_t REPLY_CAPACITY = 8;
    static std::expected<std::vector<std::uint8_t>, Error> encode(const Job& j);
    static std::expected<Reply, Error> check(const Job& j, std::span<const std::uint8_t> frame);
};
using Supervisor = supervisor::Supervisor<Kind>;

}  // namespace content_worker

namespace folder {

// One listed item; `app` is the application kind of a file, FOLDER for a subfolder.
struct Entry {
    static constexpr std::uint8_t FOLDER = 255;
    std::filesystem::path path;
    std::uint64_t modified = 0;
    std::uint64_t size = 0;
    std::uint8_t app = FOLDER;
    bool operator==(const Entry&) const = default;
};

}  // namespace folder

namespace folder_worker {

inline constexpr std::uint32_t MAX_ENTRIES = 4'096;
inline constexpr const char* TEXT_INVALID = "invalid folder frame";

struct Job {
    std::filesystem::path path;
    tavrinel_base::CancelToken cancel;
    std::uint64_t id = 0;
};

struct Reply {
    std::vector<folder::Entry> entries;
    std::uint64_t id = 0;
    std::uint8_t status = 0;
};

// "ZQHF" 1, the id, the folder; refused for id 0 or a path that does not fit.
std::expected<std::vector<std::uint8_t>, Error> encode_job(const Job& job);

struct Kind : KindBase<Job, Reply> {
    static constexpr const char* THREAD_NAME = "hub-folder-sv";
    static constexpr bool WAKE_AT_END = true;
    static std::expected<std::vector<std::uint8_t>, Error> encode(const Job& j) { return encode_job(j); }
    static std::expected<Reply, Error> check(const Job& j, std::span<const std::uint8_t> frame);
};
using Supervisor = supervisor::Supervisor<Kind>;

}  // namespace folder_worker

namespace template_catalog_worker {

inline constexpr std::size_t MAX_ROOTS = 8;
inline constexpr std::uint32_t MAX_ITEMS = 256;
inline constexpr std::uint32_t MAX_TEXT_BYTES = 2'048;
using template_catalog::FORMATS;
using template_catalog::ISSUE_KINDS;
inline constexpr std::uint8_t ROOT_KINDS = template_catalog::SOURCES;
inline constexpr const char* TEXT_INVALID = "invalid template catalog frame";

struct Job {
    std::vector<template_catalog::Root> roots;
    tavrinel_base::CancelToken cancel;
    std::uint64_t id = 0;
};

struct Reply {
    template_catalog::Snapshot snapshot;
    std::uint64_t id = 0;
    std::uint8_t status = 0;
};

// At most eight absolute roots, no "." or "..", none inside another.
bool valid_roots(const std::vector<template_catalog::Root>& roots);
std::expected<std::vector<std::uint8_t>, Error> encode_job(const Job& job);

struct Kind : KindBase<Job, Reply> {
    static constexpr const char* THREAD_NAME = "hub-catalog-sv";
    static constexpr bool WAKE_AT_END = true;
    static std::expected<std::vector<std::uint8_t>, Error> encode(const Job& j) { return encode_job(j); }
    static std::expected<Reply, Error> check(const Job& j, std::span<const std::uint8_t> frame);
};
using Supervisor = supervisor::Supervisor<Kind>;

}  // namespace template_catalog_worker

namespace recents_worker {

inline constexpr std::size_t MAX_ROOTS = 16;
inline constexpr std::size_t MAX_CHANGES = 256;
inline constexpr std::uint32_t MAX_ENTRIES = 200;
inline constexpr std::uint8_t FLAG_PINNED = 0x01;
inline constexpr std::uint8_t FLAG_EXISTS = 0x02;
inline constexpr const char* TEXT_INVALID = "invalid recents frame";

// 0 add, 1 unpin, 2 pin, 3 remove (time 0).
struct Change {
    std::uint8_t kind = 0;
    std::uint64_t time = 0;
    std::filesystem::path path;
};

struct Job {
    std::optional<std::filesystem::path> file;
    std::vector<std::filesystem::path> roots;
    std::vector<Change> changes;
    std::vector<Change> history;  // empty when a file is named
    std::uint64_t id = 0;
};

struct Reply {
    std::vector<recents::Recent> entries;
    std::uint64_t id = 0;
    std::uint8_t status = 0;
};

std::expected<std::vector<std::uint8_t>, Error> encode_request(const Job& job);

struct Kind : KindBase<Job, Reply> {
    static constexpr const char* THREAD_NAME = "hub-recents-sv";
    static constexpr std::size_t REPLY_CAPACITY = 2;
    static constexpr bool REFRESH = true;
    // A recent-list job is never abandoned half-way.
    static const tavrinel_base::CancelToken& cancel(const Job&) { return supervisor::NEVER; }
    static std::expected<std::vector<std::uint8_t>, Error> encode(const Job& j) { return encode_request(j); }
    static std::expected<Reply, Error> check(const Job& j, std::span<const std::uint8_t> frame);
};
using Supervisor = supervisor::Supervisor<Kind>;

}  // namespace recents_worker

}  // namespace tavrinel_hub
