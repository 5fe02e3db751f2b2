// Opens (or recovers) arbitrary bytes as a ZIP archive and reads every entry
// under small limits.
#include "tavrinel-archive/zip.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace zip = tavrinel_archive::zip;
    constexpr uint64_t ENTRY_MAX = 1 << 20;
    constexpr uint64_t BUDGET = 4 << 20;
    std::span<const uint8_t> bytes(data, size);
    for (bool recovered : {false, true}) {
        auto opened = recovered ? zip::ZipArchive::recover(bytes) : zip::ZipArchive::open(bytes);
        if (!opened) continue;
        auto archive = zip::ZipArchive::with_budget(std::move(*opened), BUDGET);
        uint64_t unpacked = 0;
        for (const auto& e : archive.entries()) {
            // Names are unique, so every reader of the package sees one part.
            if (archive.find(e.name) != &e) std::abort();
            if (auto r = archive.read_unchecked(e, ENTRY_MAX)) {
                if (r->size() > ENTRY_MAX) std::abort();
                unpacked += r->size();
            }
        }
        if (unpacked > BUDGET || archive.budget() != BUDGET - unpacked) std::abort();
    }
    return 0;
}
