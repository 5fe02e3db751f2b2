// Settings files as the word processor reads them at start-up.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "tavrinel-write/model/settings.h"

namespace {

std::string fuzz_path() {
    const char* base = std::getenv("TMPDIR");
    return std::string(base && *base ? base : "/tmp") + "/tavrinel-write-fuzz-" + std::to_string(::getpid()) + ".tsv";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path = fuzz_path();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    auto settings = tavrinel_write::settings::Settings::load(path);
    // A rejected file keeps nothing; an accepted one always passes the check.
    if (settings.error && !settings.values.empty()) std::abort();
    if (!settings.error && !tavrinel_write::settings::storage::validate(settings.values)) std::abort();
    if (auto minutes = settings.autosave_minutes_set(); minutes && *minutes > 60) std::abort();
    ::unlink(path.c_str());
    return 0;
}
