/*
 * Fails both runs at once with TEXT_NOT_BUILT, using no argument; screenshot.cpp defines the same
 * screenshot(), so a program links one or the other.
 */
#include "tavrinel-hub/main/pending.h"

#include "tavrinel-hub/bridge/workers/pending.h"

namespace tavrinel_hub {

std::expected<void, std::string> run_window(std::string_view, Size, Opts) {
    return std::unexpected(std::string(TEXT_NOT_BUILT));
}

std::expected<void, std::string> screenshot(const Opts&, const std::filesystem::path&) {
    return std::unexpected(std::string(TEXT_NOT_BUILT));
}

}  // namespace tavrinel_hub
