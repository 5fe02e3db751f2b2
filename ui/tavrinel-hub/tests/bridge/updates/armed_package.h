// The engine's own test package of release 2.0 armed to install on exit.
#pragma once

#include <filesystem>
#include <span>
#include <string>

#include "tavrinel-cipher/hashes/sha256.h"
#include "tavrinel-net/updater/config.h"
#include "workers.h"

namespace hub_test {

// Makes the engine's test packages in `folder` (good.zip among them).
inline bool make_packages(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    return run("/usr/bin/python3", {std::string(TAVRINEL_NET_TEST_DATA) + "/make_packages.py", folder.string()})
               .status == 0;
}

// Records `zip` (the good package) as the install of 2.0 on exit.
inline bool arm_release(const tavrinel_net::updater::UpdaterConfig& config, const std::filesystem::path& zip) {
    namespace updater = tavrinel_net::updater;
    auto engine = updater::Updater::with_transport(config, nullptr);
    if (!engine) return false;
    auto bytes = read_file(zip);
    updater::StagedUpdate staged{*tavrinel_net::manifest::Version::parse("2.0"), zip,
                                 tavrinel_cipher::sha256::sha256(std::span<const std::uint8_t>(
                                     reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())),
                                 tavrinel_net::manifest::PackageKind::AppsZip};
    return engine->install_on_exit(staged).has_value();
}

}  // namespace hub_test
