// Opens arbitrary bytes as a compound file and reads every stream.
#include "tavrinel-archive/cfb.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    namespace cfb = tavrinel_archive::cfb;
    auto file = cfb::Cfb::open({data, size});
    if (!file)
        return 0;
    size_t total = 0;
    for (const auto& e : file->entries()) {
        if (e.kind != cfb::CfbEntry::kStream)
            continue;
        if (auto s = file->stream(e.name); s && *s)
            total += (*s)->size();
        // Every walk is bounded by the file: no stream outgrows it much.
        if (total > size * 1024 + (uint64_t{1} << 20) * file->entries().size())
            std::abort();
    }
    return 0;
}
