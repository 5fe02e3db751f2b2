#pragma once
// The preview worker's "ZQHP" payload, as the worker writes it and the
// window reads it, and the worker's body.

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tavrinel-hub/bridge/workers/process/file_job.h"
#include "tavrinel-hub/model/preview.h"

namespace tavrinel_hub::preview_worker {

// A cell text or sheet name the grid carries; a longer one fails the grid.
inline constexpr std::uint32_t MAX_STRING = 4'096;
inline constexpr std::uint8_t FORM_PAGE = 0;
inline constexpr std::uint8_t FORM_GRID = 1;

// What the worker answers: the head's fields and, for status 0, the preview;
// for status 8 why its decoder could not start.
struct Answer {
    std::uint64_t seq = 0;
    std::uint8_t status = 0;
    std::optional<content_worker::FileVersion> stamp;
    std::optional<preview::Preview> preview;
    std::string cause{};
};

// Fails with "page limits", "grid limits", "no preview payload", "string limit" or "payload limit".
std::expected<std::vector<std::uint8_t>, std::string> encode_reply(const Answer& answer);
// The payload of a status-0 reply.
std::expected<preview::Preview, std::string> decode_preview(std::span<const std::uint8_t> payload);

std::expected<void, std::string> put_string(std::vector<std::uint8_t>& out, const std::string& text);
std::expected<std::uint32_t, std::string> take_u32(std::span<const std::uint8_t>& rest);
std::expected<std::string, std::string> take_string(std::span<const std::uint8_t>& rest);

}  // namespace tavrinel_hub::preview_worker

namespace tavrinel_hub::preview {
// Reads one job, answers it, true when a reply was written.
bool worker_main();
}  // namespace tavrinel_hub::preview
