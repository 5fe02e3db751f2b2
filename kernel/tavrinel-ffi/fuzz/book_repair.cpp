// A source package put through the repair screen: planned, and when a plan
// comes out, every repair taken as suggested and the copy written beside
// the source. Either a message or a new copy, and no temporary file left.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "tavrinel-ffi/sheet/sheet_repair.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace fs = std::filesystem;
    char folder[] = "/tmp/book-repair-XXXXXX";
    if (::mkdtemp(folder) == nullptr) return 0;
    const fs::path source = fs::path(folder) / "source.xlsx";
    {
        std::ofstream out(source, std::ios::binary);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    namespace repair = tavrinel_ffi::sheet_repair;
    if (auto session = repair::Session::open(source)) {
        std::vector<std::string> choices;
        for (const auto& change : session->plan.changes) choices.push_back(change.suggestion.value_or("0"));
        (void)session->save_copy(choices);
    }
    for (const auto& item : fs::directory_iterator(folder))
        if (item.path().filename().string().starts_with(repair::TEMP_PREFIX)) std::abort();
    fs::remove_all(folder);
    return 0;
}
