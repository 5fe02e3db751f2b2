// Damaged packages through the compatibility scan: it must end, and a scan
// compared with itself loses nothing; samples stay short and trimmed.
#include "codec-ooxml/compat/report.h"
#include "codec-ooxml/compat/scan.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace cc = codec_ooxml::compat;
    const cc::Scan s = cc::scan(std::span<const uint8_t>(data, size));
    for (const auto& sample : s.samples) {
        if (!sample) continue;
        if (sample->empty() || sample->size() > 48 * 4 || sample->front() == ' ' || sample->back() == ' ') std::abort();
    }
    if (cc::compare(s, s).lost_count() != 0) std::abort();
    return 0;
}
