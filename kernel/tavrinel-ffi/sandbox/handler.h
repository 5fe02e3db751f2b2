// The worker's side of a parse request: one request payload in, one reply
// payload out. Keeps no state between requests but the job list.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <span>

#include "tavrinel-ffi/sandbox/protocol.h"

namespace tavrinel_ffi::sandbox {

// Names of a decoded document's pictures that must never be decoded in the
// window (the header reader failed hard) and those to verify first (their
// decoded size is far out of proportion to their stored size).
void screen_pictures(DecodedDoc& doc);

// Whether a picture decodes at the reduced size the window would show.
bool probe_image(std::span<const std::uint8_t> bytes);

// The suspect pictures of a document are probed in the request that decoded
// it, all under one time budget: those it does not reach count as failed, so
// a document of many costly pictures opens in bounded time. Leaves no suspect.
inline constexpr std::chrono::milliseconds PROBE_BUDGET{4000};
void probe_suspects(DecodedDoc& doc, std::chrono::milliseconds budget = PROBE_BUDGET);

Bytes handle(std::span<const std::uint8_t> payload);

// A reply's encoding as the worker makes it, room for it taken at once.
Bytes encode_reply_of(const Reply& reply);

// From here on `handle` frees a decoded document or workbook on a thread of
// its own while its reply goes out. For the worker process only, which ends
// without running destructors; elsewhere it is freed before `handle` returns.
void free_decoded_in_background();

namespace testing {
// Runs in the worker before each document is decoded, so a test can make a
// decode as slow as a hostile file would.
void set_decode_hook(std::function<void()> hook);
// Runs in the worker before each workbook is decoded, with the file's bytes,
// so a test can hold the decode of one file.
void set_book_decode_hook(std::function<void(std::span<const std::uint8_t>)> hook);
}  // namespace testing

}  // namespace tavrinel_ffi::sandbox
