// Package bytes unpacked into a scratch folder as release 2.0: every input
// ends in a list of items that exist there or in an error, and nothing is
// written outside the folder.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <string>

#include "tavrinel-net/updater/staging.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace fs = std::filesystem;
    static const fs::path scratch = fs::temp_directory_path() / ("fuzz-update-staging-" + std::to_string(::getpid()));
    const fs::path staging = scratch / "staging";
    std::error_code ignored;
    fs::remove_all(scratch, ignored);
    fs::create_directories(scratch, ignored);
    static const auto version = *tavrinel_net::manifest::Version::parse("2.0");
    const auto unpacked = tavrinel_net::updater::unpack(std::span<const std::uint8_t>(data, size), version, staging);
    if (unpacked)
        for (const std::string& item : unpacked->items)
            if (!fs::exists(staging / item)) std::abort();
    for (const auto& entry : fs::directory_iterator(scratch, ignored))
        if (entry.path() != staging) std::abort();
    fs::remove_all(scratch, ignored);
    return 0;
}
