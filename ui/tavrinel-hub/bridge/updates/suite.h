#pragma once
// The suite as the update helper sees it through the broker: the other
// programs connected, the editors among them, and stopping the broker after
// an install, never signalling a process that is not the broker.

#include <chrono>
#include <expected>
#include <filesystem>
#include <string>
#include <vector>

#include "tavrinel-broker/proto.h"

namespace tavrinel_hub::updates_net {

inline constexpr const char* CLIENT_NAME = "hub-updater";
inline constexpr const char* BROKER_PROGRAM = "tavrinel-broker";
// How long a stopped broker may take to go.
inline constexpr std::chrono::seconds BROKER_EXIT_LIMIT{5};
inline constexpr std::chrono::milliseconds BROKER_EXIT_POLL{50};

// The broker's clients other than this process; no broker running is none.
std::expected<std::vector<tavrinel_broker::ClientInfo>, std::string> suite_clients(
    const std::filesystem::path& profile);
// The display names of the editors connected, in byte order, each once.
std::expected<std::vector<std::string>, std::string> editors(const std::filesystem::path& profile);
// Asks the broker to stop; when the request gets no answer and nobody else
// is connected, ends the process the broker named, once it is sure that it
// is the broker program of this user.
std::expected<void, std::string> stop_broker(const std::filesystem::path& profile);

}  // namespace tavrinel_hub::updates_net
