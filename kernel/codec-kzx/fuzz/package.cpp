// Plain packages on arbitrary bytes: damaged ZIPs, manifests, digests,
// media, preserved parts and sessions. Whatever opens must hold only safe
// part names, and a session only when one was asked for.
#include <cstdlib>

#include "codec-kzx/package/layout.h"
#include "codec-kzx/package/read.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (auto source : {codec_kzx::Source::Opened, codec_kzx::Source::OwnRecoveryCopy}) {
        auto read = codec_kzx::read_kzx_session({data, size}, source);
        if (!read) continue;
        if (source == codec_kzx::Source::Opened && read->session) std::abort();
        for (const auto& [key, media] : read->document.media)
            if (!codec_kzx::safe_part_name(key)) std::abort();
        for (const auto& [key, part] : read->document.raw_parts)
            if (!codec_kzx::safe_part_name(key)) std::abort();
    }
    return 0;
}
