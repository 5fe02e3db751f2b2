#pragma once
// The template catalogue's worker: the "ZQHT" job as the worker reads it,
// the scan of its roots (one level each, read through links; each template
// file the editors open read once for its digest), the reply it writes, and
// the process's body. The window's side of the frames is the catalogue kind
// of supervisor_kinds.h.

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "tavrinel-hub/bridge/workers/process/supervisor_kinds.h"
#include "tavrinel-hub/model/error.h"

namespace tavrinel_hub::template_catalog_worker {

inline constexpr std::uint8_t STATUS_DONE = 0;
inline constexpr std::uint8_t STATUS_LIMIT = 3;
// Items listed over all roots of one job: a library past this is one the
// user should narrow, and the worker's deadline stays far away.
inline constexpr std::uint32_t MAX_LISTED = 8'192;
// One template file read for its digest: a template past this is not one a
// person keeps, and reading it would eat the worker's 3 s.
inline constexpr std::uint64_t MAX_FILE_BYTES = 32ull << 20;
// Bytes read over all files of one job, for the same deadline; a file past
// it is named too large and the scan goes on.
inline constexpr std::uint64_t MAX_READ_BYTES = 64ull << 20;
// The category of a file's card: the files carry none.
inline constexpr std::string_view FILE_CATEGORY = "Общие";

// The catalogue's format of a file name the editors open as a template
// (extension in any letter case; the macro forms count as their plain
// format), none for any other name.
std::optional<template_catalog::Format> editor_format(std::string_view name);

// The worker's check of a job frame.
std::expected<Job, Error> decode_job(std::span<const std::uint8_t> frame);
// Refused for id 0, lists past MAX_ITEMS, lists beside a failure status, an
// entry whose root is not among `roots`, a text past MAX_TEXT_BYTES or a
// frame past CATALOG_FRAME_LIMIT.
std::expected<std::vector<std::uint8_t>, Error> encode_reply(const Reply& reply,
                                                             const std::vector<template_catalog::Root>& roots);

// Called after each listed item with the root being listed; lets a test
// change a folder in the middle of its listing.
using ItemHook = std::function<void(const template_catalog::Root&)>;
// The roots' template files as entries and their issues, each list in byte
// order of the UTF-16LE paths, or status 3 with nothing past a limit.
Reply scan(const Job& job, const ItemHook& after_item = {});
// Reads one job, answers it, true when a reply was written.
bool worker_main();

}  // namespace tavrinel_hub::template_catalog_worker
