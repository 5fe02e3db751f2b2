// Opens arbitrary bytes as a compound file and reads every stream the tree
// reaches, by its path.
#include "tavrinel-archive/cfb.h"

#include <algorithm>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace cfb = tavrinel_archive::cfb;
    auto file = cfb::Cfb::open({data, size});
    if (!file) return 0;
    uint64_t total = 0;
    for (size_t i = 0; i < file->entries().size(); ++i) {
        if (file->entries()[i].kind != cfb::CfbEntry::STREAM) continue;
        auto path = file->path_of(i);
        if (!path) continue;
        auto s = file->stream(*path);
        if (s && *s) total += (*s)->size();
    }
    // Whatever the directory says, the reads together stay within the budget.
    if (total > std::max<uint64_t>(cfb::Cfb::BUDGET_FACTOR * size, cfb::Cfb::MIN_BUDGET)) std::abort();
    return 0;
}
