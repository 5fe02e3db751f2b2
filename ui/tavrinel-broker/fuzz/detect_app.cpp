// Detection over fuzzed bytes, as a file through detect_app (the first byte
// picks the name) and in memory through detect_content, whose reads must stay
// within the 512-byte head, the 65,557-byte tail and the 64 MiB directory.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "tavrinel-broker/apps.h"

namespace {

struct Memory {
    std::span<const std::uint8_t> bytes;
    int reads = 0;
};

bool read_memory(const void* context, std::uint64_t offset, std::span<std::uint8_t> buffer) {
    auto* memory = static_cast<Memory*>(const_cast<void*>(context));
    // The head is already in DetectSource, so one detection may read twice at most: a third call
    // aborts the run.
    if (++memory->reads > 2) std::abort();
    if (buffer.size() > tavrinel_broker::MAX_ZIP_DIRECTORY) std::abort();
    // The offset is tested first so that the subtraction cannot wrap. With 100 bytes, offset 90
    // and a buffer of 20, 20 > 10 refuses the read.
    if (offset > memory->bytes.size() || buffer.size() > memory->bytes.size() - offset) return false;
    if (!buffer.empty()) std::memcpy(buffer.data(), memory->bytes.data() + offset, buffer.size());
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const char* const names[] = {"f.docx", "f.xlsx", "f.odt", "f.pdf", "f", "f.PNG", ".csv", "f."};
    static const std::filesystem::path folder = [] {
        auto dir = std::filesystem::temp_directory_path() / ("detect-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        // The destructor of `folder` is registered after this handler and so runs before it, which
        // is why the handler builds the path anew.
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(
                std::filesystem::temp_directory_path() / ("detect-fuzz-" + std::to_string(::getpid())), ec);
        });
        return dir;
    }();
    // data[0] and size - 1 below need at least one byte.
    if (size == 0) return 0;
    std::span<const std::uint8_t> content(data + 1, size - 1);

    Memory memory{content};
    tavrinel_broker::DetectSource source{content.first(std::min(content.size(), tavrinel_broker::DETECT_HEAD)),
                                         content.size(), read_memory, &memory};
    auto in_memory = tavrinel_broker::detect_content(source);

    // Eight names: a first byte of 10 gives index 2, f.odt.
    auto path = folder / names[data[0] % std::size(names)];
    {
        // The inner block closes the stream, so the bytes are flushed before detect_app opens the
        // file.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(content.data()), static_cast<std::streamsize>(content.size()));
    }
    auto app = tavrinel_broker::detect_app(path);
    std::filesystem::remove(path);
    if (app && !tavrinel_broker::app_from_id(*app)) std::abort();
    // An answer found in the content must win whatever the name says; without one the two are not
    // compared.
    if (in_memory && app != in_memory) std::abort();
    return 0;
}
