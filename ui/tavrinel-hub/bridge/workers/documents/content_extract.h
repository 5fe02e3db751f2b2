#pragma once
// The content worker's body: a document's text for search, through the
// kernel interface, or a plain-text workbook's bytes as they are.

#include <cstdint>
#include <expected>
#include <string>

#include "tavrinel-hub/bridge/workers/process/file_job.h"

namespace tavrinel_hub::content_extract {

// The text a reply carries.
inline constexpr std::size_t MAX_TEXT = 2'097'152;
// Cells visited in one workbook, empty ones included: a sheet's used range
// may claim a million rows while holding a few values.
inline constexpr std::uint64_t MAX_CELLS = 50'000;

struct Answer {
    std::uint64_t seq = 0;
    std::uint8_t status = 0;
    std::optional<content_worker::FileVersion> stamp;
    std::string text;
    std::string cause{};  // status 8: why the decoder could not start
};

// A status other than 0 when there is no text to send.
std::expected<std::string, std::uint8_t> document_text(const std::string& path);
std::expected<std::string, std::uint8_t> workbook_text(const std::string& path);
std::expected<std::string, std::uint8_t> raw_text(const std::filesystem::path& path);

// The whole job, both looks at the file included.
Answer answer(const content_worker::Job& job);

std::vector<std::uint8_t> encode_reply(const Answer& answer);

}  // namespace tavrinel_hub::content_extract

namespace tavrinel_hub::content_worker {
// Reads one job, answers it, true when a reply was written.
bool worker_main();
}  // namespace tavrinel_hub::content_worker
