#pragma once
// The template catalogue's worker: the "ZQHT" job as the worker reads it,
// the scan of its roots (one level each, nothing opened but the folders),
// the reply it writes, and the process's body. The window's side of the
// frames is the catalogue kind of supervisor_kinds.h.

#include <cstdint>
#include <expected>
#include <functional>
#include <span>
#include <vector>

#include "tavrinel-hub/bridge/workers/process/supervisor_kinds.h"
#include "tavrinel-hub/model/error.h"

namespace tavrinel_hub::template_catalog_worker {

inline constexpr std::uint8_t STATUS_DONE = 0;
inline constexpr std::uint8_t STATUS_LIMIT = 3;
// Items listed over all roots of one job: a library past this is one the
// user should narrow, and the worker's deadline stays far away.
inline constexpr std::uint32_t MAX_LISTED = 8'192;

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
// The roots' issues in byte order of their UTF-16LE paths, or status 3 with
// nothing past a limit; never entries.
Reply scan(const Job& job, const ItemHook& after_item = {});
// Reads one job, answers it, true when a reply was written.
bool worker_main();

}  // namespace tavrinel_hub::template_catalog_worker
